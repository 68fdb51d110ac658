#pragma once
// The column arrangement of the picture text ("文字纵排"): the display lines of a wrapping text
// box, and the arrangement that turns them into columns read right to left. Text in, text out;
// the editor's side is window_sends/vertical_text.h.

#include <QFont>
#include <QString>
#include <QStringList>

namespace caption {

// A multi-line text box as far as its display lines go: the text (lines end in CR LF), the
// width its lines wrap at in pixels (0 or less: they wrap only at line breaks) and its font.
struct WrapBox {
  QString text;
  int width = 0;
  QFont font;
};

// The display lines of a box: each line break, and each wrap at the box's width (at a word
// boundary, or anywhere in a word wider than the box), starts a new one. An empty box has one
// empty display line; a text ending in CR LF has an empty last one. Wrapping needs a
// QGuiApplication; a box of width 0 does not.
QStringList displayLines(const WrapBox& box);
// `DisplayLineCount`: the number of display lines (at least 1).
int DisplayLineCount(const WrapBox& box);
// `DisplayLineText`: display line `line` (from 0) without its line break; empty outside the box.
QString DisplayLineText(const WrapBox& box, int line);

// Narrow characters in their full-width forms: a space becomes U+3000, "!" .. "~" become
// U+FF01 .. U+FF5E; every other character stays.
QString toFullWidth(const QString& text);

// The column arrangement of display lines: each line padded with spaces to the longest; a line
// holding a double-byte character (GBK) turned full-width; then row k holds the k-th character
// of every line from the last line to the first. Rows are joined by CR LF, none after the last.
QString verticalArrangement(const QStringList& lines);

}  // namespace caption
