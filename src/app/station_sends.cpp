/*
 * Runs the window's picture, text, QR code and logo downloads. Each fills an empty number box with
 * "0", builds its request from the Station, sends it, and passes the result through kept(), which
 * writes the target and countdown back to the Station. The picture and logo downloads also need a
 * file, and they stop before sending when the height is below 1 or no file is picked.
 */
#include "app/station_sends.h"

#include <QFont>

#include "app/station_requests.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "station/auto_close_countdown.h"

namespace caption {

namespace {

Result refuseHeight(Context& ctx) {
  return refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间"));
}

Result kept(Station& station, const Result& result) {
  keepResult(station, result, true);
  return result;
}

}  // namespace

// A result without a target leaves the former one standing, and the countdown is touched only when
// the send asked for it.
void keepResult(Station& station, const Result& result, bool onPicture) {
  if (result.target) station.target = *result.target;
  if (result.countdownStarted) startCountdown(station, onPicture);
}

QString PickPictureFile(PictureContext& pctx) {
  // Without a picker the path is empty, which the callers treat like a cancelled choice.
  if (!pctx.pickFile) return {};
  return pctx.pickFile(pctx.ctx.files.programDir(), pictureFileFilter());
}

Result PictureDownload(PictureContext& pctx) {
  Context& ctx = pctx.ctx;
  Station& st = ctx.station;
  if (st.Frame12.Text23.isEmpty()) st.Frame12.Text23 = QStringLiteral("0");
  // Built without a path just to learn the height, so that a bad height is refused before the
  // operator is asked for a file. The request that is sent is built again with the path.
  const PictureFileRequest unchosen = pictureFileRequestOf(st, QString());
  if (unchosen.height < 1) return refuseHeight(ctx);
  // Dropped after the height check but before the choice: a refused height keeps the old picture,
  // a cancelled choice leaves none.
  pctx.Picture1.reset();
  const QString path = PickPictureFile(pctx);
  if (path.isEmpty()) return Result{Outcome::Stopped};
  return kept(st, SendPictureFile(ctx, pctx.Picture1, pictureFileRequestOf(st, path)));
}

Result CharacterDownload(PictureContext& pctx) {
  Station& st = pctx.ctx.station;
  if (st.Frame12.Text23.isEmpty()) st.Frame12.Text23 = QStringLiteral("0");
  return kept(st, SendTextPicture(pctx.ctx, pctx.Picture1, textPictureRequestOf(st)));
}

Result QrCodeDownload(PictureContext& pctx) {
  Station& st = pctx.ctx.station;
  if (st.Frame8.Text24[1].isEmpty()) st.Frame8.Text24[1] = QStringLiteral("0");
  // The caption's display lines are counted in the application's default font.
  return kept(st, SendQrCode(pctx.ctx, pctx.Picture1, qrCodeRequestOf(st, QFont())));
}

Result LogoDownload(PictureContext& pctx) {
  Context& ctx = pctx.ctx;
  Station& st = ctx.station;
  if (st.Frame8.Text24[1].isEmpty()) st.Frame8.Text24[1] = QStringLiteral("0");
  // Same order as in PictureDownload(): the height is checked while the old picture is still held.
  if (logoRequestOf(st, QString()).height < 1) return refuseHeight(ctx);
  pctx.Picture1.reset();
  const QString path = PickPictureFile(pctx);
  if (path.isEmpty()) return Result{Outcome::Stopped};
  return kept(st, SendLogo(ctx, pctx.Picture1, logoRequestOf(st, path)));
}

}  // namespace caption
