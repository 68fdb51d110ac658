/*
 * Asks the targets of a finished send one by one, in a single open-to-close pass over the link,
 * and sorts them into answered, failed and not asked. The link is closed before a fault is
 * reported and before the box lists the addresses, so no message waits with the port open. A
 * cancelled run shows no list.
 */
#include "send/verify.h"

#include "protocol/frames.h"

namespace caption {

DeliveryCheck checkDelivery(const SendContext& ctx, const Delivery& delivery) {
  DeliveryCheck check;
  if (!delivery.verify || delivery.target.mode == AddressMode::Broadcast) return check;
  const QByteArray targets = checkedTargets(delivery.target);
  if (targets.isEmpty()) {
    if (delivery.target.mode == AddressMode::Queue) {
      ctx.op.hideNotice();
      showError(ctx, QString(), queueMessage());
    }
    return check;  // an address that is not a number: the send itself already refused it
  }

  if (!ctx.link.OpenLink()) {
    check.linkFailed = true;
    return check;
  }
  ctx.clock().sleepMs(10);
  for (qsizetype i = 0; i < targets.size(); ++i) {
    const char raw = targets[i];
    const auto address = static_cast<quint8>(raw);
    ctx.link.SendBytes(VerifyFrame(address));
    if (ctx.link.stopIfCancelled()) break;  // the addresses not asked yet are not failures
    const QString reply = ctx.link.ReadReply(1, 100);
    // Tested before the reply is judged, since a dead line would otherwise pass for a silent
    // device. With targets 3, 7, 9 and a fault at 7, notAsked holds 7 and 9.
    if (ctx.link.fault() != 0 && !ctx.link.cancelled()) {
      // The line failed: this query and the ones after it never reached a device.
      check.notAsked = targets.mid(i);
      break;
    }
    const bool silent = reply == QStringLiteral("Err");
    // Silence is ruled out first, so at(0) is reached only after a reply.
    if (!silent && ctx.link.LastReply().at(0) == 0) continue;
    check.failed.append(raw);
    // Address 5 silent and 7 answering another byte give "5, 7,".
    check.failures += QString::number(address) + (silent ? QStringLiteral(", ") : QStringLiteral(","));
  }
  ctx.link.CloseLink();
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.link.ReportLinkError(fault);
    check.linkFailed = true;
  }
  if ((!check.failures.isEmpty() || !check.notAsked.isEmpty()) && !ctx.link.cancelled()) {
    QString text = check.failures;
    if (!check.notAsked.isEmpty()) {
      QStringList addresses;
      for (const char raw : check.notAsked) addresses.append(QString::number(static_cast<quint8>(raw)));
      if (!text.isEmpty()) text += QStringLiteral("\r\n");
      text += QStringLiteral("因线路故障没有询问到：") + addresses.join(QStringLiteral(", "));
    }
    tell(ctx.op, Icon::None, QStringLiteral("以下为没有发送成功的设备地址码"), text);
  }
  return check;
}

}  // namespace caption
