#pragma once
// The steps the content sends and device commands share: notices, the target resolution, the
// sendability check, opening the link for a target and ending a command's writes. The
// delivery check (verify.h), the auto-close countdown (countdown.h) and the restart after a
// logo or QR code (restart.h) sit beside them. Every step works from a request and the
// SendContext; none reads the window's settings model.

#include <optional>

#include "link/send_context.h"
#include "send/request.h"

namespace caption {

// `ShowNotice`: the notice box with `text`, a beep, `ms` of pause (on the line's worker), then
// hidden.
void ShowNotice(const SendContext& ctx, const QString& text, qint64 ms);
// `ShowBusyNotice`: the notice box with `text` until a later notice or a failure hides it.
void ShowBusyNotice(const SendContext& ctx, const QString& text);
// A message box with the error icon and one OK button.
void showError(Operator& op, const QString& title, const QString& text);
inline void showError(const SendContext& ctx, const QString& title, const QString& text) { showError(ctx.op, title, text); }
// A refusal: the box (icon, title, text, OK) and the Stopped result that carries its text.
Result refuse(Operator& op, Icon icon, const QString& title, const QString& text);
inline Result refuse(const SendContext& ctx, Icon icon, const QString& title, const QString& text) {
  return refuse(ctx.op, icon, title, text);
}
// The result of a send that the link stopped: the number of the error it reported.
Result linkFailure(const SendContext& ctx);

// The message of an address queue with no checked row.
QString queueMessage();

// The target of `choice`, or nothing after the message that refuses it: the queue message for
// an empty queue, its own messages for a queue above 255 and for an address that is not 0..255.
std::optional<AddressTarget> resolveFor(const SendContext& ctx, const TargetChoice& choice);

// The Stopped result after resolveFor refused `choice`: it carries the message that was shown.
Result targetRefused(const TargetChoice& choice);

// Refuses a text that holds a character the devices cannot receive (no GBK code, or a control
// code below 17 other than CR and LF) with an error box; true when the text can be sent.
bool checkSendable(const SendContext& ctx, const QString& text);
// The message that refuses such a text; empty when it can be sent.
QString unsendableMessage(const QString& text);

// Ends a command's writes: the link is closed and a port that broke meanwhile is reported.
void closeAfterWrites(const SendContext& ctx);
// The same, saying how it ended: Done, or LinkFailed with the error when the port broke.
Result closeWrites(const SendContext& ctx);

}  // namespace caption
