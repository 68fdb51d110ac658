#pragma once
// The scroll-parameter panel `Frame15` as the window holds it: its selectors and boxes, what
// savefiles/GDCS.txt keeps of them, and the values they give the 0x20 send. Opened by
// `Command5`; "设置" sends (window_sends/scroll_params.h), "返回" closes it.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "protocol/frames.h"
#include "window_model/context.h"

namespace caption {

// The number of `Combo7` selectors, and their indexes when GDCS.txt is missing.
inline constexpr int kScrollSelectorCount = 9;
inline constexpr std::array<int, kScrollSelectorCount> kScrollParamDefaults{24, 2, 3, 25, 12, 11, 1, 0, 7};

// The entries of `Combo7(selector)`, selector 0..8 (empty for another number).
QStringList scrollParamEntries(int selector);
// The eleven captions of `Label12(0)`..`Label12(10)`.
QStringList scrollParamCaptions();

// What GDCS.txt holds, value by value; std::nullopt for a value that cannot be read (digits
// missing or not hexadecimal, an index outside its selector's list, a position above 590).
struct GdcsValues {
  std::array<std::optional<int>, kScrollSelectorCount> Combo7;
  std::optional<int> Text16;
  std::optional<int> Text16AboveRange;  // a position 591..65535 that was read, for its check
};
// Reads the text of GDCS.txt; its lines are joined first, so the digits may be spread over
// several lines. Upper- and lower-case digits are read alike; digits after the 22nd are
// ignored.
GdcsValues readGdcs(const QString& text);
// The 22 upper-case hexadecimal digits of GDCS.txt: `Combo7(0)`, `Text16` high and low byte,
// `Combo7(1)`..`Combo7(8)`.
QString gdcsText(const Station& station);
// The same digits for the values of a 0x20 block (`save` is not among them).
QString gdcsText(const ScrollParams& params);
// What savefiles/GDCS.txt holds (nothing readable when it is missing).
GdcsValues readSavedGdcs(const SaveFiles& files);
// Writes the digits of `params` to savefiles/GDCS.txt (the folder must exist); false when it
// cannot be written.
bool writeGdcs(const SaveFiles& files, const ScrollParams& params);
// The index `Combo7(selector)` opens with: the saved one, else its default.
int selectorStart(const GdcsValues& saved, int selector);
// The text `Text16` opens with: the saved position, or `current` when the file holds none
// readably. A saved position above 590 is checked as if typed: its message once, then the
// box's fallback.
QString openedPosition(Operator& op, const GdcsValues& saved, const QString& current);
// The values "设置" sends right after the panel opened on its initial boxes: the selectors and
// position as `OpenScrollParams` reads them from GDCS.txt (with its message for a position
// above 590), the initial pause, `save` set.
ScrollParams openedScrollParams(Operator& op, const SaveFiles& files);
// The block's values from the panel (`Text16` 0..590, `Text17` 0..60000; an unreadable text 0,
// an index outside its list brought to the nearest end).
// `save` is `Check6`.
ScrollParams scrollParamsOf(const Station& station);
// The index of `Combo7(selector)` brought into its list.
quint8 selectorIndex(const Station& station, int selector);

// `OpenScrollParams`, the click of `Command5`: `HelpTopic` 1, the captions, `Frame15` shown in
// place of the editing panels, the selectors from GDCS.txt or, without it, the defaults.
// A value GDCS.txt does not hold readably gets its default; `Text16` then keeps its text.
void OpenScrollParams(Context& ctx);

// The "返回" button (`Command10`): hides `Frame15` and switches to the current send mode again.
void CloseScrollParams(Context& ctx);

}  // namespace caption
