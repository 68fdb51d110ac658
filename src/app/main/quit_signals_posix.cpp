#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/main/quit_signals.h"

namespace caption::app {

namespace {

int signalPipe[2] = {-1, -1};
bool quitting = false;

// Async-signal-safe: one byte into the pipe; the event loop does the rest.
void onQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Ends a modal dialog as its Escape key would: its exec() returns (a question counts as "No"),
// whether or not the application's own loop runs yet (a box of the start-up waits inside it).
void dismiss(QDialog* dialog) {
  QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
}

// Once the program is quitting, a dialog that shows is dismissed at once: the work that asked
// goes on to its end instead of waiting for an answer nobody gives.
class DismissDialogs final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog != nullptr && dialog->isModal()) dismiss(dialog);
    return false;
  }
};

}  // namespace

bool quitSignalled() { return quitting; }

void closeOnQuitSignals(QWidget* window) {
  if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
    if (quitting) return;
    quitting = true;
    qApp->installEventFilter(new DismissDialogs(qApp));
    for (QWidget* shown : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(shown); dialog != nullptr && dialog->isModal() && dialog->isVisible())
        dismiss(dialog);
    if (target) target->close();
    QCoreApplication::quit();  // the application's loop, if it runs already
  });
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace caption::app
