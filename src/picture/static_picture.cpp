#include "picture/static_picture.h"

#include "picture/picture_file.h"
#include "picture/text_render.h"
#include "station/numbers.h"

namespace caption {

namespace {

QString busyText() { return QStringLiteral("正在发送 …"); }

// The gray setting g of `Text23`; a lone sign (accepted while typing) counts as 0.
double graySetting(const QString& text) { return parseNumber(text).value_or(0.0); }

// Refuses a picture over a device limit: the busy notice and `Form2` hidden, events run, the
// message (OK, no icon, empty title). True when the picture is within the limits.
bool withinPictureLimits(PictureContext& pctx) {
  const LimitProblem problem = checkDeviceLimits(pctx.Picture1.width(), pctx.Picture1.height());
  if (problem == LimitProblem::None) return true;
  pctx.ctx.op.hideNotice();
  pctx.hideSecondaryWindow();
  tell(pctx.ctx.op, Icon::None, QString(), limitMessage(problem, LimitMessages::Picture));
  return false;
}

// Ends a character download that stops before sending: the message, `Form2` hidden, the link
// that the send opened closed again.
Outcome stopTextSend(PictureContext& pctx, Icon icon, const QString& title, const QString& message) {
  Context& ctx = pctx.ctx;
  ctx.op.hideNotice();
  tell(ctx.op, icon, title, message);
  pctx.hideSecondaryWindow();
  ctx.link.CloseLink();
  return Outcome::Stopped;
}

}  // namespace

QString pictureFileFilter() {
  return QStringLiteral("All files (*.bmp *.gif *.jpg *.ico *.jpeg *.png)");
}

QString PickPictureFile(PictureContext& pctx) {
  if (!pctx.pickFile) return {};
  return pctx.pickFile(pctx.ctx.files.programDir(), pictureFileFilter());
}

Outcome PictureDownload(PictureContext& pctx) {
  Context& ctx = pctx.ctx;
  Station& st = ctx.station;
  PicturePanel& p = st.Frame12;
  if (p.Text23.isEmpty()) p.Text23 = QStringLiteral("0");
  const int requestedHeight = static_cast<int>(boxValue(p.Text5, kMaxFileSide));
  if (requestedHeight < 1) {
    showError(ctx, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间"));
    return Outcome::Stopped;
  }
  pctx.Picture1.reset();
  const QString path = PickPictureFile(pctx);
  if (path.isEmpty()) return Outcome::Stopped;

  const LoadResult loaded = LoadScaledPicture(pctx.Picture1, requestedHeight, path);
  ctx.clock().processEvents();
  ShowBusyNotice(ctx, busyText());
  if (loaded.status != LoadStatus::Loaded) {
    ctx.op.hideNotice();
    pctx.hideSecondaryWindow();
    showError(ctx, QStringLiteral("错误"), loadMessage(loaded));
    return Outcome::Stopped;
  }
  if (!withinPictureLimits(pctx)) return Outcome::Stopped;

  const DeviceBitmap bitmap = PackDeviceBitmap(pctx.Picture1.image(), pictureThreshold(graySetting(p.Text23)));
  PictureTransfer transfer;
  transfer.header = [&](const AddressTarget& target) { return staticPictureHeader(st, target, bitmap); };
  const Outcome sent = SendPicture(ctx, bitmap, transfer);
  if (sent != Outcome::Done) return sent;
  FinishPictureSend(pctx, {}, true);
  return Outcome::Done;
}

Outcome CharacterDownload(PictureContext& pctx) {
  Context& ctx = pctx.ctx;
  Station& st = ctx.station;
  PicturePanel& p = st.Frame12;
  if (!ctx.link.OpenLink()) return Outcome::LinkFailed;
  if (p.Text23.isEmpty()) p.Text23 = QStringLiteral("0");
  ShowBusyNotice(ctx, busyText());
  pctx.Picture1.emptyPicture();

  TextPicture text;
  text.text = st.Text13;
  text.fontName = fontNameOf(p);
  text.size = static_cast<int>(boxValue(p.Text12, 514));
  text.extraRows = std::clamp(p.Combo17, 0, 60);
  text.verticalOffset = verticalOffsetOf(std::clamp(p.Combo15, 0, 120));
  text.lineSpacing = std::clamp(p.Combo4, 0, 16);
  text.bold = p.Check4;
  if (text.size < 1)
    return stopTextSend(pctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("字符点阵必须在1到514之间"));
  RenderTextPicture(pctx.Picture1, text);

  const LimitProblem problem = checkDeviceLimits(pctx.Picture1.width(), pctx.Picture1.height());
  if (problem != LimitProblem::None)
    return stopTextSend(pctx, Icon::None, QString(), limitMessage(problem, LimitMessages::Text));
  if (pctx.Picture1.width() == 0 || pctx.Picture1.height() == 0)
    return stopTextSend(pctx, Icon::Error, QStringLiteral("错误"),
                        QStringLiteral("字符转换成图片后没有可显示的内容，请检查文字、字体和字符点阵"));

  ShowBusyNotice(ctx, busyText());
  const DeviceBitmap bitmap = PackDeviceBitmap(pctx.Picture1.image(), kTextThreshold);
  PictureTransfer transfer;
  transfer.header = [&](const AddressTarget& target) { return staticPictureHeader(st, target, bitmap); };
  transfer.openLink = false;
  transfer.beforeHeaderMs = 0;
  transfer.betweenMs = 20;
  const Outcome sent = SendPicture(ctx, bitmap, transfer);
  if (sent == Outcome::Stopped) {
    pctx.hideSecondaryWindow();
    ctx.link.CloseLink();
  }
  if (sent != Outcome::Done) return sent;
  ctx.op.restoreMainWindow();
  ctx.clock().processEvents();
  FinishPictureSend(pctx, {}, false);
  return Outcome::Done;
}

Conversion convertPictureFile(const QString& path, int requestedHeight, qint64 threshold) {
  WorkSurface surface;
  const LoadResult loaded = LoadScaledPicture(surface, requestedHeight, path);
  if (loaded.status != LoadStatus::Loaded) return {loadMessage(loaded), false, {}};
  const LimitProblem problem = checkDeviceLimits(surface.width(), surface.height());
  if (problem != LimitProblem::None) return {limitMessage(problem, LimitMessages::Picture), true, {}};
  return {QString(), false, PackDeviceBitmap(surface.image(), threshold)};
}

QByteArray pbmOf(const DeviceBitmap& bitmap) {
  QByteArray out = "P4\n" + QByteArray::number(bitmap.width) + ' ' + QByteArray::number(bitmap.height) + '\n';
  out += bitmap.rows;
  return out;
}

}  // namespace caption
