#pragma once
// The picture editor's text arrangement ("文字纵排" / "文字横排"): the editor text turned into
// columns and back. The arrangement itself is picture/vertical_text.h; this keeps the editor's
// text, its copy in `Text13` and the lock.

#include <QFont>

#include "window_model/station.h"

namespace caption {

// `ToVerticalText` (choosing "文字纵排"): keeps the editor text, arranges the display lines of
// `Text13` (wrapped at the panel's `Text13Width` in `text13Font`) in columns, puts them in the
// editor and `Text13`, and locks the editor. Does nothing while the editor is already vertical.
void ToVerticalText(Station& station, const QFont& text13Font);
// Choosing "文字横排": unlocks the editor and gives it (and `Text13`) the kept text again.
void ToHorizontalText(Station& station);

}  // namespace caption
