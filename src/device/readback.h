#pragma once
// Reading devices back: the status report of one device, the scan of the checked devices, the
// channel identity (rate, address, version) of a single connected device and its stored static
// subtitle. Each opens the link for its exchange and closes it at the end, on every path.

#include <QString>
#include <functional>
#include <optional>

#include "device/device_requests.h"
#include "link/baud_rates.h"
#include "send/send_steps.h"

namespace caption {

// The status of one device: an address that is not a number 0..255 and the broadcast address
// are refused; the busy notice; the status request and its two counted replies (3 bytes, then
// L + 39, 500 ms of silence each). The report names the address as `shownAs` (empty: its number).
// A failure: its message shown (a broken port: the link's), the notice hidden, the link closed.
StatusReport ReadStatus(const SendContext& ctx, const StatusRequest& request);

// The scan: the presence query to each address of the request in turn, 301 ms of silence per
// device and 51 ms after each. An empty list (the queue message) or one above 255 is refused;
// a port that fails to open or breaks during the scan is a link failure (its message shown).
ScanReport ScanAddresses(const SendContext& ctx, const ScanRequest& request);

// What follows the report window of a scan: three beeps 50 ms apart. (The window keeps its
// input blocked while the report shows.)
void AnnounceReport(const SendContext& ctx);

// The identity of one channel 0..3 of the single connected device: its address and version
// queries at 115200 down to 1200 (100 ms of silence each). When both answer, the link closes and
// stays at the rate that answered; the text is "成功读出! 版本号V...". After a full failure the
// former rate is restored and the text is the failure text. A port that cannot be opened (its
// error shown) ends the read at once with the failure text and `portFailed`. A channel outside
// 0..3 sends nothing and has an empty text.
ChannelIdentity IdentifyChannel(const SendContext& ctx, int channel);

// The item "⒋ 读出设备4路参数": the single-device question, the busy notice, the identity of
// each channel of the request in turn, then their lines ("第1路：..." CR LF) in one box without
// icon. `found` runs after each channel, before the next one goes out, so that the caller can
// show what it found meanwhile. A No to the question stops before anything is sent (Stopped);
// a port that cannot be opened ends the read without the box (LinkFailed, its error shown).
// A request without channels or with one outside 0..3 is Stopped before the question.
ChannelIdentityReport ReadChannels(const SendContext& ctx, const ChannelIdentityRequest& request,
                                   const std::function<void(const ChannelIdentity&)>& found = {});

// The stored static subtitle of the device at the request's address, as text (3000 ms of
// silence per reply; FF in the stored text is a line break). A failed exchange gives the
// failure text; a port that broke or could not be opened is reported with the link's message.
StoredSubtitleReport FetchStoredSubtitle(const SendContext& ctx, const StoredSubtitleRequest& request);

}  // namespace caption
