#pragma once
// A line of virtual caption machines: every device hears every byte sent at its own baud rate;
// the addressed ones act, and a queried one answers.

#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <memory>

#include "sim/frame_reader.h"
#include "sim/virtual_device.h"

namespace caption::sim {

class SimLine {
 public:
  static constexpr qint32 kDefaultBaud = 115200;

  // One machine per address value. `channels` 1: a machine at each address 0..254. `channels` 4:
  // value v (0..62) is a four-channel machine answering at v × 4 + 0..3, each channel a device
  // with its own state. Values out of range are left out. `baud`: every device's starting rate.
  explicit SimLine(const QList<int>& addresses, int channels = 1, qint32 baud = kDefaultBaud);

  // Takes bytes written by the station while the line ran at `lineBaud` bits/s; returns each
  // device's answer with its delay (a slow device's fault), in order. Devices at another rate
  // hear nothing. Bytes past a cut are dropped and nothing answers any more.
  QList<Answer> answer(const QByteArray& bytes, qint32 lineBaud = kDefaultBaud);
  // The same for an in-memory line: the answers' first parts joined, their delays ignored; the
  // second parts (Answer::rest) are held until takeHeld(). Held bytes not taken before the next
  // receive() are dropped.
  QByteArray receive(const QByteArray& bytes, qint32 lineBaud = kDefaultBaud);
  // The held second parts, once the station has read the first ones; empty when none.
  QByteArray takeHeld();
  // A new station took the line (the one before went, perhaps in the middle of a message):
  // what was half read is dropped, so that the next station's messages are read from their
  // start.
  void restartReading() {
    reader_.reset();
    held_.clear();
  }

  // The clock of the devices' close timers, in ms (it must not go back); by default a steady
  // clock started with the line.
  void setClock(std::function<qint64()> nowMs) { clock_ = std::move(nowMs); }
  // Fires the close timers due by now, each logged as a line of its own. Every delivery does it
  // first; a server calls it between deliveries too.
  void tick();

  // Gives the device(s) at `address` a fault (one answer fault per device, the last given wins;
  // a cut is kept for the line besides it, the smallest count wins); false when no device is
  // at that address.
  bool setFault(quint8 address, const Fault& fault);
  // True once a device's CutAfterBytes count of received bytes is reached.
  bool isCut() const { return cutAt_ >= 0 && received_ >= cutAt_; }
  // Bytes received so far (all rates).
  qint64 received() const { return received_; }

  // The device at `address`, or nullptr.
  const VirtualDevice* device(quint8 address) const;
  QList<int> addresses() const;
  // One line per message received, decoded: the latest `kLogLimit` of them (a line that runs
  // for days must not keep every frame it ever heard).
  const QStringList& log() const { return log_; }
  // How many lines were ever logged (also those no longer kept).
  qint64 logTotal() const { return logTotal_; }
  static constexpr qsizetype kLogLimit = 5000;

 private:
  QList<Answer> deliver(const Message& m, qint32 lineBaud);
  void addLog(const QString& line);

  FrameReader reader_;
  qint32 readerBaud_ = kDefaultBaud;  // the rate of the bytes the reader holds
  QList<std::shared_ptr<VirtualDevice>> devices_;
  QStringList log_;
  qint64 logTotal_ = 0;
  qint64 received_ = 0;
  QByteArray held_;
  qint64 cutAt_ = -1;  // -1: no cut
  QRandomGenerator random_{0x5EED};
  std::function<qint64()> clock_;
};

}  // namespace caption::sim
