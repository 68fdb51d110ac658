/*
 * Applies a pick in the port selector: tries the port by opening it, saves the index to COM.TXT
 * and renews the status label. Index 0 stands for no port. `forgetMissingPort` calls back into
 * `SelectPort` with 0, which ends in its first branch, so the two nest only once.
 */
#include "station/port_selection.h"

#include "link/link_errors.h"

namespace caption {

void refreshLinkStatus(Station& station) {
  const QStringList bauds = baudEntries();
  const QString baud = (station.Combo2 >= 0 && station.Combo2 < bauds.size()) ? bauds[station.Combo2] : QString();
  station.Label25 = LinkStatusText(station.portEntry(), baud);
}

void bindPortSelection(Context& ctx) {
  // The callback holds `ctx` by reference, so the context must live as long as the link may call
  // it.
  ctx.link.portEntryText = [&ctx] { return ctx.station.portEntry(); };
}

bool forgetMissingPort(Context& ctx, int linkError) {
  if (linkError != kNoSuchPort || ctx.station.Combo1 == 0) return false;
  SelectPort(ctx, 0);
  return true;
}

int SelectPort(Context& ctx, int index) {
  Station& st = ctx.station;
  SerialPort& port = ctx.link.port();
  if (index <= 0 || index > 12) {
    st.Combo1 = 0;
    refreshLinkStatus(st);
    ctx.files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("0"));
    return kLinkOk;
  }
  st.Combo1 = index;  // the selector shows the pick while it is tested
  if (port.isOpen()) {
    ctx.link.ReportLinkError(kInvalidWhileOpen);
    return kInvalidWhileOpen;
  }
  port.setPortName(ctx.portDevice ? ctx.portDevice(index) : QStringLiteral("COM%1").arg(index));
  // While `Form2Visible` is set the trial opening is skipped and the index is saved untested.
  if (!st.Form2Visible) {
    const int error = port.open();
    if (error != kLinkOk) {
      forgetMissingPort(ctx, error);  // the selector shows "关闭" by the time the box comes up
      ctx.link.ReportLinkError(error);
      if (error != kNoSuchPort) st.Combo1Visible = true;
      return error;
    }
    port.close();
  }
  ctx.files.writeText(QStringLiteral("COM.TXT"), QString::number(index));
  refreshLinkStatus(st);
  st.Combo1Visible = false;
  return kLinkOk;
}

}  // namespace caption
