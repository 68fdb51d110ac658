// The controls of the scroll-parameter panel Frame15: eleven captioned fields in three columns
// (the video source and the switch without video input hidden), "保存", "设置" and "返回".

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/main/main_window.h"
#include "app/twips.h"
#include "app/widget_helpers.h"
#include "window_model/scroll_params_panel.h"

namespace caption::app {

namespace {

// Where field `field` (0..10) sits in the panel: its column and row. The two hidden fields
// (8 and 10) take the last row's first two places.
struct Place {
  int column;
  int row;
};
constexpr std::array<Place, 11> kPlaces{{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2},
                                         {0, 3}, {2, 2}, {1, 3}}};

constexpr int kColumnWidth = 3840;
constexpr int kLabelWidth = 1860;
constexpr int kControlWidth = 1800;
constexpr int kRowHeight = 480;

int columnLeft(int column) { return 120 + column * kColumnWidth; }
int rowTop(int row) { return 360 + row * kRowHeight; }

const char* const kLabelNames[] = {"Label12_0", "Label12_1", "Label12_2", "Label12_3", "Label12_4", "Label12_5",
                                   "Label12_6", "Label12_7", "Label12_8", "Label12_9", "Label12_10"};
const char* const kComboNames[] = {"Combo7_0", "Combo7_1", "Combo7_2", "Combo7_3", "Combo7_4",
                                   "Combo7_5", "Combo7_6", "Combo7_7", "Combo7_8"};

// The field number of selector `Combo7(i)`: fields 1 and 9 are the text boxes.
int fieldOfSelector(int i) { return i == 0 ? 0 : (i <= 7 ? i + 1 : 10); }

}  // namespace

void MainWindow::buildScrollParamsPanel() {
  const QStringList captions = scrollParamCaptions();
  for (int field = 0; field < 11; ++field) {
    const Place at = kPlaces.at(static_cast<size_t>(field));
    auto* label = placed<QLabel>(frame15_, kLabelNames[field],
                                 rectTw(columnLeft(at.column), rowTop(at.row), kLabelWidth, 315), captions.at(field));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label12_.at(static_cast<size_t>(field)) = label;
  }
  auto controlRect = [](int field) {
    const Place at = kPlaces.at(static_cast<size_t>(field));
    return rectTw(columnLeft(at.column) + kLabelWidth + 60, rowTop(at.row), kControlWidth, 315);
  };
  for (int i = 0; i < kScrollSelectorCount; ++i) {
    auto* combo = placed<QComboBox>(frame15_, kComboNames[i], controlRect(fieldOfSelector(i)));
    combo->addItems(scrollParamEntries(i));
    combo->setCurrentIndex(kScrollParamDefaults.at(static_cast<size_t>(i)));
    combo7_.at(static_cast<size_t>(i)) = combo;
  }
  text16_ = placed<QLineEdit>(frame15_, "Text16", controlRect(1), QStringLiteral("85"));
  text17_ = placed<QLineEdit>(frame15_, "Text17", controlRect(9), QStringLiteral("30"));

  // The video source and the switch without video input are kept but not shown.
  for (QWidget* hidden : std::initializer_list<QWidget*>{label12_.at(8), label12_.at(10), combo7_.at(7), combo7_.at(8)})
    hidden->hide();

  const int buttonsTop = rowTop(3) - 60;
  check6_ = placed<QCheckBox>(frame15_, "Check6", rectTw(columnLeft(2), rowTop(3), 720, 315), QStringLiteral("保存"));
  check6_->setChecked(true);
  command45_ = placed<QPushButton>(frame15_, "Command45", rectTw(columnLeft(2) + 780, buttonsTop, 1380, 450),
                                   QStringLiteral("设置"));
  command10_ = placed<QPushButton>(frame15_, "Command10", rectTw(columnLeft(2) + 2280, buttonsTop, 1380, 450),
                                   QStringLiteral("返回"));
}

}  // namespace caption::app
