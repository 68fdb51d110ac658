#pragma once
// A pseudo-terminal pair for tests and the device simulator: this object owns the master side;
// the station opens the slave path ("/dev/pts/N") as its serial port. The line is raw (no echo,
// no line editing). Unix only (pseudo_terminal_posix.cpp).
//
// Bytes the station writes are read here; bytes written here arrive at the station. While no
// program has the slave open, reads give nothing. Closing the master makes the station's port
// fail as a pulled adapter does, and removes the slave path.
//
// Reading, writing and close() may each run on a thread of their own (a reader thread in a test,
// a closer that pulls the plug), as long as close() does not overlap a read or write in progress;
// open() and slavePath() belong to the thread that owns the object.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>

namespace caption {

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates a new pair; false (with errorString()) when the system gives none. Closes a pair
  // this object held before.
  bool open();
  bool isOpen() const { return fd_.load() >= 0; }
  // The path the station opens; empty while closed.
  QString slavePath() const { return slavePath_; }
  QString errorString() const { return error_; }

  // Every byte the station has written and nobody has read yet; never blocks. Empty when there
  // is none, no program has the slave open, or the master is closed.
  QByteArray readAvailable();
  // Waits up to `timeoutMs` milliseconds for bytes from the station; true as soon as some wait.
  // False at the end of the time or at once when closed.
  bool waitReadable(int timeoutMs);
  // Sends bytes to the station. Returns how many the system took (all of them unless the
  // station's receive buffer is full), or -1 when closed.
  qint64 write(const QByteArray& bytes);
  // Closes the master; the station's open port then fails with end of file or I/O errors.
  void close();

  // The rate in bits per second that the station last set on the line, 0 when closed or when the
  // rate is not one of the standard rates.
  qint32 baudRate() const;

 private:
  std::atomic<int> fd_{-1};
  QString slavePath_;
  QString error_;
};

}  // namespace caption
