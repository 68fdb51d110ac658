#pragma once
// The station's look, shared by every window of the station: its typeface and its style. Needs
// only Qt Widgets (the start-up floor program uses it too).

#include <QFont>
#include <QString>

namespace caption::app {

// The window's typeface: 宋体 9 pt, falling back to the station's own typeface (the glyphs of
// the station's texts, cut from Noto Sans CJK SC at build time and compiled in) and then to an
// installed CJK face. Call after QGuiApplication exists.
QFont stationFont();
// The family name of the station's own typeface, registered with the font database on the first
// call; empty when the build has none or the font database refused it.
QString stationTypeface();
// The look the layout is drawn for, set on the application (call after QApplication exists):
// the classic "Windows" style, whose frame captions sit on the frame's upper edge (kept as it
// is when that style is missing), and stationFont() for every window and message box. A style
// the user chose (-style on the command line, QT_STYLE_OVERRIDE) is kept.
void useStationLook();

}  // namespace caption::app
