#pragma once
// The station program: the main window and `Form2` bound to the settings model and the
// operations. Every handler reads its event, updates the model, submits one request to the
// line's worker and shows the model again when the result comes back; no operation touches a
// widget, and the window's thread never waits for the line.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/main/form2.h"
#include "app/main/main_window.h"
#include "window_sends/picture_sends.h"
#include "device/admin.h"
#include "lines/named_port.h"
#include "app/main/widget_operator.h"
#include "link/line_monitor.h"
#include "window_model/context.h"
#include "schedule/executor.h"
#include "window_model/help.h"
#include "worker/line_worker.h"
#include "worker/task.h"

namespace caption::app {

class LineMonitorWindow;
class PicturePanelWidgets;
class PreviewWindow;
class QrPanelWidgets;
class SchedulePanel;

// The settings file of where the secondary windows were left, and their names in it.
inline constexpr char kWindowPlacesSaveName[] = "WindowPlaces";
inline const QString kPreviewPlace = QStringLiteral("preview");
inline const QString kMonitorPlace = QStringLiteral("monitor");
inline const QString kSchedulePlace = QStringLiteral("schedule");

class StationApp : public QObject {
  Q_OBJECT
 public:
  // `programDir` holds data.txt, savefiles and help; `clock` must outlive the station. The line's
  // worker runs on a thread of its own; `Inline` runs its requests on the window's thread (tests
  // on a virtual clock).
  StationApp(const QString& programDir, Clock& clock, LineWorker::Mode lineMode = LineWorker::Mode::OwnThread);
  ~StationApp() override;

  // The start-up sequence: splash, restore, main window shown, the port test last.
  void start();
  // The shut-down sequence; runs once, when the main window closes.
  void shutDown();

  MainWindow& window() { return *window_; }
  Form2& form2() { return *form2_; }
  Station& station() { return station_; }
  Context& context() { return ctx_; }
  WidgetOperator& op() { return op_; }
  NamedPort& port() { return port_; }
  LineWorker& line() { return line_; }
  // The controls of the static picture panel Frame12, its work surface and file dialog; made
  // when the panel first shows or is first asked for here (a station that opens in a text mode
  // builds neither panel at start).
  PicturePanelWidgets& picturePanel();
  // The controls of the QR code and logo panel Frame8, its work surface and file dialog; made
  // as the picture panel's are.
  QrPanelWidgets& qrPanel();
  // The live preview of the virtual caption machines, beside the main window (Ctrl+P).
  void openPreview();
  PreviewWindow* preview() const { return preview_; }
  // The line monitor "通信监视" (the main window's context menu and Ctrl+L). The link records
  // every write and reply from the station's start on (the newest LineRecorder::kMaxEvents
  // until the monitor first opens), so that it shows what went before it was opened too.
  void openLineMonitor();
  LineMonitorWindow* lineMonitor() const { return lineMonitor_; }
  // The schedule panel, beside the main window (Ctrl+T); made when first opened.
  void openSchedule();
  SchedulePanel* schedulePanel() const { return schedule_; }
  // What the schedule panel's "立即运行" sends through: the station's operations on the chosen
  // port (tests put a recording one here).
  void setScheduleExecutor(std::unique_ptr<schedule::Executor> executor);
  // True while an operation started from the window runs: the window takes no other and drops
  // the input made meanwhile.
  bool busy() const { return busy_; }
  // Runs when an operation started from the window has ended and its result is shown.
  std::function<void()> onIdle;

  // Picks the font library file for `Command18` (a file dialog; tests replace it). Empty: none.
  std::function<QString()> chooseFontFile;

  // The number `HoverIndex` of the other-functions highlight.
  int hoverIndex() const { return hoverIndex_; }
  bool otherFunctionsOpen() const { return otherFunctionsOpen_; }

  // Shows the model in the widgets (text, checks, lists, panels, captions, colours).
  void render();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void bind();
  void bindTopRow();
  // Puts the port map's address beside each entry of the port list (read when the list opens).
  void showPortList();
  void bindEditor();
  void bindDeviceList();
  void bindOtherFunctions();
  void bindHelp();
  void showHelp(const HelpRequest& help);
  void bindStaticText();    // the layout row Frame7 (static_text_bindings.cpp)
  void bindScrollParams();  // Command5 and the panel Frame15 (static_text_bindings.cpp)
  void bindPicturePanel();  // the panel Frame12's model (picture_bindings.cpp)
  void buildPicturePanel();  // its controls and handlers, shown as the model holds them
  // The installed font lists of the picture and QR panels, put into the model the first time a
  // panel needs them (it shows, or its saved settings are read): making them is left off the
  // start of a station that opens in a text mode.
  void fillFontLists();
  void bindQrPanel();       // the panel Frame8's model (qr_bindings.cpp)
  void buildQrPanel();      // its controls and handlers, shown as the model holds them
  void otherFunctionClicked(int index);
  void bindLineMonitor();  // the menu entry and shortcut (line_monitor_bindings.cpp)
  void bindDeviceAdmin();  // read-backs, address and factory dialogs, baud list, font library
  // The read-back and administration items of the other-functions panel.
  void deviceItemClicked(int index);
  void showScanReport(const QString& text);  // `ShowReportDialog`
  void hideSecondaryWindow();
  // Puts a secondary window where it was last left, else beside the windows open (window
  // sizes without the frame).
  void placeWindow(QWidget* window, const QString& name, const QSize& wanted, const QSize& least);
  void placeAgainBesideMain();
  // Keeps where the operator left a secondary window, for its next opening.
  void rememberPlace(QWidget* window);
  // Runs a handler that changes the model only, then shows the model and keeps the countdown
  // timer going.
  void act(const std::function<void()>& operation);
  // Starts a handler that submits requests to the line (`start` makes its task). Refused while
  // one runs: the input that asked for it is dropped, not queued. The main window takes no input
  // until the task ends; then the model is shown.
  void actOnLine(const std::function<Task<void>()>& start);
  void finishOnLine();
  // Runs the schedule panel's "立即运行": `work` on the line, `after` back on the window's thread.
  void runScheduleOnLine(std::function<void()> work, std::function<void()> after);
  Task<void> scheduleOnLine(std::function<void()> work, std::function<void()> after);
  Task<void> scanDevices();
  Task<void> readDeviceStatus();
  Task<void> readStoredSubtitle();
  Task<void> changeDeviceBaud(int index);
  Task<void> writeDeviceAddress(QString text);
  Task<void> applyFactoryOptions(FactoryOptions options);
  Task<void> switchSubtitle(int state);
  // The window's part of a picture send (its secondary window hidden as the send goes out).
  PictureContext pictureContextOf(WorkSurface& surface, const std::function<QString(const QString&, const QString&)>& pick);
  void renderPanels();
  void renderDeviceList();
  void renderCountdown();
  void renderStaticText();
  void renderScrollParams();
  void renderPicturePanel();
  void renderQrPanel();
  void toggleOtherFunctions();
  void hoverItem(int index);
  void hoverNothing();
  void tick();

  Station station_;
  NamedPort port_;
  std::unique_ptr<MainWindow> window_;
  Form2* form2_;  // owned by the window
  WidgetOperator op_;
  SaveFiles files_;
  Context ctx_;
  QTimer timer4_;
  std::unique_ptr<PicturePanelWidgets> picturePanel_;
  std::unique_ptr<QrPanelWidgets> qrPanel_;
  PreviewWindow* preview_ = nullptr;  // owned by the window, made when first opened
  LineRecorder lineRecorder_;
  LineMonitorWindow* lineMonitor_ = nullptr;  // owned by the window, made when first opened
  std::unique_ptr<schedule::Executor> scheduleExecutor_;
  SchedulePanel* schedule_ = nullptr;  // owned by the window, made when first opened
  // Secondary windows placed before the main window had its frame, placed again on its move.
  QList<QPointer<QWidget>> placeAgain_;
  bool busy_ = false;
  bool reportBlocks_ = false;  // a scan report shows: the main window takes no input
  int hoverIndex_ = 0;
  bool otherFunctionsOpen_ = false;
  bool rendering_ = false;
  bool fontListsFilled_ = false;
  bool shutDown_ = false;
  bool tearingDown_ = false;
  QList<DeviceRow> shownRows_;
  int shownSelection_ = -2;
  Task<void> running_;  // the handler's task while its requests run
  // Last: it is destroyed first, so that nothing it runs outlives what it works on.
  LineWorker line_;
};

}  // namespace caption::app
