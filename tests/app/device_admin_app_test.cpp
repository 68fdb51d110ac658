// The read-back and administration functions through the window, against the built-in line of
// virtual caption machines, in virtual time: the scan report, the status report, the address
// and factory-reset dialogs, the baud list and the service buttons.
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
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QScreen>
#include <QWindow>
#include <deque>

#include <QScrollArea>
#include <QScrollBar>
#include "app/preview/preview_window.h"
#include "app/main/station_app.h"
#include "station_window_fixture.h"

using namespace caption;
using namespace caption::app;

namespace {

// These tests drive the station window as a user would, by clicks and keystrokes, and judge the
// outcome by four traces: the text of the widgets, the message boxes gathered in `boxes`, the
// files under `savefiles`, and the frames logged by the simulated line. A test first puts the
// files it needs in place, then calls `start()`, which sets up the virtual devices, starts the
// station and opens the other functions, and only then clicks an item. Reports and dialogs share
// the one secondary window `f2()`, so a test checks which of its parts is showing.
struct DeviceAdminAppTest : caption::app::testing::StationWindowTest {
  void start(const QByteArray& devices) {
    simulatedCom1(devices);
    startStation();
    QTest::mouseClick(w().label8(), Qt::LeftButton);  // open the other functions
  }
  const QStringList& simLog() { return simLine().log(); }
  // Clears the box first, because keystrokes go in at the cursor: typing "9" after a left-over "1"
  // would address another device. Real key events are used, so handlers of typed input run as they
  // do for a user.
  void typeAddress(const QString& text) {
    w().text1()->clear();
    QTest::keyClicks(w().text1(), text);
  }
  void clickItem(int label2Index) { QTest::mouseClick(w().label2(label2Index), Qt::LeftButton); }
};

}  // namespace

// The list has three rows, 1/A, 2/B and 3/C, and "111" ticks all three, but only device 2 is on
// the simulated line. The scan must therefore count 3 chosen, 1 connected and 2 not connected, and
// sort the addresses into [2] and [1], [3].
TEST_F(DeviceAdminAppTest, ScanShowsItsReportAndDisablesTheWindowUntilTheReportCloses) {
  put(QStringLiteral("data.txt"), "1\r\nA\r\n2\r\nB\r\n3\r\nC\r\n");
  put(QStringLiteral("savefiles/Lv1Checked.TXT"), "111");
  start("2");
  QTest::mouseClick(w().command28(), Qt::LeftButton);
  ASSERT_TRUE(f2().isVisible());
  EXPECT_EQ(f2().windowTitle(), QString());
  const QString report = f2().richTextBox1()->toPlainText();
  EXPECT_TRUE(report.startsWith(QStringLiteral("您共选择了3个设备\n已连接设备：1个\n未连接设备：2个\n\n")))
      << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("已连接设备地址码包括：[2]、\n")));
  EXPECT_TRUE(report.contains(QStringLiteral("未连接设备地址码包括：[1]、[3]、\n")));
  // The main window takes no input while the report shows, yet is not greyed; the report
  // itself stays enabled (its text can be selected and copied), without a caption.
  EXPECT_TRUE(app->op().mainWindowInputBlocked());
  EXPECT_TRUE(w().isEnabled());
  EXPECT_TRUE(f2().isEnabled());
  EXPECT_TRUE(f2().richTextBox1()->isEnabled());
  // The native window exists only once the form has been shown, and the next line dereferences it.
  // Its title is trimmed before the check, so a title made of spaces counts as no caption.
  ASSERT_NE(f2().windowHandle(), nullptr);
  EXPECT_TRUE(f2().windowHandle()->title().trimmed().isEmpty()) << f2().windowHandle()->title().toStdString();
  // Closing the report is what gives input back to the main window. The block and the
  // `Form2Visible` flag must both be cleared here, or the station would go on behaving as if the
  // report were open.
  f2().close();
  EXPECT_FALSE(app->op().mainWindowInputBlocked());
  EXPECT_TRUE(w().isEnabled());
  EXPECT_FALSE(app->station().Form2Visible);
}

// Every use of Form2 lies wholly on the screen's free area, wherever the window was before.
TEST_F(DeviceAdminAppTest, ReportsFitOnTheScreen) {
  start("1");
  typeAddress(QStringLiteral("1"));
  // Places the window low before the report opens. The text alone is 8600 twips, about 573 pixels,
  // high, so from y = 600 it would reach past 1170; the form has to be moved when it is shown, not
  // merely resized.
  f2().move(300, 600);
  clickItem(8);  // the status report, 8300 x 8600 twips of text
  ASSERT_TRUE(f2().isVisible());
  const QRect free = f2().screen()->availableGeometry();
  // `frameGeometry()` includes the title bar and borders, so a form whose content fits but whose
  // frame sticks out still fails.
  EXPECT_TRUE(free.contains(f2().frameGeometry())) << f2().frameGeometry().y() << " " << f2().frameGeometry().height();
}

TEST_F(DeviceAdminAppTest, StatusReportOfTheSpecifiedAddressOpensInForm2) {
  start("1");
  typeAddress(QStringLiteral("1"));
  clickItem(8);  // "⒎ 指定地址当前字幕信息"
  // On failure this prints the last message box, if there was one, and the line's log, which tell
  // a refused request from a missing reply. The emptiness test is needed because `last()` must not
  // be called on an empty list.
  ASSERT_TRUE(f2().isVisible()) << (boxes.isEmpty() ? std::string() : boxes.last().text.toStdString())
                                << simLog().join('\n').toStdString();
  EXPECT_EQ(f2().windowTitle(), QStringLiteral("字幕信息"));
  EXPECT_TRUE(f2().richTextBox1()->toPlainText().startsWith(QStringLiteral("          以下是地址码为 1 的字幕信息\n\n")));
  EXPECT_TRUE(w().isEnabled());  // the report is not modal
  EXPECT_EQ(w().label19()->text(), QStringLiteral(" 最后一次操作 →  指定地址当前字幕信息"));
}

TEST_F(DeviceAdminAppTest, AStatusReadOfASilentAddressShowsTheFirstMessage) {
  start("1");
  // Only device 1 is on the line, so the request to address 9 gets no answer. The "1" that ends
  // the expected message belongs to its text and is not the address.
  typeAddress(QStringLiteral("9"));
  clickItem(8);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text,
            QStringLiteral("指定的设备不存在或没连接，请检查指定地址码是否有误或通信异常，请重试！1"));
  EXPECT_FALSE(f2().isVisible());
}

TEST_F(DeviceAdminAppTest, TheAddressDialogWritesAndCopiesTheAddress) {
  start("1");
  clickItem(10);  // "⒈ 修改设备地址"
  ASSERT_TRUE(f2().isVisible());
  // The address dialog and the factory dialog are two frames of the same form, so opening one must
  // leave the other hidden.
  EXPECT_TRUE(f2().addressFrame()->isVisible());
  EXPECT_FALSE(f2().frame1()->isVisible());
  EXPECT_TRUE(f2().label4()->text().startsWith(QStringLiteral("注意: 这个操作将自动分配4路地址码，分别为：")));
  EXPECT_TRUE(f2().command1()->isDefault());
  f2().text1()->setText(QStringLiteral("5"));
  QTest::mouseClick(f2().command1(), Qt::LeftButton);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().title, QStringLiteral("向设备写入地址码"));
  EXPECT_FALSE(f2().isVisible());
  // The address just written is copied into the main window's address box, so the next operation
  // on a specified address goes to the device under its new number.
  EXPECT_EQ(w().text1()->text(), QStringLiteral("5"));
  ASSERT_FALSE(simLog().isEmpty());
  EXPECT_TRUE(simLog().last().startsWith(QStringLiteral("0x11"))) << simLog().last().toStdString();
}

// Each keystroke is checked: clearing the box brings the message at once (not when the box is
// left) and "0" back; a typed "63" is refused at its second digit.
TEST_F(DeviceAdminAppTest, TheAddressDialogChecksEveryChangeOfItsBox) {
  start("1");
  clickItem(10);
  ASSERT_TRUE(f2().isVisible());
  f2().text1()->setFocus();
  f2().text1()->selectAll();
  boxes.clear();
  QTest::keyClick(f2().text1(), Qt::Key_Backspace);
  // Exactly one box: putting "0" back changes the text again, and that second change must not
  // raise a message of its own.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].title, QStringLiteral("错误"));
  EXPECT_EQ(boxes[0].text, QStringLiteral("数值必须为0-62的十进制数"));
  EXPECT_EQ(f2().text1()->text(), QStringLiteral("0"));
  EXPECT_TRUE(f2().isVisible());

  // With "0" selected, the "6" replaces it and is accepted silently; the "3" makes 63, which is
  // over 62, and brings the second box. The count of 2 thus also shows that the first digit raised
  // nothing.
  f2().text1()->selectAll();
  QTest::keyClicks(f2().text1(), QStringLiteral("63"));
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1].text, QStringLiteral("数值不能大于62"));
  EXPECT_EQ(f2().text1()->text(), QStringLiteral("0"));
}

TEST_F(DeviceAdminAppTest, TheAddressDialogRefusesANegativeEntry) {
  start("1");
  clickItem(10);
  // Counted after the dialog is open, so that the comparison at the end covers just the entry and
  // the click: a refused address must put no frame on the line.
  const qsizetype framesBefore = simLog().size();
  f2().text1()->setText(QStringLiteral("-3"));
  QTest::mouseClick(f2().command1(), Qt::LeftButton);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("数值必须为0-62的十进制数"));
  EXPECT_EQ(f2().text1()->text(), QStringLiteral("0"));
  EXPECT_TRUE(f2().isVisible());  // still open for a new entry
  EXPECT_EQ(simLog().size(), framesBefore);
}

// The index in the rate list is what gets stored: index 2 shows 4800BPS, and choosing index 4
// shows 19200BPS, writes "4" to BTL.TXT and sets the port to 19200. File, port and the main
// window's label must agree afterwards, or the station would talk to the device at the wrong rate.
TEST_F(DeviceAdminAppTest, TheFactoryDialogMovesTheLineToTheChosenRate) {
  start("1");
  clickItem(9);  // "⒌ 恢复出厂"
  ASSERT_TRUE(f2().isVisible());
  EXPECT_TRUE(f2().frame1()->isVisible());
  EXPECT_EQ(f2().combo1()->currentIndex(), 2);
  EXPECT_EQ(f2().label5()->text(), QStringLiteral(" 4800BPS"));
  EXPECT_FALSE(f2().combo1()->isEnabled());
  // The rate list can be used only while this box is ticked, so it has to be clicked before a rate
  // is chosen.
  f2().check1(1)->click();
  EXPECT_TRUE(f2().combo1()->isEnabled());
  f2().combo1()->setCurrentIndex(4);
  // `setCurrentIndex()` does not emit `activated`, which Qt sends only for a choice made by the
  // user, so the test emits it by hand to run the handler.
  emit f2().combo1()->activated(4);
  EXPECT_EQ(f2().label5()->text(), QStringLiteral(" 19200BPS"));
  f2().check1(0)->click();
  QTest::mouseClick(f2().command2(1), Qt::LeftButton);
  EXPECT_FALSE(f2().isVisible());
  EXPECT_EQ(file(QStringLiteral("savefiles/BTL.TXT")), QByteArray("4"));
  EXPECT_EQ(app->port().baudRate(), 19200);
  EXPECT_TRUE(w().label25()->text().contains(QStringLiteral("19200BPS")));
}

TEST_F(DeviceAdminAppTest, TheFactoryDialogWithNothingTickedStaysOpen) {
  start("1");
  clickItem(9);
  // `command2(1)` confirms and `command2(0)` leaves. With both boxes unticked the confirmation
  // only brings the message, and the form stays open for another try.
  QTest::mouseClick(f2().command2(1), Qt::LeftButton);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("还没有选择项，至少得选择一项！"));
  EXPECT_TRUE(f2().isVisible());
  QTest::mouseClick(f2().command2(0), Qt::LeftButton);  // "退出"
  EXPECT_FALSE(f2().isVisible());
}

TEST_F(DeviceAdminAppTest, TheBaudItemAsksTwiceThenTheListSetsTheRate) {
  start("1");
  // One answer for each of the two questions. The rate list is enabled only after the second Yes.
  answers = {Answer::Yes, Answer::Yes};
  clickItem(5);  // "⒉ 修改波特率"
  ASSERT_GE(boxes.size(), 2);
  EXPECT_EQ(boxes.last().text, QStringLiteral("最后一次确定，真的要修改吗？"));
  EXPECT_TRUE(w().combo2()->isEnabled());
  w().combo2()->setCurrentIndex(3);
  emit w().combo2()->activated(3);
  EXPECT_EQ(file(QStringLiteral("savefiles/BTL.TXT")), QByteArray("3"));
  EXPECT_EQ(app->port().baudRate(), 9600);
  // The list is locked again once a rate is chosen, so each further change has to pass both
  // questions anew.
  EXPECT_FALSE(w().combo2()->isEnabled());
  EXPECT_TRUE(simLog().last().startsWith(QStringLiteral("0x17"))) << simLog().last().toStdString();
}

TEST_F(DeviceAdminAppTest, NoToTheBaudWarningChangesNothing) {
  start("1");
  // A single No at the first question is enough: the rate list stays disabled and BTL.TXT reads
  // "7".
  answers = {Answer::No};
  clickItem(5);
  EXPECT_FALSE(w().combo2()->isEnabled());
  EXPECT_EQ(file(QStringLiteral("savefiles/BTL.TXT")), QByteArray("7"));
}

TEST_F(DeviceAdminAppTest, TheServiceButtonsLieBeyondTheVisibleArea) {
  start("1");
  for (QWidget* widget : {static_cast<QWidget*>(w().command18()), static_cast<QWidget*>(w().command16()),
                          static_cast<QWidget*>(w().combo6())})
    EXPECT_GE(widget->x(), w().width()) << widget->objectName().toStdString();
  EXPECT_EQ(w().combo6()->count(), 5);
  w().combo6()->setCurrentIndex(1);
  // The click is sent to the button itself, so it works although the button lies outside the
  // visible part of the window. The reply is shown as two hex digits a byte without separators: 6
  // x 2 = 12 characters.
  QTest::mouseClick(w().command16(), Qt::LeftButton);
  const QString shown = w().richTextBox1()->toPlainText();
  EXPECT_EQ(shown.size(), 12) << shown.toStdString();  // six bytes in hex
}

TEST_F(DeviceAdminAppTest, FontDownloadThroughTheHiddenButton) {
  start("1");
  // The font library is 51 blocks of 4096 bytes, 208896 in all. `chooseFontFile` stands in for the
  // file dialog, which would otherwise wait for a user.
  put(QStringLiteral("font.bin"), QByteArray(51 * 4096, '\x3C'));
  const QString path = QDir(dir.path()).filePath(QStringLiteral("font.bin"));
  app->chooseFontFile = [&] { return path; };
  QTest::mouseClick(w().command18(), Qt::LeftButton);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().text, QStringLiteral("下载完成"));
  EXPECT_EQ(w().richTextBox1()->toPlainText(), path);
}

TEST_F(DeviceAdminAppTest, ThePreviewShowsEachVirtualDeviceAndFollowsWhatIsSent) {
  start("1,2");
  // The shortcut is looked up by its key sequence and activated directly, so the test does not
  // depend on the window having the keyboard focus.
  QShortcut* key = nullptr;
  for (QShortcut* k : w().findChildren<QShortcut*>())
    if (k->key() == QKeySequence(QStringLiteral("Ctrl+P"))) key = k;
  ASSERT_NE(key, nullptr);
  emit key->activated();
  PreviewWindow* preview = app->preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->shownAddresses(), (QList<int>{1, 2}));
  const QImage before = preview->screenOf(1);
  // A null image has size 0 x 0. Without this stop, the later "not equal" checks could pass merely
  // because there was no picture to begin with.
  ASSERT_EQ(before.size(), QSize(720, 576));

  w().richTextBox1()->setPlainText(QStringLiteral("预览"));
  QTest::mouseClick(w().command25(0), Qt::LeftButton);  // broadcast: both devices
  preview->refresh();
  EXPECT_NE(preview->screenOf(1), before);
  EXPECT_NE(preview->screenOf(2), before);
}

TEST_F(DeviceAdminAppTest, ThePreviewOfManyDevicesStaysInsideTheScreenAndScrolls) {
  start("1,2,3,4,5,6,7,8");
  app->openPreview();
  PreviewWindow* preview = app->preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->shownAddresses().size(), 8);
  const QRect free = preview->screen()->availableGeometry();
  EXPECT_TRUE(free.contains(preview->frameGeometry())) << "free area " << free.width() << "x" << free.height()
                                                       << ", window " << preview->frameGeometry().width() << "x"
                                                       << preview->frameGeometry().height();
  // Four rows of screens do not fit: the lower ones are reached by scrolling.
  auto* scroll = preview->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // A scroll bar's maximum is 0 when the content fits, so a value above 0 shows that there are
  // rows to scroll to. Eight screens in four rows means two side by side.
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(DeviceAdminAppTest, ThePreviewOfARealPortSaysThereIsNothingToShow) {
  // The port choice has to be on disk before `start()` starts the station. Device 1 is still set
  // up on COM1, but with the port closed the preview lists no address and shows its note, found by
  // the object name "PreviewNote".
  put(QStringLiteral("savefiles/COM.TXT"), "0");  // "关闭"
  start("1");
  app->openPreview();
  ASSERT_NE(app->preview(), nullptr);
  EXPECT_TRUE(app->preview()->shownAddresses().isEmpty());
  EXPECT_EQ(app->preview()->findChild<QLabel*>(QStringLiteral("PreviewNote"))->text(),
            QStringLiteral("当前选择的端口不是模拟线路，没有可预览的画面。"));
}
