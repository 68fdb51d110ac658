#include "text/auto_close.h"

#include "protocol/frames.h"
#include "send/countdown.h"

namespace caption {

void FinishTextSend(Context& ctx) {
  Station& st = ctx.station;
  const quint16 seconds = secondsIn(st.Text18);
  if (seconds == 0) return;
  st.countdown.CountdownOnPicture = false;
  ctx.clock().sleepMs(100);
  if (!ResolveAddressTarget(ctx)) {
    ctx.op.hideNotice();
    return;
  }
  SendAutoClose(ctx, st.target, seconds);
  if (st.SendMode() < 4) startCountdown(st, false);
}

}  // namespace caption
