#pragma once
// What the link reports to a line monitor: each write (the pieces of one SendBytes), each
// reply, each read that timed out and each link error, as raw bytes and times. Recording must
// stay cheap (a copy of shared bytes and a queue push): it runs on the write path, between the
// last piece of a write and the pause after it. Decoding happens elsewhere.

#include <QByteArray>
#include <QString>

namespace caption {

struct LineEvent {
  enum class Kind : quint8 { Write, Reply, Timeout, LinkError };
  Kind kind = Kind::Write;
  qint64 atMs = 0;     // Clock time: the first piece of a write, the moment a reply was taken
  qint64 pauseMs = -1; // since the end of the event before it; -1 for the first
  QString port;        // the port's name and rate at the time
  qint32 baud = 0;
  QByteArray bytes;    // written or read; for a timeout the count that had arrived is `got`
  int pieces = 0;      // a write: how many pieces of at most 64 bytes
  int handedOver = 0;  // a write: bytes of the pieces the port took before it failed (all when none did)
  int expected = 0;    // a reply or timeout: the count asked for
  int got = 0;         // a timeout: bytes that had arrived (discarded)
  bool overrun = false; // a timeout: the bytes never stopped; the read's overall bound ended it
  quint32 timeoutMs = 0;
  int error = 0;       // a link error: its number
};

// Receives the events of a DeviceLink. Called on the link's thread; an implementation that
// hands the events to another thread locks its own queue.
class LineTap {
 public:
  virtual ~LineTap() = default;
  virtual void record(const LineEvent& event) = 0;
};

}  // namespace caption
