/*
 * Opens and closes the link around a single frame; a fault goes to the link's error report and is
 * not returned to the caller.
 */
#include "send/countdown.h"

#include "protocol/frames.h"

namespace caption {

void SendAutoClose(const SendContext& ctx, const AddressTarget& target, quint16 seconds, bool scrollText) {
  ctx.clock().sleepMs(20);
  if (!ctx.link.OpenLink()) return;
  ctx.link.SendBytes(AutoCloseFrame(target, seconds, scrollText));
  ctx.link.WaitSent();
  ctx.link.CloseLink();
  if (const int fault = ctx.link.fault(); fault != 0) ctx.link.ReportLinkError(fault);
}

}  // namespace caption
