// The static-text layout row and the scroll-parameter panel of the station window, driven
// through their widgets on the offscreen platform, sending to the built-in line of virtual
// caption machines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/main/station_app.h"
#include "station_window_fixture.h"
#include "sim/text_content.h"

using namespace caption;
using namespace caption::app;

namespace {

// Drives two panels through their widgets and follows the values from a settings file to the
// widgets, then to the virtual machines and, where saving is on, back to the file. Both tests
// write the settings file before start(), which sets up machines 1 and 2 on COM1 and then starts
// the station. Each also types one value just over its limit and goes on with what the refusal
// leaves in the field.
struct StaticTextAppTest : caption::app::testing::StationWindowTest {
  void start() {
    simulatedCom1("1,2");
    startStation();
    // A failed ASSERT in a helper returns from the helper only; the calling test would still go
    // on.
    ASSERT_NE(app->port().simulated(), nullptr);
  }
};

TEST_F(StaticTextAppTest, TheLayoutRowLoadsItsFileAndSendsAStaticText) {
  // One value a line, in the order line spacing, horizontal offset, vertical position, font,
  // style. The widgets read below follow the same order.
  put(QStringLiteral("savefiles/jz_zkda_cs.txt"), "2\r\n5\r\n150\r\n1\r\n6\r\n");
  start();
  pick(w().combo8(), 2);
  EXPECT_TRUE(w().frame7()->isVisibleTo(&w()));
  EXPECT_EQ(w().combo5()->currentIndex(), 2);
  EXPECT_EQ(w().text4()->text(), QStringLiteral("5"));
  EXPECT_EQ(w().text21()->text(), QStringLiteral("150"));
  EXPECT_EQ(w().combo26()->currentIndex(), 1);
  EXPECT_EQ(w().combo21()->currentIndex(), 6);

  pick(w().combo5(), 3);
  type(w().text4(), QStringLiteral("12"));
  // 621 is one over the limit of 620. The field falls to 70, and that 70 is what is later sent and
  // saved.
  type(w().text21(), QStringLiteral("621"));  // refused as it is typed
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("Pal制式时，垂直位置的取值范围最大值为620，Ntsc制式时，取值范围最大值为520"));
  EXPECT_EQ(w().text21()->text(), QStringLiteral("70"));
  pick(w().combo26(), 0);
  // Ticking this box turns the send into a save as the power-on text: the button's caption changes
  // and the machines report powerOn.
  QTest::mouseClick(w().check5(), Qt::LeftButton);
  EXPECT_EQ(w().command25(0)->text(), QStringLiteral("保存为开机"));
  w().richTextBox1()->setPlainText(QStringLiteral("中\n文"));
  // Drops the refusal box, so that the empty list checked below speaks for the send alone.
  boxes.clear();
  QTest::mouseClick(w().command25(0), Qt::LeftButton);

  EXPECT_TRUE(boxes.isEmpty());
  for (quint8 a : {quint8{1}, quint8{2}}) {
    const sim::DeviceState& s = device(a);
    // The line break typed in the editor comes back as a slash in the decoded text.
    EXPECT_EQ(sim::decodeStaticText(s.staticCodes), QStringLiteral("中/文"));
    EXPECT_EQ(s.staticText.font, 0);
    EXPECT_EQ(s.staticText.lineSpacing, 3);
    EXPECT_EQ(s.staticText.horizontalOffset, 12);
    EXPECT_EQ(s.staticText.verticalPosition, 70);
    // Style 6 was never touched in the window; it has come all the way from the file.
    EXPECT_EQ(s.staticText.style, 6);
    EXPECT_TRUE(s.staticText.powerOn);
  }
  // Written by the send, as the window is still open here. The editor's text is looked at only
  // after the close.
  EXPECT_EQ(file(QStringLiteral("savefiles/jz_zkda_cs.txt")), QByteArray("3\r\n12\r\n70\r\n0\r\n6\r\n"));
  w().close();
  // 中 and 文 in GBK, with the editor's single line feed turned into CR LF.
  EXPECT_EQ(file(QStringLiteral("savefiles/Fszk_jzd.TXT")), QByteArray("\xD6\xD0\r\n\xCE\xC4"));
}

TEST_F(StaticTextAppTest, TheScrollParameterPanelOpensSetsAndGoesBack) {
  put(QStringLiteral("savefiles/GDCS.txt"), "0A02\r\n4E0401050F0E3F0712\r\n");
  start();
  QTest::mouseClick(w().command5(), Qt::LeftButton);
  EXPECT_TRUE(w().frame15()->isVisibleTo(&w()));
  EXPECT_FALSE(w().frame4()->isVisibleTo(&w()));
  EXPECT_EQ(app->station().HelpTopic, 1);
  EXPECT_EQ(w().label12(0)->text(), QStringLiteral("滚动次数"));
  EXPECT_EQ(w().label12(9)->text(), QStringLiteral("循环间歇时间(秒)"));
  EXPECT_FALSE(w().combo7(7)->isVisibleTo(&w()));  // the video source is kept out of sight
  EXPECT_EQ(w().combo7(0)->currentIndex(), 10);
  // The labels count from 1 and the indexes from 0. The machine gets the index, so 11次 arrives as
  // a scrollCount of 10.
  EXPECT_EQ(w().combo7(0)->currentText(), QStringLiteral("11次"));
  EXPECT_EQ(w().combo7(6)->currentIndex(), 63);
  EXPECT_EQ(w().text16()->text(), QStringLiteral("590"));

  pick(w().combo7(5), 3);
  // One over the limit of 60000. The refusal sets the field to 0, and the valid 45 is then typed
  // in its place.
  type(w().text17(), QStringLiteral("60001"));
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("循环间隔时间不能大于60000秒(16.6小时)"));
  EXPECT_EQ(w().text17()->text(), QStringLiteral("0"));
  type(w().text17(), QStringLiteral("45"));
  QTest::mouseClick(w().check6(), Qt::LeftButton);  // "保存" cleared
  boxes.clear();
  QTest::mouseClick(w().command45(), Qt::LeftButton);

  EXPECT_TRUE(boxes.isEmpty());
  const sim::DeviceState& s = device(2);
  ASSERT_TRUE(s.scrollParamsSet);
  EXPECT_EQ(s.scrollParams.scrollCount, 10);
  EXPECT_EQ(s.scrollParams.verticalPosition, 590);
  // The 3 picked in combo7(5). The offset of 63 below is the untouched index of combo7(6).
  EXPECT_EQ(s.scrollParams.speed, 3);
  EXPECT_EQ(s.scrollParams.horizontalOffset, 63);
  EXPECT_EQ(s.scrollParams.pauseSeconds, 45);
  EXPECT_FALSE(s.scrollParams.save);
  // The file still holds the bytes the test put there, although speed and pause were changed and
  // sent.
  EXPECT_EQ(file(QStringLiteral("savefiles/GDCS.txt")), QByteArray("0A02\r\n4E0401050F0E3F0712\r\n"));  // not saved

  QTest::mouseClick(w().command10(), Qt::LeftButton);
  EXPECT_FALSE(w().frame15()->isVisibleTo(&w()));
  EXPECT_TRUE(w().frame4()->isVisibleTo(&w()));
  // The help topic follows the panel: 1 while it is open, 0 after going back.
  EXPECT_EQ(app->station().HelpTopic, 0);
}

}  // namespace
