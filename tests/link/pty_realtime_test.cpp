// DeviceLink on the real port and the real clock, with a pseudo-terminal as the far end: pacing
// measured on the far side, the read timeout, a reply in bursts, a far end that vanishes.
// Few cases, each bounded to well under a second.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/recording_operator.h"
#include "link/device_link.h"
#include "link/line_trace.h"
#include "link/pseudo_terminal.h"
#include "link/qt_serial_port.h"
#include "pty_test_support.h"

using namespace caption;
using caption::testing::RecordingOperator;
using caption::testing::ensureCoreApp;

namespace {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point origin) {
  return std::chrono::duration<double, std::milli>(Steady::now() - origin).count();
}

// Reads the master side on its own thread and stamps every read with its time.
class FarSideReader {
 public:
  struct Piece {
    double atMs;  // arrival of its first byte
    QByteArray bytes;
  };

  FarSideReader(PseudoTerminal& pty, qsizetype expected, int timeoutMs)
      : origin_(Steady::now()), thread_([this, &pty, expected, timeoutMs] {
          started_ = true;
          qsizetype total = 0;
          while (total < expected && msSince(origin_) < timeoutMs) {
            if (!pty.waitReadable(5)) continue;
            const double at = msSince(origin_);
            const QByteArray got = pty.readAvailable();
            if (got.isEmpty()) continue;
            reads_.push_back(Piece{at, got});
            total += got.size();
          }
        }) {
    while (!started_) std::this_thread::yield();
  }
  ~FarSideReader() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // The reads joined into pieces: reads less than `mergeMs` apart belong to one write.
  std::vector<Piece> pieces(double mergeMs) {
    join();
    std::vector<Piece> out;
    double lastAt = -1e9;
    for (const Piece& r : reads_) {
      if (!out.empty() && r.atMs - lastAt < mergeMs) out.back().bytes += r.bytes;
      else out.push_back(r);
      lastAt = r.atMs;
    }
    return out;
  }

 private:
  Steady::time_point origin_;
  std::atomic<bool> started_{false};
  std::vector<Piece> reads_;
  std::thread thread_;
};

class PtyLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureCoreApp();
    ASSERT_TRUE(pty.open()) << qPrintable(pty.errorString());
    port.setPortName(pty.slavePath());
    link.setEntryName(QStringLiteral("COM1"));
  }
  PseudoTerminal pty;
  QtSerialPort port;
  RealClock clock;
  RecordingOperator op{&clock};
  DeviceLink link{port, clock, op};
};

QByteArray pattern(int n) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b.append(static_cast<char>((i * 7 + 3) & 0xFF));
  return b;
}

}  // namespace

namespace {

// One SendBytes as the far side saw it.
struct Arrival {
  QByteArray all;
  QList<qsizetype> sizes;
  QList<double> gapsMs;  // between the starts of consecutive pieces

  bool paced(const QList<qsizetype>& expected, double minGap, double maxGap) const {
    if (sizes != expected) return false;
    for (const double g : gapsMs)
      if (g < minGap || g > maxGap) return false;
    return true;
  }
  QString describe() const {
    QStringList parts;
    for (const qsizetype n : sizes) parts.append(QString::number(n));
    QStringList gaps;
    for (const double g : gapsMs) gaps.append(QString::number(g, 'f', 3));
    return QStringLiteral("pieces ") + parts.join(QLatin1Char('+')) + QStringLiteral(", gaps ") +
           gaps.join(QLatin1Char(' ')) + QStringLiteral(" ms");
  }
};

Arrival sendAndWatch(DeviceLink& link, PseudoTerminal& pty, const QByteArray& bytes) {
  FarSideReader reader(pty, bytes.size(), 2000);
  link.SendBytes(bytes);
  Arrival a;
  double lastAt = 0;
  for (const auto& p : reader.pieces(0.7)) {
    if (!a.sizes.isEmpty()) a.gapsMs.append(p.atMs - lastAt);
    lastAt = p.atMs;
    a.all += p.bytes;
    a.sizes.append(p.bytes.size());
  }
  return a;
}

}  // namespace

// The far side's reader thread may be kept off the processor for a few milliseconds on a busy
// machine and then sees two pieces as one; so the pacing gets three tries. Bytes that arrive
// wrong fail at once, and a link that does not pace fails every try.
TEST_F(PtyLink, SendBytesArrivesAsPiecesOf64_64_2AboutTwoMillisecondsApart) {
  ASSERT_TRUE(link.OpenLink());
  const QByteArray bytes = pattern(130);
  const QList<qsizetype> expected{64, 64, 2};
  QStringList tries;
  bool paced = false;
  for (int attempt = 0; attempt < 3 && !paced; ++attempt) {
    const Arrival a = sendAndWatch(link, pty, bytes);
    ASSERT_EQ(a.all, bytes);
    tries.append(a.describe());
    paced = a.paced(expected, 1.5, 30.0);
  }
  RecordProperty("tries", tries.join(QStringLiteral("; ")).toStdString());
  EXPECT_TRUE(paced) << "expected pieces 64+64+2, each gap 1.5 .. 30 ms; saw: "
                     << tries.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(link.fault(), 0);
  link.CloseLink();
  EXPECT_FALSE(port.isOpen());
}

// The line monitor records each write after its last piece and decodes on another thread, so
// the far side sees the same pieces and gaps with the monitor attached as without it.
TEST_F(PtyLink, PacingIsTheSameWithTheLineMonitorAttached) {
  ASSERT_TRUE(link.OpenLink());
  LineRecorder recorder;
  std::atomic<int> rows{0};
  LineTraceWorker worker(recorder, 0, [&rows](const LineRow& row) {
    if (!row.meaning.isEmpty() && !rowText(row).isEmpty()) ++rows;
  });
  const QByteArray bytes = pattern(300);
  const QList<qsizetype> expected{64, 64, 64, 64, 44};
  for (const bool tapped : {false, true}) {
    link.setTap(tapped ? &recorder : nullptr);
    QStringList tries;
    bool paced = false;
    for (int attempt = 0; attempt < 3 && !paced; ++attempt) {
      const Arrival a = sendAndWatch(link, pty, bytes);
      ASSERT_EQ(a.all, bytes);
      tries.append(a.describe());
      paced = a.paced(expected, 1.5, 30.0);
    }
    EXPECT_TRUE(paced) << (tapped ? "with" : "without") << " the monitor: expected pieces 64+64+64+64+44, "
                       << "each gap 1.5 .. 30 ms; saw: " << tries.join(QStringLiteral("; ")).toStdString();
  }
  link.setTap(nullptr);
  worker.stop();
  EXPECT_GE(rows.load(), 1);  // the monitor saw the writes it was attached for
  EXPECT_LE(rows.load(), 3);
}

TEST_F(PtyLink, SilentFarSideGivesErrAfterTheTimeout) {
  ASSERT_TRUE(link.OpenLink());
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
  const qint64 elapsed = t.elapsed();
  EXPECT_GE(elapsed, 100);
  EXPECT_LE(elapsed, 150);
  EXPECT_EQ(link.LastReply(), QByteArray(1, '\0'));
  EXPECT_EQ(link.fault(), 0);
}

TEST_F(PtyLink, ReplyInTwoBurstsIsReadWholeAsHex) {
  ASSERT_TRUE(link.OpenLink());
  std::thread farSide([this] {
    pty.write(QByteArray("\x5A\x0F", 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pty.write(QByteArray("\xFF", 1));
  });
  QElapsedTimer t;
  t.start();
  const QString reply = link.ReadReply(3, 500);
  const qint64 elapsed = t.elapsed();
  farSide.join();
  EXPECT_EQ(reply, QStringLiteral("5A0FFF"));
  EXPECT_EQ(link.LastReply(), QByteArray("\x5A\x0F\xFF", 3));
  EXPECT_GE(elapsed, 55);
  EXPECT_LT(elapsed, 500);
  EXPECT_EQ(port.bytesAvailable(), 0);
}

namespace {

enum class When { BeforeSend, DuringSend, DuringRead };

struct VanishRow {
  const char* name;
  When when;
};

void PrintTo(const VanishRow& row, std::ostream* os) { *os << row.name; }

class FarEndVanishes : public PtyLink, public ::testing::WithParamInterface<VanishRow> {};

}  // namespace

TEST_P(FarEndVanishes, OperationEndsWithFault8101WithinItsTime) {
  const VanishRow& row = GetParam();
  ASSERT_TRUE(link.OpenLink());
  std::thread closer;
  QElapsedTimer t;
  t.start();
  switch (row.when) {
    case When::BeforeSend:
      pty.close();
      link.SendBytes(pattern(130));  // 3 pieces: 2 + 2 + 2 ms of pauses
      EXPECT_LT(t.elapsed(), 50);
      EXPECT_EQ(link.fault(), 8101);
      t.restart();
      EXPECT_EQ(link.ReadReply(1, 500), QStringLiteral("Err"));
      EXPECT_LT(t.elapsed(), 100);
      break;
    case When::DuringSend:
      closer = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pty.close();
      });
      link.SendBytes(pattern(64 * 40));  // 40 pieces, about 80 ms
      EXPECT_LT(t.elapsed(), 300);
      EXPECT_EQ(link.fault(), 8101);
      break;
    case When::DuringRead:
      closer = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.close();
      });
      EXPECT_EQ(link.ReadReply(1, 2000), QStringLiteral("Err"));
      EXPECT_GE(t.elapsed(), 40);
      EXPECT_LT(t.elapsed(), 1000);  // the loss ends the read, not the timeout
      EXPECT_EQ(link.fault(), 8101);
      break;
  }
  if (closer.joinable()) closer.join();
  EXPECT_EQ(port.fault(), 8101);
  t.restart();
  link.WaitSent();
  link.SendBytes(QByteArray("\x5A\x5B", 2));
  EXPECT_LT(t.elapsed(), 50);
  EXPECT_TRUE(op.messages.isEmpty());  // the link itself reports nothing

  link.CloseLink();
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.fault(), 0);
  // The slave path went with the master: the next operation finds no port.
  EXPECT_FALSE(link.OpenLink());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("该串口不存在！"));
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
}

INSTANTIATE_TEST_SUITE_P(Rows, FarEndVanishes,
                         ::testing::Values(VanishRow{"before_send", When::BeforeSend},
                                           VanishRow{"during_send", When::DuringSend},
                                           VanishRow{"during_read", When::DuringRead}),
                         [](const auto& p) { return std::string(p.param.name); });
