#pragma once
// What the picture sends share: the header-and-block transfer `SendPicture`, the completion
// steps `FinishPictureSend` and the header frames of the two picture stores.

#include <functional>
#include <optional>

#include "picture/device_bitmap.h"
#include "picture/picture_requests.h"
#include "picture/work_surface.h"
#include "send/send_steps.h"

namespace caption {

// How one picture send transfers its bitmap.
struct PictureTransfer {
  // Builds the header frame (0x88 or 0x89, queue included) for the resolved target.
  std::function<QByteArray(const AddressTarget& target)> header;
  bool openLink = true;         // OpenLink after resolving the target (false: the send opened it)
  qint64 beforeHeaderMs = 10;   // pause between the link's opening and the header
  qint64 betweenMs = 10;        // pause between the header and the `BitmapBlock`
};

// `SendPicture`: resolves the target (an empty queue hides the busy notice, shows the queue
// message and sends nothing: Stopped), opens the link when asked (a failure: LinkFailed, the
// link's message shown), pauses, writes the header, pauses, writes the `BitmapBlock`. A port
// that broke during the writes is closed and reported: LinkFailed. Done otherwise, with the
// resolved target in the result.
Result SendPicture(const SendContext& ctx, const TargetChoice& choice, const DeviceBitmap& bitmap,
                   const PictureTransfer& transfer);

struct LoadResult;

// Refuses a picture that did not load or is over a device limit: the busy notice and the
// secondary window hidden, events run, the message (a load failure with the error icon and
// "错误", a limit without either). Nothing when the send can go on.
std::optional<Result> refuseLoadedPicture(const SendContext& ctx, const WorkSurface& surface,
                                          const LoadResult& loaded);

// How a picture send ends.
struct PictureFinish {
  quint16 displaySeconds = 0;  // above 0: the window's display-time countdown starts
  bool restart = false;        // the logo and QR code sends: `Reset` after the delivery check
  bool emptySurface = false;   // the work surface's picture emptied at the very end
};

// `FinishPictureSend`: the secondary window hidden, the main window disabled (a display time
// above 0 marks the result for the window's countdown), "操作完成" for 2000 ms, the main window enabled and restored, events run, the link closed and the delivery
// check `TestOK` (its findings go into `result`). Then the restart when asked, and with
// `emptySurface` the main window is restored again and the work surface's picture emptied.
void FinishPictureSend(const SendContext& ctx, WorkSurface& surface, const Delivery& delivery,
                       const PictureFinish& finish, Result& result);

// The `PictureDownloadFrame` for `bitmap`: size, offsets, style and display time of `show`, the
// power-on store when `powerOn`, else the temporary one.
QByteArray staticPictureHeader(const AddressTarget& target, const DeviceBitmap& bitmap, const PictureShow& show,
                               bool powerOn);

// The `LogoDownloadFrame` for `bitmap`: size, offsets, style and display time of `show`, and the
// logo store's pause and show time.
QByteArray logoHeader(const AddressTarget& target, const DeviceBitmap& bitmap, const PictureShow& show,
                      const LogoTiming& timing);

}  // namespace caption
