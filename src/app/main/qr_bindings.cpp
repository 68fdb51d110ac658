// The handlers and the display of the QR code and logo panel Frame8: its settings, the QR code
// and logo sends, and "单独修改以上参数".
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

#include "app/main/qr_panel.h"
#include "app/main/station_app.h"
#include "app/widget_helpers.h"
#include "window_sends/picture_params.h"
#include "window_sends/picture_sends.h"
#include "window_model/validation.h"

namespace caption::app {

namespace {

// The blocker keeps setPlainText from firing textChanged back into the model. The text is replaced
// only when it differs, because setPlainText moves the cursor to the start and drops the undo
// history, which would disturb typing on each render.
void showEditor(QPlainTextEdit* box, const QString& text) {
  const QSignalBlocker block(box);
  const QString shown = toEditor(text);
  if (box->toPlainText() != shown) box->setPlainText(shown);
}

// No signal blocker is needed here: the panel listens to activated, which Qt emits for a user's
// choice and not for setCurrentIndex.
void showIndex(QComboBox* combo, int index) {
  if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

}  // namespace

// Builds the panel on first use. buildQrPanel itself renders, and so comes back here, which ends
// because qrPanel_ is set before that render.
QrPanelWidgets& StationApp::qrPanel() {
  if (!qrPanel_) buildQrPanel();
  return *qrPanel_;
}

void StationApp::bindQrPanel() {
  station_.Frame8.Combo12List.clear();  // filled when a panel first needs it (fillFontLists)
}

void StationApp::buildQrPanel() {
  qrPanel_ = std::make_unique<QrPanelWidgets>(window_->frame8());
  QrPanelWidgets& p = *qrPanel_;
  QrPanel& model = station_.Frame8;

  // The choice goes into the model inside act, whose closing render then shows every control from
  // the model.
  connect(p.combo12(), &QComboBox::activated, this, [this](int i) { act([&] { station_.Frame8.Combo12 = i; }); });
  connect(p.combo10(), &QComboBox::activated, this, [this](int i) { act([&] { station_.Frame8.Combo10 = i; }); });
  connect(p.combo11(), &QComboBox::activated, this, [this](int i) { act([&] { station_.Frame8.Combo11 = i; }); });
  // textChanged also fires when the program sets the text, hence the rendering_ test. Typing goes
  // straight to the model without act, so a keystroke here causes no render.
  connect(p.text26(), &QPlainTextEdit::textChanged, this, [this] {
    if (!rendering_) station_.Frame8.Text26 = fromEditor(qrPanel_->text26()->toPlainText());
  });
  connect(p.text27(), &QPlainTextEdit::textChanged, this, [this] {
    if (!rendering_) station_.Frame8.Text27 = fromEditor(qrPanel_->text27()->toPlainText());
  });
  // Stores the typed text first, then applies the rule, if there is one, to the stored field. The
  // slot keeps the bare pointer `field`, so the model's strings must stay where they are as long
  // as the box is connected.
  const auto checked = [this](QLineEdit* box, QString* field, std::optional<Box> rule) {
    connect(box, &QLineEdit::textEdited, this, [this, field, rule](const QString& text) {
      *field = text;
      act([&] {
        if (rule) validateBox(op_, *rule, *field);
      });
    });
  };
  checked(p.text7(), &model.Text7, Box::Text7);
  checked(p.text14(0), &model.Text14[0], Box::Text14_0);
  checked(p.text14(1), &model.Text14[1], Box::Text14_1);
  checked(p.text24(0), &model.Text24[0], Box::Text24_0);
  checked(p.text24(1), &model.Text24[1], Box::Text24_1);
  // These two boxes have no rule: what is typed is stored as it is, and act only renders.
  checked(p.text24(2), &model.Text24[2], std::nullopt);
  checked(p.text24(3), &model.Text24[3], std::nullopt);

  // Makes a click slot from a send operation. The context is put together at the click, so a
  // pickFile replaced after the build is the one used. actOnLine drops the click while another
  // operation runs.
  const auto send = [this](Task<Result> (*operation)(PictureContext)) {
    return [this, operation] {
      actOnLine([this, operation] { return discard(operation(pictureContextOf(qrPanel_->Picture1, qrPanel_->pickFile))); });
    };
  };
  connect(p.command1(0), &QPushButton::clicked, this, send(&LogoDownload));
  connect(p.command1(1), &QPushButton::clicked, this, send(&QrCodeDownload));
  connect(p.command2(), &QPushButton::clicked, this,
          [this] { actOnLine([this] { return discard(ChangeQrPictureParams(ctx_)); }); });
  // The new controls show the model at once, whoever asked for them.
  const bool wasRendering = std::exchange(rendering_, true);
  // The old flag is put back rather than cleared: when the panel is first built during a render,
  // rendering_ stays true for the rest of it.
  renderQrPanel();
  rendering_ = wasRendering;
}

void StationApp::renderQrPanel() {
  QrPanelWidgets& p = qrPanel();
  QrPanel& model = station_.Frame8;
  // A list filled after the build is noticed by its count. The refill moves the combo's index, so
  // the model's index has to be shown after it.
  if (p.combo12()->count() != model.Combo12List.size()) {
    const QSignalBlocker block(p.combo12());
    p.combo12()->clear();
    p.combo12()->addItems(model.Combo12List);
  }
  showIndex(p.combo12(), model.Combo12);
  showEditor(p.text26(), model.Text26);
  showEditor(p.text27(), model.Text27);
  // The caption's display lines wrap where its box wraps: at the width of its text area.
  const int margins = 2 * static_cast<int>(p.text26()->document()->documentMargin());
  // A viewport 300 pixels wide with a document margin of 4 gives 292. The lower bound of 1 keeps
  // the width positive for a very narrow box.
  model.Text26Width = std::max(1, p.text26()->viewport()->width() - margins);
  showText(p.text7(), model.Text7);
  for (int i = 0; i < 4; ++i) showText(p.text24(i), model.Text24[static_cast<size_t>(i)]);
  for (int i = 0; i < 2; ++i) showText(p.text14(i), model.Text14[static_cast<size_t>(i)]);
  showIndex(p.combo10(), model.Combo10);
  showIndex(p.combo11(), model.Combo11);
}

}  // namespace caption::app
