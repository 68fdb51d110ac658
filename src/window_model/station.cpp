/*
 * Supplies the selector entries and derived texts of the settings model, and turns the
 * address-mode option into the target of a send. An address counts only as a whole value 0..255,
 * and one that fails this is passed on as absent.
 */
#include "window_model/station.h"

#include "window_model/numbers.h"

namespace caption {

QStringList portEntries() {
  QStringList entries{QStringLiteral("关闭")};
  for (int i = 1; i <= 12; ++i) entries.append(QStringLiteral("COM%1").arg(i));
  return entries;
}

QStringList sendModeNames() {
  return {QStringLiteral("滚动—大号字"),   QStringLiteral("滚动—小号字"),  QStringLiteral("静止—大号字"),
          QStringLiteral("静止—小号字"),   QStringLiteral("静止临时图文"), QStringLiteral("静止开机图文"),
          QStringLiteral("二维码或台标")};
}

QString Station::portEntry() const {
  const QStringList entries = portEntries();
  // An index outside the list reads as "关闭", so a bad value never names a port.
  return (Combo1 >= 0 && Combo1 < entries.size()) ? entries[Combo1] : entries[0];
}

QString Station::sendButtonCaption() const {
  return Check5 ? QStringLiteral("保存为开机") : QStringLiteral("刷新发送");
}

QString LinkStatusText(const QString& portEntry, const QString& baudEntry) {
  return QStringLiteral("  串 口：") + portEntry + QStringLiteral("\r\n\r\n  波特率：") + baudEntry +
         QStringLiteral("BPS");
}

std::optional<quint8> specifiedAddress(const Station& station) {
  const auto value = wholeValue(station.Text1);
  if (!value || *value < 0 || *value > 255) return std::nullopt;
  return static_cast<quint8>(*value);
}

TargetChoice targetChoiceOf(const Station& station) {
  switch (station.Option2) {
    case AddressMode::Broadcast:
      break;
    case AddressMode::Specified: {
      const auto value = wholeValue(station.Text1);
      // A bad address stays a single target without a value; falling through to the end would
      // address everybody instead. "256" ends here, "255" does not.
      if (!value || *value < 0 || *value > 255) return TargetChoice::one(std::nullopt);
      return TargetChoice::one(static_cast<quint8>(*value));
    }
    case AddressMode::Queue:
      return TargetChoice::queueOf(checkedAddresses(station.ListView1));
  }
  // Reached by `Broadcast`, the one case that leaves the switch with `break`.
  return TargetChoice::everybody();
}

}  // namespace caption
