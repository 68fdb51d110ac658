#pragma once
// A line of virtual caption machines: every device hears every byte; the addressed ones act,
// and a queried one answers.

#include <QList>
#include <QStringList>
#include <memory>

#include "sim/frame_reader.h"
#include "sim/virtual_device.h"

namespace caption::sim {

class SimLine {
 public:
  explicit SimLine(const QList<int>& addresses);

  // Takes bytes written by the station; returns the bytes the devices answer with.
  QByteArray receive(const QByteArray& bytes);

  // The device at `address`, or nullptr.
  const VirtualDevice* device(quint8 address) const;
  QList<int> addresses() const;
  // One line per message received, decoded.
  const QStringList& log() const { return log_; }

 private:
  FrameReader reader_;
  QList<std::shared_ptr<VirtualDevice>> devices_;
  QStringList log_;
};

}  // namespace caption::sim
