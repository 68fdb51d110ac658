// The static picture panel in the station window (offscreen, virtual time): restored at start-up
// in mode 4, a picture download and a character download reaching the virtual caption machines,
// the column arrangement, the display-time countdown, and the settings written at shut-down.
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
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/main/picture_panel.h"
#include "app/main/qr_panel.h"
#include "app/main/station_app.h"
#include "picture/text_render.h"
#include "station_window_fixture.h"
#include "protocol/bytes.h"
#include "sim/virtual_device.h"

using namespace caption;
using namespace caption::app;

namespace {

struct PicturePanelTest : caption::app::testing::StationWindowTest {
  QStringList dialogs;

  void start() {
    unansweredYesNo = Answer::Ok;
    startStation([this] {
      app->picturePanel().pickFile = [this](const QString& startDir, const QString& filter) {
        dialogs.append(startDir + QLatin1Char('|') + filter);
        return QStringLiteral(PICTURE_DATA_DIR "/pattern_32x8.bmp");
      };
    });
  }
  PicturePanelWidgets& panel() { return app->picturePanel(); }
  const sim::DeviceState& device5() { return device(5); }
};

}  // namespace

// Restored in a picture mode, the saved font index is read against the installed font list (made
// before the settings are read), and the settings after it are read too.
TEST_F(PicturePanelTest, RestoredInMode5KeepsTheSavedFontAndTheSettingsAfterIt) {
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:5\r\n");
  put(QStringLiteral("savefiles/end_fs_mode.txt"), "5");
  put(QStringLiteral("savefiles/jz_pic_cs.txt"), "40\r\n3\r\n2\r\n58\r\n2\r\n0\r\n7\r\n100\r\n5\r\n-20\r\n2");
  start();
  const QStringList fonts = installedFontList();
  ASSERT_GE(fonts.size(), 3);
  EXPECT_EQ(app->station().Frame12.Combo16List, fonts);
  EXPECT_EQ(panel().combo16()->currentIndex(), 2);
  EXPECT_EQ(panel().combo16()->currentText(), fonts[2]);
  EXPECT_EQ(panel().combo13()->currentIndex(), 5);
  EXPECT_EQ(panel().text23()->text(), QStringLiteral("-20"));
}

TEST_F(PicturePanelTest, RestoredInMode4SendsAPictureAndATextAndSavesAtShutDown) {
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:5\r\n");
  put(QStringLiteral("savefiles/end_fs_mode.txt"), "4");
  put(QStringLiteral("savefiles/pic_char.txt"), "\xCD\xBC\xCE\xC4");  // 图文
  put(QStringLiteral("savefiles/jz_pic_cs.txt"), "40\r\n3\r\n0\r\n58\r\n2\r\n0\r\n7\r\n100\r\n5\r\n-20\r\n2");
  start();
  MainWindow& w = app->window();
  ASSERT_NE(app->port().simulated(), nullptr);
  EXPECT_TRUE(w.frame12()->isVisibleTo(&w));
  EXPECT_EQ(w.frame12()->title(), QStringLiteral("当前发送模式 → 静止临时图文"));
  EXPECT_EQ(panel().richTextBox4()->toPlainText(), QStringLiteral("图文"));
  EXPECT_EQ(panel().text12()->text(), QStringLiteral("40"));
  EXPECT_EQ(panel().combo15()->currentText(), QStringLiteral("上移2"));
  EXPECT_EQ(panel().combo17()->currentText(), QStringLiteral("+2"));
  EXPECT_FALSE(panel().check4()->isChecked());
  EXPECT_EQ(panel().combo13()->currentIndex(), 5);
  EXPECT_EQ(panel().text23()->text(), QStringLiteral("-20"));
  EXPECT_GT(panel().combo16()->count(), 0);

  // The picture download: the dialog in the program directory, the 1:1 pattern on the device.
  panel().text23()->clear();
  QTest::keyClicks(panel().text23(), QStringLiteral("50"));
  QTest::mouseClick(panel().command30(), Qt::LeftButton);
  EXPECT_EQ(dialogs, QStringList{dir.path() + QStringLiteral("|All files (*.bmp *.gif *.jpg *.ico *.jpeg *.png)")});
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(device5().picture.width, 32);
  EXPECT_EQ(device5().picture.height, 8);
  EXPECT_EQ(device5().picture.x, 7);
  EXPECT_EQ(device5().picture.y, 100);
  EXPECT_EQ(device5().picture.style, 2 * 32 + 5);
  EXPECT_EQ(HexReply(device5().picture.rows.left(4)), QStringLiteral("FFFFFFF0"));
  QImage emptied(32, 8, QImage::Format_RGB32);  // the work surface is emptied after the send
  emptied.fill(0xFFFFFFFFu);
  EXPECT_EQ(panel().Picture1.image(), emptied);

  // Columns: the editor shows the arrangement, locked; "文字纵排" cannot be chosen again.
  QTest::mouseClick(panel().option5(1), Qt::LeftButton);
  EXPECT_EQ(panel().richTextBox4()->toPlainText(), QStringLiteral("图\n文"));
  EXPECT_TRUE(panel().richTextBox4()->isReadOnly());
  EXPECT_FALSE(panel().option5(1)->isEnabled());

  // The character download of the columns, with a display time counted down in Text15.
  panel().text15()->clear();
  QTest::keyClicks(panel().text15(), QStringLiteral("3"));
  QTest::mouseClick(panel().command31(), Qt::LeftButton);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(device5().picture.height, 2 * 40 + 3 + 2);  // two rows of 40, spacing 3, two extra
  EXPECT_EQ(device5().picture.seconds, 3);
  EXPECT_TRUE(app->station().countdown.running);
  EXPECT_FALSE(panel().text15()->styleSheet().isEmpty());

  QTest::mouseClick(panel().option5(0), Qt::LeftButton);
  EXPECT_EQ(panel().richTextBox4()->toPlainText(), QStringLiteral("图文"));
  EXPECT_FALSE(panel().richTextBox4()->isReadOnly());

  panel().combo4()->setCurrentIndex(9);
  emit panel().combo4()->activated(9);
  panel().richTextBox4()->setPlainText(QStringLiteral("新的\n文字"));
  w.close();
  EXPECT_EQ(file(QStringLiteral("savefiles/jz_pic_cs.txt")), QByteArray("40\r\n9\r\n0\r\n58\r\n2\r\n0\r\n7\r\n100\r\n5\r\n50\r\n2"));
  EXPECT_EQ(file(QStringLiteral("savefiles/pic_char.txt")), QByteArray("\xD0\xC2\xB5\xC4\r\n\xCE\xC4\xD7\xD6"));
  EXPECT_EQ(file(QStringLiteral("savefiles/jz_char_cs.txt")), QByteArray("5\r\n0\r\n0\r\n0\r\n6"));
}

TEST_F(PicturePanelTest, ABadFileAndATypedOutOfRangeHeightAreRefused) {
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:5\r\n");
  put(QStringLiteral("savefiles/end_fs_mode.txt"), "5");
  start();
  panel().text5()->clear();
  QTest::keyClicks(panel().text5(), QStringLiteral("311"));
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("字符原形最大点阵不能超过310*310，最大像素不能超过96256"));
  EXPECT_EQ(panel().text5()->text(), QStringLiteral("32"));
  boxes.clear();
  app->picturePanel().pickFile = [](const QString&, const QString&) { return QStringLiteral(PICTURE_DATA_DIR "/truncated.gif"); };
  QTest::mouseClick(panel().command30(), Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].text, QStringLiteral("图片文件不完整，图片数据缺失，不能读取"));
  EXPECT_EQ(device5().contentCount, 0);
  EXPECT_FALSE(app->window().text11()->isVisible());
}

// A station that opens in a text mode makes the controls of neither picture panel. Choosing a
// picture mode makes that panel's controls: they show the model as it stands, they are shown
// with the panel, and their handlers send.
TEST_F(PicturePanelTest, APanelsControlsAreMadeWhenItsModeIsFirstChosen) {
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:5\r\n");
  unansweredYesNo = Answer::Ok;
  startStation();
  MainWindow& w = app->window();
  ASSERT_NE(app->port().simulated(), nullptr);
  EXPECT_TRUE(w.frame12()->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(w.frame8()->findChildren<QWidget*>().isEmpty());

  app->station().Frame12.Text12 = QStringLiteral("44");
  app->station().Frame12.Combo13 = 5;
  app->station().Frame8.Text7 = QStringLiteral("18");
  pick(w.combo8(), 4);
  EXPECT_TRUE(w.frame12()->isVisibleTo(&w));
  EXPECT_FALSE(w.frame12()->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(w.frame8()->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(panel().text12()->isVisibleTo(&w));
  EXPECT_EQ(panel().text12()->text(), QStringLiteral("44"));
  EXPECT_EQ(panel().combo13()->currentIndex(), 5);
  EXPECT_EQ(panel().combo16()->count(), installedFontList().size());

  boxes.clear();
  panel().pickFile = [](const QString&, const QString&) { return QStringLiteral(PICTURE_DATA_DIR "/pattern_32x8.bmp"); };
  QTest::mouseClick(panel().command30(), Qt::LeftButton);
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(device5().picture.width, 32);
  EXPECT_EQ(device5().picture.style % 32, 5);
  QTest::mouseClick(panel().command14(), Qt::LeftButton);
  EXPECT_EQ(device5().pictureParams.count, 1);
  EXPECT_EQ(device5().pictureParams.style, device5().picture.style);

  pick(w.combo8(), 6);
  EXPECT_TRUE(w.frame8()->isVisibleTo(&w));
  EXPECT_FALSE(w.frame12()->isVisibleTo(&w));
  EXPECT_TRUE(app->qrPanel().text7()->isVisibleTo(&w));
  EXPECT_EQ(app->qrPanel().text7()->text(), QStringLiteral("18"));
  EXPECT_EQ(app->qrPanel().text26()->toPlainText(), QStringLiteral("扫描服务指南"));
}
