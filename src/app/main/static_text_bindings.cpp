// The handlers and the display of the static-text layout row Frame7 and of the
// scroll-parameter panel Frame15.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/main/station_app.h"
#include "app/widget_helpers.h"
#include "window_model/validation.h"
#include "window_sends/scroll_params.h"

namespace caption::app {

namespace {

// Skips an index that is already shown. Setting one does not reach the handlers below, which
// listen to activated, a signal for user choices only.
void showIndex(QComboBox* combo, int index) {
  if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

}  // namespace

// The handlers share one path: the input goes into station_, and act then renders the window from
// it. The controls are never read back later, so a control left unconnected would lose its input
// at the next render.
void StationApp::bindStaticText() {
  MainWindow& w = *window_;
  connect(w.combo5(), &QComboBox::activated, this, [this](int index) { act([&] { station_.Combo5 = index; }); });
  connect(w.combo26(), &QComboBox::activated, this, [this](int index) { act([&] { station_.Combo26 = index; }); });
  connect(w.combo21(), &QComboBox::activated, this, [this](int index) { act([&] { station_.Combo21 = index; }); });
  // textEdited fires for typing but not for setText, so rendering the box cannot start this
  // handler again.
  connect(w.text4(), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text4 = text;
    // The check works on the stored text, which is why the assignment comes first.
    act([&] { validateBox(op_, Box::Text4, station_.Text4); });
  });
  connect(w.text21(), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text21 = text;
    act([&] { validateBox(op_, Box::Text21, station_.Text21); });
  });
}

void StationApp::bindScrollParams() {
  MainWindow& w = *window_;
  connect(w.command5(), &QPushButton::clicked, this, [this] { act([&] { OpenScrollParams(ctx_); }); });
  for (int i = 0; i < kScrollSelectorCount; ++i)
    connect(w.combo7(i), &QComboBox::activated, this, [this, i](int index) {
      // The selector number i is captured by value, as the loop variable is gone by the time the
      // slot runs.
      act([&] { station_.Combo7[static_cast<size_t>(i)] = index; });
    });
  connect(w.text16(), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text16 = text;
    act([&] { validateBox(op_, Box::Text16, station_.Text16); });
  });
  connect(w.text17(), &QLineEdit::textEdited, this, [this](const QString& text) {
    station_.Text17 = text;
    act([&] { validateBox(op_, Box::Text17, station_.Text17); });
  });
  // Stored without act: the box already shows its new state, and no render follows.
  connect(w.check6(), &QCheckBox::clicked, this, [this](bool checked) { station_.Check6 = checked; });
  // The send goes through actOnLine because it runs as a task on the line; a click during another
  // operation is dropped. Opening and closing the panel use plain act and finish at once.
  connect(w.command45(), &QPushButton::clicked, this,
          [this] { actOnLine([this] { return discard(SendScrollParams(ctx_)); }); });
  connect(w.command10(), &QPushButton::clicked, this, [this] { act([&] { CloseScrollParams(ctx_); }); });
}

void StationApp::renderStaticText() {
  MainWindow& w = *window_;
  const Station& st = station_;
  showIndex(w.combo5(), st.Combo5);
  showText(w.text4(), st.Text4);
  showText(w.text21(), st.Text21);
  showIndex(w.combo26(), st.Combo26);
  showIndex(w.combo21(), st.Combo21);
}

void StationApp::renderScrollParams() {
  MainWindow& w = *window_;
  const Station& st = station_;
  for (int i = 0; i < kScrollSelectorCount; ++i) showIndex(w.combo7(i), st.Combo7[static_cast<size_t>(i)]);
  showText(w.text16(), st.Text16);
  showText(w.text17(), st.Text17);
  // setChecked does not emit clicked, so this cannot write back into Check6.
  w.check6()->setChecked(st.Check6);
  // Bounded by both the model's list and the window's eleven labels. With a list of nine captions,
  // labels 9 and 10 keep the text they have.
  for (int i = 0; i < st.Label12.size() && i < 11; ++i) w.label12(i)->setText(st.Label12[i]);
}

}  // namespace caption::app
