/*
 * Sends the restart frame, then the queue block if the target has queued addresses, and leaves
 * fault reporting to `closeAfterWrites`.
 */
#include "send/restart.h"

#include "protocol/frames.h"

namespace caption {

void Reset(const SendContext& ctx, const TargetChoice& choice) {
  const auto target = resolveFor(ctx, choice);
  if (!target || !ctx.link.OpenLink()) return;
  ctx.link.SendBytes(RestartFrame(*target));
  ctx.link.WaitSent();
  if (target->QueueCount() > 0) ctx.link.SendBytes(QueueBlock(*target));
  closeAfterWrites(ctx);
}

}  // namespace caption
