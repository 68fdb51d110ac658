/*
 * Runs the picture clicks from the panel's boxes to the finished send. Each click fills an empty
 * gray box with "0", builds a request by value and passes a job to one shared send, which runs it
 * on the line with the work surface. The two file clicks also check the height and ask for a path
 * before that. When the line answers, the shared target, the countdown and the last-operation line
 * are updated from the result.
 */
#include "window_sends/picture_sends.h"

#include <QFont>

#include "window_sends/requests.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "window_model/auto_close_countdown.h"

namespace caption {

namespace {

Result refuseHeight(Context& ctx) {
  return refuse(ctx.op, Icon::Error, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间"));
}

// The send of `job` on the line, drawing on the work surface, and what the window keeps of it.
template <class Job>
Task<Result> sendPicture(PictureContext pctx, Job job) {
  // Reached after the height check and the file dialog, so a refused or cancelled click never
  // triggers it.
  if (pctx.beforeSend) pctx.beforeSend();
  // The job gets the surface by pointer, so the surface must outlive the send.
  WorkSurface* surface = &pctx.Picture1;
  Task<Result> sent = onLine(pctx.ctx, [surface, job](const SendContext& line) { return job(line, *surface); });
  const Result result = co_await sent;
  keepResult(pctx.ctx.station, result, true);
  co_return result;
}

}  // namespace

void keepResult(Station& station, const Result& result, bool onPicture) {
  if (result.target) station.target = *result.target;
  if (result.countdownStarted) startCountdown(station, onPicture);
  keepDeliveryOutcome(station, result);
}

QString deliveryOutcomeLine(const AddressTarget& target, const QByteArray& failed) {
  // A non-empty queue takes precedence over the single address, so the count shown is the queue's
  // length, or 1 without a queue.
  const QByteArray asked = target.QueueCount() > 0 ? target.AddressQueue : QByteArray(1, static_cast<char>(target.TargetAddress));
  if (failed.isEmpty())
    return asked.size() == 1 ? QStringLiteral("发送校验：地址 %1 已确认收到").arg(static_cast<quint8>(asked[0]))
                             : QStringLiteral("发送校验：全部 %1 台已确认收到").arg(asked.size());
  QStringList silent;
  // The cast keeps addresses above 127 positive where char is signed: 200 would otherwise be
  // listed as -56.
  for (char a : failed) silent << QString::number(static_cast<quint8>(a));
  return QStringLiteral("发送校验：%1 台中 %2 台未确认收到：地址 %3")
      .arg(asked.size())
      .arg(failed.size())
      .arg(silent.join(QStringLiteral(", ")));
}

void keepDeliveryOutcome(Station& station, const Result& result) {
  // A stopped or failed send leaves the last-operation line alone, since an empty failure list
  // would then read as if the devices had confirmed.
  if (result.outcome != Outcome::Done || !station.Check1 || !result.target) return;
  const AddressTarget& target = *result.target;
  if (target.TargetAddress == kBroadcast && target.QueueCount() == 0) return;  // never checked
  station.Label19 = deliveryOutcomeLine(target, result.failedAddresses);
}

QString PickPictureFile(const PictureContext& pctx) {
  if (!pctx.pickFile) return {};
  return pctx.pickFile(pctx.ctx.files.programDir(), pictureFileFilter());
}

Task<Result> PictureDownload(PictureContext pctx) {
  Context& ctx = pctx.ctx;
  Station& st = ctx.station;
  if (st.Frame12.Text23.isEmpty()) st.Frame12.Text23 = QStringLiteral("0");
  // Built without a path just to test the height, so that a bad height is refused before the
  // surface is cleared or the dialog opens.
  const PictureFileRequest unchosen = pictureFileRequestOf(st, QString());
  if (unchosen.height < 1) co_return refuseHeight(ctx);
  // Cleared before the dialog, so a cancel leaves the surface cleared too. It must not move past
  // the handover to the line, where the worker draws on it.
  pctx.Picture1.reset();
  const QString path = PickPictureFile(pctx);
  if (path.isEmpty()) co_return Result{Outcome::Stopped};
  // Built afresh after the dialog, so it carries the path and the settings as they stand now.
  const PictureFileRequest request = pictureFileRequestOf(st, path);
  Task<Result> sent = sendPicture(pctx, [request](const SendContext& line, WorkSurface& surface) {
    return SendPictureFile(line, surface, request);
  });
  co_return co_await sent;
}

Task<Result> CharacterDownload(PictureContext pctx) {
  Station& st = pctx.ctx.station;
  if (st.Frame12.Text23.isEmpty()) st.Frame12.Text23 = QStringLiteral("0");
  const TextPictureRequest request = textPictureRequestOf(st);
  Task<Result> sent = sendPicture(pctx, [request](const SendContext& line, WorkSurface& surface) {
    return SendTextPicture(line, surface, request);
  });
  co_return co_await sent;
}

Task<Result> QrCodeDownload(PictureContext pctx) {
  Station& st = pctx.ctx.station;
  if (st.Frame8.Text24[1].isEmpty()) st.Frame8.Text24[1] = QStringLiteral("0");
  // The caption's display lines are counted in the application's default font.
  const QrCodeRequest request = qrCodeRequestOf(st, QFont());
  Task<Result> sent = sendPicture(pctx, [request](const SendContext& line, WorkSurface& surface) {
    return SendQrCode(line, surface, request);
  });
  co_return co_await sent;
}

Task<Result> LogoDownload(PictureContext pctx) {
  Context& ctx = pctx.ctx;
  Station& st = ctx.station;
  if (st.Frame8.Text24[1].isEmpty()) st.Frame8.Text24[1] = QStringLiteral("0");
  // Same order as in PictureDownload, but with the height and gray boxes of the QR panel, which
  // the logo shares with the QR code.
  if (logoRequestOf(st, QString()).height < 1) co_return refuseHeight(ctx);
  pctx.Picture1.reset();
  const QString path = PickPictureFile(pctx);
  if (path.isEmpty()) co_return Result{Outcome::Stopped};
  const LogoRequest request = logoRequestOf(st, path);
  Task<Result> sent = sendPicture(pctx, [request](const SendContext& line, WorkSurface& surface) {
    return SendLogo(line, surface, request);
  });
  co_return co_await sent;
}

}  // namespace caption
