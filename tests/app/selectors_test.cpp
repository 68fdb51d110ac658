// The pop-up selectors: their entries, and a list that drops from the control that opens it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/main/main_window.h"

namespace caption::app {
namespace {

// Compares the entries of the window's combo boxes with fixed lists, then drops those boxes from
// other controls through popUp. The list tests need only a constructed MainWindow, while the PopUp
// tests show the window first, because they compare positions on the screen. A pop-up ends by a
// pick, by Escape or by hidePopup, and after each the box must be hidden again.
QStringList entriesOf(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out.append(combo->itemText(i));
  return out;
}

TEST(Selectors, PortList) {
  MainWindow window;
  EXPECT_EQ(entriesOf(window.combo1()),
            (QStringList{"关闭", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
                         "COM9", "COM10", "COM11", "COM12"}));
}

TEST(Selectors, BaudList) {
  MainWindow window;
  EXPECT_EQ(entriesOf(window.combo2()),
            (QStringList{"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
}

TEST(Selectors, SendModeList) {
  MainWindow window;
  EXPECT_EQ(entriesOf(window.combo8()),
            (QStringList{"滚动—大号字", "滚动—小号字", "静止—大号字", "静止—小号字",
                         "静止临时图文", "静止开机图文", "二维码或台标"}));
}

TEST(Selectors, DisplayItemListWithItemSevenChosen) {
  MainWindow window;
  const QString cancel = QStringLiteral("                     取消退出");  // 21 blanks
  // 21 blanks and 4 characters make 25. A blank lost in editing shows up here and not as a
  // puzzling mismatch in the list, where this entry stands at indexes 8 and 17.
  ASSERT_EQ(cancel.size(), 25);
  EXPECT_EQ(entriesOf(window.combo20()),
            (QStringList{"全部关闭（保存）", "仅开滚动显示（保存）", "仅开静止图文（保存）",
                         "关闭台标其他全开（保存）", "仅开台标（保存）",
                         "关静止图文其他全开（保存）", "关滚动其他全开（保存）",
                         "全部打开（保存）", cancel, "全部关闭（不保存）",
                         "仅开滚动显示（不保存）", "仅开静止图文（不保存）",
                         "关闭台标其他全开（不保存）", "仅开台标（不保存）",
                         "关静止图文其他全开（不保存）", "关滚动其他全开（不保存）",
                         "全部打开（不保存）", cancel}));
  // Counted from 0, index 7 is 全部打开（保存）.
  EXPECT_EQ(window.combo20()->currentIndex(), 7);
}

// sendEvent delivers straight to the target, so no focus is needed. The events queued by the key
// are then processed, so the caller can check the result at once.
void press(QWidget* target, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &down);
  QApplication::processEvents();
}

class PopUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Inside the offscreen screen (800 x 600) so that no list is pushed back onto it.
    window.move(10, 20);
    // The window must be on the screen before mapToGlobal gives the positions that the tests
    // compare.
    window.show();
    QApplication::processEvents();
  }
  MainWindow window;
};

TEST_F(PopUp, ListDropsFromTheAnchorAndAPickIsActivated) {
  QComboBox* combo = window.combo8();
  QPushButton* anchor = window.command8();
  // No entry has index -1, so a 4 found later can only have come from the signal.
  int activated = -1;
  QObject::connect(combo, &QComboBox::activated, [&](int index) { activated = index; });

  window.popUp(combo, anchor);
  QWidget* list = combo->view()->window();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(combo->height(), 0);  // the box itself shows nothing
  // The lower left corner of the anchor in screen coordinates; the list may be off by 2 pixels
  // each way.
  const QPoint dropPoint = anchor->mapToGlobal(QPoint(0, anchor->height()));
  EXPECT_LE(std::abs(list->geometry().left() - dropPoint.x()), 2);
  EXPECT_LE(std::abs(list->geometry().top() - dropPoint.y()), 2);
  EXPECT_GE(list->width(), anchor->width());
  EXPECT_GT(list->height(), 7 * 10);  // all seven entries, no scrolling

  // This only moves the highlight. Return then makes the pick and so emits activated.
  combo->view()->setCurrentIndex(combo->model()->index(4, 0));
  press(combo->view(), Qt::Key_Return);
  EXPECT_EQ(activated, 4);
  EXPECT_EQ(combo->currentIndex(), 4);
  EXPECT_FALSE(list->isVisible());
  EXPECT_FALSE(combo->isVisible());
}

TEST_F(PopUp, ClosingWithoutAPickHidesTheBoxAndActivatesNothing) {
  QComboBox* combo = window.combo1();
  int activations = 0;
  QObject::connect(combo, &QComboBox::activated, [&](int) { ++activations; });
  // The box starts disabled, so popUp itself has to enable it before a pick can be made.
  ASSERT_FALSE(combo->isEnabled());

  window.popUp(combo, window.command11(0));
  EXPECT_TRUE(combo->isEnabled());
  ASSERT_TRUE(combo->view()->window()->isVisible());
  const QPoint dropPoint = window.command11(0)->mapToGlobal(QPoint(0, window.command11(0)->height()));
  // The two distances are added here: an offset of 2 and 2 gives 4 and fails, although the
  // separate checks in the test above would accept it.
  EXPECT_LE((combo->view()->window()->geometry().topLeft() - dropPoint).manhattanLength(), 2);
  press(combo->view(), Qt::Key_Escape);
  EXPECT_FALSE(combo->view()->window()->isVisible());
  EXPECT_FALSE(combo->isVisible());
  EXPECT_EQ(activations, 0);
  // Escape leaves the first entry, 关闭, as the current one.
  EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(PopUp, WideEntriesWidenTheList) {
  window.frame1()->show();
  QLabel* anchor = window.label2(11);
  window.popUp(window.combo20(), anchor);
  QAbstractItemView* view = window.combo20()->view();
  ASSERT_TRUE(view->window()->isVisible());
  // The viewport is measured and not the list's window, because a frame or a scroll bar takes
  // width away from the text.
  EXPECT_GE(view->viewport()->width(), view->sizeHintForColumn(0));
  const QPoint dropPoint = anchor->mapToGlobal(QPoint(0, anchor->height()));
  EXPECT_LE(std::abs(view->window()->geometry().top() - dropPoint.y()), 2);
  window.combo20()->hidePopup();
  EXPECT_FALSE(window.combo20()->isVisible());
}

TEST_F(PopUp, EmptyComboOrNoAnchorDoesNothing) {
  // A local child of the window is destroyed before the fixture's window and leaves its parent by
  // itself, so it is not deleted twice.
  QComboBox empty(&window);
  empty.hide();
  window.popUp(&empty, window.command8());
  EXPECT_FALSE(empty.isVisible());
  // This box has entries, so only the missing anchor can be what stops the list.
  window.popUp(window.combo2(), nullptr);
  EXPECT_FALSE(window.combo2()->isVisible());
  EXPECT_FALSE(window.combo2()->view()->window()->isVisible());
}

}  // namespace
}  // namespace caption::app
