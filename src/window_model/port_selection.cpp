/*
 * Turns a pick in the port selector into a named and normally tested port, and records it in
 * COM.TXT and the status label. SelectPort sets the selector and the line state first, hands the
 * device name to the link as a request on the line, and writes the file only after the probe
 * succeeded. deselectPort is the shared way back to index 0. refreshLinkStatus builds the label
 * from the station's present state, so it has to run after that state has changed.
 */
#include "window_model/port_selection.h"

#include "link/link_errors.h"
#include "link/network_address.h"

namespace caption {

QString linkStatusNote(const Station& station) {
  // With no port chosen, a lineState left over from an earlier port must not show.
  if (station.Combo1 <= 0) return {};
  switch (station.lineState) {
    case kLinkOk:
      break;
    case kPortUnplugged:
      return QStringLiteral("  设备已拔出，插回即可");
    case kPortLost:
      return QStringLiteral("  串口连接已中断");
    case kConnectionClosed:
      return QStringLiteral("  网络连接已断开");
    case kConnectionRefused:
    case kHostNotFound:
    case kConnectTimeout:
      return QStringLiteral("  连不上网络串口服务器");
    default:
      break;
  }
  // Reached only when lineState has no text of its own, so a fault takes precedence over the
  // raw-network note.
  return station.rawNetworkLine ? QStringLiteral("  原始TCP：波特率改不了") : QString();
}

void refreshLinkStatus(Station& station) {
  const QStringList bauds = baudEntries();
  // An index of -1 or past the list leaves the rate blank instead of reading outside `bauds`.
  const QString baud = (station.Combo2 >= 0 && station.Combo2 < bauds.size()) ? bauds[station.Combo2] : QString();
  station.Label25 = LinkStatusText(station.portEntry(), baud);
  const QString note = linkStatusNote(station);
  if (note.isEmpty()) return;
  // The label has room for three lines: the note takes the empty one's place.
  station.Label25 = QStringLiteral("  串 口：") + station.portEntry() + QStringLiteral("\r\n  波特率：") + baud +
                    QStringLiteral("BPS\r\n") + note;
}

QStringList portListEntries(const PortMap& map) {
  QStringList entries = portEntries();
  // Overrides are indexed by port number and entry 0 is the closed choice, so the loop starts at
  // 1. With four overrides only entries 1 to 3 can get a suffix.
  for (int i = 1; i < entries.size() && i < static_cast<int>(map.overrides.size()); ++i)
    if (!map.overrides[static_cast<size_t>(i)].isEmpty())
      entries[i] += QStringLiteral("  ") + map.overrides[static_cast<size_t>(i)];
  return entries;
}

bool forgetMissingPort(Context& ctx, int linkError) {
  // Other errors keep the choice, and a selector already at 0 is not written to COM.TXT again.
  if (linkError != kNoSuchPort || ctx.station.Combo1 == 0) return false;
  deselectPort(ctx);
  return true;
}

namespace {

// The port's new name on the line, and the name the link's messages use for it.
void nameOnLine(DeviceLink& link, const QString& device, const QString& entry) {
  link.port().setPortName(device);
  link.setEntryName(entry);
}

}  // namespace

void deselectPort(Context& ctx) {
  Station& st = ctx.station;
  st.Combo1 = 0;
  refreshLinkStatus(st);
  ctx.files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("0"));
}

Task<int> SelectPort(Context& ctx, int index) {
  Station& st = ctx.station;
  // Index -1 or 13 is handled like the closed entry: COM.TXT becomes "0" and the call counts as a
  // success.
  if (index <= 0 || index > 12) {
    deselectPort(ctx);
    co_return kLinkOk;
  }
  st.Combo1 = index;  // the selector shows the pick while it is tested
  const QString device = ctx.portDevice ? ctx.portDevice(index) : QStringLiteral("COM%1").arg(index);
  const QString entry = st.portEntry();
  const auto network = parseNetworkAddress(device);
  st.rawNetworkLine = network && network->mode == NetworkMode::Raw;
  // Clears the former port's fault, which refreshLinkStatus would otherwise show for the new one.
  st.lineState = kLinkOk;
  if (st.Form2Visible) {
    // The new name is only queued here and the pick is saved without a probe. The request holds
    // copies of both names because it may run after this function has ended.
    ctx.line.post([device, entry](DeviceLink& link) { nameOnLine(link, device, entry); });
  } else {
    Task<int> probe = onLine(ctx, [device, entry](const SendContext& line) {
      DeviceLink& link = line.link;
      // Tested before the renaming, so an open port keeps its name and is not closed by the probe.
      if (link.port().isOpen()) {
        link.ReportLinkError(kInvalidWhileOpen);
        return static_cast<int>(kInvalidWhileOpen);
      }
      nameOnLine(link, device, entry);
      const int opened = link.port().open();
      if (opened != kLinkOk) {
        link.ReportLinkError(opened);
        return opened;
      }
      link.port().close();
      return static_cast<int>(kLinkOk);
    });
    const int error = co_await probe;
    // Every failure returns before the writes below, so an untested index is not put into COM.TXT.
    if (error != kLinkOk) {
      // A missing port was deselected when the request came back (onLine).
      if (error != kNoSuchPort && error != kInvalidWhileOpen) st.Combo1Visible = true;
      co_return error;
    }
  }
  ctx.files.writeText(QStringLiteral("COM.TXT"), QString::number(index));
  refreshLinkStatus(st);
  st.Combo1Visible = false;
  co_return kLinkOk;
}

}  // namespace caption
