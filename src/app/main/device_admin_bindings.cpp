// The read-back and administration items of the other-functions panel, the scan button, the
// baud list `Combo2`, the address and factory-reset roles of `Form2`, and the service buttons.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "app/widget_helpers.h"
#include "app/window_places.h"
#include "app/monitor/line_monitor_window.h"
#include "app/preview/preview_window.h"
#include "app/schedule/schedule_panel.h"
#include "app/main/station_app.h"
#include "window_sends/device_sends.h"
#include "window_model/validation.h"

namespace caption::app {

// Call once, after window_ and form2_ exist: a second call would connect the handlers twice and
// add the menu entries again. The handlers read the widgets on the click and pass the values by
// copy into the work given to actOnLine, so later edits in a dialog do not change work already
// handed over.
void StationApp::bindDeviceAdmin() {
  MainWindow& w = *window_;
  connect(w.command28(), &QPushButton::clicked, this, [this] { actOnLine([this] { return scanDevices(); }); });
  // The list is on show just for one choice: deviceItemClicked pops it up, and choosing an entry
  // puts it away again before the line work starts. activated comes from the user's choice, not
  // from setCurrentIndex.
  connect(w.combo2(), &QComboBox::activated, this, [this](int index) {
    window_->combo2()->hide();
    window_->combo2()->setEnabled(false);
    actOnLine([this, index] { return changeDeviceBaud(index); });
  });

  // The address dialog: the box's input check on every change, the write on "写入地址".
  connect(form2_->text1(), &QLineEdit::textEdited, this, [this](QString text) {
    // The check works on a copy and may leave it different from what was typed. The box is
    // rewritten just in that case, because setText moves the cursor to the end. textEdited is not
    // emitted by setText, so this does not call itself.
    validateBox(op_, Box::Form2Text1, text);
    if (text != form2_->text1()->text()) form2_->text1()->setText(text);
  });
  connect(form2_->command1(), &QPushButton::clicked, this, [this] {
    QString text = form2_->text1()->text();
    // A refused address starts no write: the checked text goes back into the box and the dialog
    // stays open for another try.
    if (!validateBox(op_, Box::Form2Text1, text)) {
      form2_->text1()->setText(text);
      return;
    }
    actOnLine([this, text] { return writeDeviceAddress(text); });
  });

  // The factory-reset dialog.
  connect(form2_->check1(1), &QCheckBox::toggled, form2_->combo1(), &QComboBox::setEnabled);
  // The label follows the user's choices here. showFactoryDialog sets the index from code, which
  // emits no activated, and therefore sets the label itself.
  connect(form2_->combo1(), &QComboBox::activated, this,
          [this](int index) { form2_->label5()->setText(factoryBaudLabel(index)); });
  connect(form2_->command2(0), &QPushButton::clicked, form2_, &QWidget::close);
  connect(form2_->command2(1), &QPushButton::clicked, this, [this] {
    FactoryOptions options;
    options.clearPowerOn = form2_->check1(0)->isChecked();
    options.changeBaud = form2_->check1(1)->isChecked();
    // The index is taken even when the rate box is unchecked; changeBaud tells whether a change
    // was asked for.
    options.baudIndex = form2_->combo1()->currentIndex();
    actOnLine([this, options] { return applyFactoryOptions(options); });
  });

  // The service functions beyond the visible area.
  if (!chooseFontFile)
    chooseFontFile = [this] {
      // This is the default chooser; a function put into chooseFontFile before binding is kept
      // instead.
      return QFileDialog::getOpenFileName(window_.get(), QString(), files_.programDir(),
                                          QStringLiteral("All files (*.bin)"));
    };
  connect(w.command18(), &QPushButton::clicked, this, [this] {
    const QString path = chooseFontFile();
    // A cancelled file dialog returns an empty path, and nothing goes to the line.
    if (path.isEmpty()) return;
    actOnLine([this, path] { return discard(DownloadFontLibrary(ctx_, path)); });
  });
  connect(w.command16(), &QPushButton::clicked, this, [this] {
    const int kind = window_->combo6()->currentIndex();
    actOnLine([this, kind] { return discard(ServiceReadBack(ctx_, kind)); });
  });

  // The service functions lie outside the window and take no focus: the window's context menu
  // reaches them (the list's kind is chosen with the read-back).
  auto* download = new QAction(QStringLiteral("下载字库"), window_.get());
  download->setObjectName(QStringLiteral("fontDownloadAction"));
  // The entry clicks the button instead of repeating its work, so both ways share one handler, and
  // a disabled button also makes the entry do nothing.
  connect(download, &QAction::triggered, w.command18(), &QPushButton::click);
  window_->addAction(download);
  auto* serviceMenu = new QMenu(window_.get());
  // The entries are made from the list as it stands now, one for each kind; items added to combo6
  // later would get no menu entry.
  for (int kind = 0; kind < w.combo6()->count(); ++kind) {
    QAction* read = serviceMenu->addAction(w.combo6()->itemText(kind));
    read->setObjectName(QStringLiteral("serviceReadAction%1").arg(kind));
    connect(read, &QAction::triggered, this, [this, kind] {
      // The index must be set before the click: click() runs the button's handler at once, and
      // that handler reads the kind from the list.
      window_->combo6()->setCurrentIndex(kind);
      window_->command16()->click();
    });
  }
  auto* service = new QAction(QStringLiteral("服务读取"), window_.get());
  service->setObjectName(QStringLiteral("serviceReadMenu"));
  service->setMenu(serviceMenu);
  window_->addAction(service);

  auto* previewKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), window_.get());
  connect(previewKey, &QShortcut::activated, this, &StationApp::openPreview);
  auto* scheduleKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+T")), window_.get());
  connect(scheduleKey, &QShortcut::activated, this, &StationApp::openSchedule);
}

// Takes ownership of the new executor. The pointer to an existing panel is cleared at once, while
// deleteLater leaves its destruction to the event loop, so the next openSchedule builds a panel on
// the new executor.
void StationApp::setScheduleExecutor(std::unique_ptr<schedule::Executor> executor) {
  scheduleExecutor_ = std::move(executor);
  if (schedule_ != nullptr) {  // the panel holds the old one: it is made again on next opening
    schedule_->close();
    schedule_->deleteLater();
    schedule_ = nullptr;
  }
}

// The panel is built on first use and kept, so closing and reopening it reloads the same object.
// Needs an executor set beforehand, as it is dereferenced here.
void StationApp::openSchedule() {
  if (schedule_ == nullptr) {
    schedule_ = new SchedulePanel(files_.programDir(), op_, *scheduleExecutor_,
                                  [this] { return QDateTime::currentSecsSinceEpoch(); }, window_.get());
    schedule_->lineBusy = [this] { return busy_; };
    // The panel does not use the line itself: it asks lineBusy for the state and hands its work,
    // with what is to follow it, to runScheduleOnLine.
    schedule_->runOnLine = [this](std::function<void()> work, std::function<void()> after) {
      runScheduleOnLine(std::move(work), std::move(after));
    };
    schedule_->installEventFilter(this);
  } else {
    schedule_->reload();
  }
  // A panel already on screen stays where the user put it; placing applies just to one about to
  // appear.
  if (!schedule_->isVisible()) placeWindow(schedule_, kSchedulePlace, schedule_->size(), schedule_->minimumSizeHint());
  schedule_->show();
  schedule_->raise();
}

void StationApp::openPreview() {
  if (preview_ == nullptr) {
    preview_ = new PreviewWindow(port_, window_.get());
    preview_->installEventFilter(this);
  }
  if (!preview_->isVisible()) {
    preview_->refresh();  // the screens it shows, for the size it wants
    placeWindow(preview_, kPreviewPlace, preview_->wantedSize(), preview_->leastSize());
  }
  preview_->show();
  preview_->raise();
}

// Tries the remembered place first, and takes it if it is usable on the main window's present
// screen. Otherwise it looks for room beside the windows already showing.
void StationApp::placeWindow(QWidget* window, const QString& name, const QSize& wanted, const QSize& least) {
  const QScreen* screen = window_->screen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  // Before a window has been shown its frame is unknown: the main window's stands in.
  const QMargins margins = window->isVisible() ? frameMargins(window) : frameMargins(window_.get());
  // Width and height the frame adds to the contents. With margins of 8 left, right and below and
  // 31 above, a wanted size of 800 x 600 asks for 816 x 639 in all.
  const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
  const std::optional<QRect> remembered =
      rememberedPlace(files_.ReadSaveFile(QString::fromLatin1(kWindowPlacesSaveName)), name);
  // The top margin is 0 while the frame is unknown, so at least 1 is passed for the title bar's
  // height.
  if (remembered && usablePlace(free, *remembered, std::max(margins.top(), 1))) {
    putFrame(window, *remembered, margins);
    return;
  }
  // The main window has no frame yet: the window manager has still to place it (at start-up).
  // Its first move places this window again.
  if (frameMargins(window_.get()).isNull() && !placeAgain_.contains(window)) placeAgain_.append(window);
  // The main window always counts as taken, the other windows just while visible. The window being
  // placed is left out, or it would avoid itself.
  QList<QRect> taken{window_->frameGeometry()};
  for (QWidget* other : std::initializer_list<QWidget*>{preview_, lineMonitor_, schedule_})
    if (other != nullptr && other != window && other->isVisible()) taken << other->frameGeometry();
  putFrame(window, placeBeside(free, taken, wanted + frame, least + frame), margins);
}

// Call it for the three side windows alone: whatever is neither the preview nor the monitor is
// stored under the schedule's name. The stored rectangle includes the frame, as placeWindow
// expects when it reads it back.
void StationApp::rememberPlace(QWidget* window) {
  const QString name = window == preview_ ? kPreviewPlace : window == lineMonitor_ ? kMonitorPlace : kSchedulePlace;
  const QString file = QString::fromLatin1(kWindowPlacesSaveName);
  const QString before = files_.ReadSaveFile(file);
  const QString after = withRememberedPlace(before, name, window->frameGeometry());
  // An unmoved window gives the same text, and the file is left untouched.
  if (after != before) files_.WriteSaveFile(file, after);
}

// The reading items start line work directly. The changing items first ask for input through the
// popped-up list or a dialog, and the handlers from bindDeviceAdmin carry on from there.
void StationApp::deviceItemClicked(int index) {
  switch (otherFunctionItem(index).action) {
    case ItemAction::DeviceStatus:
      actOnLine([this] { return readDeviceStatus(); });
      return;
    case ItemAction::StoredSubtitle:
      actOnLine([this] { return readStoredSubtitle(); });
      return;
    case ItemAction::ChannelIdentity:
      actOnLine([this] { return discard(ReadAllChannels(ctx_)); });
      return;
    case ItemAction::ChangeBaud: {
      // Declining ends it here, before the rate list has appeared.
      if (!ConfirmBaudChange(op_)) return;
      window_->popUp(window_->combo2(), window_->label2(index));
      return;
    }
    case ItemAction::WriteAddress:
      station_.Form2Visible = true;
      form2_->showAddressDialog(addressDialogNote());
      return;
    case ItemAction::FactoryReset:
      station_.Form2Visible = true;
      // The same index goes to the list and to the label, so both show one rate when the dialog
      // opens.
      form2_->showFactoryDialog(2, factoryBaudLabel(2));
      return;
    default:
      return;
  }
}

void StationApp::showScanReport(const QString& text) {
  station_.Form2Visible = true;
  form2_->showReport(QString(), text, QSize(5000, 4500));
  const QRect main = window_->frameGeometry();
  // A main window at (300, 200) of 900 x 600 puts the report at (600, 500). That can reach past
  // the screen's edge, so keepOnScreen has to follow the move.
  form2_->move(main.left() + main.width() / 3, main.top() + main.height() / 2);
  form2_->keepOnScreen();
  // The main window takes no input while the report shows (closing it gives the input back).
  reportBlocks_ = true;
  op_.blockInput(true);
}

Task<void> StationApp::scanDevices() {
  Task<std::optional<QString>> scan = ScanDevices(ctx_);
  const std::optional<QString> report = co_await scan;
  // Without a report there is no window, no blocked input and no beeps.
  if (!report) co_return;
  showScanReport(*report);
  // Three beeps after the report shows, 50 ms apart, kept on the line.
  Task<bool> announced = onLine(ctx_, [](const SendContext& line) {
    AnnounceReport(line);
    return true;
  });
  co_await announced;
}

Task<void> StationApp::readDeviceStatus() {
  Task<std::optional<QString>> read = ReadDeviceStatus(ctx_);
  const std::optional<QString> report = co_await read;
  if (report) {
    station_.Form2Visible = true;
    form2_->showReport(QStringLiteral("字幕信息"), *report, QSize(8300, 8600));
  } else {
    form2_->hide();  // a failed read leaves no report window behind
  }
}

// Unlike readDeviceStatus, a failed read leaves Form2 as it was.
Task<void> StationApp::readStoredSubtitle() {
  Task<std::optional<QString>> read = ReadStoredSubtitle(ctx_);
  const std::optional<QString> text = co_await read;
  if (!text) co_return;
  station_.Form2Visible = true;
  form2_->showReport(QStringLiteral("获得指定地址的静止字幕信息"), *text, QSize(5600, 3600));
}

Task<void> StationApp::changeDeviceBaud(int index) {
  Task<bool> changed = ChangeDeviceBaud(ctx_, index);
  co_await changed;
}

// The text is taken by value because a coroutine keeps its own copy of such a parameter across
// co_await; a reference could outlive the caller's string. The dialog closes once the write has
// ended, whatever its result.
Task<void> StationApp::writeDeviceAddress(QString text) {
  Task<bool> written = WriteDeviceAddress(ctx_, text);
  co_await written;
  form2_->close();
}

Task<void> StationApp::applyFactoryOptions(FactoryOptions options) {
  Task<FactoryResult> applying = ApplyFactoryOptions(ctx_, options);
  const FactoryResult result = co_await applying;
  // With other results the dialog stays open and keeps the chosen options.
  if (result == FactoryResult::Applied || result == FactoryResult::LinkFailed) form2_->close();
}

}  // namespace caption::app
