#pragma once
// The window's side of the text sends: the port and empty-text checks of the send buttons, the
// requests built from the message editor and the layout row, and what the window keeps after
// a send (the mode's draft, the layout file, the auto-close countdown in `Text18`).

#include "send/request.h"
#include "window_model/context.h"
#include "text/text_requests.h"

namespace caption {

// The editor's text as a scrolling message: `index` 0 replaces ("保存为开机" while `Check5` is
// ticked: the power-on message), 1 appends; the small font in send mode 1; `Text18`.
ScrollTextRequest scrollTextRequestOf(const Station& station, int index);
// The editor's text as a static text of send mode 3 (small font) or 2, with the layout row
// `Combo5`, `Text4`, `Text21`, `Combo26`, `Combo21`, `Check5` and `Text18`.
StaticTextRequest staticTextRequestOf(const Station& station);

// `SendTextMessage`: the click of `Command25(index)` ("刷新发送"/"保存为开机" 0, "追加发送" 1).
// A closed port ("串口关闭，先选择串口") and an empty text are refused; an empty `Text18` becomes
// "0"; send modes 2 and 3 go on with `SendStaticTextMessage`, the others send the scrolling
// message. The text becomes the mode's draft once it passed its checks.
Task<Result> SendTextMessage(Context& ctx, int index);

// The static-text branch, send modes 2 and 3 (Stopped for any other mode, nothing done). An
// empty `Text4` or `Text21` first gets its check's fallback ("3", "70"); once the text went out
// it becomes the mode's draft and the row is written to the mode's layout file.
Task<Result> SendStaticTextMessage(Context& ctx);

// `FinishTextSend`: the auto-close step with `Text18` for the current target and send mode;
// the countdown in `Text18` starts for send modes below 4.
Task<void> FinishTextSend(Context& ctx);

}  // namespace caption
