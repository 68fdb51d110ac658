/*
 * Turns the selected send mode into panel flags, captions and editor contents, held in `Station`
 * for the window to lay out. `ApplySendMode` first sets the flags the modes share, then hands over
 * to one of the three panel functions, which adjust them for their mode. In the text modes the
 * editor is filled through `setEditorText`, so the mode's draft slot follows the editor. These
 * functions take the mode from `SendMode()`, so the selector must hold the new mode before they
 * run.
 */
#include "window_model/send_mode.h"

#include "window_model/picture_params.h"

#include "window_model/static_params.h"

namespace caption {

namespace {

// Fills the editor for a text mode: its draft, else its file (which becomes the draft), else
// `fallback` (which becomes the draft too); an empty fallback keeps the editor's text.
void fillEditor(Context& ctx, int mode, const QString& fallback) {
  // `mode` must be 0..3, because it indexes the draft array unchecked. It must also equal
  // `SendMode()`: `setEditorText` stores the text in the slot of the current mode, not in the slot
  // of `mode`.
  Station& st = ctx.station;
  const QString& draft = st.EditorDraft[static_cast<size_t>(mode)];
  if (!draft.isEmpty()) {
    setEditorText(st, draft);
    return;
  }
  const QString saved = ctx.files.ReadSaveFile(draftFileName(mode));
  if (!saved.isEmpty()) setEditorText(st, saved);
  else if (!fallback.isEmpty()) setEditorText(st, fallback);
}

}  // namespace

QString draftFileName(int mode) {
  static const char* const kNames[] = {"Fszk_Gdd", "Fszk_Gdx", "Fszk_jzd", "Fszk_jzx"};
  return (mode >= 0 && mode < 4) ? QString::fromLatin1(kNames[mode]) : QString();
}

QString modeCaption(int mode) {
  return QStringLiteral("当前发送模式 → ") + sendModeNames().value(mode);
}

QString qrModeNotice() {
  return QStringLiteral(
      "您当前选择了静止台标图文模式，一般用于信息不需要经常变更的情况。\r\n\r\n"
      "系统提示您：此模式允许最多修改次数为1万次，请合理使用，以免影响设备使用寿命！\r\n\r\n"
      "下载完毕后，字幕机将重启，当前的临时信息将丢失！");
}

void setEditorText(Station& station, const QString& text) {
  station.RichTextBox1 = text;
  const int mode = station.SendMode();
  // The picture modes 4..6 have no slot in the four-element array, so their text reaches the
  // editor only.
  if (mode >= 0 && mode <= 3) station.EditorDraft[static_cast<size_t>(mode)] = text;
}

void ShowScrollPanel(Context& ctx) {
  Station& st = ctx.station;
  PanelState& p = st.panels;
  p.Command25_0 = true;
  p.Command25_1 = true;
  p.staticEditor = false;
  // This clears the tick itself; `p.Check5`, set in `ApplySendMode`, only decides whether the box
  // shows.
  st.Check5 = false;
  const int mode = st.SendMode();
  if (mode > 1) return;
  p.Frame7 = false;
  ctx.op.hideNotice();
  p.Command25_0Caption = QStringLiteral("刷新发送");
  p.Command25_1Caption = QStringLiteral("追加发送");
  fillEditor(ctx, mode, QString());
  p.Frame4Caption = modeCaption(mode);
}

void ShowStaticTextPanel(Context& ctx) {
  Station& st = ctx.station;
  const int mode = st.SendMode();
  if (mode != 2 && mode != 3) return;
  PanelState& p = st.panels;
  p.Command25_0 = true;
  p.Command25_0Caption = QStringLiteral("刷新发送");
  p.Command25_1 = false;
  p.staticEditor = true;
  ctx.op.hideNotice();
  st.Check5 = false;
  p.Frame12 = false;
  p.Frame4 = true;
  p.Frame7 = true;
  st.Text13 = st.RichTextBox1;
  fillEditor(ctx, mode, mode == 2 ? QStringLiteral("静止内置大号字库") : QStringLiteral("静止内置小号字库"));
  p.Frame4Caption = modeCaption(mode);
  // Each entry reads the layout file again, so row values changed since the last save give way to
  // those the file holds readably.
  LoadStaticParams(ctx, mode);
}

void ShowPicturePanel(Context& ctx) {
  Station& st = ctx.station;
  PanelState& p = st.panels;
  p.Command5Enabled = true;
  p.Frame15 = false;
  ctx.op.hideNotice();
  p.Command25_0 = false;
  p.Command25_1 = false;
  p.Frame4 = false;
  if (st.SendMode() == 6) {
    p.Frame12 = false;
    p.Frame8 = true;
  } else {
    // `Frame8` is not hidden here; `ApplySendMode` has done that before the call.
    p.Frame12 = true;
    st.Text13 = st.RichTextBox4;
    st.Frame12.keptText = st.RichTextBox4;
  }
}

void ApplySendMode(Context& ctx) {
  Station& st = ctx.station;
  PanelState& p = st.panels;
  const int mode = st.SendMode();
  st.HelpTopic = 0;
  p.Frame8 = false;
  p.Frame15 = false;
  p.Frame4 = true;
  p.Check5 = false;
  if (mode == 0 || mode == 1) {
    p.Frame12 = false;
    p.Check5 = true;
    ShowScrollPanel(ctx);
  } else if (mode == 2 || mode == 3) {
    p.Frame12 = false;
    p.Check5 = true;
    ShowStaticTextPanel(ctx);
  } else if (mode >= 4 && mode <= 6) {
    ShowPicturePanel(ctx);
    // Only before start-up ends: a later switch to a picture mode must not replace text edited
    // during the run.
    if (!st.StartupDone) {
      const QString text = ctx.files.ReadSaveFile(QStringLiteral("pic_char"));
      setPictureEditorText(st, text.isEmpty() ? QStringLiteral("在这里输入图文字符信息") : text);
      LoadPictureParams(ctx);
    }
  } else {
    return;  // no entry selected: no panel change
  }
  if (mode == 6) p.Frame8Caption = modeCaption(mode);
  else p.Frame12Caption = modeCaption(mode);
  if (mode == 6) tell(ctx.op, Icon::None, QString(), qrModeNotice());
}

}  // namespace caption
