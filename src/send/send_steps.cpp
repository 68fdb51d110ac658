#include "send/send_steps.h"

#include "protocol/gbk.h"
#include "station/numbers.h"

namespace caption {

void ShowNotice(Context& ctx, const QString& text, qint64 ms) {
  ctx.op.showNotice(text);
  ctx.clock().processEvents();
  ctx.op.beep();
  ctx.clock().sleepMs(ms);
  ctx.op.hideNotice();
}

void ShowBusyNotice(Context& ctx, const QString& text) {
  ctx.op.showNotice(text);
  ctx.clock().processEvents();
}

void showError(Context& ctx, const QString& title, const QString& text) {
  tell(ctx.op, Icon::Error, title, text);
}

QString queueMessage() {
  return QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");
}

std::optional<quint8> specifiedAddress(const Station& station) {
  const auto value = wholeValue(station.Text1);
  if (!value || *value < 0 || *value > 255) return std::nullopt;
  return static_cast<quint8>(*value);
}

bool ResolveAddressTarget(Context& ctx) {
  const Station& st = ctx.station;
  const auto address = specifiedAddress(st);
  const TargetResolution r =
      resolveTarget(st.Option2, address ? QString::number(*address) : QString(), st.ListView1);
  switch (r.problem) {
    case TargetProblem::None:
      ctx.station.target = r.target;
      return true;
    case TargetProblem::EmptyQueue:
      showError(ctx, QString(), queueMessage());
      return false;
    case TargetProblem::QueueTooLong:
      showError(ctx, QStringLiteral("错误"), QStringLiteral("按地址队列发送时最多只能选择255个地址"));
      return false;
    case TargetProblem::NoAddress:
      showError(ctx, QStringLiteral("错误"), QStringLiteral("地址码必须为0-255的十进制数"));
      return false;
  }
  return false;
}

bool checkSendable(Context& ctx, const QString& text) {
  const auto bad = findUnsendable(text);
  if (!bad) return true;
  const QString shown = bad->character.size() == 1 && bad->character[0].unicode() < 32
                            ? QStringLiteral("控制字符%1").arg(bad->character[0].unicode())
                            : bad->character;
  showError(ctx, QStringLiteral("错误"),
            QStringLiteral("信息中有设备不能显示的字符“%1”（第%2个字符），请删除后再发送")
                .arg(shown)
                .arg(bad->position + 1));
  return false;
}

bool openForTarget(Context& ctx) {
  if (!ResolveAddressTarget(ctx)) return false;
  return ctx.link.OpenLink();
}

void closeAfterWrites(Context& ctx) {
  const int fault = ctx.link.fault();
  ctx.link.CloseLink();
  if (fault != 0) ctx.link.ReportLinkError(fault);
}

}  // namespace caption
