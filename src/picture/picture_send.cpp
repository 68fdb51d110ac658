/*
 * Carries a picture through the shared stages of a send. refuseLoadedPicture stops a failed load
 * or a surface over the device limits, SendPicture writes a header and then the bitmap rows, and
 * FinishPictureSend closes the link and collects the delivery findings. The header comes from a
 * callback because its frame needs the target, which SendPicture resolves first. After a
 * successful transfer the link is still open, and FinishPictureSend closes it.
 */
#include "picture/picture_send.h"

#include "picture/picture_file.h"
#include "protocol/frames.h"
#include "send/restart.h"
#include "send/verify.h"

namespace caption {

Result SendPicture(const SendContext& ctx, const TargetChoice& choice, const DeviceBitmap& bitmap,
                   const PictureTransfer& transfer) {
  const auto target = resolveFor(ctx, choice);
  if (!target) {
    ctx.op.hideNotice();
    return targetRefused(choice);
  }
  Result result;
  result.target = target;
  if (transfer.openLink && !ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    // This assignment replaces the whole result, so the target stored above has to be set again.
    result = linkFailure(ctx);
    result.target = target;
    return result;
  }
  ctx.clock().sleepMs(transfer.beforeHeaderMs);
  ctx.link.SendBytes(transfer.header(*target));
  ctx.clock().sleepMs(transfer.betweenMs);
  ctx.link.SendBytes(BitmapBlock(bitmap.rows));
  // Tested once, after both writes. The code is kept in a local so that it can still be reported
  // after CloseLink.
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    result = linkFailure(ctx);
    result.target = target;
    result.written = true;  // what went out before the port broke
    return result;
  }
  result.written = true;
  return result;
}

std::optional<Result> refuseLoadedPicture(const SendContext& ctx, const WorkSurface& surface,
                                          const LoadResult& loaded) {
  Icon icon = Icon::Error;
  QString title = QStringLiteral("错误");
  QString message;
  if (loaded.status != LoadStatus::Loaded) {
    message = loadMessage(loaded);
  } else {
    // Only a loaded picture gets here; returning nullopt lets the send go on with the busy notice
    // untouched.
    const LimitProblem problem = checkDeviceLimits(surface.width(), surface.height());
    if (problem == LimitProblem::None) return std::nullopt;
    icon = Icon::None;
    title.clear();
    message = limitMessage(problem, LimitMessages::Picture);
  }
  ctx.op.hideNotice();
  return refuse(ctx, icon, title, message);
}

void FinishPictureSend(const SendContext& ctx, WorkSurface& surface, const Delivery& delivery,
                       const PictureFinish& finish, Result& result) {
  result.countdownStarted = finish.displaySeconds > 0;
  ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
  ctx.link.CloseLink();
  // Runs once the link is closed, and its findings are stored before Reset restarts the target.
  const DeliveryCheck check = checkDelivery(ctx, delivery);
  result.failures = check.failures;
  result.failedAddresses = check.failed;
  if (finish.restart) Reset(ctx, delivery.target);
  if (finish.emptySurface) surface.emptyPicture();
}

namespace {

// Where and how a loaded bitmap shows: its size from the bitmap, the rest from the panel.
PicturePlacement placementOf(const DeviceBitmap& bitmap, const PictureShow& show) {
  PicturePlacement placement;
  // The row length must fit one byte: 256 would wrap to 0 without an error.
  placement.bytesPerRow = static_cast<quint8>(bitmap.bytesPerRow());
  placement.height = static_cast<quint16>(bitmap.height);
  placement.horizontalOffset = show.x;
  placement.verticalOffset = show.y;
  placement.style = show.style;
  placement.displaySeconds = show.displaySeconds;
  return placement;
}

}  // namespace

QByteArray staticPictureHeader(const AddressTarget& target, const DeviceBitmap& bitmap, const PictureShow& show,
                               bool powerOn) {
  return PictureDownloadFrame(target, placementOf(bitmap, show), powerOn ? StoreKind::PowerOn : StoreKind::Temporary);
}

QByteArray logoHeader(const AddressTarget& target, const DeviceBitmap& bitmap, const PictureShow& show,
                      const LogoTiming& timing) {
  return LogoDownloadFrame(target, placementOf(bitmap, show), timing.pause, timing.showTime);
}

}  // namespace caption
