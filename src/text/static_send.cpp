/*
 * Lays out a static text, encodes it and sends it. `SendStaticMessage` checks the text, resolves
 * the target and opens the link before the layout, so a link that will not open is reported
 * without any layout box. An empty layout stops the send; otherwise `SendStaticText` encodes the
 * laid-out lines, writes frame and block and ends in `finishStaticWrites`. The delivery check and
 * the auto-close follow only if the link held.
 */
#include "text/static_send.h"

#include <algorithm>

#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "send/verify.h"
#include "text/auto_close.h"
#include "text/scroll_send.h"

namespace caption {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Step 3 of the layout: a CR (with the LF after it) starts a new line; any other character
// counts one, and a line already holding `perLine` characters is broken before it.
QString wrapLines(const QString& text, int perLine) {
  QString out;
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == QLatin1Char('\r')) {
      out += kCrLf;
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;  // a lone CR keeps what follows
      count = 0;
      continue;
    }
    if (++count > perLine) {
      out += kCrLf;
      // The character that did not fit opens the new line, so the count restarts at 1, not 0.
      count = 1;
    }
    out += ch;
  }
  return out;
}

// Ends the writes of a send: the link's fault if one broke the port, else the notice.
Outcome finishStaticWrites(const SendContext& ctx) {
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    return Outcome::LinkFailed;
  }
  ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
  ctx.link.CloseLink();
  return Outcome::Done;
}

QString dotBufferMessage() {
  return QStringLiteral("输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距");
}

}  // namespace

// Any mode other than 3 gets the second font. The numbers depend on each other and must change
// together: 32 × 4 = 128 and 48 × 6 = 288, and both 24 × 32 and 16 × 48 make 768.
StaticFont staticFontOf(int mode) {
  if (mode == 3) return StaticFont{24, 32, 128, 4};
  return StaticFont{16, 48, 288, 6};
}

StaticLayout layoutStatic(const QString& text, const StaticFont& font, int spacing) {
  QString t = text;
  // One closing line break is dropped, as it would add an empty last line to the measures below.
  if (t.size() > 1 && t.endsWith(kCrLf)) t.chop(2);
  const QString twoBreaks = kCrLf + kCrLf;
  // Each pass halves a run of breaks, rounding up, so two passes bring up to four down to one (4,
  // 2, 1), while five leave two (5, 3, 2).
  t.replace(twoBreaks, kCrLf);
  t.replace(twoBreaks, kCrLf);

  StaticLayout layout;
  layout.text = wrapLines(t, font.perLine);
  const QStringList lines = layout.text.split(kCrLf);
  layout.lines = static_cast<int>(lines.size());
  for (const QString& line : lines) layout.width = std::max(layout.width, static_cast<int>(line.size()));
  // `split` returns at least one line even for an empty text, so this is never negative. Spacing
  // counts between lines only: three lines of height 32 with spacing 4 take 96 + 8 = 104 scan
  // lines.
  const qint64 breaks = layout.lines - 1;
  layout.scanLines = qint64{layout.lines} * font.cellHeight + qint64{spacing} * breaks;
  // The text is measured as a full rectangle, each line as wide as the widest. Two lines of width
  // 10 in the 128-byte font with spacing 4 need 2 × 128 × 10 = 2560 bytes, plus 10 × 4 × 4 = 160
  // for the gap, 2720 in all.
  layout.dotBytes = qint64{layout.lines} * font.cellBytes * layout.width +
                    qint64{layout.width} * spacing * font.rowBytes * breaks;
  return layout;
}

QString LayoutStaticText(const SendContext& ctx, const QString& text, const StaticFont& font, int spacing) {
  const StaticLayout layout = layoutStatic(text, font, spacing);
  // Too many scan lines only bring up a box and the layout goes on; it is the dot buffer limit
  // below that returns an empty text, which the caller takes as a stop.
  if (layout.scanLines > kScreenScanLines)
    showError(ctx, QString(), QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距"));
  if (layout.dotBytes > kDotBufferBytes) {
    showError(ctx, QString(), dotBufferMessage());
    return {};
  }
  return layout.text;
}

QByteArray EncodeStaticText(const QString& text) {
  QString t = text;
  t.replace(kCrLf, QString(QChar(0x3105)));  // ㄅ, code A8 C5
  qsizetype end = t.size();
  while (end > 0 && (t[end - 1] == QLatin1Char(' ') || t[end - 1] == QLatin1Char('\r') || t[end - 1] == QLatin1Char('\n')))
    --end;
  if (end == 0) end = t.size();  // a text made only of blanks is kept whole

  QByteArray codes;
  for (qsizetype i = 0; i < end; ++i) {
    // A surrogate pair is encoded as one character, since half of it is no character; the step at
    // the loop's end then skips its second unit.
    const qsizetype units = (t[i].isHighSurrogate() && i + 1 < end) ? 2 : 1;
    const QByteArray one = EncodeScrollText(t.mid(i, units));
    // Encoding character by character makes this comparison fall on whole codes. A search through
    // the finished bytes could also hit an A8 that ends one code and a C5 that begins the next.
    codes += one == QByteArray("\xA8\xC5") ? QByteArray(1, '\xFF') : one;
    i += units - 1;
  }
  return codes;
}

Outcome SendStaticText(const SendContext& ctx, const AddressTarget& target, const QString& laidOut,
                       const StaticTextRequest& request) {
  const QByteArray codes = EncodeStaticText(laidOut);
  StaticTextFields fields;
  fields.font = request.smallFont ? 1 : 0;
  // The same clamp as for the layout in `SendStaticMessage`, so the devices get the spacing that
  // was measured: 20 is laid out and sent as 16. Change both together.
  fields.lineSpacing = static_cast<quint8>(std::clamp(request.layout.spacing, 0, 16));
  fields.horizontalOffset = request.layout.x;
  fields.verticalPosition = request.layout.y;
  fields.style = request.layout.style;
  fields.codeBytes = static_cast<quint16>(codes.size());  // at most a few thousand: the buffer check
  fields.powerOn = request.powerOn;
  fields.autoCloseSeconds = request.autoCloseSeconds;

  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  ctx.link.SendBytes(StaticTextFrame(target, fields));
  ctx.clock().sleepMs(5);
  ctx.link.SendBytes(StaticTextBlock(codes));
  return finishStaticWrites(ctx);
}

Result SendStaticMessage(const SendContext& ctx, const StaticTextRequest& request) {
  if (isBlankMessage(request.text)) return refuseBlank(ctx);
  if (const QString unsendable = unsendableMessage(request.text); !unsendable.isEmpty())
    return refuse(ctx, Icon::Error, QStringLiteral("错误"), unsendable);
  const auto target = resolveFor(ctx, request.delivery.target);
  if (!target) {
    ctx.op.hideNotice();
    return targetRefused(request.delivery.target);
  }
  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return linkFailure(ctx);
  }
  const StaticFont font = staticFontOf(request.smallFont ? 3 : 2);
  const QString laidOut = LayoutStaticText(ctx, request.text, font, std::clamp(request.layout.spacing, 0, 16));
  // `LayoutStaticText` has already shown its box, so the message only goes into the result. The
  // link opened above has to be closed here, because `finishStaticWrites` is not reached.
  if (laidOut.isEmpty()) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    return Result{Outcome::Stopped, dotBufferMessage()};
  }
  ShowBusyNotice(ctx, QStringLiteral("正在发送 …"));
  const Outcome sent = SendStaticText(ctx, *target, laidOut, request);
  Result result = sent == Outcome::LinkFailed ? linkFailure(ctx) : Result{sent};
  result.target = target;
  result.written = true;
  if (sent == Outcome::LinkFailed) return result;
  const DeliveryCheck check = checkDelivery(ctx, request.delivery);
  result.failures = check.failures;
  result.failedAddresses = check.failed;
  if (check.linkFailed) {
    Result failed = linkFailure(ctx);
    // `linkFailure` builds a new result, so `written` is set again: the text had gone out before
    // the check lost the line.
    failed.written = true;
    return failed;  // no auto-close on a line that is gone
  }
  // The frame's fields already carried these seconds, but in the simulator it is this separate
  // frame that starts a timer; `false` picks the one for the static items.
  result.countdownStarted = autoCloseText(ctx, request.delivery.target, request.autoCloseSeconds, false);
  return result;
}

}  // namespace caption
