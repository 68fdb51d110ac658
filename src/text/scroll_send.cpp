#include "text/scroll_send.h"

#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "text/auto_close.h"
#include "text/static_send.h"
#include "send/verify.h"

namespace caption {

namespace {

bool isEmptyMessage(const QString& text) {
  return text.isEmpty() || text == QStringLiteral(" ") || text == QStringLiteral("\u3000") ||
         text == QStringLiteral("\r\n");
}

// Ends a send after its frames: the link's fault if one broke the port, else the notice.
Outcome finishWrites(Context& ctx, bool restoreWindow) {
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    return Outcome::LinkFailed;
  }
  ctx.op.setMainWindowEnabled(false);
  ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
  ctx.op.setMainWindowEnabled(true);
  if (restoreWindow) {
    ctx.op.restoreMainWindow();
    ctx.clock().processEvents();
  }
  ctx.link.CloseLink();
  return Outcome::Done;
}

}  // namespace

bool CheckScrollLength(const QString& text) { return EncodeScrollText(text).size() / 2 <= kScrollCodeLimit; }

Outcome GDFS_ZK(Context& ctx, const AddressTarget& target, const QString& text, quint8 writeMode, quint8 font) {
  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  const QByteArray codes = EncodeScrollText(text);
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  ctx.link.SendBytes(ScrollMessageFrame(target, writeMode));
  ctx.clock().sleepMs(20);
  ctx.link.SendBytes(size);
  ctx.link.SendBytes(ScrollTextBlock(size, codes));
  return finishWrites(ctx, false);
}

Outcome SendScrollText(Context& ctx, int index) {
  const quint8 font = ctx.station.SendMode() == 1 ? 1 : 0;
  if (!ResolveAddressTarget(ctx)) {
    ctx.op.hideNotice();
    return Outcome::Stopped;
  }
  const Outcome outcome = GDFS_ZK(ctx, ctx.station.target, ctx.station.RichTextBox1,
                                  static_cast<quint8>(index), font);
  ctx.clock().processEvents();
  ctx.op.restoreMainWindow();
  ctx.clock().processEvents();
  return outcome;
}

Outcome SavePowerOnScroll(Context& ctx, const QString& text) {
  const QByteArray codes = EncodeScrollText(text);
  if (codes.size() > kPowerOnByteLimit) {
    ctx.op.hideNotice();
    showError(ctx, QStringLiteral("错误"), QStringLiteral("输入的信息太长了"));
    return Outcome::Stopped;
  }
  if (!ResolveAddressTarget(ctx)) return Outcome::Stopped;  // the busy notice stays shown
  const AddressTarget& target = ctx.station.target;
  const quint8 font = ctx.station.SendMode() == 1 ? 1 : 0;
  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  ctx.link.SendBytes(PowerOnScrollFrame(target, font, static_cast<quint16>(codes.size() + 4)));
  if (target.QueueCount() > 0) ctx.link.SendBytes(target.AddressQueue);
  ctx.link.SendBytes(PowerOnScrollBlock(codes));
  return finishWrites(ctx, true);
}

Outcome SendTextMessage(Context& ctx, int index) {
  Station& st = ctx.station;
  if (st.Combo1 == 0) {
    showError(ctx, QStringLiteral("错误"), QStringLiteral("串口关闭，先选择串口"));
    return Outcome::Stopped;
  }
  if (isEmptyMessage(st.RichTextBox1)) {
    showError(ctx, QStringLiteral("错误"), QStringLiteral("输入信息不能为空"));
    return Outcome::Stopped;
  }
  if (st.Text18.isEmpty()) st.Text18 = QStringLiteral("0");
  if (st.SendMode() >= 2) return SendStaticTextMessage(ctx);

  if (!checkSendable(ctx, st.RichTextBox1)) return Outcome::Stopped;
  if (!CheckScrollLength(st.RichTextBox1)) {
    ctx.op.hideNotice();
    showError(ctx, QStringLiteral("错误"),
              QStringLiteral("超出范围，最多能发送") + QString::number(kScrollCodeLimit) + QStringLiteral("个字符"));
    return Outcome::Stopped;
  }
  ShowBusyNotice(ctx, QStringLiteral("正在发送 …"));
  const Outcome sent = (index == 0 && st.Check5) ? SavePowerOnScroll(ctx, st.RichTextBox1)
                                                 : SendScrollText(ctx, index);
  ctx.clock().processEvents();
  const int mode = st.SendMode();
  st.EditorDraft[static_cast<size_t>(mode)] = st.RichTextBox1;
  st.DraftSent[static_cast<size_t>(mode)] = true;
  if (sent == Outcome::LinkFailed) return sent;
  bool linkFailed = false;
  TestOK(ctx, &linkFailed);
  if (linkFailed) return Outcome::LinkFailed;  // no auto-close on a line that is gone
  FinishTextSend(ctx);
  return sent;
}

}  // namespace caption
