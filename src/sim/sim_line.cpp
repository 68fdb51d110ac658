#include "sim/sim_line.h"

namespace caption::sim {

SimLine::SimLine(const QList<int>& addresses) {
  for (int a : addresses)
    if (a >= 0 && a <= 254) devices_.append(std::make_shared<VirtualDevice>(static_cast<quint8>(a)));
}

QByteArray SimLine::receive(const QByteArray& bytes) {
  QByteArray replies;
  for (const Message& m : reader_.feed(bytes)) {
    log_.append(describe(m));
    for (const auto& d : devices_)
      if (d->addressedBy(m)) replies += d->handle(m);
  }
  return replies;
}

const VirtualDevice* SimLine::device(quint8 address) const {
  for (const auto& d : devices_)
    if (d->address() == address) return d.get();
  return nullptr;
}

QList<int> SimLine::addresses() const {
  QList<int> out;
  for (const auto& d : devices_) out.append(d->address());
  return out;
}

}  // namespace caption::sim
