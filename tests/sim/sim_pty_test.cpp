// caption-sim as a process on a pseudo-terminal: a device at 9600 baud does not answer a station
// whose port runs at 115200, and answers once the port runs at 9600.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "support/simulator_process.h"

using namespace caption;
using caption::testing::SimulatorProcess;

namespace {

// Creates the application object once per process and does nothing if one exists already.
void ensureApp() {
  if (QCoreApplication::instance()) return;
  // QCoreApplication takes argc by reference and keeps using argv, so these must outlive this
  // function; as locals they would dangle once it returned.
  static int argc = 1;
  static char name[] = "sim_pty_tests";
  static char* argv[] = {name, nullptr};
  // The object is left to live until the process ends, so later tests can rely on it.
  new QCoreApplication(argc, argv);
}



// Writes `bytes` and collects what arrives within `ms` milliseconds.
QByteArray ask(QSerialPort& port, const QByteArray& bytes, int ms) {
  port.write(bytes);
  // No event loop runs here, so the wait is what pushes the bytes out to the port.
  port.waitForBytesWritten(1000);
  QByteArray got;
  QElapsedTimer t;
  t.start();
  // The loop uses up its whole time even after a reply has come. That collects replies arriving in
  // pieces, and makes an empty result mean silence for the full period.
  while (t.elapsed() < ms) {
    if (port.waitForReadyRead(20)) got += port.readAll();
  }
  return got + port.readAll();
}

}  // namespace

TEST(SimPty, ADeviceAt9600AnswersOnlyAt9600) {
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--baud"), QStringLiteral("9600")});
  ASSERT_FALSE(sim.path.isEmpty());
  QSerialPort port;
  port.setPortName(sim.path);
  port.setBaudRate(115200);
  ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();

  // The station's port is still at 115200 here, so 400 ms must pass without a byte.
  EXPECT_TRUE(ask(port, PresenceQueryFrame(1), 400).isEmpty());
  // The rate changes on the open port, so the same connection and the same query now get an
  // answer.
  ASSERT_TRUE(port.setBaudRate(9600));
  EXPECT_EQ(HexReply(ask(port, PresenceQueryFrame(1), 400)), QStringLiteral("01"));
  port.close();

  const QStringList log = sim.frames();
  // contains() on a string list compares whole entries. The longer line with the baud note
  // therefore cannot satisfy the next check, and both queries must have been logged separately.
  EXPECT_TRUE(log.contains(QStringLiteral("0x16 presence to 1 [no device listens at 115200 baud]"))) << log.join('\n').toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("0x16 presence to 1"))) << log.join('\n').toStdString();
}

TEST(SimPty, TheStatusHeaderArrivesAloneBeforeTheRest) {
  SimulatorProcess sim(QStringLiteral("7"), {});
  ASSERT_FALSE(sim.path.isEmpty());
  QSerialPort port;
  port.setPortName(sim.path);
  port.setBaudRate(115200);
  ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
  port.write(StatusRequestFrame(7));
  port.waitForBytesWritten(1000);
  QElapsedTimer t;
  // The loop below ends as soon as three bytes are waiting, checking at least every 5 ms. If
  // header and rest came in one piece, the count would be 42 instead of 3.
  t.start();
  while (port.bytesAvailable() < 3 && t.elapsed() < 2000) port.waitForReadyRead(5);
  EXPECT_EQ(port.bytesAvailable(), 3);  // the station's counted read of 3 can match
  EXPECT_EQ(HexReply(port.read(3)), QStringLiteral("000000"));
  QByteArray rest;
  // The clock is not restarted, so header and rest share one limit of 2000 ms.
  while (rest.size() < 39 && t.elapsed() < 2000)
    if (port.waitForReadyRead(20)) rest += port.readAll();
  EXPECT_EQ(rest.size(), 39);
}

TEST(SimPty, RefusesBadOptionsBeforeOpeningTheLine) {
  ensureApp();
  // Each row pairs arguments with the text the error output must contain. The third row asks for a
  // fault on device 9 while the line has only device 1.
  const struct {
    QStringList args;
    const char* says;
  } rows[] = {
      {{QStringLiteral("--baud"), QStringLiteral("9601")}, "--baud"},
      {{QStringLiteral("--channels"), QStringLiteral("3")}, "--channels"},
      {{QStringLiteral("--devices"), QStringLiteral("1"), QStringLiteral("--fault"), QStringLiteral("9:silent")}, "--fault 9:silent"},
      {{QStringLiteral("--fault"), QStringLiteral("1:bogus")}, "--fault 1:bogus"},
  };
  for (const auto& row : rows) {
    QProcess p;
    p.start(QStringLiteral(CAPTION_SIM_PATH), row.args);
    // The program has to end by itself; one that went on to serve the line would still be running
    // after five seconds and fail here.
    ASSERT_TRUE(p.waitForFinished(5000)) << row.says;
    EXPECT_EQ(p.exitCode(), 2) << row.says;
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << row.says;  // no terminal path was printed
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromLatin1(row.says))) << row.says;
  }
}

// With --timestamps each line about the devices begins with the time it happened; a close timer
// the station started fires on the computer's clock and says so, about its seconds later.
TEST(SimPty, TimestampsAndACloseTimerThatFires) {
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--timestamps")});
  ASSERT_FALSE(sim.path.isEmpty());
  EXPECT_TRUE(sim.path.startsWith(QLatin1Char('/'))) << "the first line stays the bare path";
  QSerialPort port;
  port.setPortName(sim.path);
  port.setBaudRate(115200);
  ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
  // The timer is set to one second for the scrolling text on all devices. The 100 ms only serve to
  // send the frame, as no reply is expected.
  ask(port, AutoCloseFrame(AddressTarget{}, 1, true), 100);
  QStringList log;
  QElapsedTimer waited;
  // Each pass replaces the list, so the loop ends when one call returns both the frame's line and
  // the timer's line, or after five seconds.
  waited.start();
  while (log.size() < 2 && waited.elapsed() < 5000) log = sim.frames();
  ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
  // The first group is the time with milliseconds, the second the rest of the line, so the message
  // can be compared without its time.
  static const QRegularExpression stamp(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}) (.*)$"));
  const QRegularExpressionMatch sent = stamp.match(log[0]);
  const QRegularExpressionMatch fired = stamp.match(log[1]);
  ASSERT_TRUE(sent.hasMatch() && fired.hasMatch()) << log.join('\n').toStdString();
  EXPECT_TRUE(sent.captured(2).startsWith(QStringLiteral("0x24 auto-close to 255"))) << log[0].toStdString();
  // The line is logged even though this test never sent a scrolling text.
  EXPECT_EQ(fired.captured(2), QStringLiteral("device 1: scroll timer closed the scrolling text"));
  const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
  const qint64 gapMs = QDateTime::fromString(sent.captured(1), format).msecsTo(QDateTime::fromString(fired.captured(1), format));
  // The timer runs for 1000 ms; the lower bound allows 50 ms less between the two stamps, and the
  // upper one leaves room for a slow machine.
  EXPECT_GE(gapMs, 950);
  EXPECT_LT(gapMs, 3000);
}
