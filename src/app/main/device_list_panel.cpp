// The device-list panel Frame13: the list, its editing row, the port-information box and the
// scan button.

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeWidget>

#include "app/main/main_window.h"
#include "app/twips.h"
#include "app/widget_helpers.h"

namespace caption::app {

namespace {

// The list's header, sized by its own font. Qt sizes header sections for a bold face in case a
// section is highlighted; the list highlights none, and asking for the bold face loads a second
// CJK font file (megabytes of it resident) for the first screen alone.
class PlainHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    if (model() == nullptr) return {};
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    opt.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
  }
};

}  // namespace

void MainWindow::buildDeviceListPanel() {
  // Left of Frame4 and 600 below its bottom edge; the caption is set when the list loads.
  frame13_ = placed<QGroupBox>(this, "Frame13", rectTw(120, 1020 + 2415 + 600, 11700, 2775),
                               QString());

  // Report view: one check box per row, a narrow code column and a wide description column.
  listView1_ = placed<QTreeWidget>(frame13_, "ListView1", rectTw(120, 240, 8715, 1905));
  listView1_->setHeader(new PlainHeader(Qt::Horizontal, listView1_));
  listView1_->setColumnCount(2);
  listView1_->setHeaderLabels({QStringLiteral("地址码"), QStringLiteral("设备地址说明")});
  listView1_->setRootIsDecorated(false);
  listView1_->setUniformRowHeights(true);
  listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView1_->setSortingEnabled(false);
  listView1_->header()->setStretchLastSection(true);
  listView1_->setColumnWidth(0, px(1200));

  // The port-information box and the scan button, right of the list.
  frame9_ = placed<QGroupBox>(frame13_, "Frame9", rectTw(9000, 120, 2475, 915), QString());
  label25_ = placed<QLabel>(frame9_, "Label25", rectTw(60, 90, 2355, 765));
  label25_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  command28_ = placed<QPushButton>(frame13_, "Command28", rectTw(9000, 1200, 2535, 735),
                                   QStringLiteral("扫描连接的设备"));

  buildDeviceListEditRow();
}

void MainWindow::buildDeviceListEditRow() {
  label4_ = placed<QLabel>(frame13_, "Label4", rectTw(120, 2400, 570, 300),
                           QStringLiteral("地址码"));
  label4_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text8_.at(0) = placed<QLineEdit>(frame13_, "Text8_0", rectTw(720, 2400, 495, 300),
                                   QStringLiteral("0"));
  text8_.at(0)->setAlignment(Qt::AlignCenter);
  label6_ = placed<QLabel>(frame13_, "Label6", rectTw(1440, 2400, 810, 300),
                           QStringLiteral("地址说明"));
  label6_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text8_.at(1) = placed<QLineEdit>(frame13_, "Text8_1", rectTw(2280, 2400, 5655, 300),
                                   QStringLiteral("会展中心二楼第一会议室"));

  command19_ = placed<QPushButton>(frame13_, "Command19", rectTw(8040, 2280, 1095, 375),
                                   QStringLiteral("添加"));
  command22_ = placed<QPushButton>(frame13_, "Command22", rectTw(9360, 2280, 975, 375),
                                   QStringLiteral("修改"));
  command23_ = placed<QPushButton>(frame13_, "Command23", rectTw(10560, 2280, 975, 375),
                                   QStringLiteral("帮助"));
}

}  // namespace caption::app
