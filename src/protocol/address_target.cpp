/*
 * Turns an address mode, a typed address and the checked device rows into an address byte and a
 * queue. Typed and listed addresses both go through parseAddress, so one range rule covers both.
 * The queue is first written as a string of three-digit codes and then cut back into bytes.
 */
#include "protocol/address_target.h"

namespace caption {

std::optional<quint8> parseAddress(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok || value < 0 || value > 255) return std::nullopt;
  return static_cast<quint8>(value);
}

QString CheckedAddressCodes(const QList<DeviceRow>& rows) {
  QString codes;
  for (const DeviceRow& row : rows) {
    if (!row.checked) continue;
    const auto address = parseAddress(row.address);
    if (!address) continue;
    // Padding keeps the codes at one width, so 7 becomes "007"; checkedAddresses depends on this
    // when it steps by three.
    codes += QStringLiteral("%1").arg(*address, 3, 10, QLatin1Char('0'));
  }
  return codes;
}

QByteArray checkedAddresses(const QList<DeviceRow>& rows) {
  const QString codes = CheckedAddressCodes(rows);
  QByteArray queue;
  for (qsizetype i = 0; i + 3 <= codes.size(); i += 3)
    queue.append(static_cast<char>(codes.mid(i, 3).toInt()));
  return queue;
}

TargetResolution resolveTarget(AddressMode mode, const QString& specifiedText,
                               const QList<DeviceRow>& rows) {
  // A failed resolution still holds this default target, the broadcast address, so test ok()
  // before using it.
  TargetResolution r;
  switch (mode) {
    case AddressMode::Broadcast:
      break;
    case AddressMode::Specified: {
      const auto address = parseAddress(specifiedText);
      if (!address) r.problem = TargetProblem::NoAddress;
      else r.target.TargetAddress = *address;
      break;
    }
    case AddressMode::Queue: {
      const QByteArray queue = checkedAddresses(rows);
      if (queue.isEmpty()) r.problem = TargetProblem::EmptyQueue;
      else if (queue.size() > 255) r.problem = TargetProblem::QueueTooLong;
      else r.target.AddressQueue = queue;
      break;
    }
  }
  return r;
}

}  // namespace caption
