#pragma once
// What the window's side of an operation works on: the settings model, the line's worker, the
// operator, the files. The operations themselves take a SendContext and a request and run on
// the line's worker; the window's side awaits them (onLine) and keeps what they return.

#include <functional>
#include <type_traits>
#include <utility>

#include "link/operator.h"
#include "link/send_context.h"
#include "window_model/save_files.h"
#include "window_model/station.h"
#include "worker/line_worker.h"
#include "worker/task.h"

namespace caption {

struct Context {
  Station& station;
  LineWorker& line;
  Operator& op;
  SaveFiles& files;
  // The device name behind a port selector index 1..12 (the port map); unset: "COMn".
  std::function<QString(int index)> portDevice;
};

// The window's part in a link failure that an operation reported: a port that does not exist
// (8002) puts the selector back to "关闭" and writes "0" to COM.TXT, once; any other number
// changes nothing. Returns whether the selector changed. (port_selection.cpp)
bool forgetMissingPort(Context& ctx, int linkError);

// Runs `job` (an operation on its request) on the line's worker for the window and resumes on
// the window's thread with what it returned. A port the request found missing is deselected
// then, after its box was shown.
template <class F, class R = std::invoke_result_t<F&, const SendContext&>>
Task<R> onLine(Context& ctx, F job) {
  auto call = ctx.line.submit<R>(ctx.op, ctx.files.programDir(), std::function<R(const SendContext&)>(std::move(job)));
  R value = co_await call;
  forgetMissingPort(ctx, call.linkError());
  co_return value;
}

}  // namespace caption
