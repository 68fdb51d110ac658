#pragma once
// The static-text layout row `Frame7` (line spacing, horizontal offset, vertical position,
// brightness, background) and its two layout files, one per static send mode.

#include <QStringList>

#include "window_model/context.h"

namespace caption {

// The row's selectors list `lineSpacingEntries()` (`Combo5`), `brightnessEntries()`
// (`Combo26`) and `backgroundEntries()` (`Combo21`) of station/picture_panel.h.

// The layout file of send mode 2 ("jz_zkda_cs.txt") or 3 ("jz_zkxia_cs.txt"); empty for
// other modes.
QString staticParamsFileName(int mode);

// The text of a layout file: `Combo5`, `Text4`, `Text21`, `Combo26`, `Combo21` as they are
// now, one a line, each line ended by CR LF.
QString staticParamsText(const Station& station);

// `SaveStaticParams`: writes the layout file of mode 2 or 3 from the row, replacing it.
// Nothing for other modes; a file that cannot be written keeps its old content.
void SaveStaticParams(Context& ctx, int mode);

// `LoadStaticParams`: fills the row from the layout file of mode 2 or 3. Nothing for other
// modes or without the file. An index line that is missing, not a whole number or outside its
// list leaves that list as it was. The position boxes `Text4` and `Text21` are checked as if
// typed: a text their check refuses shows its message and leaves the fallback text; a missing
// or empty line leaves the box as it was.
void LoadStaticParams(Context& ctx, int mode);
// The same reading into any row: `station`'s `Frame7` boxes, the messages through `op`.
void loadStaticRow(Operator& op, const SaveFiles& files, int mode, Station& station);

// The layout row as numbers: the line spacing index 0..16, the offsets 0..860 and 0..620, the
// brightness index 0..4 and the background index 0..7.
struct StaticLayoutRow {
  int spacing = 0;
  int x = 0;
  int y = 0;
  int brightness = 0;
  int background = 0;
};
// The row a static mode (2 or 3) starts with in a fresh window: the initial row, then its
// layout file as `LoadStaticParams` reads it (with the messages of refused position texts).
StaticLayoutRow openedStaticLayout(Operator& op, const SaveFiles& files, int mode);
// Writes `row` to the layout file of mode 2 or 3 in the layout of `staticParamsText`; false
// for another mode or a file that cannot be written.
bool writeStaticLayout(const SaveFiles& files, int mode, const StaticLayoutRow& row);

}  // namespace caption
