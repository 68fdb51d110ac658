#pragma once
// Scrolling messages in the devices' built-in fonts: replace, append, and the power-on message.

#include <QByteArray>
#include <QString>

#include "send/send_steps.h"

namespace caption {

// At most this many two-byte codes in one scrolling message.
inline constexpr int kScrollCodeLimit = 2000;
// At most this many code bytes in a power-on message.
inline constexpr int kPowerOnByteLimit = 4000;

// `CheckScrollLength`: true when the encoded text holds at most 2000 two-byte codes.
bool CheckScrollLength(const QString& text);

// `SendTextMessage`: the click of `Command25(index)` ("刷新发送"/"保存为开机" 0, "追加发送" 1).
// Checks the port, the text and its length, sends it (0x22, or 0x80 while `Check5` is ticked
// and index is 0), keeps the draft, then runs the delivery check and the auto-close step.
// Send modes 2 and 3 go on with the static-text branch, `SendStaticTextMessage`.
Outcome SendTextMessage(Context& ctx, int index);

// `SendScrollText`: resolves the target and sends the editor's text with GDFS_ZK.
Outcome SendScrollText(Context& ctx, int index);

// `GDFS_ZK`: one scrolling message (command 0x22) to `target`, with the write mode (0 replace,
// 1 append) and the font (0 big, 1 small); ends with the 2000 ms "操作完成" notice.
Outcome GDFS_ZK(Context& ctx, const AddressTarget& target, const QString& text, quint8 writeMode, quint8 font);

// `SavePowerOnScroll`: the text as the devices' power-on scrolling message (command 0x80).
Outcome SavePowerOnScroll(Context& ctx, const QString& text);

}  // namespace caption
