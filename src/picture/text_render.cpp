#include "picture/text_render.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <iterator>

#include <fontconfig/fontconfig.h>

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

QString familyWithoutFoundry(const QString& family) {
  static const QRegularExpression foundryTag(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
  return QString(family).remove(foundryTag);
}

QString chineseFamilyName(const QByteArray& nameTable) {
  // The OpenType 'name' table: format, count, string offset, then records of six 16-bit
  // fields (platform, encoding, language, name id, length, offset), all big-endian.
  const auto u16 = [&](qsizetype at) -> int {
    return at + 2 <= nameTable.size() ? qFromBigEndian<quint16>(nameTable.constData() + at) : -1;
  };
  const int count = u16(2);
  const int strings = u16(4);
  if (count < 0 || strings < 0) return {};
  // Windows language ids: PRC, Singapore, Taiwan, Hong Kong, Macao; the earlier wins.
  constexpr int kLanguages[] = {0x0804, 0x1004, 0x0404, 0x0C04, 0x1404};
  QString best;
  int bestRank = static_cast<int>(std::size(kLanguages));
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype{i} * 12;
    if (u16(record + 10) < 0) break;
    if (u16(record) != 3 || u16(record + 6) != 1) continue;  // Windows platform, family name
    const int rank = static_cast<int>(std::find(std::begin(kLanguages), std::end(kLanguages), u16(record + 4)) -
                                      std::begin(kLanguages));
    if (rank >= bestRank) continue;
    const qsizetype length = u16(record + 8);
    const qsizetype start = qsizetype{strings} + u16(record + 10);
    if (start + length > nameTable.size() || length % 2 != 0) continue;
    QString name;
    for (qsizetype at = start; at < start + length; at += 2) name += QChar(static_cast<char16_t>(u16(at)));
    if (name.isEmpty()) continue;
    best = name;
    bestRank = rank;
  }
  return best;
}

namespace {

// The families of the fonts the program registered itself (the window's own typeface): fontconfig
// keeps them in its application set. Not installed fonts, so not listed, unless an installed font
// carries the same family.
QSet<QString> familiesOfTheProgramsOwnFonts() {
  const auto firstFamilies = [](FcSetName which) {
    QSet<QString> families;
    const FcFontSet* set = FcConfigGetFonts(nullptr, which);
    for (int f = 0; set != nullptr && f < set->nfont; ++f) {
      FcChar8* value = nullptr;
      if (FcPatternGetString(set->fonts[f], FC_FAMILY, 0, &value) == FcResultMatch)
        families.insert(QString::fromUtf8(reinterpret_cast<const char*>(value)));
    }
    return families;
  };
  return firstFamilies(FcSetApplication).subtract(firstFamilies(FcSetSystem));
}

// The listed families in list order, each without its foundry tag and once; a family that covers
// simplified Chinese is named by chineseOf(its name) where that gives a name.
template <typename ChineseOf>
QStringList listInstalledFonts(ChineseOf chineseOf) {
  QStringList names;
  const QSet<QString> programsOwn = familiesOfTheProgramsOwnFonts();
  for (const QString& listed : QFontDatabase::families()) {
    QString name = familyWithoutFoundry(listed);
    if (programsOwn.contains(name)) continue;
    if (QFontDatabase::writingSystems(listed).contains(QFontDatabase::SimplifiedChinese)) {
      const QString chinese = chineseOf(name);
      if (!chinese.isEmpty()) name = chinese;
    }
    if (!name.isEmpty() && !names.contains(name)) names.append(name);
  }
  return fontListOrder(names);
}

// The rank of a Chinese family name by its language in fontconfig's terms (the languages of the
// Windows name records PRC, Singapore, Taiwan, Hong Kong, Macao; the earlier wins), or -1.
int chineseRank(const char* language) {
  static constexpr const char* kLanguages[] = {"zh-cn", "zh-sg", "zh-tw", "zh-hk", "zh-mo"};
  for (int i = 0; i < static_cast<int>(std::size(kLanguages)); ++i)
    if (qstricmp(language, kLanguages[i]) == 0) return i;
  return -1;
}

}  // namespace

std::optional<QStringList> installedFontListFromFontCache() {
  FcPattern* any = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, static_cast<char*>(nullptr));
  FcFontSet* fonts = (any && objects) ? FcFontList(nullptr, any, objects) : nullptr;
  if (objects) FcObjectSetDestroy(objects);
  if (any) FcPatternDestroy(any);
  if (!fonts) return std::nullopt;

  // Per font: its first family (the name the font database lists it by) and its other names
  // with their languages. The best-ranked Chinese name of a family wins; a Chinese name that
  // fonts of another family carry too does not lead back to one family and is not used.
  struct Chinese {
    QString name;
    int rank = 0;
  };
  QHash<QString, Chinese> chineseByFamily;
  QHash<QString, QSet<QString>> familiesByChinese;
  for (int f = 0; f < fonts->nfont; ++f) {
    FcPattern* font = fonts->fonts[f];
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &value) != FcResultMatch) continue;
    const QString family = QString::fromUtf8(reinterpret_cast<const char*>(value));
    for (int k = 1; FcPatternGetString(font, FC_FAMILY, k, &value) == FcResultMatch; ++k) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(value));
      FcChar8* language = nullptr;
      if (FcPatternGetString(font, FC_FAMILYLANG, k, &language) != FcResultMatch) continue;
      const int rank = chineseRank(reinterpret_cast<const char*>(language));
      if (rank < 0 || name.isEmpty()) continue;
      familiesByChinese[name].insert(family);
      const auto known = chineseByFamily.constFind(family);
      if (known == chineseByFamily.cend() || rank < known->rank) chineseByFamily.insert(family, Chinese{name, rank});
    }
  }
  FcFontSetDestroy(fonts);

  return listInstalledFonts([&](const QString& family) -> QString {
    const Chinese chinese = chineseByFamily.value(family);
    if (chinese.name.isEmpty() || familiesByChinese.value(chinese.name) != QSet<QString>{family}) return {};
    return chinese.name;
  });
}

QStringList installedFontListFromFontFiles() {
  return listInstalledFonts([](const QString& family) -> QString {
    QFont probe(family);
    const QString chinese = chineseFamilyName(QRawFont::fromFont(probe).fontTable("name"));
    // Only a name that leads back to the same font replaces the listed one.
    if (!chinese.isEmpty() && QFontInfo(QFont(chinese)).family() == QFontInfo(probe).family()) return chinese;
    return {};
  });
}

QStringList installedFontList() {
  // Made once per run, on first use (the picture and QR panels ask when they first show). The
  // Chinese names come from fontconfig's cache; only without fontconfig are the fonts opened.
  static const QStringList list = [] {
    std::optional<QStringList> fromCache = installedFontListFromFontCache();
    return fromCache ? *std::move(fromCache) : installedFontListFromFontFiles();
  }();
  return list;
}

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
