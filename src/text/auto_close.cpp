/*
 * Sends the auto-close frame after a content; zero seconds returns false before the pause and
 * before the target is resolved.
 */
#include "text/auto_close.h"

namespace caption {

bool autoCloseText(const SendContext& ctx, const TargetChoice& choice, quint16 seconds, bool scrollText) {
  if (seconds == 0) return false;
  ctx.clock().sleepMs(100);
  const auto target = resolveFor(ctx, choice);
  if (!target) {
    ctx.op.hideNotice();
    return false;
  }
  SendAutoClose(ctx, *target, seconds, scrollText);
  return true;
}

}  // namespace caption
