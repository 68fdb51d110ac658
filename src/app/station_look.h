#pragma once
// The station's look, shared by every window of the station: its typeface and its style. Needs
// only Qt Widgets (the start-up floor program uses it too).

#include <QFont>

namespace caption::app {

// The window's typeface: 宋体 9 pt, falling back to an installed CJK face.
QFont stationFont();
// The look the layout is drawn for, set on the application (call after QApplication exists):
// the classic "Windows" style, whose frame captions sit on the frame's upper edge (kept as it
// is when that style is missing), and stationFont() for every window and message box. A style
// the user chose (-style on the command line, QT_STYLE_OVERRIDE) is kept.
void useStationLook();

}  // namespace caption::app
