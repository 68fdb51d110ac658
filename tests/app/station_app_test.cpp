// The station window bound to its operations, on the offscreen platform, in virtual time:
// start-up in a program directory, mode switches, the device list, validation, a send to the
// built-in line of virtual caption machines, shut-down.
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
#include <QTreeWidget>

#include "app/main/station_app.h"
#include "station_window_fixture.h"
#include "protocol/gbk.h"
#include "sim/virtual_device.h"

using namespace caption;
using namespace caption::app;

namespace {

// Starts the whole station in a program directory and works it through its widgets, then checks
// the window, the station's state, the files written and what the virtual machines received. Files
// put there before start() act as the settings of an earlier run; later changes are read back from
// the same directory. Message boxes are not shown to anyone: the fixture answers them and collects
// them in boxes, so a test looks at the last one or clears up how many came.
struct StationAppTest : caption::app::testing::StationWindowTest {
  void start() { startStation(); }
  void pickMode(int mode) { pick(w().combo8(), mode); }
};

}  // namespace

TEST_F(StationAppTest, FirstStartInAnEmptyProgramDirectory) {
  start();
  // Start-up writes the missing files with their defaults: 1 stands for COM1 and 7 for the eighth
  // rate, 115200. Both show again in label25 below.
  EXPECT_EQ(file(QStringLiteral("savefiles/COM.TXT")), QByteArray("1"));
  EXPECT_EQ(file(QStringLiteral("savefiles/BTL.TXT")), QByteArray("7"));
  EXPECT_EQ(file(QStringLiteral("savefiles/KjSelect.txt")), QByteArray("0"));
  EXPECT_EQ(w().windowTitle(), QStringLiteral("KV702视频字幕机信息发布程序PX-V1.0"));
  EXPECT_EQ(w().richTextBox1()->toPlainText(), QStringLiteral("欢迎使用多功能彩色滚动字幕机。"));
  EXPECT_EQ(w().listView1()->topLevelItemCount(), 0);
  EXPECT_EQ(w().frame4()->title(), QStringLiteral("当前发送模式 → 滚动—大号字"));
  EXPECT_TRUE(w().option2(0)->isChecked());
  EXPECT_FALSE(w().check1()->isVisibleTo(&w()));
  EXPECT_EQ(w().label25()->text(), QStringLiteral("  串 口：COM1\r\n\r\n  波特率：115200BPS"));
  EXPECT_TRUE(w().isVisible());
  EXPECT_FALSE(app->form2().isVisible());
  // COM1 is /dev/ttyUSB0 or /dev/ttyS0 here: whatever the port test found, it said so once.
  EXPECT_LE(boxes.size(), 1);
}

TEST_F(StationAppTest, ModeSwitchesKeepEachModesDraft) {
  start();
  w().richTextBox1()->setPlainText(QStringLiteral("typed in mode 0"));
  pickMode(2);
  // A mode entered for the first time shows its own default text, not the text typed in mode 0.
  EXPECT_EQ(w().richTextBox1()->toPlainText(), QStringLiteral("静止内置大号字库"));
  EXPECT_TRUE(w().frame7()->isVisibleTo(&w()));
  EXPECT_FALSE(w().command25(1)->isVisibleTo(&w()));
  pickMode(6);
  // Mode 6 has no text to edit, so frame8 takes the place of the editor's frame4.
  EXPECT_FALSE(w().frame4()->isVisibleTo(&w()));
  EXPECT_TRUE(w().frame8()->isVisibleTo(&w()));
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("您当前选择了静止台标图文模式")));
  pickMode(0);
  // Mode 0 was left by way of modes 2 and 6, and its draft must outlive both.
  EXPECT_EQ(w().richTextBox1()->toPlainText(), QStringLiteral("typed in mode 0"));
  EXPECT_TRUE(w().command25(1)->isVisibleTo(&w()));
  EXPECT_EQ(w().frame4()->title(), QStringLiteral("当前发送模式 → 滚动—大号字"));
}

TEST_F(StationAppTest, DeviceListEditing) {
  start();
  w().text8(0)->clear();
  QTest::keyClicks(w().text8(0), QStringLiteral("12"));
  w().text8(1)->setText(QStringLiteral("大厅"));  // typed through an input method
  // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is sent
  // by hand.
  emit w().text8(1)->textEdited(QStringLiteral("大厅"));
  QTest::mouseClick(w().command19(), Qt::LeftButton);
  ASSERT_EQ(w().listView1()->topLevelItemCount(), 1);
  EXPECT_EQ(w().listView1()->topLevelItem(0)->text(0), QStringLiteral("12"));
  EXPECT_EQ(w().listView1()->topLevelItem(0)->text(1), QStringLiteral("大厅"));
  // Each record takes two lines, the address code and then the name in GBK.
  EXPECT_EQ(file(QStringLiteral("data.txt")), QByteArray("12\r\n\xB4\xF3\xCC\xFC\r\n"));
  EXPECT_EQ(w().frame13()->title(), QStringLiteral("设备地址队列 -- 共有1条记录"));

  QTest::mouseClick(w().command19(), Qt::LeftButton);  // the same code again
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("地址码已存在，不能重复！"));
  // The refused entry must leave the list as it was, with one row.
  EXPECT_EQ(w().listView1()->topLevelItemCount(), 1);

  w().listView1()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // Ticking a row saves at once, with one character for each row; three ticked rows would give
  // 111.
  EXPECT_EQ(file(QStringLiteral("savefiles/Lv1Checked.TXT")), QByteArray("1"));

  // Right button over the row: the question, answered Yes, removes it.
  const QRect row = w().listView1()->visualItemRect(w().listView1()->topLevelItem(0));
  // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
  // the tree itself.
  QTest::mouseClick(w().listView1()->viewport(), Qt::RightButton, {}, row.center());
  EXPECT_EQ(boxes.last().text, QStringLiteral("真的要删除地址为 12 的记录吗？"));
  EXPECT_EQ(w().listView1()->topLevelItemCount(), 0);
  // Removing the last record empties the file but does not delete it.
  EXPECT_EQ(file(QStringLiteral("data.txt")), QByteArray(""));
}

TEST_F(StationAppTest, AnAddressOver255IsRefusedAsItIsTyped) {
  start();
  QTest::mouseClick(w().option2(1), Qt::LeftButton);
  EXPECT_TRUE(w().check1()->isVisibleTo(&w()));
  // The file takes the index of the chosen button, here 1.
  EXPECT_EQ(file(QStringLiteral("savefiles/Gb_Dl_Dz.TXT")), QByteArray("1"));
  w().text1()->clear();
  // The keys arrive one at a time: 2 and 25 are within the limit, and only the 6 that makes 256
  // brings the box.
  QTest::keyClicks(w().text1(), QStringLiteral("256"));
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().title, QStringLiteral("错误"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("地址码不能大于255"));
  EXPECT_EQ(w().text1()->text(), QStringLiteral("0"));
  // The station keeps its own copy of the field, which must follow the reset to 0.
  EXPECT_EQ(app->station().Text1, QStringLiteral("0"));
}

TEST_F(StationAppTest, ASendThroughTheWindowReachesTheVirtualCaptionMachines) {
  // The line carries machines 1, 2 and 3, while the device list holds 1, 2 and 9, all ticked. So 1
  // and 2 get the text, 3 is never addressed and 9 cannot answer.
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:1,2,3\r\n");
  put(QStringLiteral("data.txt"), "1\r\nA\r\n2\r\nB\r\n9\r\nC\r\n");
  put(QStringLiteral("savefiles/Lv1Checked.TXT"), "111");
  // Selects the third way of addressing, by the ticked rows of the device list.
  put(QStringLiteral("savefiles/Gb_Dl_Dz.TXT"), "2");
  start();
  ASSERT_NE(app->port().simulated(), nullptr);
  EXPECT_TRUE(boxes.isEmpty());  // the simulated port opened fine
  w().text18()->clear();
  QTest::keyClicks(w().text18(), QStringLiteral("30"));
  w().richTextBox1()->setPlainText(QStringLiteral("你好\nHello"));
  QTest::mouseClick(w().command25(0), Qt::LeftButton);

  const sim::SimLine& line = app->port().simulated()->line();
  // The line break reaches the machines as a single blank, while the draft checked at the end
  // keeps it as CR LF.
  EXPECT_EQ(sim::decodeDeviceText(line.device(1)->state().scrollCodes), QStringLiteral("你好 Hello"));
  EXPECT_EQ(sim::decodeDeviceText(line.device(2)->state().scrollCodes), QStringLiteral("你好 Hello"));
  EXPECT_EQ(line.device(3)->state().contentCount, 0);  // not in the queue
  EXPECT_EQ(line.device(1)->state().autoCloseSeconds, 30);
  // No box had come by the end of start-up, so this one belongs to the send. It lists the
  // addresses that failed, each followed by a comma and a blank.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].title, QStringLiteral("以下为没有发送成功的设备地址码"));
  EXPECT_EQ(boxes[0].text, QStringLiteral("9, "));
  // The countdown runs in Text18, light red.
  EXPECT_TRUE(app->station().countdown.running);
  EXPECT_FALSE(w().text18()->styleSheet().isEmpty());
  EXPECT_EQ(app->station().EditorDraft[0], QStringLiteral("你好\r\nHello"));
}

TEST_F(StationAppTest, ClosingTheWindowWritesTheSettings) {
  start();
  pickMode(1);
  w().richTextBox1()->setPlainText(QStringLiteral("small"));
  // Set by hand, so that the close finds the draft of mode 1 marked as sent without a send being
  // made.
  app->station().DraftSent[1] = true;
  w().close();
  // The index of the mode in use at the close.
  EXPECT_EQ(file(QStringLiteral("savefiles/end_fs_mode.txt")), QByteArray("1"));
  EXPECT_EQ(file(QStringLiteral("savefiles/Fszk_Gdx.TXT")), QByteArray("small"));
  // The picture text was never touched: its default, "欢迎使用多功能彩色滚动字幕机。" in GBK.
  EXPECT_EQ(file(QStringLiteral("savefiles/pic_char.txt")),
            QByteArray("\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3\xB6\xE0\xB9\xA6\xC4\xDC\xB2\xCA\xC9\xAB\xB9\xF6\xB6\xAF"
                       "\xD7\xD6\xC4\xBB\xBB\xFA\xA1\xA3"));
}

TEST_F(StationAppTest, DamagedSettingsFilesDoNotStopTheStation) {
  // Each file is damaged in its own way: a word where a number belongs, a number of 1048576
  // digits, bytes that are no digits, and a second record with a bad code and no name.
  put(QStringLiteral("savefiles/COM.TXT"), "COM1");
  put(QStringLiteral("savefiles/BTL.TXT"), QByteArray(1 << 20, '9'));
  put(QStringLiteral("savefiles/end_fs_mode.txt"), "\xFF\xFE");
  put(QStringLiteral("data.txt"), "1\r\nA\r\nzz\r\n");
  start();
  EXPECT_EQ(app->station().Combo8, 0);
  // The rate falls back to index 7, the same default that an empty directory gives.
  EXPECT_EQ(app->station().Combo2, 7);
  // The good record in front of the damaged one is kept.
  EXPECT_EQ(w().listView1()->topLevelItemCount(), 1);
}

TEST_F(StationAppTest, TheOtherFunctionsToggleAndHoverHighlight) {
  start();
  QTest::mouseClick(w().label8(), Qt::LeftButton);
  EXPECT_TRUE(app->otherFunctionsOpen());
  EXPECT_TRUE(w().frame1()->isVisibleTo(&w()));
  // The two frames take turns: opening the other functions hides the device list, and closing them
  // brings it back.
  EXPECT_FALSE(w().frame13()->isVisibleTo(&w()));
  EXPECT_EQ(w().label8()->text(), QStringLiteral("收起其他功能"));
  QTest::mouseMove(w().label2(5));
  EXPECT_TRUE(w().itemHighlighted(5));
  // Hovering over an item is kept as its index plus 128, so item 5 gives 133.
  EXPECT_EQ(app->hoverIndex(), 5 + 128);
  QTest::mouseMove(w().label2(7));
  // Only the item under the mouse is lit, so moving to item 7 must put out item 5.
  EXPECT_FALSE(w().itemHighlighted(5));
  EXPECT_TRUE(w().itemHighlighted(7));
  QTest::mouseClick(w().label8(), Qt::LeftButton);
  EXPECT_FALSE(w().frame1()->isVisibleTo(&w()));
  EXPECT_TRUE(w().frame13()->isVisibleTo(&w()));
  EXPECT_EQ(w().label8()->text(), QStringLiteral("打开其他功能"));
}

TEST_F(StationAppTest, ThePortSelectorTestsAndRemembersThePick) {
  // COM1 leads to a virtual machine and COM2 to a path that does not exist, so the result does not
  // depend on the ports of the computer running the test.
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:1\r\nCOM2=/dev/caption-no-such-port\r\n");
  start();
  QTest::mouseClick(w().command11(0), Qt::LeftButton);
  EXPECT_TRUE(w().combo1()->isEnabled());
  // The argument is the index in the port list, where 0 is 关闭, so index and COM number agree.
  emit w().combo1()->activated(2);  // COM2: nothing behind it
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().title, QStringLiteral("警告！"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("该串口不存在！"));
  // A port that fails its test is not remembered as 2; the station falls back to 0, closed.
  EXPECT_EQ(file(QStringLiteral("savefiles/COM.TXT")), QByteArray("0"));
  EXPECT_TRUE(w().label25()->text().contains(QStringLiteral("关闭")));

  // With the port closed a send is refused before anything else.
  QTest::mouseClick(w().command25(0), Qt::LeftButton);
  EXPECT_EQ(boxes.last().text, QStringLiteral("串口关闭，先选择串口"));

  // A failed pick must not block the next one: COM1 opens and is remembered again.
  emit w().combo1()->activated(1);
  EXPECT_EQ(file(QStringLiteral("savefiles/COM.TXT")), QByteArray("1"));
  EXPECT_TRUE(w().label25()->text().contains(QStringLiteral("COM1")));
  QTest::mouseClick(w().check5(), Qt::LeftButton);
  EXPECT_EQ(w().command25(0)->text(), QStringLiteral("保存为开机"));
}

TEST_F(StationAppTest, OtherFunctionItemsSendAndTellTheLastOperation) {
  put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:1,2\r\n");
  start();
  QTest::mouseClick(w().label8(), Qt::LeftButton);
  // Items are indexed from 0, so index 15 is the one numbered ⒗.
  QTest::mouseClick(w().label2(15), Qt::LeftButton);  // "⒗ 关闭台标/角标"
  EXPECT_EQ(w().label19()->text(), QStringLiteral(" 最后一次操作 →  关闭台标/角标"));
  const QStringList& log = app->port().simulated()->line().log();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.last().startsWith(QStringLiteral("0x13"))) << log.last().toStdString();

  QTest::mouseClick(w().label2(11), Qt::LeftButton);  // the power-on display items list
  EXPECT_TRUE(w().combo20()->isEnabled());
  // Index 13 is 仅开台标（不保存）, one of the entries from 9 to 16 that do not save.
  emit w().combo20()->activated(13);
  EXPECT_EQ(app->station().Combo20, 13);
  EXPECT_TRUE(log.last().startsWith(QStringLiteral("0x13"))) << log.last().toStdString();
}

TEST_F(StationAppTest, HelpButtonsShowTheirTopic) {
  // Only this topic gets a help file, so the second one below has to fall back to the notice that
  // none was found.
  put(QStringLiteral("help/jz_nzzk_readme.txt"), "\xBE\xB2\xD6\xB9\r\n");  // 静止
  start();
  pickMode(2);
  QTest::mouseClick(w().command4(), Qt::LeftButton);
  EXPECT_TRUE(app->form2().isVisible());
  EXPECT_EQ(app->form2().windowTitle(), QStringLiteral("使用帮助---静止—大号字"));
  EXPECT_EQ(app->form2().richTextBox1()->toPlainText(), QStringLiteral("静止"));
  EXPECT_TRUE(app->station().Form2Visible);
  // The viewer is still open from the first topic. Its title and text are replaced, and the title
  // changes even though there is no file.
  QTest::mouseClick(w().command23(), Qt::LeftButton);  // the same viewer, the latest file
  EXPECT_EQ(app->form2().windowTitle(), QStringLiteral("使用帮助---编辑设备地址"));
  EXPECT_EQ(app->form2().richTextBox1()->toPlainText(), QStringLiteral("帮助文件未找到"));
  app->form2().close();
  // Closing the viewer itself, and not through the station window, must still clear the station's
  // flag.
  EXPECT_FALSE(app->station().Form2Visible);
}
