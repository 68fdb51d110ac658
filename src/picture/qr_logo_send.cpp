#include "picture/qr_logo_send.h"

#include <QDir>
#include <cmath>

#include "send/restart.h"
#include "picture/static_picture.h"
#include "picture/text_render.h"
#include "picture/vertical_text.h"
#include "protocol/frames.h"
#include "station/numbers.h"
#include "send/countdown.h"

namespace caption {

namespace {

QString busyText() { return QStringLiteral("正在发送 …"); }

// Checks the settings both sends read first; an empty gray setting becomes "0". The requested
// height, or 0 after a refusal (message shown).
int requestedHeightOf(Context& ctx, QrPanel& p) {
  if (p.Text24[1].isEmpty()) p.Text24[1] = QStringLiteral("0");
  const int height = static_cast<int>(boxValue(p.Text24[0], kMaxFileSide));
  if (height < 1) showError(ctx, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间"));
  return height;
}

double graySetting(const QString& text) { return parseNumber(text).value_or(0.0); }

// After the load: events run, the busy notice, a failed load or a picture over a device limit
// refused with its message. True when the picture can be sent.
bool loadedWithinLimits(PictureContext& pctx, const LoadResult& loaded) {
  Context& ctx = pctx.ctx;
  ctx.clock().processEvents();
  ShowBusyNotice(ctx, busyText());
  if (loaded.status != LoadStatus::Loaded) {
    ctx.op.hideNotice();
    pctx.hideSecondaryWindow();
    showError(ctx, QStringLiteral("错误"), loadMessage(loaded));
    return false;
  }
  const LimitProblem problem = checkDeviceLimits(pctx.Picture1.width(), pctx.Picture1.height());
  if (problem == LimitProblem::None) return true;
  ctx.op.hideNotice();
  pctx.hideSecondaryWindow();
  tell(ctx.op, Icon::None, QString(), limitMessage(problem, LimitMessages::Picture));
  return false;
}

// Packs, sends in a `LogoDownloadFrame` with `style`, and finishes with the restart.
Outcome sendLogoPicture(PictureContext& pctx, qint64 threshold, quint8 style) {
  Context& ctx = pctx.ctx;
  const DeviceBitmap bitmap = PackDeviceBitmap(pctx.Picture1.image(), threshold);
  PictureTransfer transfer;
  transfer.header = [&](const AddressTarget& target) { return logoHeader(ctx.station, target, bitmap, style); };
  const Outcome sent = SendPicture(ctx, bitmap, transfer);
  if (sent != Outcome::Done) return sent;
  FinishPictureSend(pctx, [&ctx] { Reset(ctx); }, true);
  return Outcome::Done;
}

}  // namespace

qint64 qrThreshold(double gray) { return static_cast<qint64>(std::nearbyint(static_cast<double>(0xD75FFF) + 4096.0 * gray)); }

QString qrPicturePath(const Context& ctx) { return QDir(ctx.files.programDir()).filePath(QStringLiteral("EWM.bmp")); }

QrCaption qrCaptionOf(const QrPanel& panel, const QFont& boxFont) {
  QrCaption caption;
  caption.text = panel.Text26;
  if (!caption.text.isEmpty()) caption.lineCount = DisplayLineCount(WrapBox{panel.Text26, panel.Text26Width, boxFont});
  caption.fontName = (panel.Combo12 >= 0 && panel.Combo12 < panel.Combo12List.size()) ? panel.Combo12List[panel.Combo12] : QString();
  caption.size = std::max(1, static_cast<int>(boxValue(panel.Text7, 650)));
  return caption;
}

QByteArray logoHeader(const Station& station, const AddressTarget& target, const DeviceBitmap& bitmap, quint8 style) {
  const QrPanel& p = station.Frame8;
  PicturePlacement placement;
  placement.bytesPerRow = static_cast<quint8>(bitmap.bytesPerRow());
  placement.height = static_cast<quint16>(bitmap.height);
  placement.horizontalOffset = static_cast<quint16>(boxValue(p.Text14[0], 860));
  placement.verticalOffset = static_cast<quint16>(boxValue(p.Text14[1], 620));
  placement.style = style;
  placement.displaySeconds = secondsIn(station.Text15);
  return LogoDownloadFrame(target, placement, static_cast<quint16>(boxValue(p.Text24[2], 65535)),
                           static_cast<quint16>(boxValue(p.Text24[3], 65535)));
}

Outcome QrCodeDownload(PictureContext& pctx) {
  Context& ctx = pctx.ctx;
  QrPanel& p = ctx.station.Frame8;
  const int height = requestedHeightOf(ctx, p);
  if (height < 1) return Outcome::Stopped;
  const auto size = wholeValue(p.Text7);
  if (!size || *size < 1) {
    showError(ctx, QStringLiteral("错误"), QStringLiteral("文字大小必须在1到650之间"));
    return Outcome::Stopped;
  }
  pctx.Picture1.reset();
  const QString path = qrPicturePath(ctx);
  const QrPictureResult made = MakeQrPicture(p.Text27, path, height);
  if (made.problem != QrProblem::None) {
    showError(ctx, QStringLiteral("错误"), made.message);
    return Outcome::Stopped;
  }
  pctx.Picture1.emptyPicture();
  const LoadResult loaded = LoadQrPicture(pctx.Picture1, height, path, qrCaptionOf(p, QFont()));
  if (!loadedWithinLimits(pctx, loaded)) return Outcome::Stopped;
  return sendLogoPicture(pctx, qrThreshold(graySetting(p.Text24[1])), kQrStyleByte);
}

Outcome LogoDownload(PictureContext& pctx) {
  Context& ctx = pctx.ctx;
  QrPanel& p = ctx.station.Frame8;
  const int height = requestedHeightOf(ctx, p);
  if (height < 1) return Outcome::Stopped;
  pctx.Picture1.reset();
  const QString path = PickPictureFile(pctx);
  if (path.isEmpty()) return Outcome::Stopped;
  const LoadResult loaded = LoadScaledPicture(pctx.Picture1, height, path);
  if (!loadedWithinLimits(pctx, loaded)) return Outcome::Stopped;
  const quint8 style = StyleByte(static_cast<quint8>(std::clamp(p.Combo10, 0, 4)), static_cast<quint8>(std::clamp(p.Combo11, 0, 7)));
  return sendLogoPicture(pctx, pictureThreshold(graySetting(p.Text24[1])), style);
}

}  // namespace caption
