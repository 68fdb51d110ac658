#pragma once
// The schedule's sends through the station's own operations: each entry's content becomes the
// request of the operation that sends it, on the link and operator the caller gives. Used by
// the schedule service (captionctl schedule run) and the window's "立即运行".
//
// What an entry does not say takes the window's starting values: the big built-in font, the
// static text and pictures at the top left, pictures 96 rows high with the gray setting 50
// (QR codes 0), the QR caption in 16-pixel type.

#include <functional>

#include "link/send_context.h"
#include "picture/work_surface.h"
#include "protocol/target_choice.h"
#include "send/request.h"
#include "schedule/executor.h"

namespace caption {

class OperationExecutor final : public schedule::Executor {
 public:
  // `wallMs` tells the wall-clock time (UTC milliseconds) at which a close the devices make
  // themselves (Content::closeAt) is counted; by default the computer's clock.
  explicit OperationExecutor(SendContext ctx, std::function<qint64()> wallMs = {});

  // Blocks until the operation ended; its messages went to the operator. Never throws.
  schedule::RunResult run(const schedule::Content& content, const schedule::Target& target, bool verify) override;

 private:
  schedule::RunResult close(const schedule::Content& content, const schedule::Target& target);
  schedule::RunResult send(const schedule::Content& content, const schedule::Target& target, bool verify);
  schedule::RunResult closeLater(const schedule::Content& content, const Delivery& delivery, schedule::RunResult sent);
  // The seconds from now to `content`'s planned close (at least 1); its closeAfterSeconds when
  // it names no moment.
  quint16 secondsToClose(const schedule::Content& content, qint64 laterMs = 0) const;

  SendContext ctx_;
  std::function<qint64()> wallMs_;
  WorkSurface surface_;
};

// The target choice of a schedule target (addresses outside 0..254 are left out of a queue).
TargetChoice targetChoiceOf(const schedule::Target& target);

}  // namespace caption
