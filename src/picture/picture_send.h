#pragma once
// What the picture sends share: their context (the station's, plus the work surface, the file
// dialog and the secondary window), the header-and-block transfer `SendPicture` and the
// completion steps `FinishPictureSend`.

#include <QFont>
#include <functional>

#include "picture/device_bitmap.h"
#include "picture/work_surface.h"
#include "send/send_steps.h"

namespace caption {

struct PictureContext {
  Context& ctx;
  WorkSurface& Picture1;  // the work surface
  // The open-file dialog: start directory and filter in, the chosen path out (empty: cancelled).
  std::function<QString(const QString& startDir, const QString& filter)> pickFile;
  // Hides the secondary window `Form2` when it is shown (unset: there is none).
  std::function<void()> hideForm2;
  // The font of the hidden text box `Text13`, for its display lines.
  QFont text13Font;

  // Hides `Form2` (the model's flag and the window) and lets pending window events run.
  void hideSecondaryWindow();
};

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
// that broke during the writes is closed and reported: LinkFailed. Done otherwise.
Outcome SendPicture(Context& ctx, const DeviceBitmap& bitmap, const PictureTransfer& transfer);

// `FinishPictureSend`: hides `Form2`, disables the main window, starts the display-time
// countdown in `Text15` when it is above 0, shows "操作完成" for 2000 ms, enables and restores the
// main window, lets events run, closes the link and runs the delivery check `TestOK`. Then
// `deviceReset` when set (the logo and QR code sends), and with `emptySurface` the main window
// is restored again and the work surface's picture emptied.
void FinishPictureSend(PictureContext& pctx, const std::function<void()>& deviceReset, bool emptySurface);

// The `PictureDownloadFrame` of the static picture panel for `bitmap`: size, the offsets
// `Text22` and `Text9`, the style of `Combo27` and `Combo13`, the store of `SendMode` (5: the
// power-on picture, else the temporary one), the display time `Text15`.
QByteArray staticPictureHeader(const Station& station, const AddressTarget& target, const DeviceBitmap& bitmap);

}  // namespace caption
