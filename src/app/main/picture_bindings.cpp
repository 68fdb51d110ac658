// The handlers and the display of the static picture panel Frame12: its settings, the two
// options of the text arrangement, the picture and character downloads, the display time.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <utility>

#include "app/main/picture_panel.h"
#include "app/main/station_app.h"
#include "app/widget_helpers.h"
#include "window_sends/picture_params.h"
#include "window_sends/picture_sends.h"
#include "picture/text_render.h"
#include "window_sends/vertical_text.h"
#include "window_model/picture_params.h"
#include "window_model/validation.h"

namespace caption::app {

namespace {

// Index -1 leaves the combo box without a choice, as for an empty font list. setCurrentIndex does
// not emit `activated`, so showing a model value does not run the handlers that store a user's
// pick.
void showIndex(QComboBox* combo, int index) {
  if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

// The three sample lines the hidden rendering text holds from start-up on.
QString sampleLines() {
  return QStringLiteral("·74HC595串并行输出芯片及其应用程序\r\n·NE5532制作的耳机放大器\r\n·红外线摄像机的原理特性及其选择");
}

}  // namespace

// Builds the panel on first use, so a caller gets a valid reference whether or not the panel has
// been shown before.
PicturePanelWidgets& StationApp::picturePanel() {
  if (!picturePanel_) buildPicturePanel();
  return *picturePanel_;
}

// Runs its body once. Both panels that offer fonts get the same list, with the first font chosen,
// or -1 when no font is installed. The model alone changes here; the combo box of Frame12 is
// filled by renderPicturePanel.
void StationApp::fillFontLists() {
  if (fontListsFilled_) return;
  fontListsFilled_ = true;
  const QStringList fonts = installedFontList();
  station_.Frame12.Combo16List = fonts;
  station_.Frame12.Combo16 = fonts.isEmpty() ? -1 : 0;
  station_.Frame8.Combo12List = fonts;
  station_.Frame8.Combo12 = fonts.isEmpty() ? -1 : 0;
}

void StationApp::bindPicturePanel() {
  station_.Text13 = sampleLines();
  // The font list comes when a panel first needs it (fillFontLists).
  station_.Frame12.Combo16List.clear();
}

void StationApp::buildPicturePanel() {
  // The pointer must be set before anything below calls picturePanel(). renderPicturePanel at the
  // end does so, and with a null pointer it would start building again without end.
  picturePanel_ = std::make_unique<PicturePanelWidgets>(window_->frame12());
  PicturePanelWidgets& p = *picturePanel_;
  PicturePanel& model = station_.Frame12;

  connect(p.richTextBox4(), &QPlainTextEdit::textChanged, this, [this] {
    // While `rendering_` is set, a text change comes from the program showing the model, and must
    // not be written back to it as if the user had typed.
    if (!rendering_) setPictureEditorText(station_, fromEditor(picturePanel_->richTextBox4()->toPlainText()));
  });
  // `clicked` answers the user only. The setChecked calls in renderPicturePanel do not emit it, so
  // redrawing the options does not convert the text again.
  connect(p.option5(0), &QRadioButton::clicked, this, [this] { act([&] { ToHorizontalText(station_); }); });
  connect(p.option5(1), &QRadioButton::clicked, this, [this] {
    act([&] { ToVerticalText(station_, picturePanel_->richTextBox4()->font()); });
  });
  // Ties a combo box to one int field of the panel model by a pointer to member. The stored value
  // is the entry's index, not its text.
  const auto index = [this](QComboBox* combo, int PicturePanel::*field) {
    connect(combo, &QComboBox::activated, this, [this, field](int i) { act([&] { station_.Frame12.*field = i; }); });
  };
  index(p.combo16(), &PicturePanel::Combo16);
  index(p.combo4(), &PicturePanel::Combo4);
  index(p.combo15(), &PicturePanel::Combo15);
  index(p.combo17(), &PicturePanel::Combo17);
  index(p.combo27(), &PicturePanel::Combo27);
  index(p.combo13(), &PicturePanel::Combo13);
  connect(p.check4(), &QCheckBox::clicked, this, [this](bool checked) { station_.Frame12.Check4 = checked; });
  // `textEdited` fires for typing but not for setText, so a redraw does not validate. The text is
  // stored first because validateBox works on the model field. The handler keeps the raw `field`
  // pointer, so the model strings must stay at their addresses as long as the boxes can emit.
  const auto checked = [this](QLineEdit* box, QString* field, Box rule) {
    connect(box, &QLineEdit::textEdited, this, [this, field, rule](const QString& text) {
      *field = text;
      act([&] { validateBox(op_, rule, *field); });
    });
  };
  checked(p.text12(), &model.Text12, Box::Text12);
  checked(p.text22(), &model.Text22, Box::Text22);
  checked(p.text9(), &model.Text9, Box::Text9);
  checked(p.text5(), &model.Text5, Box::Text5);
  checked(p.text23(), &model.Text23, Box::Text23);
  checked(p.text15(), &station_.Text15, Box::Text15);

  connect(p.command30(), &QPushButton::clicked, this, [this] {
    // Picture1 and pickFile are read at the click, not when the button is bound, so a later change
    // to either takes effect.
    actOnLine([this] { return discard(PictureDownload(pictureContextOf(picturePanel_->Picture1, picturePanel_->pickFile))); });
  });
  connect(p.command31(), &QPushButton::clicked, this, [this] {
    actOnLine([this] { return discard(CharacterDownload(pictureContextOf(picturePanel_->Picture1, picturePanel_->pickFile))); });
  });
  connect(p.command14(), &QPushButton::clicked, this,
          [this] { actOnLine([this] { return discard(ChangeStaticPictureParams(ctx_)); }); });
  // The new controls show the model at once, whoever asked for them.
  const bool wasRendering = std::exchange(rendering_, true);
  renderPicturePanel();
  // Restoring the earlier value, rather than false, keeps the guard up when the panel is built
  // from inside a render already under way.
  rendering_ = wasRendering;
}

void StationApp::renderPicturePanel() {
  PicturePanelWidgets& p = picturePanel();
  PicturePanel& model = station_.Frame12;
  {
    const QSignalBlocker block(p.richTextBox4());
    const QString shown = toEditor(station_.RichTextBox4);
    // setPlainText would move the cursor to the start and clear the undo history, so an unchanged
    // text is left alone while the user types.
    if (p.richTextBox4()->toPlainText() != shown) p.richTextBox4()->setPlainText(shown);
  }
  p.richTextBox4()->setReadOnly(model.editorLocked);
  QPalette pal = p.richTextBox4()->palette();
  // The unlocked colour is taken from the window, not from the editor, whose own palette may still
  // hold the grey of a locked state.
  pal.setColor(QPalette::Base, model.editorLocked ? inactiveBorderColor() : window_->palette().color(QPalette::Base));
  p.richTextBox4()->setPalette(pal);
  // `Text13` wraps where the editor wraps: at the width of its text area.
  const int margins = 2 * static_cast<int>(p.richTextBox4()->document()->documentMargin());
  // The document margin counts on both sides: with a margin of 4 and a viewport 230 wide, the
  // width is 230 - 8 = 222. The lower bound of 1 keeps the width positive when the viewport is
  // narrower than its margins.
  model.Text13Width = std::max(1, p.richTextBox4()->viewport()->width() - margins);

  // Any model value other than 1 selects the horizontal option.
  p.option5(model.Option5 == 1 ? 1 : 0)->setChecked(true);
  p.option5(1)->setEnabled(!model.editorLocked);
  // Only the lengths are compared, so ordinary redraws do not rebuild the list. It must be filled
  // before showIndex below, since an index beyond the entries cannot be selected and filling an
  // empty combo box selects its first entry.
  if (p.combo16()->count() != model.Combo16List.size()) {
    const QSignalBlocker block(p.combo16());
    p.combo16()->clear();
    p.combo16()->addItems(model.Combo16List);
  }
  showIndex(p.combo16(), model.Combo16);
  showText(p.text12(), model.Text12);
  showIndex(p.combo4(), model.Combo4);
  showIndex(p.combo15(), model.Combo15);
  showIndex(p.combo17(), model.Combo17);
  p.check4()->setChecked(model.Check4);
  showText(p.text22(), model.Text22);
  showText(p.text9(), model.Text9);
  showIndex(p.combo27(), model.Combo27);
  showIndex(p.combo13(), model.Combo13);
  showText(p.text5(), model.Text5);
  showText(p.text23(), model.Text23);
  showText(p.text15(), station_.Text15);
  // The empty style sheet takes the highlight off again.
  p.text15()->setStyleSheet(station_.text15Highlighted() ? QStringLiteral("background-color: rgb(255, 128, 128);") : QString());
}

}  // namespace caption::app
