#pragma once
// The screens of a line of virtual caption machines kept as PNG files, one per device:
// <dir>/<address>.png, rewritten whenever the device's screen changes.

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include "sim/sim_line.h"

namespace caption::sim {

class ScreenFiles {
 public:
  // `dir` is created when missing (see ok()).
  explicit ScreenFiles(const QString& dir);

  // False when the directory could not be created; error() says why.
  bool ok() const { return error_.isEmpty(); }
  QString error() const { return error_; }

  // Writes the screen (at scrolling time 0) of every device whose screen differs from the last
  // written one (all of them on the first call); a device is rendered again only when its
  // screenFingerprint changed. Each file is replaced whole (written
  // under a temporary name, then renamed), so a reader never sees half a picture. Returns the
  // addresses written; a failed write leaves the old file and is tried again next time.
  QList<int> update(const SimLine& line);

 private:
  QString dir_;
  QString error_;
  QMap<int, QImage> written_;
  QMap<int, QByteArray> fingerprints_;  // of the state last rendered, per address
};

}  // namespace caption::sim
