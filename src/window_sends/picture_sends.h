#pragma once
// The window's side of the picture sends: the checks the panels make before anything else,
// the file dialog, the request built from the settings model, the send, and what the window
// keeps of the result (the shared target, the display-time countdown).

#include <functional>

#include "picture/work_surface.h"
#include "send/request.h"
#include "window_model/context.h"

namespace caption {

// Copied into the send's task: it holds references to what outlives the send.
struct PictureContext {
  Context& ctx;
  WorkSurface& Picture1;  // the work surface; only the line's worker touches it during a send
  // The open-file dialog: start directory and filter in, the chosen path out (empty: cancelled).
  std::function<QString(const QString& startDir, const QString& filter)> pickFile;
  // Runs as the send goes to the line (the window hides its secondary window there).
  std::function<void()> beforeSend;
};

// `PickPictureFile`: the open-file dialog in the program directory with the picture filter;
// the chosen path, or the empty text when the operator cancelled.
QString PickPictureFile(const PictureContext& pctx);

// The click of `Command30` ("图片下载"): an empty `Text23` becomes "0"; a picture height `Text5`
// that is empty or 0 is refused; the work surface cleared; the dialog (cancel: Stopped, nothing
// shown); then the picture file send.
Task<Result> PictureDownload(PictureContext pctx);

// The click of `Command31` ("<< 字符下载"): an empty `Text23` becomes "0"; the text picture send.
Task<Result> CharacterDownload(PictureContext pctx);

// The click of `Command1(1)` ("生成二维码并下载"): an empty `Text24(1)` becomes "0"; the QR code send.
Task<Result> QrCodeDownload(PictureContext pctx);

// The click of `Command1(0)` ("台标图片下载"): an empty `Text24(1)` becomes "0"; a height
// `Text24(0)` that is empty or 0 is refused; the work surface cleared; the dialog (cancel:
// Stopped, nothing shown); then the logo send.
Task<Result> LogoDownload(PictureContext pctx);

// What the window keeps of a send's result: the resolved target as the shared one, and the
// countdown in `Text15` (onPicture) or `Text18` when the send set an auto-close time.
// Besides, the delivery check's outcome goes to the last-operation line (keepDeliveryOutcome).
void keepResult(Station& station, const Result& result, bool onPicture);

// The delivery check's outcome in one line: "发送校验：全部 3 台已确认收到", "发送校验：地址 7 已确认收到",
// or "发送校验：3 台中 1 台未确认收到：地址 12" (the addresses in target order).
QString deliveryOutcomeLine(const AddressTarget& target, const QByteArray& failed);
// After a send that ran to its end with the check on and a target other than every device,
// `Label19` (the last-operation line) says the check's outcome; the box of the failures stays.
void keepDeliveryOutcome(Station& station, const Result& result);

}  // namespace caption
