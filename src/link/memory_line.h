#pragma once
// An in-memory serial line for tests and the in-process simulator: every write is recorded
// with its time, and a peer (a scripted device, a virtual caption machine) answers by placing
// bytes on the line at chosen moments of the clock.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "link/clock.h"
#include "link/serial_port.h"

namespace caption {

class MemoryLine final : public SerialPort {
 public:
  struct Write {
    qint64 atMs;
    QByteArray bytes;
    qint32 baudRate;  // the line's rate when the bytes were written
  };
  struct Event {  // open and close, for the pauses around them
    qint64 atMs;
    bool opened;
  };

  explicit MemoryLine(Clock& clock);

  // ---- what the test sets up ----
  // open() fails with this number when not 0 (8002 no such port, 8005 in use, ...).
  int openError = 0;
  // After this many more written bytes the device vanishes (-1: never): the write that crosses
  // the limit delivers its first bytes and fails with 8101, as does every later call.
  qint64 cutAfterBytes = -1;
  // Called for every write with the bytes and the time; a peer answers through deliver().
  std::function<void(const QByteArray& bytes, qint64 atMs)> onWrite;
  // Puts bytes on the receive side, to become visible at `atMs` (now or later).
  void deliver(const QByteArray& bytes, qint64 atMs);
  void deliverNow(const QByteArray& bytes) { deliver(bytes, clock_.nowMs()); }
  // Bytes that become visible only once the station has taken what waits now: the second part
  // of a reply the peer sends after its first part was read. Replaces what was set before;
  // dropped when the port closes.
  void deliverAfterTake(const QByteArray& bytes) { afterTake_ = bytes; }
  // Whether writes and open/close events are recorded (a test reads them back). A line that
  // runs for days inside the program keeps no record.
  bool keepRecord = true;
  // A line whose rate cannot be changed (as a raw network line): changesRate() is false.
  bool fixedRate = false;
  // Makes the open port fail now, as a pulled adapter does.
  void vanish() { fault_ = 8101; }

  // ---- what the test reads back ----
  const QList<Write>& writes() const { return writes_; }
  const QList<Event>& events() const { return events_; }
  // Every byte written, in order.
  QByteArray written() const;
  void clearRecord() {
    writes_.clear();
    events_.clear();
  }

  // ---- SerialPort ----
  void setPortName(const QString& name) override { name_ = name; }
  QString portName() const override { return name_; }
  void setBaudRate(qint32 rate) override { baud_ = rate; }
  qint32 baudRate() const override { return baud_; }
  int open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  int write(const QByteArray& bytes) override;
  qint64 bytesToWrite() override { return 0; }
  qint64 bytesAvailable() override;
  QByteArray takeAll() override;
  void discardInput() override;
  int fault() const override { return open_ ? fault_ : 0; }
  bool changesRate() const override { return !fixedRate; }

 private:
  struct Pending {
    qint64 atMs;
    QByteArray bytes;
  };
  Clock& clock_;
  QString name_ = QStringLiteral("memory");
  qint32 baud_ = 115200;
  bool open_ = false;
  int fault_ = 0;
  QList<Write> writes_;
  QList<Event> events_;
  QList<Pending> pending_;
  QByteArray afterTake_;
};

}  // namespace caption
