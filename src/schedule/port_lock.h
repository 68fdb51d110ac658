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
  // `dir` empty: defaultDir().
  explicit PortLock(QString portName, QString dir = {});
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
  QString path_;
  std::unique_ptr<QLockFile> file_;
};

}  // namespace caption::schedule
