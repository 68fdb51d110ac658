#include "picture/picture_send.h"

#include "protocol/frames.h"
#include "station/numbers.h"
#include "send/countdown.h"
#include "send/verify.h"

namespace caption {

void PictureContext::hideSecondaryWindow() {
  ctx.station.Form2Visible = false;
  if (hideForm2) hideForm2();
  ctx.clock().processEvents();
}

Outcome SendPicture(Context& ctx, const DeviceBitmap& bitmap, const PictureTransfer& transfer) {
  if (!ResolveAddressTarget(ctx)) {
    ctx.op.hideNotice();
    return Outcome::Stopped;
  }
  if (transfer.openLink && !ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  ctx.clock().sleepMs(transfer.beforeHeaderMs);
  ctx.link.SendBytes(transfer.header(ctx.station.target));
  ctx.clock().sleepMs(transfer.betweenMs);
  ctx.link.SendBytes(BitmapBlock(bitmap.rows));
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    return Outcome::LinkFailed;
  }
  return Outcome::Done;
}

void FinishPictureSend(PictureContext& pctx, const std::function<void()>& deviceReset, bool emptySurface) {
  Context& ctx = pctx.ctx;
  pctx.hideSecondaryWindow();
  ctx.op.setMainWindowEnabled(false);
  if (secondsIn(ctx.station.Text15) > 0) startCountdown(ctx.station, true);
  ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
  ctx.op.setMainWindowEnabled(true);
  ctx.op.restoreMainWindow();
  ctx.clock().processEvents();
  ctx.link.CloseLink();
  TestOK(ctx);
  if (deviceReset) deviceReset();
  if (emptySurface) {
    ctx.op.restoreMainWindow();
    pctx.Picture1.emptyPicture();
  }
}

QByteArray staticPictureHeader(const Station& station, const AddressTarget& target, const DeviceBitmap& bitmap) {
  const PicturePanel& p = station.Frame12;
  PicturePlacement placement;
  placement.bytesPerRow = static_cast<quint8>(bitmap.bytesPerRow());
  placement.height = static_cast<quint16>(bitmap.height);
  placement.horizontalOffset = static_cast<quint16>(boxValue(p.Text22, 860));
  placement.verticalOffset = static_cast<quint16>(boxValue(p.Text9, 620));
  placement.style = StyleByte(static_cast<quint8>(std::clamp(p.Combo27, 0, 4)), static_cast<quint8>(std::clamp(p.Combo13, 0, 7)));
  placement.displaySeconds = secondsIn(station.Text15);
  const StoreKind store = station.SendMode() == 5 ? StoreKind::PowerOn : StoreKind::Temporary;
  return PictureDownloadFrame(target, placement, store);
}

}  // namespace caption
