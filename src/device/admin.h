#pragma once
// Settings stored in the devices themselves: the line's baud rate, the address of a single
// connected device, and the factory-reset options. All go to address 255 and wait for no reply.

#include <QString>

#include "send/send_steps.h"

namespace caption {

// The two warnings of the item "⒉ 修改波特率" (Yes/No, No by default); true when both got Yes.
bool ConfirmBaudChange(Context& ctx);

// `ChangeDeviceBaud`: a choice `index` 0..7 of `Combo2`. Sets `Combo2` and `Label25`; nothing
// else while `Form2` is visible (the start-up selects the saved rate) or for another index.
// Otherwise writes the `BaudChangeFrame` once at the link's current rate, shows "操作完成" for
// 1000 ms, writes BTL.TXT, closes the link and moves it to the new rate. Returns whether the
// frame was written (false also when the port could not be opened; its error was shown, and
// `Combo2` and `Label25` went back to the rate in use).
bool ChangeDeviceBaud(Context& ctx, int index);

// The note of the address dialog.
QString addressDialogNote();
// `WriteDeviceAddress`: `entry` is the dialog's box. Asks whether only one device is connected;
// on Yes writes the `AddressWriteFrame`, waits until it left and copies `entry` into `Text1`.
// An entry that is not a whole number 0..62 (negative, letters, above 62) gets the box's input
// message and nothing is written. Returns whether the frame was written; the dialog closes
// after either answer.
bool WriteDeviceAddress(Context& ctx, const QString& entry);

struct FactoryOptions {
  bool clearPowerOn = false;  // `Check1(0)` "删除所有连接设备的开机字幕"
  bool changeBaud = false;    // `Check1(1)` "修改所有连接设备的通信波特率为："
  int baudIndex = 2;          // `Combo1` of the dialog, 0..7 (outside: nothing sent, Declined)
};
enum class FactoryResult {
  NothingChosen,  // neither box ticked: the message shown, the dialog stays open
  Declined,       // No to the warning: the dialog stays open, nothing sent
  Applied,        // done: the dialog closes
  LinkFailed,     // the port could not be opened (its error shown): the dialog closes
};
// The label beside the dialog's baud list: " " + rate + "BPS".
QString factoryBaudLabel(int index);
// `ApplyFactoryOptions`: the warning, "正在修改…", the eight `BaudChangeFrame` writes each at its
// own rate from 1200 up (100 ms after each), 2000 ms, the link, `Combo2`, `Label25` and BTL.TXT
// at the chosen rate; "正在删除…" and 1000 ms; the `FactoryClearFrame` when chosen.
FactoryResult ApplyFactoryOptions(Context& ctx, const FactoryOptions& options);

}  // namespace caption
