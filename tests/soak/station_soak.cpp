// station-soak: the station window, driven by its own controls for a long time, against a real
// serial line (normally caption-sim's pseudo-terminal). It is one long-lived station process,
// so the soak script can watch its resident memory and open descriptors while it sends content
// of every kind in turn, in all three address modes, with the delivery check on.
//
//   station-soak --program-dir DIR --minutes N [--log FILE]
//
// DIR must hold savefiles/PORTMAP.TXT (COM1 = the line), savefiles/COM.TXT "1", data.txt with
// the devices and savefiles/Lv1Checked.TXT. Every message box is answered (Yes for questions)
// and written to the log; a box that reports a failure counts as one. After each round one line
// "round R: actions A, failures F" goes to standard output. Exit status 0 when no failure was
// seen, 1 otherwise, 2 for a usage error.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextStream>
#include <QTime>
#include <algorithm>
#include <cstdio>

#include "app/main/form2.h"
#include "app/main/picture_panel.h"
#include "app/main/qr_panel.h"
#include "app/main/station_app.h"
#include "link/clock.h"

using namespace caption;
using namespace caption::app;

namespace {

// Texts of boxes that tell of a failure: a device that did not answer, a broken line, refused
// input, a file that could not be read.
const QStringList& failureMarks() {
  static const QStringList marks{
      QStringLiteral("没有发送成功"), QStringLiteral("通信错误"), QStringLiteral("不存在"),
      QStringLiteral("错误"),         QStringLiteral("失败"),     QStringLiteral("无法"),
      QStringLiteral("必须"),         QStringLiteral("不能"),
  };
  return marks;
}

class Soak {
 public:
  Soak(const QString& programDir, const QString& logPath, RealClock& clock)
      : app_(programDir, clock), log_(logPath) {
    if (!logPath.isEmpty()) (void)log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    app_.op().answerer = [this](const Message& m) {
      // The delivery check puts its list of failed addresses in the text and its heading in
      // the title: both are looked at.
      const bool failed = std::any_of(failureMarks().begin(), failureMarks().end(), [&](const QString& mark) {
        return m.title.contains(mark) || m.text.contains(mark);
      });
      if (failed) ++failures_;
      write(QStringLiteral("round %1 step %2 %3box: %4 | %5")
                .arg(round_)
                .arg(step_, failed ? QStringLiteral("FAILED ") : QString(), m.title,
                     QString(m.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
      return m.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    };
    const QString picture = QDir(programDir).filePath(QStringLiteral("picture.bmp"));
    app_.picturePanel().pickFile = [picture](const QString&, const QString&) { return picture; };
    const QString logo = QDir(programDir).filePath(QStringLiteral("logo.bmp"));
    app_.qrPanel().pickFile = [logo](const QString&, const QString&) { return logo; };
  }

  void start() {
    app_.start();
    settle();
    QTest::mouseClick(w().label8(), Qt::LeftButton);  // open the other functions
  }

  void round(int r) {
    round_ = r;
    addressMode(r % 3);
    scrollTexts(r);
    staticText(r);
    scrollParams(r);
    picturePanel(r);
    qrAndLogo(r);
    otherFunctions(r);
    readBacks(r);
  }

  int actions() const { return actions_; }
  int failures() const { return failures_; }
  void write(const QString& line) {
    if (!log_.isOpen()) return;
    QTextStream(&log_) << QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) << ' ' << line << '\n';
    log_.flush();
  }

 private:
  MainWindow& w() { return app_.window(); }

  // Lets the window run until the operation it started has come back from the line's worker (a
  // minute at most): a click made while one runs would be dropped.
  void settle() {
    QElapsedTimer waited;
    waited.start();
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (app_.busy() && waited.elapsed() < 60000);
  }
  void click(QWidget* control, const char* step) {
    step_ = QString::fromLatin1(step);
    ++actions_;
    QTest::mouseClick(control, Qt::LeftButton);
    settle();
  }
  void pick(QComboBox* combo, int index) {
    step_ = combo->objectName() + QLatin1Char(' ') + QString::number(index);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    settle();
  }
  void type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
  }
  void closeForm2() {
    if (app_.form2().isVisible()) app_.form2().close();
    settle();
  }

  // 0 broadcast, 1 one address, 2 the queue of checked devices (with the delivery check).
  void addressMode(int mode) {
    click(w().option2(mode), "address mode");
    if (mode == 1) type(w().text1(), QString::number(round_ % 16 + 1));
    if (mode == 2 && w().check1()->isVisible() && !w().check1()->isChecked()) click(w().check1(), "delivery check");
  }

  void scrollTexts(int r) {
    pick(w().combo8(), r % 2);  // large or small scroll font
    w().richTextBox1()->setPlainText(QStringLiteral("长时间运行 %1 滚动字幕 Soak round").arg(r));
    click(w().command25(0), "scroll send");
    w().richTextBox1()->setPlainText(QStringLiteral("追加 %1").arg(r));
    click(w().command25(1), "scroll append");
  }

  void staticText(int r) {
    pick(w().combo8(), 2 + r % 2);
    w().richTextBox1()->setPlainText(QStringLiteral("静止 %1\n第二行").arg(r));
    click(w().command25(0), "static send");
  }

  void scrollParams(int r) {
    click(w().command5(), "scroll parameter panel");
    if (w().check6()->isChecked()) click(w().check6(), "do not save");
    pick(w().combo7(0), r % 4);
    click(w().command45(), "scroll parameters");
    click(w().command10(), "back");
  }

  void picturePanel(int r) {
    pick(w().combo8(), 4);
    PicturePanelWidgets& p = app_.picturePanel();
    click(p.command30(), "picture download");
    p.richTextBox4()->setPlainText(QStringLiteral("图文 %1").arg(r));
    click(p.command31(), "text picture");
  }

  void qrAndLogo(int r) {
    pick(w().combo8(), 6);
    QrPanelWidgets& q = app_.qrPanel();
    q.text27()->setPlainText(QStringLiteral("https://example.invalid/soak/%1").arg(r));
    q.text26()->setPlainText(QStringLiteral("扫码"));
    click(q.command1(1), "qr code");
    click(q.command1(0), "logo");
    pick(w().combo8(), 0);
  }

  void otherFunctions(int r) {
    click(w().label2(15), "logo off");
    click(w().label2(16), "logo on");
    click(w().label2(0), "cancel pause");
    click(w().label2(1), "resume pause");
    click(w().label2(2), "captions off");
    click(w().label2(3), "captions on");
    click(w().label2(11), "display items list");
    pick(w().combo20(), r % 14);
  }

  void readBacks(int r) {
    w().option2(1)->click();
    type(w().text1(), QString::number(r % 16 + 1));
    click(w().label2(8), "status");
    closeForm2();
    click(w().command28(), "scan");
    closeForm2();
  }

  StationApp app_;
  QFile log_;
  int round_ = 0;
  QString step_;
  int actions_ = 0;
  int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Drives the station window for a soak run."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("program-dir"), QStringLiteral("The station's program directory."), QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("minutes"), QStringLiteral("How long to run (1..1440)."), QStringLiteral("N")});
  parser.addOption({QStringLiteral("log"), QStringLiteral("Where every message box is written."), QStringLiteral("FILE")});
  parser.process(application);
  bool ok = false;
  const int minutes = parser.value(QStringLiteral("minutes")).toInt(&ok);
  if (!parser.isSet(QStringLiteral("program-dir")) || !ok || minutes < 1 || minutes > 1440) {
    std::fputs("usage: station-soak --program-dir DIR --minutes N [--log FILE]\n", stderr);
    return 2;
  }

  RealClock clock;
  Soak soak(QDir(parser.value(QStringLiteral("program-dir"))).absolutePath(), parser.value(QStringLiteral("log")), clock);
  soak.start();
  QElapsedTimer timer;
  timer.start();
  int r = 0;
  while (timer.elapsed() < qint64{minutes} * 60000) {
    soak.round(r);
    std::printf("round %d: actions %d, failures %d\n", r, soak.actions(), soak.failures());
    std::fflush(stdout);
    ++r;
  }
  soak.write(QStringLiteral("end after %1 rounds").arg(r));
  return soak.failures() == 0 ? 0 : 1;
}
