#pragma once
// The delivery check after a content send: each target is asked whether the content arrived.

#include <QString>

#include "send/send_steps.h"

namespace caption {

// `TestOK`: with `Check1` ticked and an address mode other than broadcast, sends the 0xD2 query
// to each target (the checked rows, or the specified address) and waits 100 ms for one byte.
// Returns the failure list: each address that answered another byte than 0x00 followed by ",",
// each silent one followed by ", ", in target order; shown in a box titled
// "以下为没有发送成功的设备地址码" when not empty. The shared target is not changed.
// `linkFailed` (optional) tells whether the port could not be opened or broke during the check
// (the link's message was shown); the list is then empty or incomplete.
QString TestOK(Context& ctx, bool* linkFailed = nullptr);

}  // namespace caption
