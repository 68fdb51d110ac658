#pragma once
// The window's side of the device commands: each builds its request from the settings model,
// runs the command on the line's worker, and keeps what the window keeps of its result (the shared target, the rate
// selector and BTL.TXT, the address box, the message editor, the dialog's visibility).

#include <QString>
#include <functional>
#include <optional>

#include "device/admin.h"
#include "device/control.h"
#include "device/font_download.h"
#include "device/readback.h"
#include "window_model/context.h"

namespace caption {

// `SendDisplayFunction`: code 8..17 for the window's target. Returns whether a frame was written
// (false: another code, no target, no port).
Task<bool> SendDisplayFunction(Context& ctx, int code);
// `SendSubtitleSwitch`: state 0 captions off, 1 on again, for the window's target. Returns
// whether a frame was written.
Task<bool> SendSubtitleSwitch(Context& ctx, int state);
// The item "⒑ 设备重启" for the window's target. Returns whether a frame was written.
Task<bool> restartDevices(Context& ctx);
// `SendDisplayItems`: a choice of the power-on display item list `Combo20` (index 0..17).
// Nothing while `Form2` is visible, while no port is chosen, or for the "取消退出" entries.
Task<void> SendDisplayItems(Context& ctx, int index);
// A click on item `index` 0..20 for the items that send a frame themselves (display
// functions, captions off/on, restart): sets the last-operation line, sends, and shows
// "操作完成" for 1000 ms when a frame was written. Returns whether one was.
Task<bool> runSendingItem(Context& ctx, int index);

// `DownloadFontLibrary`: the download for the window; the path goes into the message editor
// first (an empty path: nothing happens).
Task<Result> DownloadFontLibrary(Context& ctx, QString path, std::function<void(const FontProgress&)> progress = {});
// `ServiceReadBack` for kind 0..4: the reply (or "Err") goes into the message editor and is
// returned. A kind outside 0..4 or a port that cannot be opened leaves the editor as it was.
Task<QString> ServiceReadBack(Context& ctx, int kind);

// `ChangeDeviceBaud`: a choice `index` 0..7 of `Combo2`. Sets `Combo2` and `Label25`; nothing
// else while `Form2` is visible (the start-up selects the saved rate) or for another index.
// Otherwise the rate change, then BTL.TXT. Returns whether the frame was written without the
// port breaking (false also when the port could not be opened; its error was shown, and
// `Combo2` and `Label25` went back to the rate in use).
Task<bool> ChangeDeviceBaud(Context& ctx, int index);
// `WriteDeviceAddress`: `entry` is the dialog's box. An entry that is not a whole number 0..62
// (negative, letters, above 62) gets the box's input message and the dialog stays open.
// Otherwise the address write; `entry` goes into `Text1` when it was written, and the dialog
// closes after either answer. Returns whether the frame was written.
Task<bool> WriteDeviceAddress(Context& ctx, QString entry);
// `ApplyFactoryOptions`: the factory options; `Combo2`, `Label25` and BTL.TXT follow a rate
// change as it happens, and the dialog closes when they were applied or the port failed.
Task<FactoryResult> ApplyFactoryOptions(Context& ctx, FactoryOptions options);

// `ReadDeviceStatus`: the status of the device in `Text1`. Returns the report text for `Form2`
// (caption "字幕信息"), or std::nullopt after a refusal or a failure (its message shown).
Task<std::optional<QString>> ReadDeviceStatus(Context& ctx);
// `ScanDevices`: the scan of every checked row of the device list (the queue option is selected
// for the scan and the former option selection restored afterwards). Returns the report text,
// or std::nullopt when no row is checked (the queue message shown, nothing sent) or the port
// failed to open or broke during the scan (the link's message shown).
Task<std::optional<QString>> ScanDevices(Context& ctx);
// `ReadChannelIdentity`: the identity of `channel` 0..3. `Text1` takes the address that
// answered; on success `Combo2`, `Label25` and BTL.TXT take the rate. No port chosen: the error
// box and an empty text.
Task<QString> ReadChannelIdentity(Context& ctx, int channel);
// The item "⒋ 读出设备4路参数": port check, then the read of the four channels, the window
// following each channel as for ReadChannelIdentity. Returns the text shown, or std::nullopt
// when stopped before reading or when the port cannot be opened (one message).
Task<std::optional<QString>> ReadAllChannels(Context& ctx);
// `Get_JzZm`: the stored static subtitle of the device at `address`, as text.
Task<QString> Get_JzZm(Context& ctx, quint8 address);
// The item "⒊ 指定地址静止字幕": `Get_JzZm` for the address in `Text1`, or std::nullopt when
// `Text1` is not an address 0..255 (its message shown). `Form2` caption "获得指定地址的静止字幕信息".
Task<std::optional<QString>> ReadStoredSubtitle(Context& ctx);

}  // namespace caption
