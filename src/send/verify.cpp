#include "send/verify.h"

#include "protocol/frames.h"

namespace caption {

QString TestOK(Context& ctx, bool* linkFailed) {
  if (linkFailed) *linkFailed = false;
  const Station& st = ctx.station;
  if (!st.Check1 || st.Option2 == AddressMode::Broadcast) return {};

  QByteArray targets;
  if (st.Option2 == AddressMode::Queue) {
    targets = checkedAddresses(st.ListView1);
    if (targets.isEmpty()) {
      ctx.op.hideNotice();
      showError(ctx, QString(), queueMessage());
      return {};
    }
  } else {
    const auto address = specifiedAddress(st);
    if (!address) return {};  // the send itself already refused the address
    targets.append(static_cast<char>(*address));
  }

  if (!ctx.link.OpenLink()) {
    if (linkFailed) *linkFailed = true;
    return {};
  }
  ctx.clock().sleepMs(10);
  QString failures;
  for (const char raw : targets) {
    const auto address = static_cast<quint8>(raw);
    ctx.link.SendBytes(VerifyFrame(address));
    const QString reply = ctx.link.ReadReply(1, 100);
    if (reply == QStringLiteral("Err")) failures += QString::number(address) + QStringLiteral(", ");
    else if (ctx.link.LastReply().at(0) != 0) failures += QString::number(address) + QStringLiteral(",");
  }
  ctx.link.CloseLink();
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.link.ReportLinkError(fault);
    if (linkFailed) *linkFailed = true;
  }
  if (!failures.isEmpty())
    tell(ctx.op, Icon::None, QStringLiteral("以下为没有发送成功的设备地址码"), failures);
  return failures;
}

}  // namespace caption
