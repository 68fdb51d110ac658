/*
 * Holds the steps that sends share: telling the operator something, turning a choice into a
 * target, checking text and closing the link. `resolveFor` and `checkSendable` show their own
 * message on failure, so the caller only has to stop. Nothing is kept between calls; the operator,
 * clock and link all come in from the caller.
 */
#include "send/send_steps.h"

#include "protocol/gbk.h"

namespace caption {

// Blocks for `ms` on the context's clock while the notice is up.
void ShowNotice(const SendContext& ctx, const QString& text, qint64 ms) {
  ctx.op.showNotice(text);
  ctx.op.beep();
  ctx.clock().sleepMs(ms);
  ctx.op.hideNotice();
}

// Returns at once and leaves the notice showing; hiding it is up to the caller.
void ShowBusyNotice(const SendContext& ctx, const QString& text) {
  ctx.op.showNotice(text);
}

void showError(Operator& op, const QString& title, const QString& text) { tell(op, Icon::Error, title, text); }

Result refuse(Operator& op, Icon icon, const QString& title, const QString& text) {
  tell(op, icon, title, text);
  Result result;
  result.outcome = Outcome::Stopped;
  result.message = text;
  return result;
}

// Shows nothing itself; it only records the link's last error for the caller.
Result linkFailure(const SendContext& ctx) {
  Result result;
  result.outcome = Outcome::LinkFailed;
  result.linkError = ctx.link.lastError();
  return result;
}

QString queueMessage() {
  return QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");
}

namespace {

QString targetMessage(TargetProblem problem) {
  switch (problem) {
    case TargetProblem::None:
      break;
    case TargetProblem::EmptyQueue:
      return queueMessage();
    case TargetProblem::QueueTooLong:
      return QStringLiteral("按地址队列发送时最多只能选择255个地址");
    case TargetProblem::NoAddress:
      return QStringLiteral("地址码必须为0-255的十进制数");
  }
  return {};
}

}  // namespace

std::optional<AddressTarget> resolveFor(const SendContext& ctx, const TargetChoice& choice) {
  const TargetResolution r = resolveChoice(choice);
  if (r.ok()) return r.target;
  // The queue message has no title; the other two are titled like every input error.
  const QString title = r.problem == TargetProblem::EmptyQueue ? QString() : QStringLiteral("错误");
  showError(ctx, title, targetMessage(r.problem));
  return std::nullopt;
}

// Resolves the choice again to find the reason, without showing it. Meant for a choice that was
// refused: a valid one would give Stopped with an empty message.
Result targetRefused(const TargetChoice& choice) {
  Result result;
  result.outcome = Outcome::Stopped;
  result.message = targetMessage(resolveChoice(choice).problem);
  return result;
}

// An empty return means the text can be sent.
QString unsendableMessage(const QString& text) {
  const auto bad = findUnsendable(text);
  if (!bad) return {};
  // Control characters have no visible form, so their code is shown: a tab appears as 控制字符9.
  const QString shown = bad->character.size() == 1 && bad->character[0].unicode() < 32
                            ? QStringLiteral("控制字符%1").arg(bad->character[0].unicode())
                            : bad->character;
  return QStringLiteral("信息中有设备不能显示的字符“%1”（第%2个字符），请删除后再发送").arg(shown).arg(bad->position + 1);
}

bool checkSendable(const SendContext& ctx, const QString& text) {
  const QString message = unsendableMessage(text);
  if (message.isEmpty()) return true;
  showError(ctx, QStringLiteral("错误"), message);
  return false;
}

// The fault is read before closing, so the one reported is what the writes left behind.
void closeAfterWrites(const SendContext& ctx) {
  const int fault = ctx.link.fault();
  ctx.link.CloseLink();
  if (fault != 0) ctx.link.ReportLinkError(fault);
}

Result closeWrites(const SendContext& ctx) {
  const int fault = ctx.link.fault();
  ctx.link.CloseLink();
  if (fault == 0) return Result();
  // Reported before `linkFailure` builds the result, since `linkError` stands for an error already
  // reported.
  ctx.link.ReportLinkError(fault);
  return linkFailure(ctx);
}

}  // namespace caption
