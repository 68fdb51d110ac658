#include "app/station_look.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

namespace caption::app {

QFont stationFont() {
  QFont font;
  // The numbered captions "⒈".."⒛" must all show their dot: Noto Sans CJK draws every one of
  // them alike, WenQuanYi Micro Hei leaves the dot off ⒈..⒐ and ⒒, so it only stands in.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Noto Sans CJK"), QStringLiteral("WenQuanYi Micro Hei")});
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
