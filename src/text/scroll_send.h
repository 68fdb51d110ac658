#pragma once
// Scrolling messages in the devices' built-in fonts: replace, append, and the power-on message.

#include <QByteArray>
#include <QString>

#include "send/send_steps.h"
#include "text/text_requests.h"

namespace caption {

// At most this many two-byte codes in one scrolling message.
inline constexpr int kScrollCodeLimit = 2000;
// At most this many code bytes in a power-on message.
inline constexpr int kPowerOnByteLimit = 4000;

// `CheckScrollLength`: true when the encoded text holds at most 2000 two-byte codes.
bool CheckScrollLength(const QString& text);

// A message that counts as empty: nothing, one blank (either width) or one line break.
bool isBlankMessage(const QString& text);
// Refuses an empty message: the box "输入信息不能为空" and its Stopped result.
Result refuseBlank(Operator& op);
inline Result refuseBlank(const SendContext& ctx) { return refuseBlank(ctx.op); }

// Whether a scrolling text passes the checks before its send: not empty, every character
// sendable, at most 2000 codes. Shows nothing.
bool scrollTextAccepted(const QString& text);

// A scrolling message: an empty text, a character the devices cannot receive or a text over
// 2000 codes is refused; the busy notice; the message sent (0x22 with the write mode and the
// font, or 0x80 for the power-on message, which is refused above 4000 code bytes) and
// "操作完成" for 2000 ms; then the delivery check and, when the auto-close time is above 0,
// 100 ms, the target again and the `AutoCloseFrame` (the window counts it down).
Result SendScrollMessage(const SendContext& ctx, const ScrollTextRequest& request);

// `GDFS_ZK`: one scrolling message (command 0x22) to `target`, with the write mode (0 replace,
// 1 append) and the font (0 big, 1 small); ends with the 2000 ms "操作完成" notice.
Outcome GDFS_ZK(const SendContext& ctx, const AddressTarget& target, const QString& text, quint8 writeMode, quint8 font);

}  // namespace caption
