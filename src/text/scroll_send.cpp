/*
 * Sends scrolling texts, from the checks on the text to the auto-close step. `SendScrollMessage`
 * refuses what cannot be sent, then takes `savePowerOn` for the power-on message or `sendScroll`,
 * which goes through `GDFS_ZK`. Once the frames are written, both paths end in `finishWrites`. A
 * link failure ends the sequence before the delivery check and the auto-close.
 */
#include "text/scroll_send.h"

#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "send/verify.h"
#include "text/auto_close.h"

namespace caption {

namespace {

// Ends a send after its frames: the link's fault if one broke the port, else the notice.
Outcome finishWrites(const SendContext& ctx) {
  // One look at the fault covers the writes before it. The notice is hidden and the link closed
  // before the error is reported.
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

Result resultOf(const SendContext& ctx, Outcome outcome, const std::optional<AddressTarget>& target) {
  Result result = outcome == Outcome::LinkFailed ? linkFailure(ctx) : Result{outcome};
  result.target = target;
  return result;
}

// The replace and append sends: the target, `GDFS_ZK`, the main window restored.
Result sendScroll(const SendContext& ctx, const ScrollTextRequest& request) {
  const auto target = resolveFor(ctx, request.delivery.target);
  if (!target) {
    ctx.op.hideNotice();
    return targetRefused(request.delivery.target);
  }
  const quint8 writeMode = request.write == ScrollWrite::Append ? 1 : 0;
  const Outcome outcome = GDFS_ZK(ctx, *target, request.text, writeMode, request.smallFont ? 1 : 0);
  return resultOf(ctx, outcome, target);
}

// `SavePowerOnScroll`: the text as the devices' power-on scrolling message (command 0x80).
Result savePowerOn(const SendContext& ctx, const ScrollTextRequest& request) {
  const QByteArray codes = EncodeScrollText(request.text);
  // Counts bytes, not codes: 4000 bytes still pass, which is 2000 two-byte codes.
  if (codes.size() > kPowerOnByteLimit) {
    ctx.op.hideNotice();
    return refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("输入的信息太长了"));
  }
  const auto target = resolveFor(ctx, request.delivery.target);
  if (!target) return targetRefused(request.delivery.target);  // the busy notice stays shown
  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return linkFailure(ctx);
  }
  // The length field counts the four bytes ahead of the codes but not the check byte behind them:
  // 10 code bytes give 14. The limit above keeps the sum at 4004 or less, well inside 16 bits.
  ctx.link.SendBytes(PowerOnScrollFrame(*target, request.smallFont ? 1 : 0, static_cast<quint16>(codes.size() + 4)));
  // The address queue has its place between the frame and the block, and is left out when it has
  // no entries.
  if (target->QueueCount() > 0) ctx.link.SendBytes(target->AddressQueue);
  ctx.link.SendBytes(PowerOnScrollBlock(codes));
  return resultOf(ctx, finishWrites(ctx), target);
}

}  // namespace

// Halves the byte count to get codes: 4000 bytes are 2000 codes and pass, 4002 are 2001 and do
// not.
bool CheckScrollLength(const QString& text) { return EncodeScrollText(text).size() / 2 <= kScrollCodeLimit; }

bool isBlankMessage(const QString& text) {
  // Compares the whole text, so two spaces or two line breaks are not blank and go on to the other
  // checks.
  return text.isEmpty() || text == QStringLiteral(" ") || text == QStringLiteral("\u3000") ||
         text == QStringLiteral("\r\n");
}

Result refuseBlank(Operator& op) {
  return refuse(op, Icon::Error, QStringLiteral("错误"), QStringLiteral("输入信息不能为空"));
}

bool scrollTextAccepted(const QString& text) {
  return !isBlankMessage(text) && !findUnsendable(text) && CheckScrollLength(text);
}

Outcome GDFS_ZK(const SendContext& ctx, const AddressTarget& target, const QString& text, quint8 writeMode, quint8 font) {
  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  const QByteArray codes = EncodeScrollText(text);
  // The size block is kept because `ScrollTextBlock` needs it too: the receiver checks the text
  // against both blocks, as `VirtualDevice::takeScroll` shows.
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  ctx.link.SendBytes(ScrollMessageFrame(target, writeMode));
  ctx.clock().sleepMs(20);
  ctx.link.SendBytes(size);
  ctx.link.SendBytes(ScrollTextBlock(size, codes));
  return finishWrites(ctx);
}

Result SendScrollMessage(const SendContext& ctx, const ScrollTextRequest& request) {
  const QString& text = request.text;
  if (isBlankMessage(text)) return refuseBlank(ctx);
  // Comes before the length check, so a text with an unsendable character is refused for that even
  // if it is also too long.
  if (const QString unsendable = unsendableMessage(text); !unsendable.isEmpty())
    return refuse(ctx, Icon::Error, QStringLiteral("错误"), unsendable);
  if (!CheckScrollLength(text)) {
    ctx.op.hideNotice();
    return refuse(ctx, Icon::Error, QStringLiteral("错误"),
                  QStringLiteral("超出范围，最多能发送") + QString::number(kScrollCodeLimit) + QStringLiteral("个字符"));
  }
  ShowBusyNotice(ctx, QStringLiteral("正在发送 …"));
  Result result = request.write == ScrollWrite::PowerOn ? savePowerOn(ctx, request) : sendScroll(ctx, request);
  if (result.outcome == Outcome::LinkFailed) return result;
  const DeliveryCheck check = checkDelivery(ctx, request.delivery);
  result.failures = check.failures;
  result.failedAddresses = check.failed;
  if (check.linkFailed) return linkFailure(ctx);  // no auto-close on a line that is gone
  // The `true` marks a scrolling text, so the devices start their scroll timer and leave the
  // static one as it is.
  result.countdownStarted = autoCloseText(ctx, request.delivery.target, request.autoCloseSeconds, true);
  return result;
}

}  // namespace caption
