// The window's side of the read-backs: the address from `Text1`, the scan of the checked rows
// under the queue option, and the rate and address an identity read found, kept in the window.
#include "window_sends/device_sends.h"
#include "send/send_steps.h"
#include "window_model/device_list.h"
#include "window_model/port_selection.h"

namespace caption {

namespace {

// Selects the address-mode option that was selected before the scan (the queue stays when it
// was the queue).
void restoreAddressMode(Context& ctx, AddressMode former) {
  if (former == AddressMode::Broadcast) chooseAddressMode(ctx, 0);
  if (former == AddressMode::Specified) chooseAddressMode(ctx, 1);
}

// What the window keeps of a channel's identity: `Text1` the address that answered; on success
// the rate selector, the link-status label and BTL.TXT the rate the link stays at.
void keepIdentity(Context& ctx, const ChannelIdentity& identity) {
  Station& st = ctx.station;
  if (identity.address) st.Text1 = QString::number(*identity.address);
  if (!identity.found()) return;
  st.Combo2 = *identity.rateIndex;
  refreshLinkStatus(st);
  ctx.files.WriteSaveFile(QStringLiteral("BTL"), QString::number(*identity.rateIndex));
}

bool portChosen(Context& ctx) {
  if (ctx.station.Combo1 != 0) return true;
  showError(ctx.op, QString(), QStringLiteral("还没选择串口！"));
  return false;
}

}  // namespace

Task<std::optional<QString>> ReadDeviceStatus(Context& ctx) {
  const StatusRequest request{specifiedAddress(ctx.station), ctx.station.Text1};
  Task<StatusReport> read = onLine(ctx, [request](const SendContext& line) { return ReadStatus(line, request); });
  const StatusReport status = co_await read;
  if (!status.result.sent()) co_return std::nullopt;
  co_return status.text;
}

Task<std::optional<QString>> ScanDevices(Context& ctx) {
  Station& st = ctx.station;
  const AddressMode former = st.Option2;
  if (former != AddressMode::Queue) chooseAddressMode(ctx, 2);
  const ScanRequest request{checkedAddresses(st.ListView1)};
  Task<ScanReport> scanning = onLine(ctx, [request](const SendContext& line) { return ScanAddresses(line, request); });
  const ScanReport scan = co_await scanning;
  restoreAddressMode(ctx, former);
  if (scan.result.target) st.target = *scan.result.target;
  if (!scan.result.sent()) co_return std::nullopt;
  co_return scan.text;
}

Task<QString> ReadChannelIdentity(Context& ctx, int channel) {
  if (!portChosen(ctx)) co_return QString();
  if (channel < 0 || channel > 3) co_return QString();
  Task<ChannelIdentity> read = onLine(ctx, [channel](const SendContext& line) { return IdentifyChannel(line, channel); });
  const ChannelIdentity identity = co_await read;
  keepIdentity(ctx, identity);
  co_return identity.text;
}

Task<std::optional<QString>> ReadAllChannels(Context& ctx) {
  if (!portChosen(ctx)) co_return std::nullopt;
  Context* window = &ctx;
  const auto found = ctx.line.delivered(
      std::function<void(const ChannelIdentity&)>([window](const ChannelIdentity& identity) { keepIdentity(*window, identity); }));
  Task<ChannelIdentityReport> read = onLine(
      ctx, [found](const SendContext& line) { return ReadChannels(line, ChannelIdentityRequest{{0, 1, 2, 3}}, found); });
  const ChannelIdentityReport report = co_await read;
  if (!report.result.sent()) co_return std::nullopt;
  co_return report.text;
}

Task<QString> Get_JzZm(Context& ctx, quint8 address) {
  Task<StoredSubtitleReport> read =
      onLine(ctx, [address](const SendContext& line) { return FetchStoredSubtitle(line, StoredSubtitleRequest{address}); });
  const StoredSubtitleReport stored = co_await read;
  co_return stored.text;
}

Task<std::optional<QString>> ReadStoredSubtitle(Context& ctx) {
  const auto address = specifiedAddress(ctx.station);
  if (!address) {
    showError(ctx.op, QStringLiteral("错误"), QStringLiteral("地址码必须为0-255的十进制数"));
    co_return std::nullopt;
  }
  Task<QString> read = Get_JzZm(ctx, *address);
  co_return co_await read;
}

}  // namespace caption
