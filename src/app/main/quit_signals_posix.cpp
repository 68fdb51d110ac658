/*
 * Turns SIGTERM and SIGINT into an ordinary close() of a widget. A signal handler may not call Qt,
 * so it only writes a byte to a socket pair; a notifier on the other end wakes the event loop,
 * which closes the widget.
 */
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/main/quit_signals.h"

namespace caption::app {

namespace {

int signalPipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe; the event loop does the rest.
void onQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void closeOnQuitSignals(QWidget* window) {
  // A pair from an earlier call is reused. If none can be made, the signals keep their present
  // handling.
  if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
    if (target) target->close();
  });
  // The handlers go in last, when the pipe and notifier are ready for a byte.
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace caption::app
