/*
 * Turns a sender's choice into a target or the problem that prevents sending, and separately lists
 * the addresses to query.
 */
#include "protocol/target_choice.h"

namespace caption {

TargetResolution resolveChoice(const TargetChoice& choice) {
  TargetResolution r;
  switch (choice.mode) {
    case AddressMode::Broadcast:
      break;
    case AddressMode::Specified:
      if (choice.address) r.target.TargetAddress = *choice.address;
      else r.problem = TargetProblem::NoAddress;
      break;
    case AddressMode::Queue:
      if (choice.queue.isEmpty()) r.problem = TargetProblem::EmptyQueue;
      else if (choice.queue.size() > 255) r.problem = TargetProblem::QueueTooLong;
      else r.target.AddressQueue = choice.queue;
      break;
  }
  return r;
}

QByteArray checkedTargets(const TargetChoice& choice) {
  if (choice.mode == AddressMode::Queue) return choice.queue;
  if (choice.mode == AddressMode::Specified && choice.address) return QByteArray(1, static_cast<char>(*choice.address));
  return {};
}

}  // namespace caption
