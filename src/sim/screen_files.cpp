/*
 * Filters each device's screen twice before touching the disk: an unchanged fingerprint saves the
 * rendering, and an unchanged image saves the writing. Both records are kept per address and
 * updated only after success.
 */
#include "sim/screen_files.h"

#include <QDir>
#include <QSaveFile>

#include "sim/screen.h"

namespace caption::sim {

ScreenFiles::ScreenFiles(const QString& dir) : dir_(dir) {
  if (!QDir().mkpath(dir)) error_ = QStringLiteral("cannot create the directory %1").arg(dir);
}

QList<int> ScreenFiles::update(const SimLine& line) {
  QList<int> written;
  if (!ok()) return written;
  for (const int address : line.addresses()) {
    const VirtualDevice* device = line.device(static_cast<quint8>(address));
    if (device == nullptr) continue;
    const QByteArray fingerprint = screenFingerprint(device->state());
    if (fingerprints_.value(address) == fingerprint) continue;  // never written: no fingerprint
    const QImage screen = renderScreen(device->state(), 0);
    const auto last = written_.constFind(address);
    // A changed state can still give the same pixels; then only the fingerprint is stored.
    if (last == written_.constEnd() || *last != screen) {
      QSaveFile file(QDir(dir_).filePath(QStringLiteral("%1.png").arg(address)));
      // Leaving here skips both records, so the next update tries this address again.
      if (!file.open(QIODevice::WriteOnly) || !screen.save(&file, "PNG") || !file.commit()) continue;
      written_.insert(address, screen);
      written.append(address);
    }
    fingerprints_.insert(address, fingerprint);
  }
  return written;
}

}  // namespace caption::sim
