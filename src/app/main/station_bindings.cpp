// The handlers of the station window: each reads its event, updates the model and calls one
// operation.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/main/station_app.h"
#include "app/widget_helpers.h"
#include "window_model/device_list.h"
#include "window_model/port_selection.h"
#include "window_model/send_mode.h"
#include "window_model/validation.h"
#include "window_sends/text_sends.h"

namespace caption::app {

// Called to connect the widgets to their handlers. It calls one bind method per area, then
// installs this object as event filter on the label and frames whose mouse events have no signal
// to connect to.
void StationApp::bind() {
  bindTopRow();
  bindEditor();
  bindDeviceList();
  bindOtherFunctions();
  bindHelp();
  bindStaticText();
  bindScrollParams();
  bindPicturePanel();
  bindQrPanel();
  bindDeviceAdmin();
  bindLineMonitor();
  window_->label8()->installEventFilter(this);
  window_->frame1()->installEventFilter(this);
  window_->frame1()->setMouseTracking(true);
  window_->setMouseTracking(true);
  // Indices 0 to 20, so 21 labels. Qt keeps mouse tracking per widget, so turning it on for the
  // frame does not make a label report moves made with no button held.
  for (int i = 0; i <= 20; ++i) {
    window_->label2(i)->installEventFilter(this);
    window_->label2(i)->setMouseTracking(true);
  }
}

void StationApp::bindTopRow() {
  MainWindow& w = *window_;
  connect(w.command11(0), &QPushButton::clicked, this, [this] {
    showPortList();
    window_->combo1()->setEnabled(true);
    // The list opens on the model's choice. Setting the index in code does not emit `activated`,
    // so only the operator's own pick reaches SelectPort.
    window_->combo1()->setCurrentIndex(station_.Combo1);
    window_->popUp(window_->combo1(), window_->command11(0));
  });
  connect(w.combo1(), &QComboBox::activated, this,
          [this](int index) { actOnLine([this, index] { return discard(SelectPort(ctx_, index)); }); });
  connect(w.command8(), &QPushButton::clicked, this, [this] {
    window_->combo8()->setCurrentIndex(station_.Combo8);
    window_->popUp(window_->combo8(), window_->command8());
  });
  connect(w.combo8(), &QComboBox::activated, this, [this](int index) {
    act([&] {
      // ApplySendMode gets no index, so the choice must be in the model before the call.
      station_.Combo8 = index;
      ApplySendMode(ctx_);
    });
  });
  for (int i = 0; i < 3; ++i)
    connect(w.option2(i), &QRadioButton::clicked, this, [this, i] { act([&] { chooseAddressMode(ctx_, i); }); });
  // `textEdited` fires for typing but not for setText, so showing the model again cannot re-enter
  // this handler.
  connect(w.text1(), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text1 = text;
    act([&] { validateBox(op_, Box::Text1, station_.Text1); });
  });
}

void StationApp::bindEditor() {
  MainWindow& w = *window_;
  connect(w.richTextBox1(), &QPlainTextEdit::textChanged, this, [this] {
    // `textChanged` also fires for changes made in code, so the flag keeps text being shown from
    // being written back to the model. The model is not shown again here while the operator types.
    if (!rendering_) setEditorText(station_, fromEditor(window_->richTextBox1()->toPlainText()));
  });
  connect(w.text18(), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text18 = text;
    act([&] { validateBox(op_, Box::Text18, station_.Text18); });
  });
  connect(w.check5(), &QCheckBox::clicked, this, [this](bool checked) {
    station_.Check5 = checked;
    render();
  });
  connect(w.check1(), &QCheckBox::clicked, this, [this](bool checked) { station_.Check1 = checked; });
  for (int i = 0; i < 2; ++i)
    connect(w.command25(i), &QPushButton::clicked, this,
            [this, i] { actOnLine([this, i] { return discard(SendTextMessage(ctx_, i)); }); });
}

void StationApp::bindDeviceList() {
  MainWindow& w = *window_;
  QTreeWidget* list = w.listView1();
  connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    act([&] { selectRow(ctx_, window_->listView1()->indexOfTopLevelItem(item)); });
  });
  connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    // Setting a check state in code emits `itemChanged` too; without this return, filling the list
    // would count as the operator ticking rows.
    if (rendering_) return;
    const int row = window_->listView1()->indexOfTopLevelItem(item);
    act([&] { toggleCheck(ctx_, row, item->checkState(0) == Qt::Checked); });
  });
  // A scroll area receives its mouse events on the viewport, so a filter on the list itself would
  // miss them.
  list->viewport()->installEventFilter(this);
  connect(w.text8(0), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text8_0 = text;
    act([&] { validateBox(op_, Box::Text8_0, station_.Text8_0); });
  });
  connect(w.text8(1), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text8_1 = text;
    act([&] { validateBox(op_, Box::Text8_0, station_.Text8_0); });
  });
  // Add and modify take only the context: the address and description boxes have already stored
  // their text in the model on each edit.
  connect(w.command19(), &QPushButton::clicked, this, [this] { act([&] { addDevice(ctx_); }); });
  connect(w.command22(), &QPushButton::clicked, this, [this] { act([&] { modifyDevice(ctx_); }); });
}

}  // namespace caption::app
