/*
 * Checks the text linkErrorText gives for a link error number. The second argument is the entry
 * name, which the port-in-use text quotes; an optional third is the port's own name, from which
 * advice is chosen. The tests go from fixed texts to that advice, and one makes a real symbolic
 * link in a temporary folder, because the function looks at where the link points.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/link_errors.h"

using namespace caption;

struct ErrorRow {
  int number;
  const char* text;
};

// 0 gives an empty text, and a number without words of its own, such as 42, comes back as its
// digits.
TEST(LinkErrorText, TableAndFallback) {
  const ErrorRow rows[] = {
      {0, ""},
      {1, "发送字符"},
      {7, "EOF"},
      {1006, "端口溢出"},
      {1008, "接收缓冲区溢出"},
      {8000, "Operation not valid while the port is opened"},
      {8002, "该串口不存在！"},
      {8005, "串口COM3已被其它程序占用"},
      {8007, "The Device 's baud rate is unsupported"},
      {8012, "串口还没打开，先选好波特率！"},
      {8017, "8017"},
      {8018, "串口尚未打开!"},
      {8019, "Device busy"},
      {8020, "Error reading comm device"},
      {42, "42"},
  };
  for (const ErrorRow& row : rows)
    EXPECT_EQ(linkErrorText(row.number, QStringLiteral("COM3")), QString::fromUtf8(row.text)) << row.number;
}

TEST(LinkErrorText, StationOwnNumbersTellWhatToDo) {
  // Only the telling part is checked, so the rest of the advice can be reworded freely.
  EXPECT_TRUE(linkErrorText(8100, QStringLiteral("COM1")).contains(QStringLiteral("dialout")));
  EXPECT_TRUE(linkErrorText(8101, QStringLiteral("COM1")).contains(QStringLiteral("连接已中断")));
}

// With the port's name, the advice fits the kind of port: a malformed network name and a link
// to a missing device are named; a stable name needs no new choice of port after 8101.
TEST(LinkErrorText, AdviceFitsTheKindOfPort) {
  const QString plain = QStringLiteral("该串口不存在！");
  // One name has no port, one has port 0 and one has 99999, above the highest port number, 65535.
  for (const char* name : {"tcp://127.0.0.1", "tcp://127.0.0.1:0", "rfc2217://127.0.0.1:99999"}) {
    const QString text = linkErrorText(8002, QStringLiteral("X"), QString::fromLatin1(name));
    EXPECT_TRUE(text.startsWith(plain + QStringLiteral("\r\n网络串口地址“") + QString::fromLatin1(name) + QStringLiteral("”的格式不对")))
        << text.toStdString();
  }
  QTemporaryDir dir;
  const QString dangling = dir.filePath(QStringLiteral("usb-Adapter-if00"));
  // The target is never created, so the link exists but leads nowhere, as when an adapter is
  // unplugged.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("ttyUSB7")), dangling));
  EXPECT_EQ(linkErrorText(8002, QStringLiteral("X"), dangling),
            plain + QStringLiteral("\r\n") + dangling + QStringLiteral(" 指向的设备 ") + dir.filePath(QStringLiteral("ttyUSB7")) +
                QStringLiteral(" 不存在（设备没有插上？）。"));
  // A missing device that is neither a link nor a network name gets no added advice.
  EXPECT_EQ(linkErrorText(8002, QStringLiteral("X"), QStringLiteral("/dev/ttyS77")), plain);  // the text as it stands

  const QString lost = linkErrorText(8101, QStringLiteral("A"), QStringLiteral("/dev/ttyUSB0"));
  // A name like ttyUSB0 can change when the device returns, so its advice is the same as with no
  // port name: choose the port again.
  EXPECT_EQ(lost, linkErrorText(8101, QStringLiteral("A")));
  EXPECT_TRUE(lost.contains(QStringLiteral("重新选择串口")));
  for (const char* stable : {"/dev/serial/by-id/usb-FTDI_1-if00-port0", "/dev/serial/by-path/pci-0:1", "tcp://10.0.0.5:4001"}) {
    const QString text = linkErrorText(8101, QStringLiteral("A"), QString::fromLatin1(stable));
    EXPECT_TRUE(text.contains(QStringLiteral("不必重新选择串口"))) << text.toStdString();
  }
}
