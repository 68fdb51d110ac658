#pragma once
// The operator's choice of serial port: tested at once, remembered in COM.TXT, shown in the
// link status label.

#include "link/port_map.h"
#include "window_model/context.h"

namespace caption {

// `SelectPort`: runs for the picked index of the port selector (0 "关闭", 1..12 "COM1".."COM12").
// 0 shows "关闭" and writes "0". Any other index names the port on the line (through
// ctx.portDevice), probes it there by opening and closing it (not while `Form2` is visible: then
// nothing is awaited), writes COM.TXT and the status label and hides the selector. A failed
// probe reports the link error (the box shows first): 8002 then puts the selector back to
// "关闭"; 8005 keeps the files and the label as they were and the selector visible.
// Returns the link error number (0 on success).
Task<int> SelectPort(Context& ctx, int index);
// The selector back to "关闭", COM.TXT "0", the status label.
void deselectPort(Context& ctx);

// Recomputes `Label25` from the selector and the baud-rate index. While a port is chosen, a note
// may take the place of the empty line: what broke the line (`lineState`: an unplugged device, a
// lost port, a network line down or unreachable), else for a raw network line that rate changes
// cannot reach its server.
void refreshLinkStatus(Station& station);
// The note of the status label for the station's state; empty when there is none.
QString linkStatusNote(const Station& station);

// The port list's entries: "关闭", then "COM1".."COM12", each followed by the device or network
// address the port map gives it (entries the map leaves alone show their name only).
QStringList portListEntries(const PortMap& map);

}  // namespace caption
