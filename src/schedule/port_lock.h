#pragma once
// One program at a time on a serial port: a lock per port in a folder all users share, so that
// the station window and the schedule service never drive the same line at once.
//
// The lock is a flock(2) on a file named after the port's identity, not its spelling: a
// symbolic link (/dev/serial/by-id/...) and the device it points to are one port, and so are
// tcp://localhost:P, rfc2217://127.0.0.1:P and every other name of the same server address.
// The kernel lets go of the lock when its holder ends, whatever ends it (SIGKILL included), so
// a lock file left behind blocks nobody. The files are made writable by every user, and a file
// another user made is locked through a read-only handle if need be, so that the window and a
// service running as another user share the same locks.

#include <QString>

namespace caption::schedule {

class PortLock {
 public:
  // `dir` empty: defaultDir(). A `role` other than empty locks something else about the port
  // (the schedule service takes "schedule": one service per port).
  explicit PortLock(QString portName, QString dir = {}, QString role = {});
  ~PortLock();
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;

  // Takes the lock without waiting; false when another program (or another PortLock of this
  // one) holds it, or when the lock file cannot be opened at all.
  bool tryLock();
  void unlock();
  bool isLocked() const { return fd_ >= 0; }
  // Why tryLock failed, for a message box: "端口 /dev/ttyUSB0 正由另一个程序使用(进程 812
  // captionctl)，请先关闭它再试". The process is the one that holds the lock now.
  QString refusal() const;

  const QString& lockPath() const { return path_; }
  // The identity of a port: device paths with their symbolic links resolved; network names as
  // "net:ADDRESS:PORT" with the host looked up (briefly; an unresolved host stays a lower-case
  // name); other names as they are.
  static QString identityOf(const QString& portName);
  // The lock file's name for a port identity: unsafe characters become '_', and a short hash
  // keeps names that differ only there apart.
  static QString fileNameFor(const QString& identity);
  // $CAPTION_LOCK_DIR when set, else /run/lock when it can be written, else the temporary
  // folder.
  static QString defaultDir();

 private:
  QString portName_;
  QString role_;
  QString path_;
  int fd_ = -1;  // the locked file while held
};

// Whether a port name is a simulated line ("sim:…", any letter case): it lives inside one
// program and is never locked.
bool isSimulatedPortName(const QString& portName);

// The port for the operations of this process: claims nest (a send inside a scheduled run
// that already holds the port, under the same or another name of it), and the lock is let go
// when the last claim is released. claimPort returns the refusal text when another process
// holds the port, else empty.
QString claimPort(const QString& portName);
void releasePort(const QString& portName);

}  // namespace caption::schedule
