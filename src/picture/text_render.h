#pragma once
// Text drawn as a picture on the work surface: the font lists, the line table, the drawing of
// the lines, the rightmost ink and the crop to a multiple of 16 columns. Fonts need a
// QGuiApplication.

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

#include "picture/start_values.h"
#include "picture/work_surface.h"

namespace caption {

// A twip is 1/1440 inch; at the 96 logical dots per inch of the window, 15 twips make a pixel.
inline constexpr int kTwipsPerPixel = 15;

// The order of the font lists `Combo16` and `Combo12`: first the names whose first character is
// above "~" (U+007E, by code unit), then the names whose first character is at most "~" and is
// not "@", then the names beginning with "@"; each group in the order given. Empty names are left out.
QStringList fontListOrder(const QStringList& families);
// The installed font families in that order, each once and without its foundry tag ("C059
// [UKWN]" is "C059"); a family that covers simplified Chinese is listed by its Chinese name when
// its font has one, so the Chinese families come first. Made once per run, on first use: fonts
// installed while the program runs show after a restart.
QStringList installedFontList();
// That list with the Chinese names read from fontconfig's cache (each font's family names by
// language), without opening a font file; nothing when fontconfig cannot list the fonts.
std::optional<QStringList> installedFontListFromFontCache();
// That list with the Chinese names read from each Chinese font's own 'name' table (every such
// font is opened): the way without fontconfig.
QStringList installedFontListFromFontFiles();
// A family name without a trailing foundry tag in square brackets.
QString familyWithoutFoundry(const QString& family);
// The Chinese family name (name id 1; simplified Chinese preferred, then traditional) in an
// OpenType 'name' table; empty when it has none or the table is damaged.
QString chineseFamilyName(const QByteArray& nameTable);

// The font of a rendered text: the family (empty: the default family), an em height of `size`
// pixels (at least 1), bold or not.
QFont renderFont(const QString& family, int size, bool bold);

// The lines of a text: the pieces between CR LF pairs; a text ending in CR LF has an empty last
// line. The empty text is one empty line.
QStringList textLines(const QString& text);

// The line table of `MeasureTextLines`.
struct LineTable {
  QStringList lines;
  int widest = 0;             // index of the first line that reaches the greatest width
  qint64 widestTwips = 0;     // that width in twips
};

// `MeasureTextLines`: splits `text` into lines and measures each in the font (as an auto-sizing
// label with a single-line border would), in twips.
LineTable MeasureTextLines(const QString& fontName, int size, const QString& text, bool bold);

// `DrawTextLines`: draws each line of `text` in black at x = 0, line i (from 1) with the top of its
// text cell at firstRow + (i − 1) × (size + lineSpacing); what falls outside the surface is cut.
// The surface is not sized. A surface without pixels is left alone.
void DrawTextLines(WorkSurface& surface, const QString& text, const QString& fontName, int size, int firstRow,
                   int lineSpacing, bool bold);

// `RightmostInkColumn`: the largest x in 1..width−1 with a pixel that is not pure white in rows
// 1..height−1 (row 0 and column 0 are not examined), or 0. Only pixels the image holds are read.
int RightmostInkColumn(const QImage& surface, int width, int height);

// The width a text picture is cropped to: 0 without ink, else the columns 0..rightmost rounded
// up to the next multiple of 16 (16 × (rightmost div 16 + 1)).
int croppedWidth(int rightmost);

// The settings of a rendered text.
struct TextPicture {
  QString text;
  QString fontName;
  int size = start::kTextSize;                      // S, pixels (em height)
  int extraRows = start::kTextExtraRows;            // G, blank rows added at the bottom
  int verticalOffset = start::kTextVerticalOffset;  // V, pixels (negative moves up)
  int lineSpacing = start::kTextLineSpacing;        // L, pixels between lines
  bool bold = start::kTextBold;
};

// `RenderTextPicture`: leaves the text drawn and cropped on the surface: height
// n × S + (n − 1) × L + G, width croppedWidth(rightmost ink). A picture far beyond the device's
// limits (over 912 columns of start width or 1024 rows) is not held in full: the surface then
// keeps its size only (see WorkSurface::holdSizeOnly), which the limit checks refuse anyway.
void RenderTextPicture(WorkSurface& surface, const TextPicture& text);

}  // namespace caption
