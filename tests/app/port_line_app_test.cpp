// The station window and the lines behind its port entries: the port list with the port map's
// addresses, a port unplugged and plugged in again under its stable name, and the status of a
// raw network line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include "link/pseudo_terminal.h"
#include "station_window_fixture.h"

using namespace caption;
using namespace caption::app;

namespace {

struct PortLineApp : caption::app::testing::StationWindowTest {
  QString link() const { return QDir(dir.path()).filePath(QStringLiteral("usb-caption-adapter-if00-port0")); }
  // The stable name now leads to `pty`, or nowhere.
  void plug(const PseudoTerminal* pty) {
    QFile::remove(link());
    if (pty != nullptr) {
      ASSERT_TRUE(QFile::link(pty->slavePath(), link()));
    }
  }
  void sendScroll(const QString& text) {
    w().richTextBox1()->setPlainText(text);
    QTest::mouseClick(w().command25(0), Qt::LeftButton);
  }
  static QByteArray drain(PseudoTerminal& pty) {
    QByteArray got;
    while (pty.waitReadable(50)) got += pty.readAvailable();
    return got;
  }
};

}  // namespace

TEST_F(PortLineApp, ThePortListShowsTheMappedAddresses) {
  put(QStringLiteral("savefiles/PORTMAP.TXT"),
      "COM2=tcp://[::1]:4001\r\nCOM12=/dev/serial/by-id/usb-caption-adapter-if00-port0\r\n");
  startStation();
  QTest::mouseClick(w().command11(0), Qt::LeftButton);
  QComboBox* list = w().combo1();
  ASSERT_EQ(list->count(), 13);
  EXPECT_EQ(list->itemText(0), QStringLiteral("关闭"));
  EXPECT_EQ(list->itemText(1), QStringLiteral("COM1"));
  EXPECT_EQ(list->itemText(2), QStringLiteral("COM2  tcp://[::1]:4001"));
  EXPECT_EQ(list->itemText(12), QStringLiteral("COM12  /dev/serial/by-id/usb-caption-adapter-if00-port0"));
}

TEST_F(PortLineApp, AnUnpluggedPortIsShownAndUsedAgainWhenItIsBack) {
  PseudoTerminal first;
  ASSERT_TRUE(first.open());
  plug(&first);
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM3=" + link().toUtf8() + "\r\n");
  put(QStringLiteral("savefiles/COM.TXT"), "3");
  startStation();
  ASSERT_TRUE(boxes.isEmpty());  // the saved port was found at start-up
  sendScroll(QStringLiteral("one"));
  EXPECT_TRUE(drain(first).startsWith(QByteArray::fromHex("5A5B")));

  plug(nullptr);  // pulled out
  first.close();
  sendScroll(QStringLiteral("two"));
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().title, QStringLiteral("警告！"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("串口COM3的设备已被拔出，插回后再操作即可，不必重新选择串口。"));
  EXPECT_EQ(w().label25()->text(), QStringLiteral("  串 口：COM3\r\n  波特率：115200BPS\r\n  设备已拔出，插回即可"));
  EXPECT_EQ(file(QStringLiteral("savefiles/COM.TXT")), QByteArray("3"));  // the choice stays
  const qsizetype boxesWhileOut = boxes.size();

  PseudoTerminal second;  // plugged in again: a new terminal behind the same name
  ASSERT_TRUE(second.open());
  plug(&second);
  sendScroll(QStringLiteral("three"));
  EXPECT_EQ(boxes.size(), boxesWhileOut);  // no message: it just worked
  EXPECT_TRUE(drain(second).startsWith(QByteArray::fromHex("5A5B")));  // the frame went out on it
  EXPECT_EQ(w().label25()->text(), QStringLiteral("  串 口：COM3\r\n\r\n  波特率：115200BPS"));
}

TEST_F(PortLineApp, ARawNetworkLineSaysRateChangesStayHere) {
  QTcpServer server;  // takes connections (the probe) without serving anything
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  put(QStringLiteral("savefiles/PORTMAP.TXT"),
      QStringLiteral("COM1=tcp://127.0.0.1:%1\r\n").arg(server.serverPort()).toUtf8());
  startStation();
  QTest::mouseClick(w().command11(0), Qt::LeftButton);
  pick(w().combo1(), 1);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(file(QStringLiteral("savefiles/COM.TXT")), QByteArray("1"));
  EXPECT_EQ(w().label25()->text(), QStringLiteral("  串 口：COM1\r\n  波特率：115200BPS\r\n  原始TCP：波特率改不了"));
}
