#pragma once
// The scroll-parameter panel `Frame15`: how often and how fast the devices scroll, where and
// how bright, the background bar, the video source and the pause between scroll cycles. Opened
// by `Command5`, sent with command 0x20 by "设置", remembered in savefiles/GDCS.txt.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "protocol/frames.h"
#include "send/send_steps.h"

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
// The block's values from the panel (`Text16` 0..590, `Text17` 0..60000; an unreadable text 0,
// an index outside its list brought to the nearest end).
ScrollParams scrollParamsOf(const Station& station);

// `OpenScrollParams`, the click of `Command5`: `HelpTopic` 1, the captions, `Frame15` shown in
// place of the editing panels, the selectors from GDCS.txt or, without it, the defaults.
// A value GDCS.txt does not hold readably gets its default; `Text16` then keeps its text.
void OpenScrollParams(Context& ctx);

// `SendScrollParams`, the click of "设置" (`Command45`). An empty `Text16` is refused with an
// error box; an empty `Text17` becomes "0". Resolves the target, writes GDCS.txt while
// `Check6` is ticked, sends the 0x20 frame and, 5 ms later, its block, shows "设置完成！" for
// 1000 ms and runs the delivery check. Stopped after a refusal (nothing saved or sent),
// LinkFailed when the port cannot be opened or breaks.
Outcome SendScrollParams(Context& ctx);

// The "返回" button (`Command10`): hides `Frame15` and switches to the current send mode again.
void CloseScrollParams(Context& ctx);

}  // namespace caption
