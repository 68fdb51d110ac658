/*
 * Sends a change of parameters as one frame, then any queued addresses as a block of their own,
 * with a wait after each write so the two go out in order.
 */
#include "picture/picture_params_send.h"

#include "protocol/frames.h"

namespace caption {

StoreKind storeOfSendMode(int sendMode) {
  if (sendMode == 4) return StoreKind::Temporary;
  if (sendMode == 5) return StoreKind::PowerOn;
  return StoreKind::LogoOrQr;
}

Result MovePicture(const SendContext& ctx, const PictureParamsRequest& request) {
  const auto target = resolveFor(ctx, request.target);
  if (!target) return targetRefused(request.target);
  if (!ctx.link.OpenLink()) return linkFailure(ctx);
  const AddressTarget& t = *target;
  ctx.link.SendBytes(PictureParamFrame(t, request.x, request.y, request.style, request.store));
  ctx.link.WaitSent();
  if (t.QueueCount() > 0) {
    ctx.link.SendBytes(QueueBlock(t));
    ctx.link.WaitSent();
  }
  Result result = closeWrites(ctx);
  if (result.sent()) ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  // Set after closeWrites because its return value fills the whole result; a broken port therefore
  // also reports its target.
  result.target = target;
  result.written = true;
  return result;
}

}  // namespace caption
