// The QR code and logo panel in the station window (offscreen, virtual time): its controls and
// defaults, a QR code and a logo reaching a virtual caption machine that then restarts, the
// parameter changes of both panels, and a bad QR text that sends nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/main/picture_panel.h"
#include "app/main/qr_panel.h"
#include "app/main/station_app.h"
#include "picture/text_render.h"
#include "station_window_fixture.h"
#include "sim/virtual_device.h"

using namespace caption;
using namespace caption::app;

namespace {

// Works the QR and logo panel inside a whole station window and judges most results on the
// simulated device rather than on the widgets. Each test opens the station through start() with a
// mode, changes the fields that panel() gives, clicks a button and then reads device5() or the
// recorded boxes. The tests that send first assert that the port is a simulated one, so nothing is
// clicked without it. The last two open in mode 0 and switch to mode 6 themselves, because there
// the moment of the switch is what counts.
struct QrPanelTest : caption::app::testing::StationWindowTest {
  void start(const QByteArray& mode) {
    simulatedCom1("5");
    // Written before startStation(), since the opening mode is part of what start() sets up: "6"
    // opens on the QR panel, "0" in a text mode.
    put(QStringLiteral("savefiles/end_fs_mode.txt"), mode);
    unansweredYesNo = Answer::Ok;
    // The picker is replaced with one that returns a fixed bitmap at once. A real file dialog
    // would wait for a person and stop the test.
    startStation([this] {
      app->qrPanel().pickFile = [](const QString&, const QString&) {
        return QStringLiteral(PICTURE_DATA_DIR "/pattern_32x8.bmp");
      };
    });
    // Messages from the opening are dropped, so that a later isEmpty() or size() check counts just
    // what the test itself caused.
    boxes.clear();
  }
  // The widgets belong to app, so this may be called only after start().
  QrPanelWidgets& panel() { return app->qrPanel(); }
  const sim::DeviceState& device5() { return device(5); }
};

}  // namespace

// isVisibleTo(&w) asks whether the frame would show together with its window, so the answer does
// not depend on the window being on a screen.
TEST_F(QrPanelTest, Mode6ShowsThePanelWithItsDefaults) {
  start("6");
  MainWindow& w = app->window();
  EXPECT_TRUE(w.frame8()->isVisibleTo(&w));
  EXPECT_EQ(panel().text26()->toPlainText(), QStringLiteral("扫描服务指南"));
  EXPECT_EQ(panel().text7()->text(), QStringLiteral("16"));
  EXPECT_FALSE(panel().text27()->toPlainText().isEmpty());
  const char* texts[] = {"96", "650", "0", "20"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(panel().text24(i)->text(), QString::fromLatin1(texts[i])) << i;
  EXPECT_EQ(panel().text14(0)->text(), QStringLiteral("720"));
  EXPECT_EQ(panel().text14(1)->text(), QStringLiteral("470"));
  EXPECT_EQ(panel().combo10()->currentText(), QStringLiteral("⒌黑色字符"));
  EXPECT_EQ(panel().combo11()->currentText(), QStringLiteral("⒏背景白色"));
  EXPECT_EQ(panel().command1(0)->text(), QStringLiteral("台标图片下载"));
  EXPECT_EQ(panel().command1(1)->text(), QStringLiteral("生成二维码并下载"));
  EXPECT_EQ(panel().command2()->text(), QStringLiteral("单独修改以上参数"));
  // The list depends on the fonts of the machine, so only its being filled is checked, not a name
  // or a count.
  EXPECT_GT(panel().combo12()->count(), 0);
}

// Both downloads run in one session and the restart counter adds up: 1 after the code, 2 after the
// logo.
TEST_F(QrPanelTest, AQrCodeAndALogoReachTheDeviceWhichRestartsAfterEach) {
  start("6");
  ASSERT_NE(app->port().simulated(), nullptr);
  panel().text27()->setPlainText(QStringLiteral("https://www.example.net/"));
  // With the caption cleared no rows are added for it: 96 rows of code plus 8 above and 8 below
  // give the height of 112 checked further down.
  panel().text26()->setPlainText(QString());
  QTest::mouseClick(panel().command1(1), Qt::LeftButton);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(device5().logo.picture.style, 0x87);
  EXPECT_EQ(device5().logo.picture.width, 96);
  EXPECT_EQ(device5().logo.picture.height, 112);  // no caption: 8 rows above and below
  EXPECT_EQ(device5().restarts, 1);
  EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("EWM.bmp"))));

  panel().combo10()->setCurrentIndex(1);
  // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
  // test emits it itself to act out the pick.
  emit panel().combo10()->activated(1);
  panel().combo11()->setCurrentIndex(6);
  emit panel().combo11()->activated(6);
  QTest::mouseClick(panel().command1(0), Qt::LeftButton);
  EXPECT_EQ(device5().logo.picture.style, 0x26);
  // The width is that of the 32x8 bitmap from the replaced picker, which shows that the logo took
  // the place of the 96 wide code.
  EXPECT_EQ(device5().logo.picture.width, 32);
  EXPECT_EQ(device5().restarts, 2);
}

// The box alone would not prove that the line stayed quiet, so the device's own counters are read
// as well.
TEST_F(QrPanelTest, AnEmptyQrTextIsRefusedAndNothingIsSent) {
  start("6");
  ASSERT_NE(app->port().simulated(), nullptr);
  panel().text27()->setPlainText(QString());
  QTest::mouseClick(panel().command1(1), Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].text, QStringLiteral("二维码的文字信息或链接网址是空的，请输入要生成二维码的文字"));
  EXPECT_EQ(device5().contentCount, 0);
  EXPECT_EQ(device5().restarts, 0);
}

TEST_F(QrPanelTest, BothParameterButtonsSendTheirPanelsValues) {
  start("6");
  ASSERT_NE(app->port().simulated(), nullptr);
  // Only the first offset is typed. The second keeps its default, so the device must report x 30
  // and y 470.
  type(panel().text14(0), QStringLiteral("30"));
  QTest::mouseClick(panel().command2(), Qt::LeftButton);
  EXPECT_EQ(device5().pictureParams.count, 1);
  EXPECT_EQ(device5().pictureParams.x, 30);
  EXPECT_EQ(device5().pictureParams.y, 470);
  EXPECT_EQ(device5().pictureParams.style, 0x87);
  EXPECT_EQ(device5().pictureParams.store, 0);

  // The mode is set directly in the station's state, so the handling of a pick in the mode box
  // plays no part here. The picture panel's button must then send its own values: store changes
  // from 0 to 1 and the style from 0x87 to 0x26.
  app->station().Combo8 = 4;
  QTest::mouseClick(app->picturePanel().command14(), Qt::LeftButton);
  // The count tells a second message from values left over from the first.
  EXPECT_EQ(device5().pictureParams.count, 2);
  EXPECT_EQ(device5().pictureParams.x, 1);
  EXPECT_EQ(device5().pictureParams.style, 0x26);
  EXPECT_EQ(device5().pictureParams.store, 1);
}

// The refused 621 does not stay in the field, and the default 470 does not come back either: the
// field ends at 500.
TEST_F(QrPanelTest, AnOutOfRangeOffsetIsRefusedWithItsMessage) {
  start("6");
  type(panel().text14(1), QStringLiteral("621"));
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.back().text, QStringLiteral("超过极限值"));
  EXPECT_EQ(panel().text14(1)->text(), QStringLiteral("500"));
}

// Choosing mode 6 shows the QR panel and its caption first; the notice box comes up over it.
TEST_F(QrPanelTest, TheMode6NoticeComesAfterThePanelShows) {
  start("0");
  MainWindow& w = app->window();
  bool panelShownAtNotice = false;
  bool editorHiddenAtNotice = false;
  QString captionAtNotice;
  // The answerer runs while the notice is up, so it records the window as the operator sees it at
  // that moment. Looking after the switch has returned could not tell which came first.
  app->op().answerer = [&](const Message& m) {
    boxes.append(m);
    panelShownAtNotice = w.frame8()->isVisibleTo(&w);
    editorHiddenAtNotice = !w.frame4()->isVisibleTo(&w);
    captionAtNotice = w.frame8()->title();
    return Answer::Ok;
  };
  w.combo8()->setCurrentIndex(6);
  emit w.combo8()->activated(6);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].title, QString());
  EXPECT_TRUE(panelShownAtNotice);
  EXPECT_TRUE(editorHiddenAtNotice);
  EXPECT_FALSE(captionAtNotice.isEmpty());
  EXPECT_EQ(captionAtNotice, app->station().panels.Frame8Caption);
}

// A station that opens in a text mode has not made the font lists; the QR panel, when it first
// shows, lists the installed fonts with the first one chosen, and so does the picture panel.
TEST_F(QrPanelTest, TheFontListsComeWhenAPanelFirstShows) {
  start("0");
  MainWindow& w = app->window();
  // The lists are empty both in the state and in the widget before the switch, so what is found
  // afterwards was made by it.
  EXPECT_TRUE(app->station().Frame8.Combo12List.isEmpty());
  EXPECT_TRUE(app->station().Frame12.Combo16List.isEmpty());
  EXPECT_EQ(panel().combo12()->count(), 0);
  app->op().answerer = [&](const Message& m) {
    boxes.append(m);
    return Answer::Ok;
  };
  w.combo8()->setCurrentIndex(6);
  emit w.combo8()->activated(6);
  const QStringList fonts = installedFontList();
  // Must hold before fonts.first() is used below, which needs a list with at least one element.
  ASSERT_FALSE(fonts.isEmpty());
  EXPECT_EQ(app->station().Frame8.Combo12List, fonts);
  EXPECT_EQ(app->station().Frame12.Combo16List, fonts);
  ASSERT_EQ(panel().combo12()->count(), fonts.size());
  EXPECT_EQ(panel().combo12()->currentIndex(), 0);
  EXPECT_EQ(panel().combo12()->currentText(), fonts.first());
}
