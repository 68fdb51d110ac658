/*
 * Wraps a text into display lines and transposes them into columns read right to left, the last
 * line becoming the leftmost column. Nothing is cached: asking for the count or for one line wraps
 * the whole text again, so a loop over the lines should take the list once.
 */
#include "picture/vertical_text.h"

#include <QTextLayout>
#include <algorithm>

#include "protocol/gbk.h"

namespace caption {

namespace {

// Length of a text in GBK bytes; a character without a GBK code counts one byte.
qsizetype gbkLength(const QString& text) {
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < text.size(); ++i) bytes += std::max<qsizetype>(1, gbkCodeOf(QStringView(text).mid(i, 1)).size());
  return bytes;
}

void wrapInto(QStringList& out, const QString& line, int width, const QFont& font) {
  if (width <= 0 || line.isEmpty()) {
    out.append(line);
    return;
  }
  QTextLayout layout(line, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  // The width must be set before the next createLine, since it decides how many characters this
  // line takes and where the next begins.
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) l.setLineWidth(width);
  layout.endLayout();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine l = layout.lineAt(i);
    out.append(line.mid(l.textStart(), l.textLength()));
  }
}

}  // namespace

QStringList displayLines(const WrapBox& box) {
  QStringList out;
  for (const QString& line : box.text.split(QStringLiteral("\r\n"))) wrapInto(out, line, box.width, box.font);
  return out;
}

int DisplayLineCount(const WrapBox& box) { return static_cast<int>(displayLines(box).size()); }

QString DisplayLineText(const WrapBox& box, int line) { return displayLines(box).value(line); }

QString toFullWidth(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    // The space needs its own case because the fixed offset fits only "!" to "~": "A" (U+0041)
    // becomes U+FF21.
    if (u == u' ') c = QChar(0x3000);
    else if (u >= u'!' && u <= u'~') c = QChar(static_cast<char16_t>(u + 0xFEE0));
  }
  return out;
}

QString verticalArrangement(const QStringList& lines) {
  qsizetype longest = 0;
  for (const QString& line : lines) longest = std::max(longest, line.size());
  QStringList padded;
  for (const QString& line : lines) {
    QString p = line.leftJustified(longest, QLatin1Char(' '));
    // More bytes than characters reveals a double-byte character. Padding comes first so that its
    // spaces widen too.
    if (gbkLength(p) > p.size()) p = toFullWidth(p);
    padded.append(p);
  }
  QStringList rows;
  for (qsizetype k = 0; k < longest; ++k) {
    QString row;
    // Padding makes index k valid in every line: "ab" and "c" give the rows "ca" and " b".
    for (qsizetype j = padded.size() - 1; j >= 0; --j) row += padded[j][k];
    rows.append(row);
  }
  return rows.join(QStringLiteral("\r\n"));
}

}  // namespace caption
