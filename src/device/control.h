#pragma once
// Device control without new content: display functions, power-on display items, captions off
// and on, restart; and the dispatch of the other-functions items.

#include <QString>
#include <QStringList>

#include "device/device_requests.h"
#include "send/restart.h"

namespace caption {

// `SendDisplayFunction`: for codes 8..17, one `DisplayFunctionFrame` with its queue in one
// write. Returns whether a frame was written (false: another code, no target, no port).
bool SendDisplayFunction(Context& ctx, int code);
// Captions off or on again: the target resolved (its message when it cannot be), the link
// opened, the `SubtitleSwitchFrame`, the queue as a second write followed by `WaitSent`, the
// link closed. `Result::written` tells whether the frame went out.
Result SwitchCaptions(const SendContext& ctx, const CaptionSwitchRequest& request);
// `SendSubtitleSwitch`: state 0 captions off, 1 on again, for the window's target. Returns
// whether a frame was written.
bool SendSubtitleSwitch(Context& ctx, int state);
// The item "⒑ 设备重启": the `RestartFrame`, `WaitSent`, the queue and `WaitSent` again.
// Returns whether a frame was written.
bool restartDevices(Context& ctx);
// `SendDisplayItems`: a choice of the power-on display item list `Combo20` (index 0..17).
// Nothing while `Form2` is visible, while no port is chosen, or for the "取消退出" entries.
void SendDisplayItems(Context& ctx, int index);

// The 18 entries of `Combo20`.
QStringList displayItemEntries();
// The 20 item captions of the other-functions panel by `Label2` index 0..19, and 20 "使用帮助".
QString otherFunctionCaption(int index);
// " 最后一次操作 → " + the item's caption without its first character.
QString lastOperationLine(int index);

// What an other-functions item does.
enum class ItemAction {
  DisplayFunction,  // `SendDisplayFunction` with `code`
  SubtitleOff,
  SubtitleOn,
  Restart,
  DisplayItems,     // opens the pop-up list `Combo20`
  WriteAddress,     // the address dialog
  ChangeBaud,       // the baud-rate change
  StoredSubtitle,   // `Get_JzZm`
  ChannelIdentity,  // `ReadChannelIdentity`
  FactoryReset,     // the factory-reset dialog
  DeviceStatus,     // `ReadDeviceStatus`
  Help,             // the help text of the panel
};
struct ItemDispatch {
  ItemAction action;
  int code = 0;
};
ItemDispatch otherFunctionItem(int index);

// A click on item `index` 0..20 for the items that send a frame themselves (display
// functions, captions off/on, restart): sets the last-operation line, sends, and shows
// "操作完成" for 1000 ms when a frame was written. Returns whether one was.
bool runSendingItem(Context& ctx, int index);

}  // namespace caption
