#pragma once
// What every request holds in common, and what an operation hands back. A request is a plain value
// that says everything an operation needs: who it is for, whether delivery is checked, the
// content and its parameters. The window, captionctl, tests and stored schedules build them.

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

#include "protocol/target_choice.h"

namespace caption {

// How an operation ended: ran to its end (also when the delivery check listed failures),
// stopped at an error message, stopped because the port could not be opened or broke (the
// link's message was shown; the steps that would talk to the devices again are skipped), or
// cancelled by its caller (it stopped at the next frame, block or address and closed the link;
// `framesWritten` says how far it got; no message was shown for it).
enum class Outcome { Done, Stopped, LinkFailed, Cancelled };

// Who receives a content send, and whether each receiver is asked afterwards if it arrived
// (never for a broadcast).
struct Delivery {
  TargetChoice target;
  bool verify = false;
  bool operator==(const Delivery&) const = default;
};

// What happened. The operator saw the same through the messages; this is for the caller.
struct Result {
  Result() = default;
  explicit Result(Outcome how, QString text = {}) : outcome(how), message(std::move(text)) {}

  Outcome outcome = Outcome::Done;
  // Stopped: the text of the message that refused the request (empty when nothing was shown,
  // as for a cancelled choice).
  QString message;
  // The delivery check's findings: the addresses that did not confirm, in target order, and
  // the list as the operator saw it ("7, 9," ...). Empty when all confirmed or none was asked.
  QByteArray failedAddresses;
  QString failures;
  // LinkFailed: the number of the link error that was reported.
  int linkError = 0;
  // The target the request resolved to (the shared target the window keeps); unset when it
  // was refused or the send stopped before resolving it.
  std::optional<AddressTarget> target;
  // The content's frames went out to the line (all of them unless the link broke meanwhile).
  bool written = false;
  // The content went out with an auto-close time: the window counts it down.
  bool countdownStarted = false;
  // The frames this request handed to the line (filled in by the line's worker).
  int framesWritten = 0;

  bool sent() const { return outcome == Outcome::Done; }
  friend bool operator==(const Result& r, Outcome o) { return r.outcome == o; }
};

}  // namespace caption
