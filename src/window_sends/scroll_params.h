#pragma once
// The window's side of the scroll-parameter send: the request built from `Frame15`, the checks
// "设置" makes first, and GDCS.txt kept beside the send.

#include "window_model/context.h"
#include "window_model/scroll_params_panel.h"
#include "text/scroll_params.h"

namespace caption {

// The panel's values with the window's target and `Check1`.
ScrollParamsRequest scrollParamsRequestOf(const Station& station);

// The 0x20 send with its file: the savefiles folder made, the send, and, once the target
// resolved (also when the link then failed), the values written to GDCS.txt while
// `request.params.save` is set. A refused target leaves the file as it was.
Result SendAndSaveScrollParams(const SendContext& ctx, const SaveFiles& files, const ScrollParamsRequest& request);

// `SendScrollParams`, the click of "设置" (`Command45`). An empty `Text16` is refused with an
// error box; an empty `Text17` becomes "0". Then `SendAndSaveScrollParams` with the panel's
// request; the resolved target becomes the shared one.
Task<Outcome> SendScrollParams(Context& ctx);

}  // namespace caption
