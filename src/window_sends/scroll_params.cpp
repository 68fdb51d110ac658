/*
 * Fills an empty box where a fallback exists, turns the station into a request and sends it on the
 * line, with the values file kept beside the send. The request is captured by value, so the send
 * works from what the boxes held at the click.
 */
#include "window_sends/scroll_params.h"

#include "window_sends/picture_sends.h"
#include "window_sends/requests.h"
#include "window_model/validation.h"

namespace caption {

ScrollParamsRequest scrollParamsRequestOf(const Station& station) {
  return ScrollParamsRequest{deliveryOf(station), scrollParamsOf(station)};
}

Result SendAndSaveScrollParams(const SendContext& ctx, const SaveFiles& files, const ScrollParamsRequest& request) {
  files.ensureSavefiles();
  const Result result = SendScrollParams(ctx, request);
  if (result.target && request.params.save) writeGdcs(files, request.params);
  return result;
}

Task<Outcome> SendScrollParams(Context& ctx) {
  Station& st = ctx.station;
  if (st.Text16.isEmpty()) {
    showError(ctx.op, QStringLiteral("错误"), QStringLiteral("滚动垂直位置的参数不能为空"));
    co_return Outcome::Stopped;
  }
  if (st.Text17.isEmpty()) st.Text17 = ruleOf(Box::Text17).notNumberReset.toString();
  // Built only now, so that it carries the fallback just put in `Text17`.
  const ScrollParamsRequest request = scrollParamsRequestOf(st);
  const SaveFiles* files = &ctx.files;
  Task<Result> sent =
      onLine(ctx, [files, request](const SendContext& line) { return SendAndSaveScrollParams(line, *files, request); });
  const Result result = co_await sent;
  // A send that resolved no target leaves the shared one alone.
  if (result.target) st.target = *result.target;
  keepDeliveryOutcome(st, result);
  co_return result.outcome;
}

}  // namespace caption
