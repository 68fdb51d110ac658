#include "service/screen_shadow.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include "sim/screen.h"

namespace caption::service {

namespace {

QList<int> everyAddress() {
  QList<int> all;
  for (int a = 0; a <= 254; ++a) all.append(a);
  return all;
}

}  // namespace

ScreenShadow::ScreenShadow() : devices_(everyAddress()) {}

void ScreenShadow::record(const LineEvent& event) {
  if (event.kind != LineEvent::Kind::Write || event.bytes.isEmpty()) return;
  // Only what reached the line: a write cut short by a failing port counts up to where it broke.
  const QByteArray bytes = event.handedOver > 0 && event.handedOver < event.bytes.size()
                               ? event.bytes.left(event.handedOver)
                               : event.bytes;
  std::lock_guard<std::mutex> lock(mutex_);
  // A font library block changes no screen: its header and its 4096 bytes are not taken in
  // (255 listening devices would each keep a copy of the library).
  const bool fontHeader = bytes.size() >= 5 && quint8(bytes[0]) == 0x5A && quint8(bytes[1]) == 0x5B &&
                          quint8(bytes[3]) == 0x91;
  if (fontHeader) {
    skipFontBlock_ = bytes.size() == 5;
    return;
  }
  if (skipFontBlock_) {
    skipFontBlock_ = false;
    if (bytes.size() == 4096) return;
  }
  // Every shadow device listens at the line's rate: it follows what was said, not whether the
  // real device could hear it.
  devices_.answer(bytes, sim::SimLine::kDefaultBaud);
}

QByteArray ScreenShadow::fingerprint(int address) {
  if (address < 0 || address > 254) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  const sim::VirtualDevice* device = devices_.device(static_cast<quint8>(address));
  return device ? sim::screenFingerprint(device->state()) : QByteArray();
}

std::optional<ScreenShadow::Picture> ScreenShadow::png(int address, int scalePercent) {
  if (address < 0 || address > 254) return std::nullopt;
  scalePercent = qBound(10, scalePercent, 200);
  sim::DeviceState state;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const sim::VirtualDevice* device = devices_.device(static_cast<quint8>(address));
    if (device == nullptr) return std::nullopt;
    state = device->state();
  }
  const QByteArray print = sim::screenFingerprint(state);
  const QByteArray etag =
      '"' + QCryptographicHash::hash(print + QByteArray::number(scalePercent), QCryptographicHash::Sha1).toHex().left(20) +
      '"';
  const qint64 key = address * 1000LL + scalePercent;
  const auto found = drawn_.constFind(key);
  if (found != drawn_.constEnd() && found->fingerprint == print) return Picture{found->png, etag};
  QImage frame = sim::renderScreen(state, 0);
  if (scalePercent != 100)
    frame = frame.scaled(sim::kScreenWidth * scalePercent / 100, sim::kScreenHeight * scalePercent / 100,
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  frame.save(&buffer, "PNG");
  if (drawn_.size() >= kDrawnKept) drawn_.clear();
  drawn_.insert(key, Drawn{print, png});
  return Picture{png, etag};
}

QList<int> ScreenShadow::changedSinceLastLook() {
  QList<int> changed;
  QHash<int, QByteArray> now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int a = 0; a <= 254; ++a)
      if (const sim::VirtualDevice* device = devices_.device(static_cast<quint8>(a)))
        now.insert(a, sim::screenFingerprint(device->state()));
  }
  for (auto it = now.constBegin(); it != now.constEnd(); ++it)
    if (looked_.value(it.key()) != it.value() && (looked_.contains(it.key()) || !it.value().isEmpty()))
      changed.append(it.key());
  // The first look only takes the states in: nothing has changed yet.
  if (looked_.isEmpty()) changed.clear();
  looked_ = std::move(now);
  std::sort(changed.begin(), changed.end());
  return changed;
}

}  // namespace caption::service
