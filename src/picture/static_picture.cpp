/*
 * Sends a picture file or a rendered text to the static picture store. Both sends fill the shared
 * work surface, pack it into a device bitmap and transmit it with a header built for each target.
 * The text send opens the link itself before rendering, so its stops before and during the
 * transfer have to close it again, while the file send leaves the opening to the transfer.
 */
#include "picture/static_picture.h"

#include "picture/picture_file.h"

namespace caption {

namespace {

QString busyText() { return QStringLiteral("正在发送 …"); }

// Ends a text picture send that stops before sending: the message, the secondary window
// hidden, the link that the send opened closed again.
Result stopTextSend(const SendContext& ctx, Icon icon, const QString& title, const QString& message) {
  ctx.op.hideNotice();
  Result stopped = refuse(ctx, icon, title, message);
  ctx.link.CloseLink();
  return stopped;
}

}  // namespace

QString pictureFileFilter() {
  return QStringLiteral("All files (*.bmp *.gif *.jpg *.ico *.jpeg *.png)");
}

Result SendPictureFile(const SendContext& ctx, WorkSurface& surface, const PictureFileRequest& request) {
  if (request.height < 1)
    return refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间"));
  surface.reset();
  if (request.path.isEmpty()) return Result{Outcome::Stopped};

  // A height above kMaxFileSide is not refused but loaded at that cap.
  const LoadResult loaded = LoadScaledPicture(surface, std::min(request.height, kMaxFileSide), request.path);
  ShowBusyNotice(ctx, busyText());
  if (auto refused = refuseLoadedPicture(ctx, surface, loaded)) return *refused;

  const DeviceBitmap bitmap = PackDeviceBitmap(surface.image(), pictureThreshold(request.gray));
  PictureTransfer transfer;
  transfer.header = [&](const AddressTarget& target) {
    return staticPictureHeader(target, bitmap, request.show, request.powerOn);
  };
  Result result = SendPicture(ctx, request.delivery.target, bitmap, transfer);
  if (!result.sent()) return result;
  FinishPictureSend(ctx, surface, request.delivery, {request.show.displaySeconds, false, true}, result);
  return result;
}

Result SendTextPicture(const SendContext& ctx, WorkSurface& surface, const TextPictureRequest& request) {
  // Nothing is open and no notice is up yet, so this failure needs no cleanup.
  if (!ctx.link.OpenLink()) return linkFailure(ctx);
  ShowBusyNotice(ctx, busyText());
  surface.emptyPicture();

  // renderFont raises a size below 1 to one pixel, while the picture height is computed from the
  // raw size; stopping here keeps the two from disagreeing.
  if (request.text.size < 1)
    return stopTextSend(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("字符点阵必须在1到514之间"));
  RenderTextPicture(surface, request.text);

  // Has to come before packing: an oversized text leaves a surface that has a size but holds no
  // pixels.
  const LimitProblem problem = checkDeviceLimits(surface.width(), surface.height());
  if (problem != LimitProblem::None)
    return stopTextSend(ctx, Icon::None, QString(), limitMessage(problem, LimitMessages::Text));
  // Width is 0 when no ink was found, as for a text of spaces. Height is 0 when negative extra
  // rows use it up: one line of size 32 with -32 extra rows.
  if (surface.width() == 0 || surface.height() == 0)
    return stopTextSend(ctx, Icon::Error, QStringLiteral("错误"),
                        QStringLiteral("字符转换成图片后没有可显示的内容，请检查文字、字体和字符点阵"));

  ShowBusyNotice(ctx, busyText());
  const DeviceBitmap bitmap = PackDeviceBitmap(surface.image(), kTextThreshold);
  PictureTransfer transfer;
  transfer.header = [&](const AddressTarget& target) {
    return staticPictureHeader(target, bitmap, request.show, request.powerOn);
  };
  // The link is already open from the top of this function, so the transfer must not open it
  // again.
  transfer.openLink = false;
  transfer.beforeHeaderMs = 0;
  transfer.betweenMs = 20;
  Result result = SendPicture(ctx, request.delivery.target, bitmap, transfer);
  if (result.outcome == Outcome::Stopped) {
    ctx.link.CloseLink();
  }
  if (!result.sent()) return result;
  // The last flag is false here, so the rendered text stays on the surface; the file send passes
  // true and empties it.
  FinishPictureSend(ctx, surface, request.delivery, {request.show.displaySeconds, false, false}, result);
  return result;
}

}  // namespace caption
