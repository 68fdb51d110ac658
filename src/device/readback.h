#pragma once
// Reading devices back: the status report of one device, the scan of the checked devices, the
// channel identity (rate, address, version) of a single connected device and its stored static
// subtitle. Each opens the link for its exchange and closes it at the end, on every path.

#include <QString>
#include <optional>

#include "device/device_requests.h"
#include "send/send_steps.h"

namespace caption {

// The status of one device: an address that is not a number 0..255 and the broadcast address
// are refused; the busy notice; the status request and its two counted replies (3 bytes, then
// L + 39, 500 ms of silence each). The report names the address as `shownAs` (empty: its number).
// A failure: its message shown (a broken port: the link's), the notice hidden, the link closed.
StatusReport ReadStatus(const SendContext& ctx, const StatusRequest& request);

// `ReadDeviceStatus`: the status request to the address in `Text1` and its two counted replies
// (3 bytes, then L + 39, 500 ms of silence each). Returns the report text for `Form2` (caption
// "字幕信息"), or std::nullopt after the broadcast refusal or a failure (its message shown, the
// notice hidden, the link closed).
std::optional<QString> ReadDeviceStatus(Context& ctx);

// The scan: the presence query to each address of the request in turn, 301 ms of silence per
// device and 51 ms after each. An empty list (the queue message) or one above 255 is refused;
// a port that fails to open or breaks during the scan is a link failure (its message shown).
ScanReport ScanAddresses(const SendContext& ctx, const ScanRequest& request);

// `ScanDevices`: the presence query to every checked row of the device list (the queue option is
// selected for the scan and the former option selection restored afterwards), 301 ms of silence
// per device and 51 ms after each. Returns the report text, or std::nullopt when no row is
// checked (the queue message shown, nothing sent) or the port failed to open or broke during
// the scan (the link's message shown).
std::optional<QString> ScanDevices(Context& ctx);
// What follows the report window of a scan: three beeps 50 ms apart with events running between
// them, then the main window disabled (closing the report enables it again).
void AnnounceReport(Context& ctx);

// `ReadChannelIdentity`: the address and version queries of `channel` 0..3 at 115200 down to
// 1200 (100 ms of silence each). On success the link stays at the rate that answered, `Text1`
// holds the channel's address, `Combo2`, `Label25` and BTL.TXT the rate; returns
// "成功读出! 版本号V..." After a full failure the former rate is restored and the failure text
// returned. No port chosen: the error box and an empty text.
QString ReadChannelIdentity(Context& ctx, int channel);
// The item "⒋ 读出设备4路参数": port check, the single-device question, the busy notice, the
// four channel lines ("第1路：..." CR LF) in one box without icon. Returns the text shown, or
// std::nullopt when stopped before reading or when the port cannot be opened (one message).
std::optional<QString> ReadAllChannels(Context& ctx);

// `Get_JzZm`: the stored static subtitle of the device at `address`, as text (3000 ms of
// silence per reply; FF in the stored text is a line break).
QString Get_JzZm(Context& ctx, quint8 address);
// The item "⒊ 指定地址静止字幕": `Get_JzZm` for the address in `Text1`, or std::nullopt when
// `Text1` is not an address 0..255 (its message shown). `Form2` caption "获得指定地址的静止字幕信息".
std::optional<QString> ReadStoredSubtitle(Context& ctx);

}  // namespace caption
