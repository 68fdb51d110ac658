#include "picture/picture_params_send.h"

#include <algorithm>

#include "protocol/frames.h"
#include "station/numbers.h"

namespace caption {

namespace {

quint8 styleOf(int brightness, int background) {
  return StyleByte(static_cast<quint8>(std::clamp(brightness, 0, 4)), static_cast<quint8>(std::clamp(background, 0, 7)));
}

}  // namespace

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
  const int fault = ctx.link.fault();
  ctx.link.CloseLink();
  Result result;
  if (fault != 0) {
    ctx.link.ReportLinkError(fault);
    result = linkFailure(ctx);
  } else {
    ShowNotice(ctx, QStringLiteral("操作完成"), 1000);
  }
  result.target = target;
  result.written = true;
  return result;
}

Outcome SendPictureParams(Context& ctx, quint16 horizontalOffset, quint16 verticalOffset, quint8 style) {
  const PictureParamsRequest request{targetChoiceOf(ctx.station), horizontalOffset, verticalOffset, style,
                                     storeOfSendMode(ctx.station.SendMode())};
  const Result result = MovePicture(ctx, request);
  if (result.target) ctx.station.target = *result.target;
  return result.outcome;
}

Outcome ChangeStaticPictureParams(Context& ctx) {
  const PicturePanel& p = ctx.station.Frame12;
  return SendPictureParams(ctx, static_cast<quint16>(boxValue(p.Text22, 860)), static_cast<quint16>(boxValue(p.Text9, 620)),
                           styleOf(p.Combo27, p.Combo13));
}

Outcome ChangeQrPictureParams(Context& ctx) {
  const QrPanel& p = ctx.station.Frame8;
  return SendPictureParams(ctx, static_cast<quint16>(boxValue(p.Text14[0], 860)),
                           static_cast<quint16>(boxValue(p.Text14[1], 620)), styleOf(p.Combo10, p.Combo11));
}

}  // namespace caption
