// Shows the settings model in the widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "app/main/station_app.h"
#include "app/widget_helpers.h"
#include "app/twips.h"

namespace caption::app {

namespace {

// The light red of a running countdown, or the normal colour.
void setCountdownColour(QLineEdit* box, bool running) {
  // An empty style sheet removes the box's own rule, so it takes the inherited look again.
  box->setStyleSheet(running ? QStringLiteral("background-color: rgb(255, 128, 128);") : QString());
}

}  // namespace

// Copies the whole model into the widgets. `rendering_` is a plain flag, not a counter: a nested
// call would clear it early, and an early return would leave the editor and check handlers
// ignoring the operator.
void StationApp::render() {
  // Done first, so that the font lists are in the model before a panel is shown from it below.
  if (station_.panels.Frame12 || station_.panels.Frame8) fillFontLists();
  rendering_ = true;
  MainWindow& w = *window_;
  const Station& st = station_;
  {
    const QSignalBlocker block(w.richTextBox1());
    // Compared first because setPlainText resets the cursor and the undo history; text the
    // operator has just typed already matches and is left alone.
    if (w.richTextBox1()->toPlainText() != toEditor(st.RichTextBox1)) w.richTextBox1()->setPlainText(toEditor(st.RichTextBox1));
  }
  showText(w.text1(), st.Text1);
  showText(w.text8(0), st.Text8_0);
  showText(w.text8(1), st.Text8_1);
  // Only the chosen button is set; the others go off because radio buttons sharing a parent are
  // exclusive by default. Handlers on `clicked` do not run for this.
  w.option2(static_cast<int>(st.Option2))->setChecked(true);
  w.check1()->setChecked(st.Check1);
  w.check1()->setVisible(st.Check1Visible);
  w.check5()->setChecked(st.Check5);
  w.label25()->setText(st.Label25);
  w.frame13()->setTitle(st.Frame13Caption);
  w.combo1()->setCurrentIndex(st.Combo1);
  w.combo2()->setCurrentIndex(st.Combo2);
  w.combo8()->setCurrentIndex(st.Combo8);
  w.label19()->setText(st.Label19);
  renderCountdown();
  renderStaticText();
  renderScrollParams();
  // The picture and QR panels are made the first time they show (or are asked for).
  if (st.panels.Frame12 || picturePanel_) renderPicturePanel();
  // Once made, the panel is kept up to date even while hidden.
  if (st.panels.Frame8 || qrPanel_) renderQrPanel();
  renderPanels();
  renderDeviceList();
  rendering_ = false;
}

void StationApp::renderCountdown() {
  MainWindow& w = *window_;
  showText(w.text18(), station_.Text18);
  setCountdownColour(w.text18(), station_.text18Highlighted());
}

void StationApp::renderPanels() {
  MainWindow& w = *window_;
  const PanelState& p = station_.panels;
  w.frame4()->setVisible(p.Frame4);
  w.frame7()->setVisible(p.Frame7);
  w.frame12()->setVisible(p.Frame12);
  w.frame8()->setVisible(p.Frame8);
  w.frame15()->setVisible(p.Frame15);
  w.check5()->setVisible(p.Check5);
  w.command5()->setEnabled(p.Command5Enabled);
  w.frame4()->setTitle(p.Frame4Caption);
  w.frame12()->setTitle(p.Frame12Caption);
  w.frame8()->setTitle(p.Frame8Caption);

  // The editor and the send buttons as the scrolling or the static-text modes place them.
  if (p.staticEditor) {
    // The editor now ends at 360 + 1350 = 1710, clear of the layout row Frame7, which starts at
    // 1800; at its full height it would reach 2280 and overlap the row. Command25_1 is not moved
    // here and keeps its last place.
    w.richTextBox1()->setGeometry(rectTw(120, 360, 9300, 1350));
    w.command25(0)->setGeometry(rectTw(9700, 1800, 2000, 950));
  } else {
    w.richTextBox1()->setGeometry(rectTw(120, 360, 9000, 1920));
    // The two buttons stack: Command25_1 ends at 1800 + 500 = 2300, and this one starts at 2400.
    w.command25(0)->setGeometry(rectTw(9600, 2400, 2000, 600));
    w.command25(1)->setGeometry(rectTw(9600, 1800, 2000, 500));
  }
  w.command25(0)->setVisible(p.Command25_0);
  w.command25(1)->setVisible(p.Command25_1);
  // Modes up to 3 take the caption from the model's sendButtonCaption; higher modes take the one
  // stored with the panel state.
  w.command25(0)->setText(station_.SendMode() <= 3 ? station_.sendButtonCaption() : p.Command25_0Caption);
  w.command25(1)->setText(p.Command25_1Caption);
  if (p.Frame12) w.frame12()->setGeometry(rectTw(120, 1260, 11700, 2680));
  if (p.Frame8) w.frame8()->setGeometry(rectTw(120, 1260, 11700, 2680));
  // The top is Frame4's top plus its height plus 600, so 4035, just below Frame12 and Frame8,
  // which end at 3940. While the other functions are open, the frame's geometry is left as it is.
  if (!otherFunctionsOpen_) w.frame13()->setGeometry(rectTw(120, 1020 + 2415 + 600, 11700, 2775));
}

void StationApp::renderDeviceList() {
  QTreeWidget* list = window_->listView1();
  const Station& st = station_;
  // The rows are rebuilt only when they differ from those last shown, so an ordinary render does
  // not disturb the list.
  if (st.ListView1 != shownRows_) {
    // setCheckState would otherwise emit `itemChanged` for the rows being filled in.
    const QSignalBlocker block(list);
    list->clear();
    for (const DeviceRow& row : st.ListView1) {
      auto* item = new QTreeWidgetItem(list, {row.address, row.description});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    shownRows_ = st.ListView1;
    // Clearing the list lost its selection, so this value, which matches no row, makes the next
    // block apply the selection again.
    shownSelection_ = -2;
  }
  if (st.listSelection != shownSelection_) {
    const QSignalBlocker block(list);
    list->clearSelection();
    // topLevelItem returns null for an index outside the list, such as -1, and then nothing stays
    // selected.
    if (QTreeWidgetItem* item = list->topLevelItem(st.listSelection)) {
      list->setCurrentItem(item);
      item->setSelected(true);
    }
    shownSelection_ = st.listSelection;
  }
}

}  // namespace caption::app
