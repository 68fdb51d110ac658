/*
 * Carries out the program's requests to the operator on the main window. ask() is the one that
 * waits: it records the message, then either returns what answerer says or blocks in a modal box
 * until a button is pressed. The other calls pass straight to the window or to QApplication.
 */
#include "app/widget_operator.h"

#include <QApplication>
#include <QMessageBox>

#include "app/main_window.h"

namespace caption::app {

namespace {

QMessageBox::Icon boxIcon(Icon icon) {
  switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    // None leaves the switch and shares the NoIcon return below with values outside the
    // enumeration.
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

WidgetOperator::WidgetOperator(MainWindow& window) : window_(window) {}

Answer WidgetOperator::ask(const Message& message) {
  // Recorded before the answer is sought, so messages settled by answerer are listed too.
  shown.append(message);
  if (answerer) return answerer(message);

  const bool yesNo = message.buttons == Buttons::YesNo;
  QMessageBox box(boxIcon(message.icon), message.title, message.text,
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, &window_);
  if (yesNo) {
    box.setDefaultButton(message.defaultAnswer == Answer::Yes ? QMessageBox::Yes
                                                              : QMessageBox::No);
    // Escape or closing the box counts as No even when Yes is the default button that Enter
    // presses.
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setDefaultButton(QMessageBox::Ok);
  }
  const int pressed = box.exec();
  if (!yesNo) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void WidgetOperator::showNotice(const QString& text) { window_.setNotice(text); }

void WidgetOperator::hideNotice() { window_.hideNotice(); }

void WidgetOperator::beep() { QApplication::beep(); }

void WidgetOperator::setMainWindowEnabled(bool enabled) { window_.setEnabled(enabled); }

void WidgetOperator::restoreMainWindow() {
  // Leaves the minimised state first; raise() then only changes the stacking order.
  window_.showNormal();
  window_.raise();
}

}  // namespace caption::app
