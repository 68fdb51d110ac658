#include "app/station_look.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <cstddef>

namespace caption::app {

// The typeface's bytes (typeface/make_typeface.py, at build time); empty in a build without it.
extern const unsigned char kStationTypeface[];
extern const std::size_t kStationTypefaceSize;

QString stationTypeface() {
  // Registered once per process, on first use (the application object exists by then). The
  // bytes stay where the program holds them: the font database reads them in place.
  static const QString family = [] {
    if (kStationTypefaceSize == 0) return QString();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(kStationTypeface),
                                                     static_cast<qsizetype>(kStationTypefaceSize));
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(bytes));
    return families.value(0);
  }();
  return family;
}

QFont stationFont() {
  QFont font;
  // The numbered captions "⒈".."⒛" must all show their dot: Noto Sans CJK draws every one of
  // them alike, WenQuanYi Micro Hei leaves the dot off ⒈..⒐ and ⒒, so it only stands in. The
  // station's own typeface holds Noto Sans CJK SC's glyphs of the station's texts; a character
  // it lacks (a text the operator typed) comes from the installed font next in the list.
  QStringList families{QStringLiteral("宋体"), QStringLiteral("SimSun")};
  if (const QString own = stationTypeface(); !own.isEmpty()) families.append(own);
  families += {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"), QStringLiteral("WenQuanYi Micro Hei")};
  font.setFamilies(families);
  font.setPointSize(9);
  return font;
}

namespace {

// True when the user named a style: -style NAME, -style=NAME (one or two dashes) or
// QT_STYLE_OVERRIDE.
bool userChoseStyle() {
  if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) return true;
  const QStringList args = QCoreApplication::arguments();
  for (const QString& arg : args) {
    if (arg == QStringLiteral("-style") || arg == QStringLiteral("--style") ||
        arg.startsWith(QStringLiteral("-style=")) || arg.startsWith(QStringLiteral("--style=")))
      return true;
  }
  return false;
}

}  // namespace

void useStationLook() {
  if (!userChoseStyle()) {
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
  }
  QApplication::setFont(stationFont());
}

}  // namespace caption::app
