/*
 * Sends a QR code or a logo picture to the logo store. Each send checks its request, loads its
 * picture onto the shared work surface and hands over to one common tail that packs the surface,
 * transmits it and finishes with a restart. The surface carries the picture between these steps,
 * so the load has to come before the tail.
 */
#include "picture/qr_logo_send.h"

#include <QDir>
#include <cmath>

#include "picture/picture_file.h"
#include "protocol/frames.h"

namespace caption {

namespace {

QString busyText() { return QStringLiteral("正在发送 …"); }

Result refuseHeight(const SendContext& ctx) {
  return refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间"));
}

// After the load: events run, the busy notice, then packs, sends in a `LogoDownloadFrame` and
// finishes with the restart; a failed load or a picture over a device limit is refused.
Result sendLoaded(const SendContext& ctx, WorkSurface& surface, const LoadResult& loaded, const Delivery& delivery,
                  qint64 threshold, const PictureShow& show, const LogoTiming& timing) {
  ShowBusyNotice(ctx, busyText());
  if (auto refused = refuseLoadedPicture(ctx, surface, loaded)) return *refused;
  const DeviceBitmap bitmap = PackDeviceBitmap(surface.image(), threshold);
  PictureTransfer transfer;
  // Built for each target address from references to locals and parameters, so the transfer must
  // not be used after this function returns.
  transfer.header = [&](const AddressTarget& target) { return logoHeader(target, bitmap, show, timing); };
  Result result = SendPicture(ctx, delivery.target, bitmap, transfer);
  // A picture that did not go out gets no restart, and the surface keeps it.
  if (!result.sent()) return result;
  FinishPictureSend(ctx, surface, delivery, {show.displaySeconds, true, true}, result);
  return result;
}

}  // namespace

// One gray step moves the threshold by 0x1000: gray 0 gives 0xD75FFF and gray -650 gives 0xAEBFFF.
// The result is not clamped, so the caller keeps the range.
qint64 qrThreshold(double gray) { return static_cast<qint64>(std::nearbyint(static_cast<double>(0xD75FFF) + 4096.0 * gray)); }

QString qrPicturePath(const QString& programDir) { return QDir(programDir).filePath(QStringLiteral("EWM.bmp")); }

Result SendQrCode(const SendContext& ctx, WorkSurface& surface, const QrCodeRequest& request) {
  // Both range checks come before the reset, so a refused value leaves the surface as it was.
  if (request.height < 1) return refuseHeight(ctx);
  if (request.caption.size < 1)
    return refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("文字大小必须在1到650之间"));
  surface.reset();
  const QString path = qrPicturePath(ctx.programDir);
  const QrPictureResult made = MakeQrPicture(request.text, path, request.height);
  if (made.problem != QrProblem::None) return refuse(ctx, Icon::Error, QStringLiteral("错误"), made.message);
  surface.emptyPicture();
  const LoadResult loaded = LoadQrPicture(surface, request.height, path, request.caption);
  PictureShow show = request.show;
  // The request's own style is overridden in a copy; its other display settings go out unchanged.
  show.style = kQrStyleByte;
  return sendLoaded(ctx, surface, loaded, request.delivery, qrThreshold(request.gray), show, request.timing);
}

Result SendLogo(const SendContext& ctx, WorkSurface& surface, const LogoRequest& request) {
  if (request.height < 1) return refuseHeight(ctx);
  surface.reset();
  if (request.path.isEmpty()) return Result{Outcome::Stopped};
  const LoadResult loaded = LoadScaledPicture(surface, request.height, request.path);
  return sendLoaded(ctx, surface, loaded, request.delivery, pictureThreshold(request.gray), request.show,
                    request.timing);
}

}  // namespace caption
