#include "picture/text_render.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace caption {

namespace {

// Extra width of the measuring label: its single-line border and margin, in pixels.
constexpr int kLabelFramePixels = 4;
// The largest canvas a text is drawn on; ink beyond it is judged from the font's metrics. A
// picture needing more is beyond the device's limits (896 columns, 560 rows) in any case.
constexpr int kCanvasColumns = 912;
constexpr int kCanvasRows = 1024;

// Ink of lines the canvas cannot show in full, as a column ≥ 896 (0: nothing that matters).
int inkBeyondCanvas(const TextPicture& t, const QStringList& lines, int canvasWidth, int canvasHeight,
                    qint64 height) {
  const QFontMetricsF fm(renderFont(t.fontName, t.size, t.bold));
  int rightmost = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const qint64 top = t.verticalOffset + i * (qint64{t.size} + t.lineSpacing);
    const qint64 bottom = top + static_cast<qint64>(std::ceil(fm.height()));
    if (bottom <= 1 || top >= height) continue;  // entirely cut off
    const int right = static_cast<int>(std::ceil(fm.tightBoundingRect(lines[i]).right()));
    const bool unseen = right >= canvasWidth || bottom > canvasHeight;
    if (unseen && right >= 896) rightmost = std::max(rightmost, right);
  }
  return rightmost;
}

}  // namespace

QStringList fontListOrder(const QStringList& families) {
  QStringList wide, narrow, vertical;
  for (const QString& name : families) {
    if (name.isEmpty()) continue;
    const char16_t first = name.front().unicode();
    if (first > u'~') wide.append(name);
    else if (first != u'@') narrow.append(name);
    else vertical.append(name);
  }
  return wide + narrow + vertical;
}

QStringList installedFontList() { return fontListOrder(QFontDatabase::families()); }

QFont renderFont(const QString& family, int size, bool bold) {
  QFont font;
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(std::max(1, size));
  font.setBold(bold);
  return font;
}

QStringList textLines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

LineTable MeasureTextLines(const QString& fontName, int size, const QString& text, bool bold) {
  LineTable table;
  table.lines = textLines(text);
  const QFontMetricsF fm(renderFont(fontName, size, bold));
  for (qsizetype i = 0; i < table.lines.size(); ++i) {
    const QString& line = table.lines[i];
    const qreal ink = line.isEmpty() ? 0.0 : std::max(fm.horizontalAdvance(line), fm.boundingRect(line).right());
    const qint64 twips = (static_cast<qint64>(std::ceil(ink)) + kLabelFramePixels) * kTwipsPerPixel;
    if (i == 0 || twips > table.widestTwips) {
      table.widestTwips = twips;
      table.widest = static_cast<int>(i);
    }
  }
  return table;
}

void DrawTextLines(WorkSurface& surface, const QString& text, const QString& fontName, int size, int firstRow,
                   int lineSpacing, bool bold) {
  if (surface.image().isNull()) return;
  const QFont font = renderFont(fontName, size, bold);
  const qreal ascent = QFontMetricsF(font).ascent();
  QPainter painter(&surface.image());
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QStringList lines = textLines(text);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const qreal top = firstRow + static_cast<qreal>(i) * (size + lineSpacing);
    if (top > surface.height()) break;
    painter.drawText(QPointF(0, top + ascent), lines[i]);
  }
}

int RightmostInkColumn(const QImage& surface, int width, int height) {
  const int w = std::min(width, surface.width());
  const int h = std::min(height, surface.height());
  int rightmost = 0;
  for (int y = 1; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
    for (int x = w - 1; x > rightmost; --x) {
      if ((line[x] & 0xFFFFFFu) != 0xFFFFFFu) {
        rightmost = x;
        break;
      }
    }
  }
  return rightmost;
}

int croppedWidth(int rightmost) { return rightmost <= 0 ? 0 : 16 * (rightmost / 16 + 1); }

void RenderTextPicture(WorkSurface& surface, const TextPicture& t) {
  surface.reset();
  const LineTable table = MeasureTextLines(t.fontName, t.size, t.text, t.bold);
  const qint64 chars = table.lines.value(table.widest).size();
  const qint64 startWidth = (table.widestTwips + 10 * chars + kTwipsPerPixel - 1) / kTwipsPerPixel;
  const qint64 lineCount = table.lines.size();
  const qint64 height = std::max<qint64>(0, lineCount * (qint64{t.size} + t.lineSpacing) + t.extraRows - t.lineSpacing);

  const int canvasWidth = static_cast<int>(std::min<qint64>(startWidth, kCanvasColumns));
  const int canvasHeight = static_cast<int>(std::min<qint64>(height, kCanvasRows));
  surface.resize(canvasWidth, canvasHeight);
  DrawTextLines(surface, t.text, t.fontName, t.size, t.verticalOffset, t.lineSpacing, t.bold);
  int rightmost = RightmostInkColumn(surface.image(), canvasWidth, canvasHeight);
  const bool canvasHoldsAll = startWidth <= canvasWidth && height <= canvasHeight;
  if (!canvasHoldsAll)
    rightmost = std::max(rightmost, inkBeyondCanvas(t, table.lines, canvasWidth, canvasHeight, height));

  const int width = croppedWidth(rightmost);
  if (canvasHoldsAll || (height <= canvasHeight && width <= canvasWidth)) surface.setWidth(width);
  else surface.holdSizeOnly(width, static_cast<int>(std::min<qint64>(height, std::numeric_limits<int>::max())));
}

}  // namespace caption
