#pragma once
// The settings files of the static picture panel: jz_pic_cs.txt (the panel) and
// jz_char_cs.txt (the static-text layout row), both written at shut-down.

#include "window_model/context.h"

namespace caption {

// The change handler of the picture-text editor `RichTextBox4`: the new text, which the hidden
// rendering text `Text13` receives too.
void setPictureEditorText(Station& station, const QString& text);

// `SavePictureParams`: writes jz_pic_cs.txt, eleven lines joined by CR LF (no line end after the
// last): Text12, Combo4, Combo16, Combo15, Combo17, Check4 (0/1), Text22, Text9, Combo13,
// Text23, Combo27. List indexes are decimal (-1: nothing selected). Returns whether it was written.
bool SavePictureParams(Context& ctx);

// `SaveTextLayoutParams`: writes jz_char_cs.txt, the five values of the static-text layout row
// Combo5, Text4, Text21, Combo26, Combo21 in the same form. Nobody reads it back.
bool SaveTextLayoutParams(Context& ctx);

// `LoadPictureParams`: restores the panel from jz_pic_cs.txt, value by value in the order above.
// A missing file changes nothing. The first missing line, a list index that is not a whole
// number in -1..the list's last index, or a bold value other than 0 or 1 ends the loading there
// without a message; the values applied before it stay. The four texts go through their box
// checks (Text12, Text22, Text9, Text23), which may show the box's message and its fallback.
void LoadPictureParams(Context& ctx);

}  // namespace caption
