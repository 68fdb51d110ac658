// The other-functions panel: its twenty items in four groups, its head, and the highlight.

#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>

#include "app/main/main_window.h"
#include "app/shapes.h"

namespace caption::app {
namespace {

// Entry k of both lists describes the same item. The table is needed because the indexes do not
// run in screen order: the first group is 10, 5, 6, 7, 9.
struct Group {
  std::array<int, 5> indexes;  // `Label2` indexes, top to bottom
  QStringList texts;
};

TEST(OtherFunctions, TwentyItemsInFourGroupsOfFive) {
  const std::array<Group, 4> groups{{
      {{10, 5, 6, 7, 9},
       {QStringLiteral("⒈ 修改设备地址"), QStringLiteral("⒉ 修改波特率"),
        QStringLiteral("⒊ 指定地址静止字幕"), QStringLiteral("⒋ 读出设备4路参数"),
        QStringLiteral("⒌ 恢复出厂")}},
      {{11, 8, 2, 3, 4},
       {QStringLiteral("⒍ 设置开机字幕显示项目"), QStringLiteral("⒎ 指定地址当前字幕信息"),
        QStringLiteral("⒏ 关闭字幕"), QStringLiteral("⒐ 恢复字幕"), QStringLiteral("⒑ 设备重启")}},
      {{0, 1, 12, 13, 14},
       {QStringLiteral("⒒ 取消间歇滚动"), QStringLiteral("⒓ 恢复间歇滚动"),
        QStringLiteral("⒔ 关闭静止字幕"), QStringLiteral("⒕ 打开静止字幕"),
        QStringLiteral("⒖ 打开滚动")}},
      {{15, 16, 17, 18, 19},
       {QStringLiteral("⒗ 关闭台标/角标"), QStringLiteral("⒘ 打开台标/角标"),
        QStringLiteral("⒙ 关滚动及其间歇功能"), QStringLiteral("⒚ 开滚动及其间歇功能"),
        QStringLiteral("⒛ 不停滚动")}},
  }};
  MainWindow window;
  const std::array<int, 5> tops{24, 48, 72, 96, 120};  // 360, 720, ... 1800 twips
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    QFrame* group = window.frame3(g);
    EXPECT_EQ(group->parentWidget(), window.frame1());
    // Groups 2860 twips wide, 60 apart, from 100 twips in, 100 below the panel's top.
    const std::array<int, 4> lefts{7, 201, 396, 591};  // 100, 3020, 5940, 8860 twips
    // Twips are rounded to the nearest pixel: 100 / 15 = 6.67 gives 7, 3020 / 15 = 201.33 gives
    // 201, and 8860 / 15 = 590.67 gives 591. Cutting off the fraction would miss by one.
    EXPECT_EQ(group->geometry().topLeft(), QPoint(lefts.at(g), 7));
    EXPECT_EQ(group->width(), 191);
    EXPECT_EQ(window.shape1(g)->parentWidget(), group);
    EXPECT_EQ(window.shape1(g)->width(), 187);  // 2800 twips
    EXPECT_EQ(window.shape1(g)->borderColor(), QColor(255, 128, 0));
    const QList<QLabel*> labels = group->findChildren<QLabel*>();
    // The count catches a stray label in the group, which the checks by index below would not
    // notice. It must be exact because findChildren() searches all levels.
    ASSERT_EQ(labels.size(), 5);
    for (int k = 0; k < 5; ++k) {
      QLabel* item = window.label2(groups[g].indexes[k]);
      EXPECT_EQ(item->parentWidget(), group);
      EXPECT_EQ(item->text(), groups[g].texts.at(k));
      EXPECT_EQ(item->y(), tops[k]);
    }
  }
  EXPECT_THROW(window.frame3(4), std::out_of_range);
}

TEST(OtherFunctions, PanelSitsOverTheDeviceListWithItsHeadAbove) {
  MainWindow window;
  // Frame13's top + 300 twips; the whole window wide, 2550 twips high.
  EXPECT_EQ(window.frame1()->geometry(), QRect(0, 289, 800, 170));
  EXPECT_EQ(window.frame1()->palette().color(QPalette::Window), inactiveTitleBarColor());
  EXPECT_EQ(window.label2(20)->text(), QStringLiteral("使用帮助"));
  // The head belongs to the window, not to the panel, so its places are in window coordinates: 272
  // is above the panel's top at 289.
  EXPECT_EQ(window.label2(20)->parentWidget(), &window);
  EXPECT_EQ(window.label2(20)->geometry().topLeft(), QPoint(705, 272));  // 10580, top - 250
  EXPECT_EQ(window.shape3()->geometry(), QRect(705, 266, 81, 23));
  // The tab and its caption end inside the window, not under its right edge.
  EXPECT_LE(window.shape3()->geometry().right(), window.width() - 1);
  EXPECT_LE(window.label2(20)->geometry().right(), window.width() - 1);
  EXPECT_EQ(window.label19()->text(), QStringLiteral("其它功能"));
  EXPECT_EQ(window.label19()->geometry().topLeft(), QPoint(5, 272));
  EXPECT_TRUE(window.label19()->font().bold());
  // The line starts at the panel's own top, 289, and so marks the border between head and panel.
  EXPECT_EQ(window.line3()->geometry(), QRect(0, 289, 800, 2));
  EXPECT_EQ(window.line3()->color(), QColor(128, 128, 128));
  EXPECT_EQ(window.line5()->geometry(), QRect(0, 460, 800, 3));
  EXPECT_EQ(window.line5()->color(), QColor(64, 64, 64));
}

TEST(OtherFunctions, HighlightTurnsAnItemRedAndBack) {
  MainWindow window;
  const QColor buttonText = window.palette().color(QPalette::ButtonText);
  // If the normal text colour were red already, the checks below could not tell a highlighted item
  // from a restored one.
  ASSERT_NE(buttonText, QColor(Qt::red));
  // Samples the first index, one in between, the last item of the groups, and 20, the help caption
  // outside them.
  for (int i : {0, 7, 19, 20}) {
    SCOPED_TRACE(i);
    window.setItemHighlighted(i, true);
    EXPECT_EQ(window.label2(i)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(window.itemHighlighted(i));
    // Only that item changes.
    const int other = i == 0 ? 1 : 0;
    EXPECT_FALSE(window.itemHighlighted(other));
    window.setItemHighlighted(i, false);
    EXPECT_EQ(window.label2(i)->palette().color(QPalette::WindowText), buttonText);
    EXPECT_FALSE(window.itemHighlighted(i));
  }
  // Valid indexes are 0 to 20, so 21 and -1 are the nearest values outside.
  EXPECT_THROW(window.setItemHighlighted(21, true), std::out_of_range);
  EXPECT_THROW(window.setItemHighlighted(-1, true), std::out_of_range);
}

TEST(OtherFunctions, ItemsDoNotOverlapInsideTheOpenPanel) {
  MainWindow window;
  window.show();
  // The panel starts hidden and does not appear with the window, so it is opened separately.
  window.frame1()->show();
  for (int g = 0; g < 4; ++g) {
    // The outline and the labels share the group as parent, so their geometries can be compared
    // without mapping.
    const QRect outline = window.shape1(g)->geometry();
    for (QLabel* item : window.frame3(g)->findChildren<QLabel*>()) {
      EXPECT_TRUE(outline.contains(item->geometry())) << item->objectName().toStdString();
      // sizeHint() is the room the whole text needs. A label inside the outline could still cut
      // its text short without this check.
      EXPECT_LE(item->sizeHint().width(), item->width()) << item->objectName().toStdString();
    }
  }
  QRect last;
  for (int g = 0; g < 4; ++g) {
    const QRect r(window.frame3(g)->mapTo(&window, QPoint(0, 0)), window.frame3(g)->size());
    EXPECT_TRUE(window.frame1()->geometry().contains(r));
    if (g > 0) {
      // Each group must start to the right of the previous one's last pixel. The first has no
      // predecessor, so it is left out.
      EXPECT_GT(r.left(), last.right());
    }
    last = r;
  }
}

}  // namespace
}  // namespace caption::app
