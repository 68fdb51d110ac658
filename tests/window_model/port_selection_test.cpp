// Picking a serial port: the probe, COM.TXT, the status label and the selector.
#include <gtest/gtest.h>

#include "window_model/port_selection.h"
#include "support/window_side.h"

using namespace caption;
using caption::testing::WindowSide;

namespace {

// The base supplies the context and a simulated line whose events and open error the tests read or
// set.
struct PortSelection : ::testing::Test, WindowSide {
  PortSelection() {
    // Port numbers start at 1 and device numbers at 0, so COM3 is /dev/ttyUSB2.
    ctx.portDevice = [](int i) { return QStringLiteral("/dev/ttyUSB%1").arg(i - 1); };
    // Entry 7 is the 115200 rate seen in the labels below.
    station.Combo2 = 7;
    // Starts visible, so that a successful choice can be seen hiding it.
    station.Combo1Visible = true;
  }
  QString comTxt() { return files.readText(QStringLiteral("COM.TXT")).value_or(QStringLiteral("<missing>")); }
};

}  // namespace

TEST(LinkStatus, TextOfTheLabel) {
  // Without a note an empty line separates port and rate. A note goes below the rate and the empty
  // line is dropped, so the label has three lines either way.
  EXPECT_EQ(LinkStatusText(QStringLiteral("COM3"), QStringLiteral("115200")),
            QStringLiteral("  串 口：COM3\r\n\r\n  波特率：115200BPS"));
}

TEST_F(PortSelection, AFreePortIsTestedRememberedAndShown) {
  EXPECT_EQ(doneValue(SelectPort(ctx, 3)), 0);
  EXPECT_EQ(line.portName(), QStringLiteral("/dev/ttyUSB2"));
  // The probe only finds out whether the port can be opened. It must close it again, because a
  // port left open refuses the next choice.
  ASSERT_EQ(line.events().size(), 2);  // opened and closed at once, without pauses
  EXPECT_EQ(line.events()[0].atMs, line.events()[1].atMs);
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(comTxt(), QStringLiteral("3"));
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：115200BPS"));
  EXPECT_FALSE(station.Combo1Visible);
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(PortSelection, AMissingPortTurnsTheSelectorToClosed) {
  // A missing port drops the choice altogether: selector, file and label all go to closed, while
  // the caller still gets 8002.
  line.openError = 8002;
  EXPECT_EQ(doneValue(SelectPort(ctx, 5)), 8002);
  EXPECT_EQ(station.Combo1, 0);
  EXPECT_EQ(comTxt(), QStringLiteral("0"));
  EXPECT_TRUE(station.Label25.startsWith(QStringLiteral("  串 口：关闭")));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("该串口不存在！"));
}

TEST_F(PortSelection, APortInUseKeepsTheFormerChoiceOnFile) {
  // A successful choice first, so that the file and the label hold something the failed one could
  // overwrite.
  ASSERT_EQ(doneValue(SelectPort(ctx, 2)), 0);
  const QString label = station.Label25;
  line.openError = 8005;
  // The first choice hid the selector; it is shown again to prove that a failure does not hide it.
  station.Combo1Visible = true;
  EXPECT_EQ(doneValue(SelectPort(ctx, 3)), 8005);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("串口COM3已被其它程序占用")});
  // Unlike a missing port, a busy one leaves file and label at COM2. Only the selector moves on to
  // 3, so the two differ until the next choice.
  EXPECT_EQ(comTxt(), QStringLiteral("2"));
  EXPECT_EQ(station.Label25, label);
  EXPECT_EQ(station.Combo1, 3);  // the selector keeps the entry
  EXPECT_TRUE(station.Combo1Visible);
}

// Entry 0 means closed and still counts as a success, so the result is 0.
TEST_F(PortSelection, ClosedWritesZeroAndTouchesNoPort) {
  EXPECT_EQ(doneValue(SelectPort(ctx, 0)), 0);
  EXPECT_EQ(comTxt(), QStringLiteral("0"));
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(station.Label25.contains(QStringLiteral("关闭")));
}

TEST_F(PortSelection, DuringStartUpThePortIsNotProbed) {
  // A visible Form2 is what marks start-up here. The choice is then stored and shown untested.
  station.Form2Visible = true;
  line.openError = 8002;  // would fail if it were opened
  EXPECT_EQ(doneValue(SelectPort(ctx, 4)), 0);
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_EQ(comTxt(), QStringLiteral("4"));
  EXPECT_TRUE(station.Label25.contains(QStringLiteral("COM4")));
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(PortSelection, AnOpenPortCannotBeSwitched) {
  // The link has to be open before the choice; the switch is refused with 8000.
  ASSERT_TRUE(link.OpenLink());
  EXPECT_EQ(doneValue(SelectPort(ctx, 4)), 8000);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("Operation not valid while the port is opened")});
}

TEST_F(PortSelection, ARawNetworkLineSaysOnceThatRatesStayHere) {
  const QStringList names{QStringLiteral("tcp://10.0.0.5:4001"), QStringLiteral("rfc2217://10.0.0.5:2217"),
                          QStringLiteral("/dev/serial/by-id/usb-adapter-port0")};
  // Entries start at 1 and the list at 0; value() gives an empty name beyond the end. The lambda
  // refers to the local list, which outlives the calls.
  ctx.portDevice = [&](int i) { return names.value(i - 1); };
  ASSERT_EQ(doneValue(SelectPort(ctx, 1)), 0);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM1\r\n  波特率：115200BPS\r\n  原始TCP：波特率改不了"));
  // Entry 3 is 9600. Only the label is rebuilt, with no new probe, and it must not add a second
  // note.
  station.Combo2 = 3;  // a rate change keeps the one note
  refreshLinkStatus(station);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM1\r\n  波特率：9600BPS\r\n  原始TCP：波特率改不了"));
  // Neither a serial device nor an rfc2217 address counts as raw, so choosing one after the tcp
  // line must also clear the earlier note.
  for (const int entry : {2, 3}) {  // the rate reaches these lines: no note
    ASSERT_EQ(doneValue(SelectPort(ctx, entry)), 0);
    EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM%1\r\n\r\n  波特率：9600BPS").arg(entry));
  }
  doneValue(SelectPort(ctx, 0));
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：关闭\r\n\r\n  波特率：9600BPS"));
}

// The label is worked out from lineState and rawNetworkLine alone. A broken line's note wins over
// the raw line's: 8105 with raw set shows only the lost connection. A code without a note of its
// own, such as 8005, leaves the plain label.
TEST_F(PortSelection, TheLabelTellsWhatBrokeTheChosenLine) {
  const struct {
    int state;
    bool raw;
    const char* note;  // nullptr: the plain label
  } rows[] = {
      {0, false, nullptr},
      {8106, false, "  设备已拔出，插回即可"},
      {8101, false, "  串口连接已中断"},
      {8105, true, "  网络连接已断开"},  // what broke comes before the raw line's note
      {8102, false, "  连不上网络串口服务器"},
      {8103, false, "  连不上网络串口服务器"},
      {8104, true, "  连不上网络串口服务器"},
      {8005, false, nullptr},
      {0, true, "  原始TCP：波特率改不了"},
  };
  station.Combo1 = 4;
  station.Combo2 = 7;
  for (const auto& row : rows) {
    station.lineState = row.state;
    station.rawNetworkLine = row.raw;
    refreshLinkStatus(station);
    const QString expected = row.note == nullptr
                                 ? QStringLiteral("  串 口：COM4\r\n\r\n  波特率：115200BPS")
                                 : QStringLiteral("  串 口：COM4\r\n  波特率：115200BPS\r\n") + QString::fromUtf8(row.note);
    EXPECT_EQ(station.Label25, expected) << row.state;
  }
  // Choosing the port again starts afresh.
  ASSERT_EQ(doneValue(SelectPort(ctx, 4)), 0);
  EXPECT_EQ(station.lineState, 0);
  // The last row left rawNetworkLine set. The plain label shows that the choice worked it out
  // again from the device name, here /dev/ttyUSB3.
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM4\r\n\r\n  波特率：115200BPS"));
}

TEST(PortList, ShowsTheMappedAddressBesideEachEntry) {
  PortMap map;
  map.overrides[2] = QStringLiteral("tcp://[fe80::2]:4001");
  map.overrides[12] = QStringLiteral("/dev/serial/by-id/usb-adapter-port0");
  const QStringList entries = portListEntries(map);
  // Closed plus twelve ports, so an entry's index is its port number. Ports without an override
  // show the bare name.
  ASSERT_EQ(entries.size(), 13);
  EXPECT_EQ(entries[0], QStringLiteral("关闭"));
  EXPECT_EQ(entries[1], QStringLiteral("COM1"));
  EXPECT_EQ(entries[2], QStringLiteral("COM2  tcp://[fe80::2]:4001"));
  EXPECT_EQ(entries[3], QStringLiteral("COM3"));
  EXPECT_EQ(entries[12], QStringLiteral("COM12  /dev/serial/by-id/usb-adapter-port0"));
}
