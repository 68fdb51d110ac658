/*
 * Switches the picture editor between its own text and a column arrangement of it. While
 * `editorLocked` is set, `keptText` holds the text that the way back restores, so a second switch
 * to columns must not overwrite it.
 */
#include "window_sends/vertical_text.h"

#include "picture/vertical_text.h"

namespace caption {

void ToVerticalText(Station& station, const QFont& text13Font) {
  PicturePanel& panel = station.Frame12;
  if (panel.editorLocked) return;
  panel.keptText = station.RichTextBox4;
  panel.Option5 = 1;
  // The wrapping below reads `Text13`, so it must hold the editor's text first.
  station.Text13 = panel.keptText;
  const QString columns = verticalArrangement(displayLines(WrapBox{station.Text13, panel.Text13Width, text13Font}));
  station.RichTextBox4 = columns;
  station.Text13 = columns;
  panel.editorLocked = true;
}

void ToHorizontalText(Station& station) {
  PicturePanel& panel = station.Frame12;
  panel.Option5 = 0;
  if (!panel.editorLocked) return;
  panel.editorLocked = false;
  station.RichTextBox4 = panel.keptText;
  station.Text13 = panel.keptText;
}

}  // namespace caption
