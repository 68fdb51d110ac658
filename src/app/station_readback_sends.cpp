// The window's side of the read-backs: the address from `Text1`, the scan of the checked rows
// under the queue option, and the rate and address an identity read found, kept in the window.
#include "app/station_device_sends.h"
#include "send/send_steps.h"
#include "station/device_list.h"
#include "station/port_selection.h"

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
  showError(ctx, QString(), QStringLiteral("还没选择串口！"));
  return false;
}

}  // namespace

std::optional<QString> ReadDeviceStatus(Context& ctx) {
  const StatusReport status = ReadStatus(ctx, StatusRequest{specifiedAddress(ctx.station), ctx.station.Text1});
  if (!status.result.sent()) return std::nullopt;
  return status.text;
}

std::optional<QString> ScanDevices(Context& ctx) {
  Station& st = ctx.station;
  const AddressMode former = st.Option2;
  if (former != AddressMode::Queue) chooseAddressMode(ctx, 2);
  const ScanReport scan = ScanAddresses(ctx, ScanRequest{checkedAddresses(st.ListView1)});
  restoreAddressMode(ctx, former);
  if (scan.result.target) st.target = *scan.result.target;
  if (!scan.result.sent()) return std::nullopt;
  return scan.text;
}

QString ReadChannelIdentity(Context& ctx, int channel) {
  if (!portChosen(ctx)) return {};
  if (channel < 0 || channel > 3) return {};
  const ChannelIdentity identity = IdentifyChannel(ctx, channel);
  keepIdentity(ctx, identity);
  return identity.text;
}

std::optional<QString> ReadAllChannels(Context& ctx) {
  if (!portChosen(ctx)) return std::nullopt;
  const ChannelIdentityReport report =
      ReadChannels(ctx, ChannelIdentityRequest{{0, 1, 2, 3}}, [&ctx](const ChannelIdentity& identity) {
        keepIdentity(ctx, identity);
      });
  if (!report.result.sent()) return std::nullopt;
  return report.text;
}

QString Get_JzZm(Context& ctx, quint8 address) { return FetchStoredSubtitle(ctx, StoredSubtitleRequest{address}).text; }

std::optional<QString> ReadStoredSubtitle(Context& ctx) {
  const auto address = specifiedAddress(ctx.station);
  if (!address) {
    showError(ctx, QStringLiteral("错误"), QStringLiteral("地址码必须为0-255的十进制数"));
    return std::nullopt;
  }
  return Get_JzZm(ctx, *address);
}

}  // namespace caption
