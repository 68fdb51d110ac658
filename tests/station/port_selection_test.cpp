// Picking a serial port: the probe, COM.TXT, the status label and the selector.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "link/memory_line.h"
#include "station/port_selection.h"
#include "../support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// Members are built in the order they are declared: the clock comes first because the line,
// operator and link take it, and the context last because it refers to the others. Each test gets
// a new fixture, and with it an empty directory.
struct PortSelection : ::testing::Test {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  QTemporaryDir dir;
  SaveFiles files{dir.path()};
  Station station;
  // Device names count from 0 but selector entries from 1, so entry 3 becomes /dev/ttyUSB2.
  Context ctx{station, link, op, files, [](int i) { return QStringLiteral("/dev/ttyUSB%1").arg(i - 1); }};

  PortSelection() {
    bindPortSelection(ctx);
    // Entry 7 is the rate that the label shows as 115200.
    station.Combo2 = 7;
    station.Combo1Visible = true;
  }
  // The marker tells a file that was never written from one that is empty.
  QString comTxt() { return files.readText(QStringLiteral("COM.TXT")).value_or(QStringLiteral("<missing>")); }
};

}  // namespace

TEST(LinkStatus, TextOfTheLabel) {
  EXPECT_EQ(LinkStatusText(QStringLiteral("COM3"), QStringLiteral("115200")),
            QStringLiteral("  串 口：COM3\r\n\r\n  波特率：115200BPS"));
}

TEST_F(PortSelection, AFreePortIsTestedRememberedAndShown) {
  EXPECT_EQ(SelectPort(ctx, 3), 0);
  EXPECT_EQ(line.portName(), QStringLiteral("/dev/ttyUSB2"));
  ASSERT_EQ(line.events().size(), 2);  // opened and closed at once, without pauses
  // Time is virtual, so equal stamps prove that no wait was requested between opening and closing.
  EXPECT_EQ(line.events()[0].atMs, line.events()[1].atMs);
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(comTxt(), QStringLiteral("3"));
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：115200BPS"));
  EXPECT_FALSE(station.Combo1Visible);
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(PortSelection, AMissingPortTurnsTheSelectorToClosed) {
  line.openError = 8002;
  EXPECT_EQ(SelectPort(ctx, 5), 8002);
  // Entry 0 means closed. The selector and COM.TXT both fall back to it, so the missing port is
  // not remembered.
  EXPECT_EQ(station.Combo1, 0);
  EXPECT_EQ(comTxt(), QStringLiteral("0"));
  EXPECT_TRUE(station.Label25.startsWith(QStringLiteral("  串 口：关闭")));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("该串口不存在！"));
}

TEST_F(PortSelection, APortInUseKeepsTheFormerChoiceOnFile) {
  // A successful choice comes first so that the file and the label hold a former value to keep.
  ASSERT_EQ(SelectPort(ctx, 2), 0);
  const QString label = station.Label25;
  line.openError = 8005;
  // The success above hid the selector; without showing it again, the last check could not tell
  // whether the failure leaves it visible.
  station.Combo1Visible = true;
  EXPECT_EQ(SelectPort(ctx, 3), 8005);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("串口COM3已被其它程序占用")});
  EXPECT_EQ(comTxt(), QStringLiteral("2"));
  EXPECT_EQ(station.Label25, label);
  EXPECT_EQ(station.Combo1, 3);  // the selector keeps the entry
  EXPECT_TRUE(station.Combo1Visible);
}

TEST_F(PortSelection, ClosedWritesZeroAndTouchesNoPort) {
  EXPECT_EQ(SelectPort(ctx, 0), 0);
  EXPECT_EQ(comTxt(), QStringLiteral("0"));
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(station.Label25.contains(QStringLiteral("关闭")));
}

TEST_F(PortSelection, DuringStartUpThePortIsNotProbed) {
  // With Form2 visible the choice is stored and shown without a probe, so the error prepared below
  // never surfaces.
  station.Form2Visible = true;
  line.openError = 8002;  // would fail if it were opened
  EXPECT_EQ(SelectPort(ctx, 4), 0);
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_EQ(comTxt(), QStringLiteral("4"));
  EXPECT_TRUE(station.Label25.contains(QStringLiteral("COM4")));
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(PortSelection, AnOpenPortCannotBeSwitched) {
  // The port is opened through the link itself, and no openError is set, so 8000 comes from the
  // port being open already.
  ASSERT_TRUE(link.OpenLink());
  EXPECT_EQ(SelectPort(ctx, 4), 8000);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("Operation not valid while the port is opened")});
}
