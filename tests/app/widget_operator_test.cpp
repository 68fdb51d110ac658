// The window's Operator: real message boxes (answered by pressing their buttons), the test
// hook, the notice box, the window's enabled and restored states.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QFontMetrics>
#include <QWindow>
#include <QTest>

#include "app/main/main_window.h"
#include "app/main/widget_operator.h"

namespace caption::app {
namespace {

// What a message box looked like when it came up.
struct SeenBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  // Stays false if no message box was up when the timer fired, which keeps a box that never came
  // apart from one whose values equal the defaults above.
  bool seen = false;
};

// Once the next box is up, records it and presses `press` (NoButton: its default button).
void answerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
  // The timer fires only when an event loop runs, here the box's own inside ask(). So this is
  // called before ask(), which blocks until the click, and `seen` has to live until then because
  // the lambda holds a reference to it.
  QTimer::singleShot(0, [&seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.seen = true;
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->standardButton(box->defaultButton());
    QAbstractButton* button = box->defaultButton();
    // `press` has to be a button of the box: button() gives null for one it lacks, and the click
    // below needs a real one.
    if (press != QMessageBox::NoButton) button = box->button(press);
    // Comes last: the click ends the box, and ask() then returns to the test.
    button->click();
  });
}

// One row: `message` and `press` go in, and the other fields are what the box and ask() must give
// back.
struct BoxCase {
  Message message;
  QMessageBox::StandardButton press;  // NoButton: the default button
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
  Answer answer;
};

TEST(WidgetOperator, ShowsTheBoxAsAskedAndReturnsThePressedButton) {
  const QString question = QStringLiteral("真的要删除地址为 7 的记录吗？");
  // The fourth and fifth rows differ only in the button pressed, the default No against Yes, so
  // the answer must follow the press and not the message's default. The last row has Yes as its
  // default, which shows that the default is taken from the message.
  const BoxCase cases[] = {
      {{Icon::Error, QStringLiteral("错误"), QStringLiteral("串口关闭，先选择串口"),
        Buttons::Ok, Answer::Ok},
       QMessageBox::NoButton, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
       Answer::Ok},
      {{Icon::Warning, QStringLiteral("警告！"), QStringLiteral("该串口不存在！"), Buttons::Ok,
        Answer::Ok},
       QMessageBox::NoButton, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
       Answer::Ok},
      {{Icon::None, QString(), QStringLiteral("地址码已存在，不能重复！"), Buttons::Ok,
        Answer::Ok},
       QMessageBox::NoButton, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok,
       Answer::Ok},
      {{Icon::Question, QString(), question, Buttons::YesNo, Answer::No}, QMessageBox::NoButton,
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Answer::No},
      {{Icon::Question, QString(), question, Buttons::YesNo, Answer::No}, QMessageBox::Yes,
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Answer::Yes},
      {{Icon::Information, QString(), question, Buttons::YesNo, Answer::Yes},
       QMessageBox::NoButton, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Yes, Answer::Yes},
  };
  MainWindow window;
  window.show();
  WidgetOperator op(window);
  int n = 0;
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(n++);
    SeenBox seen;
    answerNextBox(seen, c.press);
    EXPECT_EQ(op.ask(c.message), c.answer);
    // Stops here when no box came up, since the comparisons below would only read SeenBox's
    // defaults.
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.title, c.message.title);
    EXPECT_EQ(seen.text, c.message.text);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    // ask() records a message in `shown` also when a real box answers it.
    EXPECT_EQ(op.shown.back(), c.message);
  }
  EXPECT_EQ(op.shown.size(), std::size(cases));
}

TEST(WidgetOperator, AnswererHookAnswersWithoutABoxAndRecords) {
  MainWindow window;
  WidgetOperator op(window);
  QList<Message> handed;
  // With this hook set, ask() takes its answer and enters no box loop, so no timer has to press a
  // button beforehand.
  op.answerer = [&](const Message& m) {
    handed.append(m);
    return m.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
  };
  const Message question{Icon::Question, QString(), QStringLiteral("真的要删除地址为 7 的记录吗？"),
                         Buttons::YesNo, Answer::No};
  const Message error{Icon::Error, QStringLiteral("错误"), QStringLiteral("地址码必须是数字"),
                      Buttons::Ok, Answer::Ok};
  EXPECT_EQ(op.ask(question), Answer::Yes);
  EXPECT_EQ(op.ask(error), Answer::Ok);
  EXPECT_EQ(op.shown, (QList<Message>{question, error}));
  EXPECT_EQ(handed, op.shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WidgetOperator, NoticesDriveTheNoticeBox) {
  MainWindow window;
  WidgetOperator op(window);
  Operator& asOperator = op;
  asOperator.showNotice(QStringLiteral("操作完成"));
  // The window is not shown in this test, so isVisible() would be false for its children;
  // isVisibleTo() tells whether the box would show along with the window.
  EXPECT_TRUE(window.text11()->isVisibleTo(&window));
  EXPECT_EQ(window.text11()->text(), QStringLiteral("\n操作完成"));
  asOperator.hideNotice();
  EXPECT_FALSE(window.text11()->isVisibleTo(&window));
}

TEST(WidgetOperator, BlocksAndGivesBackTheWindowsInput) {
  MainWindow window;
  window.show();
  WidgetOperator op(window);
  op.blockInput(true);
  EXPECT_TRUE(op.mainWindowInputBlocked());
  op.blockInput(false);
  EXPECT_FALSE(op.mainWindowInputBlocked());
}

}  // namespace
}  // namespace caption::app

namespace caption::app {
namespace {

// Blocking the main window drops the operator's clicks and keys to it without greying it (no
// repaint of the whole window after every send); another window stays usable.
TEST(WidgetOperator, BlockingDropsInputWithoutGreyingTheWindow) {
  MainWindow window;
  window.show();
  QWidget other;
  auto* otherButton = new QPushButton(QStringLiteral("退出"), &other);
  other.show();
  WidgetOperator op(window);
  int mainClicks = 0;
  int otherClicks = 0;
  QObject::connect(window.command25(0), &QPushButton::clicked, [&] { ++mainClicks; });
  QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });

  op.blockInput(true);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(window.command25(0)->isEnabled());
  QTest::mouseClick(window.command25(0), Qt::LeftButton);
  window.command25(0)->setFocus();
  // Space presses a focused button, so the keyboard is tried apart from the mouse: both ways have
  // to leave mainClicks at 0.
  QTest::keyClick(window.command25(0), Qt::Key_Space);
  QTest::mouseClick(otherButton, Qt::LeftButton);
  EXPECT_EQ(mainClicks, 0);
  EXPECT_EQ(otherClicks, 1);

  op.blockInput(false);
  QTest::mouseClick(window.command25(0), Qt::LeftButton);
  // One, not three: the click and the key dropped during the block are not delivered afterwards,
  // and the new click proves that the button was working.
  EXPECT_EQ(mainClicks, 1);
}

// A box without a title shows no title (Qt would put the program's name there), and a box is
// wide enough for its whole title.
TEST(WidgetOperator, EmptyTitlesStayEmptyAndLongTitlesFit) {
  MainWindow window;
  window.show();
  WidgetOperator op(window);
  // Qt's widget title and the title of the native window are kept apart, because the first can be
  // empty while the second shows a name.
  struct Seen {
    QString widgetTitle;
    QString shownTitle;
    int width = 0;
    bool seen = false;
  };
  const auto look = [](Seen& seen) {
    QTimer::singleShot(0, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen.seen = true;
      seen.widgetTitle = box->windowTitle();
      // A box without a native window gives a placeholder text, which fails the check for an empty
      // title instead of passing as one.
      seen.shownTitle = box->windowHandle() != nullptr ? box->windowHandle()->title() : QStringLiteral("<none>");
      seen.width = box->width();
      box->defaultButton()->click();
    });
  };
  Seen empty;
  look(empty);
  op.ask(Message{Icon::None, QString(), QStringLiteral("地址码已存在，不能重复！"), Buttons::Ok, Answer::Ok});
  ASSERT_TRUE(empty.seen);
  EXPECT_EQ(empty.widgetTitle, QString());
  EXPECT_TRUE(empty.shownTitle.trimmed().isEmpty()) << empty.shownTitle.toStdString();

  const QString title = QStringLiteral("以下为没有发送成功的设备地址码");
  Seen delivery;
  look(delivery);
  op.ask(Message{Icon::None, title, QStringLiteral("7, "), Buttons::Ok, Answer::Ok});
  ASSERT_TRUE(delivery.seen);
  EXPECT_EQ(delivery.shownTitle, title);
  QFont bold = window.font();
  bold.setBold(true);
  // Bold text is normally wider than plain, and 100 px are added to it, so the title has space to
  // spare.
  EXPECT_GE(delivery.width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

}  // namespace
}  // namespace caption::app
