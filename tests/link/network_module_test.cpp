// The loader of the network module: where it looks, what it says when the module is not there
// or not one, and the port that stands in for a network line then.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/clock.h"
#include "link/device_link.h"
#include "link/link_errors.h"
#include "link/network_module.h"
#include "link/network_module_api.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

// The folders are worked out from the program's own folder, in order: that folder, then
// lib/caption-station one level up, then the same two levels up. From /work/build/tests/tools the
// third is /work/build/lib/caption-station.
TEST(NetworkModule, IsLookedForBesideTheProgramThenInstalledThenInTheBuildFolder) {
  EXPECT_EQ(network_module::searchDirs(QStringLiteral("/usr/bin")),
            (QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/usr/lib/caption-station"),
                         QStringLiteral("/lib/caption-station")}));
  EXPECT_EQ(network_module::searchDirs(QStringLiteral("/work/build/tests/tools")),
            (QStringList{QStringLiteral("/work/build/tests/tools"), QStringLiteral("/work/build/tests/lib/caption-station"),
                         QStringLiteral("/work/build/lib/caption-station")}));
  // An unknown program folder gives no places to look, rather than paths relative to the working
  // folder.
  EXPECT_EQ(network_module::searchDirs(QString()), QStringList());
}

TEST(NetworkModule, LoadsFromTheFirstFolderThatHoldsIt) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  // The empty folder comes first, so the load succeeds only if the search goes on past a folder
  // without the module.
  const network_module::Loaded loaded = network_module::loadFrom({empty.path(), QStringLiteral(NETWORK_MODULE_DIR)});
  ASSERT_NE(loaded.api, nullptr) << loaded.failure.toStdString();
  EXPECT_EQ(loaded.api->version, kNetworkModuleVersion);
  EXPECT_TRUE(loaded.failure.isEmpty());
  // The module's own port and lookup, through the table alone.
  const std::unique_ptr<SerialPort> port(loaded.api->makePort());
  // The port is never opened; the scheme in its name is enough for changesRate() to answer.
  port->setPortName(QStringLiteral("rfc2217://127.0.0.1:1"));
  EXPECT_TRUE(port->changesRate());
  QString address;
  // A numeric address resolves to itself, so the test needs no name server.
  EXPECT_EQ(loaded.api->lookUpHost(QStringLiteral("127.0.0.1"), 1000, &address), kLinkOk);
  EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
}

// Two folders fail in different ways: `missing` is never created, and `brokenDir` holds a file of
// the right name that is no shared object. The failure text must give the full path tried in both.
TEST(NetworkModule, AMissingOrBrokenModuleIsNamedAndItsLineFailsToOpen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("none"));
  const QString brokenDir = dir.filePath(QStringLiteral("broken"));
  ASSERT_TRUE(QDir().mkpath(brokenDir));
  const QString broken = QDir(brokenDir).filePath(network_module::fileName());
  {
    // The inner block closes the file, and so flushes its text to disk, before the loader tries
    // it.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object\n");
  }
  const network_module::Loaded loaded = network_module::loadFrom({missing, brokenDir});
  EXPECT_EQ(loaded.api, nullptr);
  const std::string failure = loaded.failure.toStdString();
  EXPECT_NE(failure.find(network_module::fileName().toStdString()), std::string::npos) << failure;
  EXPECT_NE(failure.find(QDir(missing).filePath(network_module::fileName()).toStdString()), std::string::npos) << failure;
  EXPECT_NE(failure.find(broken.toStdString()), std::string::npos) << failure;  // with the loader's reason

  const std::unique_ptr<SerialPort> port = network_module::makeUnavailablePort(loaded.failure);
  port->setPortName(QStringLiteral("tcp://127.0.0.1:4001"));
  port->setBaudRate(9600);
  EXPECT_EQ(port->portName(), QStringLiteral("tcp://127.0.0.1:4001"));
  EXPECT_EQ(port->baudRate(), 9600);
  EXPECT_EQ(port->open(), kNoSuchPort);
  EXPECT_FALSE(port->isOpen());
  EXPECT_EQ(port->write("x"), kWriteToClosedPort);
  EXPECT_EQ(port->faultDetail(), loaded.failure);

  // The link's message for it names what was looked for.
  VirtualClock clock;
  RecordingOperator op{&clock};
  // The link works on the port, clock and operator declared above it, so they must outlive it; the
  // order of declaration sees to that.
  DeviceLink link(*port, clock, op);
  EXPECT_EQ(link.TryOpenLink(), kNoSuchPort);
  ASSERT_EQ(op.messages.size(), 1);
  const QString text = op.messages.front().message.text;
  // The message opens with the usual table text for the error and carries the loader's reason as
  // well, so the detail does not replace the known wording.
  EXPECT_TRUE(text.startsWith(linkErrorText(kNoSuchPort, QStringLiteral("tcp://127.0.0.1:4001")))) << text.toStdString();
  EXPECT_TRUE(text.contains(loaded.failure)) << text.toStdString();
}
