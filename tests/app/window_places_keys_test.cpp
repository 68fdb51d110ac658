// Where the secondary windows open and what they remember, the keyboard in the main window and
// in Form2, whose window a box belongs to, the line monitor's filters and rows, and the delivery
// check's line.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "app/main/picture_panel.h"
#include "app/monitor/line_monitor_window.h"
#include "app/preview/preview_window.h"
#include "app/schedule/schedule_entry_dialog.h"
#include "app/schedule/schedule_panel.h"
#include "app/twips.h"
#include "app/window_places.h"
#include "station_window_fixture.h"

using namespace caption;
using namespace caption::app;

namespace {

// ---- placing beside the open windows ----

struct PlaceCase {
  const char* what;
  QRect free;
  QList<QRect> taken;
  // `wanted` is the most the window may take and `least` the smallest size that still counts as a
  // place; the result may lie anywhere between.
  QSize wanted;
  QSize least;
  bool room;  // a place clear of every taken window exists
};

TEST(WindowPlaces, BesideTheOpenWindowsOnTheScreenWhereThereIsRoom) {
  const QRect main1366(0, 0, 800, 525);
  // Starts at 574 and ends at the right edge, 574 + 792 = 1366, so the only room beside it is on
  // the left.
  const QRect centred1366(574, 20, 792, 522);
  const QRect main1280(0, 0, 800, 525);
  // In the first case 1366 - 800 leaves 566 px to the right, less than the 790 wanted but above
  // the least of 420, so the preview must shrink. The monitor at 1280x720 fits only under the main
  // window: 720 - 525 leaves 195 px, above its 150. At 800x600 only 75 px remain.
  const QList<PlaceCase> cases = {
      {"preview 1366 right of the main window", QRect(0, 0, 1366, 768), {main1366}, QSize(790, 720), QSize(420, 330), true},
      {"preview 1280x720", QRect(0, 0, 1280, 720), {main1280}, QSize(790, 720), QSize(420, 330), true},
      {"preview beside a main window the manager centred", QRect(0, 0, 1366, 768), {centred1366}, QSize(790, 720),
       QSize(420, 330), true},
      {"monitor with the preview open, 1366", QRect(0, 0, 1366, 768), {main1366, QRect(808, 0, 558, 720)},
       QSize(1000, 480), QSize(634, 150), true},
      {"monitor with the preview open, 1280x720", QRect(0, 0, 1280, 720), {main1280, QRect(808, 0, 472, 720)},
       QSize(1000, 480), QSize(634, 150), true},
      {"no room on a small screen", QRect(0, 0, 800, 600), {QRect(0, 0, 800, 525)}, QSize(1000, 480), QSize(634, 150),
       false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect got = placeBeside(c.free, c.taken, c.wanted, c.least);
    EXPECT_TRUE(c.free.contains(got)) << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
    EXPECT_LE(got.width(), c.wanted.width());
    EXPECT_LE(got.height(), c.wanted.height());
    // Without room, an overlap is accepted and only the limits above hold: inside the screen and
    // no larger than wanted.
    if (!c.room) continue;
    EXPECT_GE(got.width(), c.least.width());
    EXPECT_GE(got.height(), c.least.height());
    for (const QRect& t : c.taken) EXPECT_FALSE(got.intersects(t)) << got.x() << "," << got.y();
  }
}

TEST(WindowPlaces, RememberedPlacesRoundTripAndAreUsedOnlyWhereTheTitleShows) {
  QString file = withRememberedPlace(QString(), QStringLiteral("preview"), QRect(10, 20, 300, 200));
  file = withRememberedPlace(file, QStringLiteral("monitor"), QRect(5, 400, 600, 250));
  // The second preview place replaces the first, so the text holds one line for each name.
  file = withRememberedPlace(file, QStringLiteral("preview"), QRect(30, 40, 310, 210));
  EXPECT_EQ(file, QStringLiteral("monitor=5,400,600,250\r\npreview=30,40,310,210\r\n"));
  EXPECT_EQ(rememberedPlace(file, QStringLiteral("preview")), QRect(30, 40, 310, 210));
  EXPECT_EQ(rememberedPlace(file, QStringLiteral("schedule")), std::nullopt);
  // One unreadable number voids the whole entry; no partial rectangle comes back.
  EXPECT_EQ(rememberedPlace(QStringLiteral("preview=1,2,x,4\r\n"), QStringLiteral("preview")), std::nullopt);

  const QRect free(0, 0, 1280, 720);
  EXPECT_TRUE(usablePlace(free, QRect(100, 0, 400, 300), 22));
  EXPECT_FALSE(usablePlace(free, QRect(100, -10, 400, 300), 22));    // the title bar above the screen
  // From 1100 to 1280, 180 of the 400 px show, or 45 percent; in the next case it is 80 px, or 20
  // percent, and the place is refused.
  EXPECT_TRUE(usablePlace(free, QRect(1100, 100, 400, 300), 22));    // nearly half the title shows
  EXPECT_FALSE(usablePlace(free, QRect(1200, 100, 400, 300), 22));   // most of the title off the right
  EXPECT_FALSE(usablePlace(free, QRect(0, 0, 1400, 300), 22));       // wider than the screen
}

// ---- the station ----

struct WindowPlacesKeysTest : caption::app::testing::StationWindowTest {
  // Lays out the files before startStation(), which builds the station on them. The list holds
  // addresses 1, 2 and 9, while the default line has devices at 1 and 2 only, so 9 gives no reply
  // unless a test adds it.
  void start(const QByteArray& devices = "1,2") {
    simulatedCom1(devices);
    put(QStringLiteral("data.txt"), "1\r\nA\r\n2\r\nB\r\n9\r\nC\r\n");
    // One mark for each of the three records in data.txt.
    put(QStringLiteral("savefiles/Lv1Checked.TXT"), "111");
    put(QStringLiteral("savefiles/Gb_Dl_Dz.TXT"), "2");  // the queue of the checked rows
    startStation();
  }
  // The text is set straight into the editor and sent with command25(0); with the line running
  // inline, the send needs no waiting for another thread.
  void sendScroll(const QString& text) {
    w().richTextBox1()->setPlainText(text);
    QTest::mouseClick(w().command25(0), Qt::LeftButton);
  }
  // The widgets Tab reaches in the main window, in order.
  QList<QWidget*> tabStops() {
    QList<QWidget*> stops;
    QWidget* first = &w();
    // The focus chain is a ring that also holds widgets Tab passes over, so the walk ends on
    // coming back to the window and keeps only those with TabFocus that are visible and enabled.
    for (QWidget* next = first->nextInFocusChain(); next != first && next != nullptr; next = next->nextInFocusChain())
      if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(&w()) && next->isEnabled()) stops << next;
    return stops;
  }
};

TEST_F(WindowPlacesKeysTest, ThePreviewOpensWhereTheOperatorLeftIt) {
  start();
  app->openPreview();
  PreviewWindow* preview = app->preview();
  ASSERT_NE(preview, nullptr);
  const QRect free = preview->screen()->availableGeometry();
  EXPECT_TRUE(free.contains(preview->frameGeometry()));
  preview->move(30, 40);
  // Hiding is what writes the place to the file, so the move has to come first.
  preview->hide();
  EXPECT_TRUE(QString::fromUtf8(file(QStringLiteral("savefiles/WindowPlaces.TXT")))
                  .contains(QStringLiteral("preview=30,40,%1,%2").arg(preview->frameGeometry().width()).arg(preview->frameGeometry().height())))
      << file(QStringLiteral("savefiles/WindowPlaces.TXT")).toStdString();
  preview->move(200, 100);  // moved by the program while hidden: not the operator's place
  app->openPreview();
  EXPECT_EQ(preview->frameGeometry().topLeft(), QPoint(30, 40));

  // A new start opens it there too.
  app.reset();
  // The old station is gone, so 30,40 can now only come from the file in the program directory.
  startStation();
  app->openPreview();
  EXPECT_EQ(app->preview()->frameGeometry().topLeft(), QPoint(30, 40));
}

TEST_F(WindowPlacesKeysTest, OneDevicesCaptionSitsOnItsScreen) {
  start("1");
  app->openPreview();
  PreviewWindow* preview = app->preview();
  preview->resize(700, 560);  // far more room than one screen takes
  QLabel* screen = preview->findChild<QLabel*>(QStringLiteral("Screen1"));
  ASSERT_NE(screen, nullptr);
  QLabel* caption = nullptr;
  for (QLabel* l : preview->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("地址码 1")) caption = l;
  ASSERT_NE(caption, nullptr);
  // Layouts settle lazily after a resize. Both levels are activated so that the positions read
  // below are final.
  preview->layout()->activate();
  screen->parentWidget()->layout()->activate();
  // bottom() is the last pixel row inside the label: a caption at y 10 and 20 high has bottom 29,
  // and a screen right under it at 30 gives a gap of 1.
  const int gap = screen->y() - caption->geometry().bottom();
  EXPECT_GE(gap, 0);
  EXPECT_LE(gap, 12) << "the caption stands " << gap << " px above its screen";
}

TEST_F(WindowPlacesKeysTest, ListsDropUnderTheirButtonEveryTime) {
  start();
  // Away from the origin, window and screen coordinates differ, so a list placed with the wrong
  // ones would miss the button.
  w().move(10, 20);
  // Opened repeatedly, so that an offset growing with each opening, or present only from the
  // second on, shows up.
  for (int time = 0; time < 3; ++time) {
    QTest::mouseClick(w().command8(), Qt::LeftButton);
    QWidget* list = w().combo8()->view()->window();
    ASSERT_TRUE(list->isVisible());
    const QPoint drop = w().command8()->mapToGlobal(QPoint(0, w().command8()->height()));
    EXPECT_LE((list->geometry().topLeft() - drop).manhattanLength(), 2) << "opening " << time;
    w().combo8()->hidePopup();
  }
}

TEST_F(WindowPlacesKeysTest, TabLeavesTheEditorsAndNeverStopsOutsideTheWindow) {
  start();
  for (QPlainTextEdit* editor : {w().richTextBox1(), app->picturePanel().richTextBox4(), f2().richTextBox1()}) {
    editor->setPlainText(QStringLiteral("你好"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("你好")) << editor->objectName().toStdString();
  }
  const QRect inside = w().rect();
  const auto check = [&](const char* state) {
    for (QWidget* stop : tabStops()) {
      // mapTo() is needed because a stop may be nested in a frame, where its own position is
      // relative to the frame. Intersecting is enough: a stop partly outside the window still
      // passes.
      const QRect place(stop->mapTo(&w(), QPoint(0, 0)), stop->size());
      EXPECT_TRUE(inside.intersects(place)) << state << ": " << stop->objectName().toStdString() << " outside the window";
    }
  };
  check("closed");
  EXPECT_TRUE(tabStops().contains(w().label8()));
  QTest::keyClick(w().label8(), Qt::Key_Space);  // "打开其它功能" from the keyboard
  ASSERT_TRUE(w().frame1()->isVisible());
  check("open");
  const QList<QWidget*> open = tabStops();
  for (int i = 0; i <= 20; ++i) EXPECT_TRUE(open.contains(w().label2(i))) << "item " << i;
  EXPECT_FALSE(open.contains(w().command18()));
}

TEST_F(WindowPlacesKeysTest, TheOtherFunctionsRunFromTheKeyboard) {
  start();
  QTest::keyClick(w().label8(), Qt::Key_Return);
  ASSERT_TRUE(w().frame1()->isVisible());
  // Focus on an item shows it as the mouse does.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  // The event is sent directly, so the test does not depend on the window being active, as a real
  // focus change would.
  QApplication::sendEvent(w().label2(3), &in);
  EXPECT_TRUE(w().itemHighlighted(3));
  QTest::keyClick(w().label2(20), Qt::Key_Space);  // "使用帮助"
  EXPECT_TRUE(f2().isVisible());
  QTest::keyClick(w().label8(), Qt::Key_Space);
  EXPECT_FALSE(w().frame1()->isVisible());
}

TEST_F(WindowPlacesKeysTest, TheServiceFunctionsAreInTheContextMenuNotOnTab) {
  start();
  for (QWidget* service : std::initializer_list<QWidget*>{w().command18(), w().command16(), w().combo6()})
    EXPECT_EQ(service->focusPolicy(), Qt::NoFocus) << service->objectName().toStdString();
  int asked = 0;
  // Stands in for the file dialog; the count shows that the action reached it exactly once.
  app->chooseFontFile = [&] {
    ++asked;
    return QString();
  };
  QAction* download = w().findChild<QAction*>(QStringLiteral("fontDownloadAction"));
  ASSERT_NE(download, nullptr);
  EXPECT_TRUE(w().actions().contains(download));
  download->trigger();
  EXPECT_EQ(asked, 1);
  QAction* kind3 = w().findChild<QAction*>(QStringLiteral("serviceReadAction3"));
  ASSERT_NE(kind3, nullptr);
  // The action also moves combo6 to its entry, so menu and list agree on the kind.
  kind3->trigger();
  EXPECT_EQ(w().combo6()->currentIndex(), 3);
}

TEST_F(WindowPlacesKeysTest, EscapeClosesTheDialogsAndReportsButNotTheSplash) {
  start();
  struct Role {
    const char* what;
    std::function<void()> show;
  };
  const QList<Role> roles = {
      {"address", [this] { f2().showAddressDialog(QStringLiteral("说明")); }},
      {"factory", [this] { f2().showFactoryDialog(2, QStringLiteral("9600BPS")); }},
      {"report", [this] { f2().showReport(QStringLiteral("字幕信息"), QStringLiteral("报告")); }},
  };
  for (const Role& r : roles) {
    r.show();
    ASSERT_TRUE(f2().isVisible()) << r.what;
    QTest::keyClick(&f2(), Qt::Key_Escape);
    EXPECT_FALSE(f2().isVisible()) << r.what;
  }
  f2().showSplash();
  QTest::keyClick(&f2(), Qt::Key_Escape);
  EXPECT_TRUE(f2().isVisible());
  // Escape left the splash up, so it is hidden here by hand.
  f2().hide();
}

TEST_F(WindowPlacesKeysTest, TheScanReportClosesWithItsButtonAndGivesTheWindowBack) {
  start();
  QTest::mouseClick(w().command28(), Qt::LeftButton);  // scan
  ASSERT_TRUE(f2().isVisible());
  // The main window is still blocked while the report is up; closing the report has to release the
  // block, or the operator could not go on.
  EXPECT_TRUE(app->op().mainWindowInputBlocked());
  ASSERT_TRUE(f2().closeButton()->isVisible());
  QTest::mouseClick(f2().closeButton(), Qt::LeftButton);
  EXPECT_FALSE(f2().isVisible());
  EXPECT_FALSE(app->op().mainWindowInputBlocked());
}

TEST_F(WindowPlacesKeysTest, ALongNoticeWidensItsBoxInsteadOfWrapping) {
  start();
  const QString progress = QStringLiteral("正在下载字库：第 12/51 块，约剩 7 秒");
  w().setNotice(progress);
  QLabel* box = w().text11();
  // Measured against contentsRect(), which excludes the frame and margins, so the text itself has
  // the full width.
  EXPECT_GE(box->contentsRect().width(), QFontMetrics(box->font()).horizontalAdvance(progress));
  EXPECT_GE(box->x(), 0);
  EXPECT_LE(box->geometry().right(), w().width());
  w().setNotice(QStringLiteral("操作完成"));
  // 2175 / 15 = 145 px: the box returns to its usual width after the long notice.
  EXPECT_EQ(box->width(), px(2175));  // a short one keeps the box as it is
}

TEST_F(WindowPlacesKeysTest, TheEntryDialogsBoxesBelongToTheDialog) {
  start();
  app->openSchedule();
  EntryDialog dialog(app->op(), app->schedulePanel());
  // Has a name, a date and a time but no text, which is what accept() must complain about.
  schedule::Entry bad;
  bad.name = QStringLiteral("无文字");
  bad.startDate = QDate(2026, 12, 14);
  bad.startTime = QTime(8, 0);
  dialog.setEntry(bad);
  dialog.open();
  dialog.accept();
  ASSERT_FALSE(app->op().shown.isEmpty());
  EXPECT_EQ(app->op().shown.last().text, QStringLiteral("缺少要发送的文字"));
  EXPECT_EQ(app->op().lastOwner(), &dialog);
  dialog.reject();
}

// A box that came up over the main window before the window manager placed it follows the
// window to where it goes.
TEST_F(WindowPlacesKeysTest, ABoxFollowsTheMainWindowWhenItIsPlaced) {
  start();
  app->op().answerer = nullptr;  // a real box
  w().move(0, 0);
  QPoint boxCentre, windowCentre;
  bool seen = false;
  // Both timers are set before tell(), which blocks until the box closes. The first moves the
  // window under the open box, the second measures 200 ms later and closes the box so that tell()
  // returns.
  QTimer::singleShot(0, &w(), [&] { w().move(40, 60); });
  QTimer::singleShot(200, &w(), [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    seen = true;
    boxCentre = box->frameGeometry().center();
    windowCentre = w().frameGeometry().center();
    box->close();
  });
  tell(app->op(), Icon::Information, QString(), QStringLiteral("提示"));
  ASSERT_TRUE(seen);
  // A box left behind would be off by 40 + 60 = 100, far over the 4 allowed.
  EXPECT_LE((boxCentre - windowCentre).manhattanLength(), 4)
      << boxCentre.x() << "," << boxCentre.y() << " over " << windowCentre.x() << "," << windowCentre.y();
}

// ---- the line monitor ----

TEST_F(WindowPlacesKeysTest, TheMonitorShowsRowsFromBeforeItFirstOpened) {
  start();
  sendScroll(QStringLiteral("早"));
  // No monitor exists during the send, so its rows must have been kept elsewhere until it opens.
  ASSERT_EQ(app->lineMonitor(), nullptr);
  app->openLineMonitor();
  app->lineMonitor()->drain();
  EXPECT_EQ(app->lineMonitor()->model().rowCount(), 9);
}

TEST_F(WindowPlacesKeysTest, ABroadcastConcernsEveryDevice) {
  start();
  QTest::mouseClick(w().option2(0), Qt::LeftButton);  // "按广播"
  app->openLineMonitor();
  LineMonitorWindow& mon = *app->lineMonitor();
  sendScroll(QStringLiteral("早"));
  mon.drain();
  ASSERT_EQ(mon.model().rowCount(), 3);  // the frame and its two blocks, no check
  // 7 has no record in data.txt, yet the broadcast must pass its filter too.
  for (const char* address : {"1", "7", "255"}) {
    mon.addressBox()->setText(QString::fromLatin1(address));
    EXPECT_EQ(mon.filter().rowCount(), 3) << address;
  }
}

TEST_F(WindowPlacesKeysTest, TheMonitorShowsThePortWholeAndKeepsItsPlaceWhenAFilterGoes) {
  start();
  app->openLineMonitor();
  LineMonitorWindow& mon = *app->lineMonitor();
  mon.resize(900, 300);
  for (int i = 0; i < 8; ++i) sendScroll(QStringLiteral("行%1").arg(i));
  mon.drain();
  QTableView* table = mon.table();
  const QString port = mon.model().row(0).port;
  EXPECT_GE(table->columnWidth(LineMonitorModel::Port), table->fontMetrics().horizontalAdvance(port));

  QScrollBar* bar = table->verticalScrollBar();
  table->scrollToBottom();
  // Were all rows to fit, the bar would stay at 0 and the checks below would prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  mon.addressBox()->setText(QStringLiteral("9"));
  mon.addressBox()->clear();
  EXPECT_EQ(bar->value(), bar->maximum()) << "the newest rows stay in view";

  // A row chosen in the middle stays in view through a filter and its reset.
  const int chosen = 27;  // the frame of the fourth send
  // Each send makes nine rows here, so the first three fill rows 0 to 26.
  table->setCurrentIndex(mon.filter().index(chosen, 0));
  table->scrollTo(mon.filter().index(chosen, 0), QAbstractItemView::PositionAtCenter);
  mon.kindBox()->setCurrentIndex(mon.kindBox()->findData(QStringLiteral("0x22")));
  mon.kindBox()->setCurrentIndex(0);
  const QRect shown = table->visualRect(mon.filter().index(chosen, 0));
  EXPECT_TRUE(table->viewport()->rect().intersects(shown)) << "row " << chosen << " left the view";
  EXPECT_GT(bar->value(), 0) << "the table jumped to its oldest row";
}

// ---- the delivery check's line ----

TEST_F(WindowPlacesKeysTest, TheLastOperationLineSaysWhatTheDeliveryCheckFound) {
  start("1,2,9");
  sendScroll(QStringLiteral("全部"));
  EXPECT_EQ(app->station().Label19, QStringLiteral("发送校验：全部 3 台已确认收到"));
  EXPECT_TRUE(boxes.isEmpty());

  app.reset();
  boxes.clear();
  start("1,2");  // 9 stays silent
  sendScroll(QStringLiteral("部分"));
  EXPECT_EQ(app->station().Label19, QStringLiteral("发送校验：3 台中 1 台未确认收到：地址 9"));
  // last() needs a non-empty list, so the test has to stop here without a box.
  ASSERT_FALSE(boxes.isEmpty());  // the box of the failures stays
  EXPECT_EQ(boxes.last().title, QStringLiteral("以下为没有发送成功的设备地址码"));
}

}  // namespace
