#include "link/network_module.h"

#include <QDir>
#include <QFileInfo>

#include "link/link_errors.h"
#include "link/network_module_api.h"
#include "link/network_module_os.h"

namespace caption::network_module {

namespace {

// The line of a network name whose backend could not be loaded.
class UnavailablePort final : public SerialPort {
 public:
  explicit UnavailablePort(QString failure) : failure_(std::move(failure)) {}

  void setPortName(const QString& name) override { name_ = name; }
  QString portName() const override { return name_; }
  void setBaudRate(qint32 rate) override { baud_ = rate; }
  qint32 baudRate() const override { return baud_; }
  int open() override { return kNoSuchPort; }
  void close() override {}
  bool isOpen() const override { return false; }
  int write(const QByteArray&) override { return kWriteToClosedPort; }
  qint64 bytesToWrite() override { return 0; }
  qint64 bytesAvailable() override { return 0; }
  QByteArray takeAll() override { return {}; }
  void discardInput() override {}
  int fault() const override { return kLinkOk; }
  QString faultDetail() const override { return failure_; }

 private:
  QString failure_;
  QString name_;
  qint32 baud_ = 115200;
};

}  // namespace

QString fileName() { return os::moduleFileName(); }

QStringList searchDirs(const QString& programDir) {
  // An empty path would make QDir mean the current directory, and the search would depend on where
  // the program was started.
  if (programDir.isEmpty()) return {};
  const QDir dir(programDir);
  // cleanPath folds the ".." by text alone: /usr/bin gives /usr/bin, /usr/lib/caption-station and
  // /lib/caption-station.
  return {QDir::cleanPath(dir.absolutePath()), QDir::cleanPath(dir.filePath(QStringLiteral("../lib/caption-station"))),
          QDir::cleanPath(dir.filePath(QStringLiteral("../../lib/caption-station")))};
}

Loaded loadFrom(const QStringList& dirs) {
  Loaded loaded;
  QStringList tried;
  for (const QString& dir : dirs) {
    const QString path = QDir(dir).filePath(fileName());
    if (!QFileInfo(path).isFile()) {
      tried.append(path);
      continue;
    }
    QString why;
    const CaptionNetworkModuleEntry entry = os::loadEntry(path, &why);
    if (entry == nullptr) {
      tried.append(why);
      continue;
    }
    const NetworkModuleApi* api = entry(kNetworkModuleVersion);
    // The version is compared before the pointers are read, since a table of another version may
    // be laid out differently. A rejected file does not end the search.
    if (api == nullptr || api->version != kNetworkModuleVersion || api->makePort == nullptr || api->lookUpHost == nullptr) {
      tried.append(path + QStringLiteral("（版本不符）"));
      continue;
    }
    loaded.api = api;
    return loaded;
  }
  // Each folder that fails adds one entry to `tried`, so it is empty only when there were no
  // folders to search.
  loaded.failure = QStringLiteral("网络串口模块 ") + fileName() + QStringLiteral(" 无法加载，本程序不能打开网络串口。已查找：") +
                   (tried.isEmpty() ? QStringLiteral("（找不到本程序所在的文件夹）") : tried.join(QStringLiteral("；")));
  return loaded;
}

const Loaded& module() {
  // The language runs this initialiser once and makes concurrent first callers wait, so no lock is
  // needed.
  static const Loaded loaded = loadFrom(searchDirs(os::programDir()));
  return loaded;
}

std::unique_ptr<SerialPort> makeUnavailablePort(const QString& failure) {
  return std::make_unique<UnavailablePort>(failure);
}

}  // namespace caption::network_module

namespace caption {

std::unique_ptr<SerialPort> makeNetworkPort() {
  const network_module::Loaded& loaded = network_module::module();
  if (loaded.api == nullptr) return network_module::makeUnavailablePort(loaded.failure);
  return std::unique_ptr<SerialPort>(loaded.api->makePort());
}

int lookUpHostAddress(const QString& host, int timeoutMs, QString* address) {
  const network_module::Loaded& loaded = network_module::module();
  // `*address` stays untouched here.
  if (loaded.api == nullptr) return kNoSuchPort;
  return loaded.api->lookUpHost(host, timeoutMs, address);
}

}  // namespace caption
