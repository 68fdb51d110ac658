#pragma once
// One program at a time on a serial port: a lock file per port name in a folder all users
// share, so that the station window and the schedule service never drive the same line at
// once. A lock left by a process that died is taken over.

#include <QLockFile>
#include <QString>
#include <memory>

namespace caption::schedule {

class PortLock {
 public:
  // `dir` empty: defaultDir(). A `role` other than empty locks something else about the port
  // (the schedule service takes "schedule": one service per port).
  explicit PortLock(QString portName, QString dir = {}, QString role = {});
  ~PortLock();

  // Takes the lock without waiting; false when another program holds it.
  bool tryLock();
  void unlock();
  bool isLocked() const;
  // Why tryLock failed, for a message box: "端口 /dev/ttyUSB0 正由另一个程序使用(进程 812
  // captionctl)，请先关闭它再试".
  QString refusal() const;

  const QString& lockPath() const { return path_; }
  // The lock file's name for a port: unsafe characters become '_', and a short hash keeps
  // names that differ only there apart.
  static QString fileNameFor(const QString& portName);
  // $CAPTION_LOCK_DIR when set, else /run/lock when it can be written, else the temporary
  // folder.
  static QString defaultDir();

 private:
  QString portName_;
  QString role_;
  QString path_;
  std::unique_ptr<QLockFile> file_;
};

// The port for the operations of this process: claims nest (a send inside a scheduled run
// that already holds the port), and the lock is let go when the last claim is released.
// claimPort returns the refusal text when another process holds the port, else empty. A
// simulated line ("sim:…") lives inside one program and is never locked.
QString claimPort(const QString& portName);
void releasePort(const QString& portName);

}  // namespace caption::schedule
