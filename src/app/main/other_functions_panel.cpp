// The other-functions panel Frame1: twenty items `Label2(0..19)` in four rounded groups
// `Frame3(0..3)`, with its title, its help entry and its decorations. All of it starts hidden,
// laid out at the place the panel takes when it opens (over the device list).

#include <QLabel>
#include <QString>
#include <utility>

#include "app/main/main_window.h"
#include "app/shapes.h"
#include "app/twips.h"
#include "app/widget_helpers.h"

namespace caption::app {

namespace {

using Item = std::pair<int, QString>;  // `Label2` index, text

// The groups, items top to bottom.
const std::array<std::array<Item, 5>, 4>& menuGroups() {
  static const std::array<std::array<Item, 5>, 4> groups{{
      {{{10, QStringLiteral("⒈ 修改设备地址")}, {5, QStringLiteral("⒉ 修改波特率")},
        {6, QStringLiteral("⒊ 指定地址静止字幕")}, {7, QStringLiteral("⒋ 读出设备4路参数")},
        {9, QStringLiteral("⒌ 恢复出厂")}}},
      {{{11, QStringLiteral("⒍ 设置开机字幕显示项目")},
        {8, QStringLiteral("⒎ 指定地址当前字幕信息")}, {2, QStringLiteral("⒏ 关闭字幕")},
        {3, QStringLiteral("⒐ 恢复字幕")}, {4, QStringLiteral("⒑ 设备重启")}}},
      {{{0, QStringLiteral("⒒ 取消间歇滚动")}, {1, QStringLiteral("⒓ 恢复间歇滚动")},
        {12, QStringLiteral("⒔ 关闭静止字幕")}, {13, QStringLiteral("⒕ 打开静止字幕")},
        {14, QStringLiteral("⒖ 打开滚动")}}},
      {{{15, QStringLiteral("⒗ 关闭台标/角标")}, {16, QStringLiteral("⒘ 打开台标/角标")},
        {17, QStringLiteral("⒙ 关滚动及其间歇功能")},
        {18, QStringLiteral("⒚ 开滚动及其间歇功能")}, {19, QStringLiteral("⒛ 不停滚动")}}},
  }};
  return groups;
}

constexpr int kFrame1Top = 1020 + 2415 + 600 + 300;  // Frame13's top + 300
constexpr int kGroupWidth = 2860;
constexpr int kGroupGap = 60;
const QColor kOrange(255, 128, 0);

}  // namespace

void MainWindow::buildOtherFunctionsPanel() {
  frame1_ = placed<QFrame>(this, "Frame1", rectTw(0, kFrame1Top, 12000, 2550));
  frame1_->setFrameStyle(QFrame::NoFrame);
  QPalette pal = frame1_->palette();
  pal.setColor(QPalette::Window, inactiveTitleBarColor());
  frame1_->setPalette(pal);
  frame1_->setAutoFillBackground(true);

  const std::array<int, 5> itemTops{360, 720, 1080, 1440, 1800};
  for (int g = 0; g < 4; ++g) {
    const int left = 100 + g * (kGroupWidth + kGroupGap);
    QFrame* group = placed<QFrame>(frame1_, "Frame3", rectTw(left, 100, kGroupWidth, 2300));
    group->setObjectName(QStringLiteral("Frame3_%1").arg(g));
    group->setFrameStyle(QFrame::NoFrame);
    frame3_.at(g) = group;
    RoundedShape* outline = placed<RoundedShape>(group, "Shape1", rectTw(30, 150, 2800, 2040));
    outline->setObjectName(QStringLiteral("Shape1_%1").arg(g));
    outline->setBorderColor(kOrange);
    shape1_.at(g) = outline;
    for (int k = 0; k < 5; ++k) {
      const auto& [index, text] = menuGroups().at(g).at(k);
      QLabel* item = placed<QLabel>(group, "Label2", rectTw(210, itemTops.at(k), 2560, 270), text);
      item->setObjectName(QStringLiteral("Label2_%1").arg(index));
      item->setCursor(Qt::PointingHandCursor);
      item->setFocusPolicy(Qt::TabFocus);  // Tab reaches each item; Space or Enter runs it
      label2_.at(index) = item;
    }
  }
  frame1_->hide();

  // Above the panel's top edge: the title at the left, the help entry on its tab at the right.
  // The tab ends inside the window: the form is 11880 twips wide once its frame is taken off.
  const int headTop = kFrame1Top - 250;
  shape3_ = placed<RoundedShape>(this, "Shape3", rectTw(10580, kFrame1Top - 350, 1220, 350));
  shape3_->setBorderColor(QColor(128, 128, 128));
  shape3_->setFillColor(inactiveTitleBarColor());
  label2_.at(20) = placed<QLabel>(this, "Label2_20", rectTw(10580, headTop, 1220, 240),
                                  QStringLiteral("使用帮助"));
  label2_.at(20)->setAlignment(Qt::AlignCenter);
  label2_.at(20)->setCursor(Qt::PointingHandCursor);
  label2_.at(20)->setFocusPolicy(Qt::TabFocus);
  label19_ = placed<QLabel>(this, "Label19", rectTw(80, headTop, 10400, 240),
                            QStringLiteral("其它功能"));
  label19_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont bold = label19_->font();
  bold.setBold(true);
  label19_->setFont(bold);

  // The grey line along the panel's top and the dark line above the toggle's field.
  line3_ = new LineShape(QColor(128, 128, 128), 2, this);
  line3_->setObjectName(QStringLiteral("Line3"));
  line3_->setSpan(0, px(12000), px(kFrame1Top));
  line5_ = new LineShape(QColor(64, 64, 64), 3, this);
  line5_->setObjectName(QStringLiteral("Line5"));
  line5_->setSpan(0, px(12000), px(6960 - 60));

  for (QWidget* w : std::initializer_list<QWidget*>{shape3_, label2_.at(20), label19_, line3_,
                                                   line5_})
    w->hide();
}

}  // namespace caption::app
