#pragma once
// The delivery check after a content send: each target is asked whether the content arrived.

#include <QString>

#include "send/send_steps.h"

namespace caption {

// What the delivery check found.
struct DeliveryCheck {
  QString failures;         // as the box lists them: "7," (another answer) or "7, " (silent)
  QByteArray failed;        // the same addresses, in target order
  bool linkFailed = false;  // the port could not be opened or broke (the link's message shown)
  // The addresses not asked because the line failed first (the query that broke the line
  // counts as not asked), in target order. They are not among `failed`: a device that was not
  // asked did not fail to answer.
  QByteArray notAsked;
};

// `TestOK`: when `delivery.verify` is set and the target is not a broadcast, sends the 0xD2
// query to each target (the queue, or the one address) and waits 100 ms for one byte. Each
// address that answered another byte than 0x00 is listed followed by ",", each silent one
// followed by ", ", in target order; a list that is not empty is shown in a box titled
// "以下为没有发送成功的设备地址码". An empty queue shows the queue message and asks nobody.
// Once the line fails, nobody more is asked: after the link's message, the box lists the
// addresses that did not answer, then those not asked because the line failed.
DeliveryCheck checkDelivery(const SendContext& ctx, const Delivery& delivery);

}  // namespace caption
