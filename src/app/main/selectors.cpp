// The pop-up selectors: hidden combo boxes whose lists drop down from the control that opens
// them (the port list, the baud rates, the send modes, the display items).

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyleFactory>
#include <algorithm>

#include "app/main/main_window.h"
#include "app/twips.h"
#include "app/widget_helpers.h"
#include "window_model/station.h"

namespace caption::app {

namespace {

// The application's style, except that a combo box's list always drops below the box (some
// styles lay a non-editable list over the box, its current entry on the box).
class DropDownStyle : public QProxyStyle {
 public:
  explicit DropDownStyle(QStyle* base) : QProxyStyle(base) {}  // takes `base`; null: default

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// The display items the devices show: eight choices kept by the device, eight for this power
// period only, each group ending in the way out.
QStringList displayItemEntries() {
  const QString cancel = QString(21, QLatin1Char(' ')) + QStringLiteral("取消退出");
  return {QStringLiteral("全部关闭（保存）"),
          QStringLiteral("仅开滚动显示（保存）"),
          QStringLiteral("仅开静止图文（保存）"),
          QStringLiteral("关闭台标其他全开（保存）"),
          QStringLiteral("仅开台标（保存）"),
          QStringLiteral("关静止图文其他全开（保存）"),
          QStringLiteral("关滚动其他全开（保存）"),
          QStringLiteral("全部打开（保存）"),
          cancel,
          QStringLiteral("全部关闭（不保存）"),
          QStringLiteral("仅开滚动显示（不保存）"),
          QStringLiteral("仅开静止图文（不保存）"),
          QStringLiteral("关闭台标其他全开（不保存）"),
          QStringLiteral("仅开台标（不保存）"),
          QStringLiteral("关静止图文其他全开（不保存）"),
          QStringLiteral("关滚动其他全开（不保存）"),
          QStringLiteral("全部打开（不保存）"),
          cancel};
}

QComboBox* hiddenSelector(QWidget* parent, const char* name, const QStringList& entries,
                          QStyle* style) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setStyle(style);
  combo->addItems(entries);
  combo->setMaxVisibleItems(static_cast<int>(entries.size()));  // the whole list, no scrolling
  combo->hide();
  return combo;
}

}  // namespace

void MainWindow::buildSelectors() {
  // A style of its own (a proxy owns its base), of the same kind as the application's.
  dropDownStyle_ = new DropDownStyle(QStyleFactory::create(QApplication::style()->name()));
  dropDownStyle_->setParent(this);
  combo1_ = hiddenSelector(this, "Combo1", portEntries(), dropDownStyle_);
  combo1_->setEnabled(false);  // enabled by the button that opens it
  combo2_ = hiddenSelector(this, "Combo2", baudEntries(), dropDownStyle_);
  combo2_->setEnabled(false);  // enabled while a baud choice is pending
  combo8_ = hiddenSelector(this, "Combo8", sendModeNames(), dropDownStyle_);
  combo20_ = hiddenSelector(this, "Combo20", displayItemEntries(), dropDownStyle_);
  combo20_->setCurrentIndex(7);

  // Service functions: placed past the window's right edge. They take no focus (an invisible
  // tab stop would catch a Space meant for something else); the window's context menu runs them.
  command18_ = placed<QPushButton>(this, "Command18", rectTw(12720, 600, 1200, 375), QStringLiteral("下载字库"));
  command16_ = placed<QPushButton>(this, "Command16", rectTw(12840, 1200, 1200, 375), QStringLiteral("Command16"));
  combo6_ = placed<QComboBox>(this, "Combo6", rectTw(12840, 1700, 900, 315));
  for (QWidget* service : std::initializer_list<QWidget*>{command18_, command16_, combo6_})
    service->setFocusPolicy(Qt::NoFocus);
  combo6_->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  combo6_->setCurrentIndex(0);
}

void MainWindow::popUp(QComboBox* combo, QWidget* anchor) {
  if (combo == nullptr || anchor == nullptr || combo->count() == 0) return;
  if (combo->style() != dropDownStyle_) combo->setStyle(dropDownStyle_);
  // A hidden combo box cannot open its list; a zero-high one along the anchor's bottom edge
  // shows nothing of itself and drops its list from there.
  const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
  QWidget* host = combo->parentWidget();
  const QPoint at = host != nullptr ? host->mapFromGlobal(bottomLeft) : bottomLeft;
  // The list is as wide as the anchor, or as its longest entry when that is wider.
  QAbstractItemView* view = combo->view();
  const int entryWidth = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 8;
  combo->setEnabled(true);
  combo->setGeometry(at.x(), at.y(), std::max(anchor->width(), entryWidth), 0);
  QWidget* list = combo->view()->window();
  if (!popupOwners_.contains(list)) {
    popupOwners_.insert(list, combo);
    list->installEventFilter(this);
  }
  combo->raise();
  combo->show();
  combo->showPopup();
  // The box places its list from its own position, which a window system may not know yet for
  // a box shown a moment ago (the list then opens at the window's corner): the list is put
  // under the anchor here, or over it when the screen ends below.
  if (!list->isVisible()) return;
  const QScreen* screen = anchor->screen();
  const QRect free = screen != nullptr ? screen->availableGeometry() : QRect(bottomLeft, list->size());
  QRect place(bottomLeft, list->size());
  if (place.bottom() > free.bottom()) place.moveBottom(anchor->mapToGlobal(QPoint(0, 0)).y() - 1);
  place.moveLeft(std::clamp(place.left(), free.left(), std::max(free.left(), free.right() + 1 - place.width())));
  place.moveTop(std::max(place.top(), free.top()));
  if (list->pos() != place.topLeft()) list->move(place.topLeft());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide) {
    const auto owner = popupOwners_.constFind(watched);
    if (owner != popupOwners_.constEnd() && !owner.value().isNull()) owner.value()->hide();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace caption::app
