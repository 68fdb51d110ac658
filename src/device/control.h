#pragma once
// Device control without new content: display functions, power-on display items, captions off
// and on, restart; and the table of the other-functions items.

#include <QString>
#include <QStringList>

#include "device/device_requests.h"
#include "link/send_context.h"

namespace caption {

// A display function: for codes 8..17 the target resolved (its message when it cannot be), the
// link opened, one `DisplayFunctionFrame` with its queue in one write, the link closed.
// `Result::written` tells whether the frame went out; another code sends nothing (Stopped).
Result SendDisplayFunction(const SendContext& ctx, const DisplayFunctionRequest& request);
// Captions off or on again: the target resolved (its message when it cannot be), the link
// opened, the `SubtitleSwitchFrame`, the queue as a second write followed by `WaitSent`, the
// link closed. `Result::written` tells whether the frame went out.
Result SwitchCaptions(const SendContext& ctx, const CaptionSwitchRequest& request);
// The restart "⒑ 设备重启": the `RestartFrame`, `WaitSent`, the queue and `WaitSent` again.
Result RestartDevices(const SendContext& ctx, const RestartRequest& request);
// An entry of the power-on display item list: the `DisplayItemsFrame`, `WaitSent`, the queue
// and `WaitSent` again, then "操作完成" for 1000 ms unless the port broke. The "取消退出"
// entries and indices outside the list send nothing (Stopped, no message).
Result SendDisplayItems(const SendContext& ctx, const DisplayItemsRequest& request);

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

}  // namespace caption
