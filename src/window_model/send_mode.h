#pragma once
// The send-mode switch: which panel shows, the captions, and the editor drafts of the four
// text modes. The window lays the panels out from `Station::panels`.

#include "window_model/context.h"

namespace caption {

// The `WriteSaveFile` name of the draft of text mode 0..3 ("Fszk_Gdd", "Fszk_Gdx",
// "Fszk_jzd", "Fszk_jzx").
QString draftFileName(int mode);

// The editor's change handler: the new text, and in modes 0..3 that mode's `EditorDraft`.
void setEditorText(Station& station, const QString& text);

// `ApplySendMode`: shows the panel of `SendMode`, fills the editor from the mode's draft or
// file, sets the captions, and in mode 6 shows the three-paragraph notice. Before start-up
// ends, the picture modes also load the picture text from pic_char.txt.
void ApplySendMode(Context& ctx);
// `ShowScrollPanel`, `ShowStaticTextPanel`, `ShowPicturePanel`: the three panels.
void ShowScrollPanel(Context& ctx);
void ShowStaticTextPanel(Context& ctx);
void ShowPicturePanel(Context& ctx);

// The caption that names the current mode: "当前发送模式 → " + the mode name.
QString modeCaption(int mode);

// The text of the notice shown on entering mode 6.
QString qrModeNotice();

}  // namespace caption
