#pragma once
// Who a send is meant for, as the sender chose it and before it is checked: everybody, one
// address, or a queue of addresses. A request carries this; the operation resolves it into an
// `AddressTarget` at the point where it would tell the operator that the choice cannot be sent.

#include <QByteArray>
#include <optional>

#include "protocol/address_target.h"

namespace caption {

struct TargetChoice {
  AddressMode mode = AddressMode::Broadcast;
  // The one address of `Specified`; unset when what was entered is not a number 0..255.
  std::optional<quint8> address;
  // The addresses of `Queue`, in order; an empty queue or one above 255 addresses is refused.
  QByteArray queue;

  static TargetChoice everybody() { return {}; }
  static TargetChoice one(std::optional<quint8> address) { return {AddressMode::Specified, address, {}}; }
  static TargetChoice queueOf(const QByteArray& addresses) { return {AddressMode::Queue, std::nullopt, addresses}; }
  bool operator==(const TargetChoice&) const = default;
};

// The target of a choice, or why there is none (the same rules as `resolveTarget`).
TargetResolution resolveChoice(const TargetChoice& choice);

// The addresses a delivery check asks, in order: the queue, or the one address; empty for a
// broadcast and for a specified address that is not a number.
QByteArray checkedTargets(const TargetChoice& choice);

}  // namespace caption
