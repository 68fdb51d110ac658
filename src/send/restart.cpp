#include "send/restart.h"

#include "protocol/frames.h"

namespace caption {

void Reset(Context& ctx) {
  if (!openForTarget(ctx)) return;
  const AddressTarget& t = ctx.station.target;
  ctx.link.SendBytes(RestartFrame(t));
  ctx.link.WaitSent();
  if (t.QueueCount() > 0) ctx.link.SendBytes(QueueBlock(t));
  closeAfterWrites(ctx);
}

}  // namespace caption
