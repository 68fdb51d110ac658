// The main window's controls: captions, places in logical pixels (twips / 15), parents,
// initial states, and that no two visible controls overlap.

#include <gtest/gtest.h>

#include <QApplication>

#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <functional>

#include "app/main/main_window.h"
#include "app/shapes.h"

namespace caption::app {
namespace {

using Get = std::function<QWidget*(const MainWindow&)>;

// Gives a control's caption whichever class holds it: button text, label text, group box title or
// line edit contents, tried in that order. A widget of another class, such as the device list,
// gives a null QString. Qt compares that as equal to an empty one, so rows with an empty expected
// text pass for such widgets without their contents being looked at.
QString textOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  return QString();
}

// One expected control. The widget and its parent are held as functions of the window, not as
// pointers, because the table outlives the windows: each test builds its own MainWindow and asks
// the row for the control in that one.
struct Placement {
  const char* control;
  Get widget;
  Get parent;  // null: the window itself
  QString text;
  QRect pixels;  // relative to the parent; width or height -1: not checked
};

// The table is built once, at the first call, and then shared. The getters capture nothing, so no
// row refers to a particular window. Places are twips divided by 15 and count from the parent's
// corner, so a row with the wrong parent also has the wrong place.
const std::vector<Placement>& placements() {
  const Get frame4 = [](const MainWindow& m) { return m.frame4(); };
  const Get frame13 = [](const MainWindow& m) { return m.frame13(); };
  static const std::vector<Placement> rows{
      // top rows
      {"Command11(0)", [](const MainWindow& m) { return m.command11(0); }, nullptr,
       QStringLiteral("选择串口"), QRect(8, 8, 113, 33)},
      {"Command11(1)", [](const MainWindow& m) { return m.command11(1); }, nullptr,
       QStringLiteral("关闭字幕"), QRect(160, 8, 113, 33)},
      {"Command11(2)", [](const MainWindow& m) { return m.command11(2); }, nullptr,
       QStringLiteral("恢复字幕"), QRect(312, 8, 105, 33)},
      {"Command5", [](const MainWindow& m) { return m.command5(); }, nullptr,
       QStringLiteral("滚动参数及视频设置"), QRect(464, 8, 153, 33)},
      {"Command8", [](const MainWindow& m) { return m.command8(); }, nullptr,
       QStringLiteral("发送模式选择"), QRect(656, 8, 127, 33)},
      {"Frame2", [](const MainWindow& m) { return m.frame2(); }, nullptr, QString(),
       QRect(297, 52, 273, 33)},
      {"Command4", [](const MainWindow& m) { return m.command4(); }, nullptr,
       QStringLiteral("帮助"), QRect(576, 60, 41, 25)},
      {"Check1", [](const MainWindow& m) { return m.check1(); }, nullptr,
       QStringLiteral("发送后校验是否成功"), QRect(624, 58, -1, -1)},
      // the text panel
      {"Frame4", frame4, nullptr, QStringLiteral("滚动界面"), QRect(8, 68, 780, 161)},
      {"RichTextBox1(0)", [](const MainWindow& m) { return m.richTextBox1(); }, frame4,
       QString(), QRect(8, 24, 600, 128)},
      {"Text18", [](const MainWindow& m) { return m.text18(); }, frame4, QStringLiteral("0"),
       QRect(632, 13, 40, 19)},
      {"label of Text18", [](const MainWindow& m) { return m.autoCloseLabel(); }, frame4,
       QStringLiteral("秒后自动关闭"), QRect(676, 14, 96, 17)},
      {"Check5", [](const MainWindow& m) { return m.check5(); }, frame4,
       QStringLiteral("并保存为开机信息"), QRect(632, 35, 144, 17)},
      {"Frame7", [](const MainWindow& m) { return m.frame7(); }, frame4, QString(),
       QRect(3, 120, 524, 33)},
      {"Command25(0)", [](const MainWindow& m) { return m.command25(0); }, nullptr,
       QStringLiteral("刷新发送"), QRect(640, 160, 133, 40)},
      {"Command25(1)", [](const MainWindow& m) { return m.command25(1); }, nullptr,
       QStringLiteral("追加发送"), QRect(640, 120, 133, 33)},
      // the other panels
      {"Frame12", [](const MainWindow& m) { return m.frame12(); }, nullptr,
       QStringLiteral("编辑静止图文台标"), QRect(8, 84, 780, 179)},
      {"Frame8", [](const MainWindow& m) { return m.frame8(); }, nullptr,
       QStringLiteral("二维码/台标"), QRect(8, 84, 780, 179)},
      {"Frame15", [](const MainWindow& m) { return m.frame15(); }, nullptr,
       QStringLiteral("滚动参数设置"), QRect(8, 84, 780, 162)},  // 900 below the editor's top in its form
      // the device-list panel
      {"Frame13", frame13, nullptr, QString(), QRect(8, 269, 780, 185)},
      {"ListView1", [](const MainWindow& m) { return m.listView1(); }, frame13, QString(),
       QRect(8, 16, 581, 127)},
      {"Label4", [](const MainWindow& m) { return m.label4(); }, frame13,
       QStringLiteral("地址码"), QRect(8, 160, -1, -1)},
      {"Text8(0)", [](const MainWindow& m) { return m.text8(0); }, frame13, QStringLiteral("0"),
       QRect(48, 160, 33, -1)},
      {"Label6", [](const MainWindow& m) { return m.label6(); }, frame13,
       QStringLiteral("地址说明"), QRect(96, 160, -1, -1)},
      {"Text8(1)", [](const MainWindow& m) { return m.text8(1); }, frame13,
       QStringLiteral("会展中心二楼第一会议室"), QRect(152, 160, 377, -1)},
      {"Command19", [](const MainWindow& m) { return m.command19(); }, frame13,
       QStringLiteral("添加"), QRect(536, 152, 73, 25)},
      {"Command22", [](const MainWindow& m) { return m.command22(); }, frame13,
       QStringLiteral("修改"), QRect(624, 152, 65, 25)},
      {"Command23", [](const MainWindow& m) { return m.command23(); }, frame13,
       QStringLiteral("帮助"), QRect(704, 152, 65, 25)},
      {"Frame9", [](const MainWindow& m) { return m.frame9(); }, frame13, QString(),
       QRect(600, 8, 165, 61)},
      {"Label25", [](const MainWindow& m) { return m.label25(); },
       [](const MainWindow& m) { return m.frame9(); }, QString(), QRect(-1, -1, -1, -1)},
      {"Command28", [](const MainWindow& m) { return m.command28(); }, frame13,
       QStringLiteral("扫描连接的设备"), QRect(600, 80, 169, 49)},
      // notice box, other-functions toggle
      {"Text11", [](const MainWindow& m) { return m.text11(); }, nullptr, QString(),
       QRect(320, 328, 145, 49)},
      {"Label8", [](const MainWindow& m) { return m.label8(); }, nullptr,
       QStringLiteral("打开其它功能"), QRect(12, 470, -1, -1)},
      {"Shape2", [](const MainWindow& m) { return m.shape2(); }, nullptr, QString(),
       QRect(-3, 464, 113, 25)},
  };
  return rows;
}

// QWidget::size() leaves out the window's frame, so the 792 by 497 checked here is the inner area,
// smaller than 12000 / 15 = 800 by 7900 / 15 = 526. Equal minimum and maximum sizes are what stop
// the operator from resizing the window.
TEST(MainWindow, IsFixedAt12000By7900Twips) {
  MainWindow window;
  EXPECT_EQ(window.size(), QSize(792, 497));
  EXPECT_EQ(window.minimumSize(), QSize(792, 497));
  EXPECT_EQ(window.maximumSize(), QSize(792, 497));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// Checks every row of the table against one window that is never shown, so the places must already
// be set when the constructor returns.
TEST(MainWindow, ControlsHaveTheirCaptionsPlacesAndParents) {
  MainWindow window;
  for (const Placement& row : placements()) {
    SCOPED_TRACE(row.control);
    QWidget* w = row.widget(window);
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(w, nullptr);
    // A row built with nullptr holds an empty function, which tests as false and stands for the
    // window.
    QWidget* parent = row.parent ? row.parent(window) : &window;
    EXPECT_EQ(w->parentWidget(), parent);
    EXPECT_EQ(textOf(w), row.text);
    const QRect g = w->geometry();
    // An x of exactly -1 leaves out the whole position, as for Label25. Other negative values are
    // real places: Shape2 starts at x = -3, partly outside the window, and is still compared.
    if (row.pixels.x() != -1) {
      EXPECT_EQ(g.topLeft(), row.pixels.topLeft());
    }
    if (row.pixels.width() != -1) {
      EXPECT_EQ(g.width(), row.pixels.width());
    }
    if (row.pixels.height() != -1) {
      EXPECT_EQ(g.height(), row.pixels.height());
    }
  }
}

// The option indexes do not follow the screen order: from left to right they are 0, 2, 1. Code
// that takes the index for a position would swap the queue and the specified address.
TEST(MainWindow, AddressModeRowInItsOrderWithQueueChosen) {
  MainWindow window;
  const QStringList captions{QStringLiteral("按广播"), QStringLiteral("按指定地址"),
                             QStringLiteral("按地址队列")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.option2(i)->text(), captions.at(i));
    EXPECT_EQ(window.option2(i)->parentWidget(), window.frame2());
  }
  // Left to right: broadcast, queue, specified address, then the address box.
  EXPECT_LT(window.option2(0)->x(), window.option2(2)->x());
  EXPECT_LT(window.option2(2)->x(), window.option2(1)->x());
  EXPECT_LT(window.option2(1)->geometry().right(), window.text1()->x());
  EXPECT_EQ(window.text1()->parentWidget(), window.frame2());
  EXPECT_EQ(window.text1()->text(), QStringLiteral("0"));
  EXPECT_TRUE(window.option2(2)->isChecked());
  EXPECT_FALSE(window.option2(0)->isChecked());
  EXPECT_TRUE(window.check1()->isChecked());
  // Check1 lies just above the line of Frame4's upper edge (half a caption below its top), not
  // on it, and hides the frame's end with the window's background.
  EXPECT_LT(window.check1()->geometry().bottom(),
            window.frame4()->y() + QFontMetrics(window.frame4()->font()).height() / 2);
  // A child widget does not paint its own background by default, so without this flag the frame's
  // line would show through the check box.
  EXPECT_TRUE(window.check1()->autoFillBackground());
  // The colour is read through backgroundRole() because that is the palette entry the automatic
  // fill uses.
  EXPECT_EQ(window.check1()->palette().color(window.check1()->backgroundRole()),
            inactiveBorderColor());
  EXPECT_THROW(window.option2(3), std::out_of_range);
}

// The window is not shown here, so isVisible() would be false for everything. isVisibleTo(&window)
// tells whether a control would appear once the window does, and it also counts a control as
// hidden when a parent below the window is hidden.
TEST(MainWindow, StartsInTheScrollingLayout) {
  MainWindow window;
  for (QWidget* shown : std::initializer_list<QWidget*>{
           window.frame4(), window.richTextBox1(), window.text18(), window.check5(),
           window.command25(0), window.command25(1), window.frame13(), window.listView1(),
           window.label8()})
    EXPECT_TRUE(shown->isVisibleTo(&window)) << shown->objectName().toStdString();
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           window.frame7(), window.frame12(), window.frame8(), window.frame15(), window.frame1(),
           window.text11(), window.label2(20), window.label19(), window.combo1(),
           window.combo2(), window.combo8(), window.combo20()})
    EXPECT_FALSE(hidden->isVisibleTo(&window)) << hidden->objectName().toStdString();
  EXPECT_FALSE(window.check5()->isChecked());
  EXPECT_FALSE(window.combo1()->isEnabled());
}

// The captions and fields are parallel lists in screen order, so entry i of one belongs to entry i
// of the other.
TEST(MainWindow, LayoutRowHoldsItsCaptionsAndLists) {
  MainWindow window;
  const QStringList captions{QStringLiteral("行距"), QStringLiteral("水平偏移"),
                             QStringLiteral("垂直位置"), QStringLiteral("亮度"),
                             QStringLiteral("背景")};
  const std::vector<QWidget*> fields{window.combo5(), window.text4(), window.text21(),
                                     window.combo26(), window.combo21()};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    QLabel* label = window.frame7Label(i);
    EXPECT_EQ(label->text(), captions.at(i));
    EXPECT_EQ(label->parentWidget(), window.frame7());
    EXPECT_EQ(fields.at(i)->parentWidget(), window.frame7());
    // Each caption stands just left of its field, and the fields follow left to right.
    EXPECT_LT(label->geometry().right(), fields.at(i)->x());
    // With the check above, this gives a strict order of caption, field, next caption.
    // QRect::right() is the last pixel inside (x + width - 1), so neighbours that touch without
    // sharing a pixel still pass.
    if (i > 0) {
      EXPECT_LT(fields.at(i - 1)->geometry().right(), label->x());
    }
    EXPECT_LE(fields.at(i)->geometry().right(), window.frame7()->width());
  }
  // Seventeen entries with "16" at index 16 fit a list that counts from 0, where index and spacing
  // are the same number.
  EXPECT_EQ(window.combo5()->count(), 17);
  EXPECT_EQ(window.combo5()->itemText(16), QStringLiteral("16"));
  EXPECT_EQ(window.combo5()->currentIndex(), 5);
  // Here the numerals count from 1 and the indexes from 0, so index 4 carries "⒌", and in the
  // background list index 7 carries "⒏".
  EXPECT_EQ(window.combo26()->itemText(4), QStringLiteral("⒌黑色字符"));
  EXPECT_EQ(window.combo26()->currentIndex(), 0);
  EXPECT_EQ(window.combo21()->count(), 8);
  EXPECT_EQ(window.combo21()->itemText(7), QStringLiteral("⒏背景白色"));
  EXPECT_EQ(window.combo21()->currentIndex(), 6);
}

// The window is shown first so that Qt lays out the list and its header, and the section widths
// compared are those on the screen.
TEST(MainWindow, DeviceListHasTwoColumnsNarrowCodeWideDescription) {
  MainWindow window;
  window.show();
  QTreeWidget* list = window.listView1();
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("地址码"));
  EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("设备地址说明"));
  // The code column must take less than a third of the description column's width.
  EXPECT_LT(list->header()->sectionSize(0) * 3, list->header()->sectionSize(1));
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // Alignment is a set of flags. Masking keeps only the horizontal one, so the vertical alignment
  // is free to change.
  EXPECT_EQ(window.text8(0)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

// setNotice() both fills and shows the box, and puts a line break before the text. A second call
// replaces the first text instead of adding to it, and hideNotice() takes the box away again.
TEST(MainWindow, NoticeBoxShowsALineBreakThenTheText) {
  MainWindow window;
  window.setNotice(QStringLiteral("正在发送 …"));
  QLabel* box = window.text11();
  EXPECT_TRUE(box->isVisibleTo(&window));
  EXPECT_EQ(box->text(), QStringLiteral("\n正在发送 …"));
  EXPECT_EQ(box->palette().color(QPalette::Window), QColor(255, 255, 0));
  EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(box->font().bold());
  EXPECT_EQ(box->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  // It lies above the device list it covers.
  const QWidgetList order = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Qt keeps sibling widgets in stacking order, the last on top, so a higher index means the box
  // is drawn over the device list. Creating or raising Frame13 after the box would break this.
  EXPECT_GT(order.indexOf(box), order.indexOf(window.frame13()));
  window.setNotice(QStringLiteral("操作完成"));
  EXPECT_EQ(box->text(), QStringLiteral("\n操作完成"));
  window.hideNotice();
  EXPECT_FALSE(box->isVisibleTo(&window));
}

// The controls the operator sees at start, in window coordinates, must not cover each other.
TEST(MainWindow, VisibleControlsDoNotOverlap) {
  MainWindow window;
  window.show();
  // The window's own controls have object names with a capital first letter. Children that Qt
  // makes inside a list or text box have empty names or names like "qt_scrollarea_viewport", and
  // would otherwise count as overlapping their owner.
  static const QRegularExpression ours(QStringLiteral("^[A-Z]"));
  struct Box {
    QString name;
    QRect rect;
  };
  std::vector<Box> boxes;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!ours.match(w->objectName()).hasMatch() || !w->isVisible()) continue;
    if (w == window.command18() || w == window.command16() || w == window.combo6())
      continue;  // the service controls lie beyond the right edge on purpose
    // The last test compares the exact class. A cast to QFrame would also match labels, the device
    // list and text boxes, which derive from it, and would drop them from the check.
    if (qobject_cast<QGroupBox*>(w) || qobject_cast<RoundedShape*>(w) ||
        qobject_cast<LineShape*>(w) || w->metaObject() == &QFrame::staticMetaObject)
      continue;  // containers and decorations hold or underlie controls
    // The controls sit in different parents, so their own geometries cannot be compared until each
    // is mapped to window coordinates.
    boxes.push_back({w->objectName(), QRect(w->mapTo(&window, QPoint(0, 0)), w->size())});
  }
  // Guards against an empty pass: if names or visibility changed and the filter dropped nearly
  // everything, the loops below would find nothing wrong.
  ASSERT_GT(boxes.size(), 25u);
  // Starting j after i tests each pair once and no box against itself. With 26 boxes that is 26 *
  // 25 / 2 = 325 pairs.
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(boxes[i].rect))
        << boxes[i].name.toStdString();
    for (size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].rect.intersects(boxes[j].rect))
          << boxes[i].name.toStdString() << " overlaps " << boxes[j].name.toStdString();
  }
}

}  // namespace
}  // namespace caption::app

namespace caption::app {
namespace {

// The last-operation line has room for its longest caption.
TEST(MainWindow, TheLastOperationLineShowsTheWholeCaption) {
  // The label's width does not come from its present text, so the longest caption is measured in
  // the label's own font. A regular font of the same size could give too small a width.
  MainWindow window;
  const QString longest = QStringLiteral(" 最后一次操作 →  指定地址当前字幕信息");
  QFont bold = window.label19()->font();
  EXPECT_GE(window.label19()->width(), QFontMetrics(bold).horizontalAdvance(longest));
}

// The layout row's lists show their longest entries whole, and its controls do not overlap.
TEST(MainWindow, TheLayoutRowShowsItsEntriesWhole) {
  MainWindow window;
  for (QComboBox* combo : {window.combo26(), window.combo21()}) {
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i)
      longest = std::max(longest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    // The style is asked for the part of the combo box that shows the text, which is narrower than
    // the widget by the arrow button and the borders. Comparing with the widget's full width would
    // let a clipped entry pass.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(field.width(), longest) << combo->objectName().toStdString();
  }
  QList<QWidget*> row = window.frame7()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Compares all direct children of the row, captions and fields alike. A widget always intersects
  // itself, so equal pointers are skipped.
  for (QWidget* a : row)
    for (QWidget* b : row)
      if (a != b) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
            << a->objectName().toStdString() << " " << b->objectName().toStdString();
      }
  // Child geometry is relative to the frame, so it is compared with rect(), which starts at (0,
  // 0), not with the frame's geometry().
  for (QWidget* w : row) EXPECT_TRUE(window.frame7()->rect().contains(w->geometry())) << w->objectName().toStdString();
}

// The classic style is the default; a style the user names wins.
TEST(MainWindow, AStyleTheUserChoseIsKept) {
  // The style and the environment belong to the whole process, so the style in use is remembered
  // here and put back at the end for the tests that follow.
  const QString before = QApplication::style()->name();
  qputenv("QT_STYLE_OVERRIDE", "Fusion");
  QApplication::setStyle(QStringLiteral("Fusion"));
  useStationLook();
  EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
  qunsetenv("QT_STYLE_OVERRIDE");
  // Fusion is still the current style at this point and only the variable has gone, yet the result
  // changes to Windows. So it is the variable that makes useStationLook() hold back, not the style
  // it finds.
  useStationLook();
  EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
  QApplication::setStyle(before);
}

}  // namespace
}  // namespace caption::app

namespace {

// Whether `text` drawn in `font` at 48 px ends in a dot: a small separate blot of ink near the
// baseline, to the right of everything else.
bool endsInADot(const QString& text, QFont font) {
  // A large size keeps the dot several pixels wide and apart from the digits. The font is passed
  // by value, so the caller's copy keeps its size.
  font.setPixelSize(48);
  QImage image(160, 80, QImage::Format_Grayscale8);
  image.fill(255);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText() takes the baseline, not the top, as y. The 60 used in the measurements below is
    // this same baseline.
    p.drawText(4, 60, text);
  }
  // Connected blots of ink (4-neighbours), each with its box.
  QList<QRect> blots;
  // Marks pixels already given to a blot. The QImage constructor leaves the pixels uninitialised,
  // so the fill with 0 is needed.
  QImage seen(image.size(), QImage::Format_Grayscale8);
  seen.fill(0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Grey of 128 or darker counts as ink. The paler pixels of smoothed edges count as
      // background, so they do not join a dot to the digit beside it.
      if (qGray(image.pixel(x, y)) > 128 || qGray(seen.pixel(x, y)) != 0) continue;
      QRect box(x, y, 1, 1);
      QList<QPoint> todo{{x, y}};
      // A pixel is marked when it is put on the list, not when it is taken off, here and in the
      // loop below. Otherwise several neighbours could add the same pixel again.
      seen.setPixel(x, y, qRgb(255, 255, 255));
      while (!todo.isEmpty()) {
        const QPoint q = todo.takeLast();
        box = box.united(QRect(q, QSize(1, 1)));
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint n = q + d;
          // The bounds test must come first: it keeps pixel() from being asked for a point outside
          // the image.
          if (!image.rect().contains(n) || qGray(image.pixel(n)) > 128 || qGray(seen.pixel(n)) != 0) continue;
          seen.setPixel(n, qRgb(255, 255, 255));
          todo.append(n);
        }
      }
      blots.append(box);
    }
  // One blot means that no dot stands apart, and none means that nothing was drawn. Returning here
  // also ensures that the search below has an element to find.
  if (blots.size() < 2) return false;
  const auto last = std::max_element(blots.begin(), blots.end(),
                                     [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
  int top = image.height();
  for (const QRect& b : blots) top = std::min(top, b.top());
  // Height of the ink above the baseline. With the top at 24 it is 36, so the rightmost blot
  // counts as a dot if it is at most 9 pixels high and its lowest pixel is at row 51 or below.
  const int height = 60 - top;
  return last->height() * 4 <= height && last->bottom() >= 60 - height / 4;
}

}  // namespace

// The numbered captions "⒈".."⒛" of the other functions and the lists all show their dot alike.
TEST(MainWindow, EveryNumberedCaptionShowsItsDot) {
  const QFont font = caption::app::stationFont();
  // Both ends are included, which makes 0x249B - 0x2488 + 1 = 20 numerals.
  for (char32_t c = 0x2488; c <= 0x249B; ++c) {
    const QString numeral = QString::fromUcs4(&c, 1);
    // QFontInfo names the family Qt actually matched, which can differ from the one asked for and
    // helps to explain a failure on another machine.
    EXPECT_TRUE(endsInADot(numeral, font))
        << numeral.toStdString() << " in " << QFontInfo(font).family().toStdString();
  }
}
