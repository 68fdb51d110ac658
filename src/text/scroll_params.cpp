/*
 * Sends the scroll parameters as a frame and a block, then gathers the outcome in one `Result`.
 * The link's fault is read once, after both writes and before the success notice.
 */
#include "text/scroll_params.h"

#include "send/verify.h"

namespace caption {

Result SendScrollParams(const SendContext& ctx, const ScrollParamsRequest& request) {
  const auto target = resolveFor(ctx, request.delivery.target);
  if (!target) return targetRefused(request.delivery.target);
  if (!ctx.link.OpenLink()) {
    Result failed = linkFailure(ctx);
    failed.target = target;
    return failed;
  }
  ctx.link.SendBytes(ScrollParamsFrame(*target));
  ctx.clock().sleepMs(5);
  ctx.link.SendBytes(ScrollParamsBlock(request.params));
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    Result failed = linkFailure(ctx);
    failed.target = target;
    failed.written = true;
    return failed;
  }
  ShowNotice(ctx, QStringLiteral("设置完成！"), 1000);
  ctx.link.CloseLink();
  Result result;
  result.target = target;
  result.written = true;
  // The check runs after the link is closed. If the line fails in it, the outcome changes but
  // `written` stays true, as the parameters had gone out.
  const DeliveryCheck check = checkDelivery(ctx, request.delivery);
  result.failures = check.failures;
  result.failedAddresses = check.failed;
  if (check.linkFailed) {
    result.outcome = Outcome::LinkFailed;
    result.linkError = ctx.link.lastError();
  }
  return result;
}

}  // namespace caption
