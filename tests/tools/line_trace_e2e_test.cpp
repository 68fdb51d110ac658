// captionctl --trace and --line-log against caption-sim on a pseudo-terminal: a scan, a status
// read and a picture send, read back from the monitor's rows on standard error and in the log.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "e2e_support.h"

using namespace caption::testing;

namespace {

// One monitor row as captionctl prints it.
struct TraceRow {
  // Holds the monitor's own word for the row, such as 发送 for a frame sent, 接收 for bytes received
  // and 超时 for an answer that never came.
  QString direction;
  // Device path and baud rate, joined by one space.
  QString port;
  QString meaning;
  // Empty when the row ends without a bracketed part.
  QString hex;
  QString line;  // as printed
};

// Splits standard error into lines and keeps those shaped like a monitor row: time, direction,
// port with rate, "-" or "+<n>ms", meaning and optional "[hex]", with two spaces between columns.
// Other output is dropped silently, so callers check the row count before they index. The meaning
// is matched lazily so that a closing bracket part lands in `hex` instead of at the end of
// `meaning`.
QList<TraceRow> rowsOf(const QString& err) {
  static const QRegularExpression kRow(QStringLiteral(
      "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  (\\S+)  (\\S+ \\d+)  (?:-|\\+\\d+ms)  (.*?)(?:  \\[(.*)\\])?$"));
  QList<TraceRow> rows;
  for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const auto m = kRow.match(line);
    if (m.hasMatch()) rows.append({m.captured(1), m.captured(2), m.captured(3), m.captured(4), line});
  }
  return rows;
}

QString data(const char* name) { return QStringLiteral(PICTURE_DATA_DIR "/") + QString::fromLatin1(name); }

}  // namespace

TEST(LineTraceE2E, ScanStatusAndPictureShowAsDecodedRows) {
  // Devices 1 and 2 exist on this line; 3 does not, which is what produces the timeout row in the
  // scan below.
  SimulatorProcess sim(QStringLiteral("1,2"));
  ASSERT_FALSE(sim.path.isEmpty());
  QTemporaryDir programDir;
  const auto run = [&](const QStringList& args) {
    // The command and its arguments are appended last, after the global options.
    return runCaptionctl(QStringList{QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), programDir.path(),
                                     QStringLiteral("--trace")} + args);
  };

  CtlResult r = run({QStringLiteral("scan"), QStringLiteral("1,3")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QList<TraceRow> rows = rowsOf(r.err);
  // Two rows for each address scanned: the query to 1 and its answer, then the query to 3 and its
  // timeout.
  ASSERT_EQ(rows.size(), 4) << r.err.toStdString();
  EXPECT_EQ(rows[0].direction, QStringLiteral("发送"));
  EXPECT_EQ(rows[0].port, sim.path + QStringLiteral(" 115200"));
  EXPECT_EQ(rows[0].meaning, QStringLiteral("0x16 presence to 1"));
  EXPECT_EQ(rows[0].hex, QStringLiteral("5A 5B 01 16 01 02"));
  EXPECT_EQ(rows[1].direction, QStringLiteral("接收"));
  EXPECT_EQ(rows[1].meaning, QStringLiteral("0x16 from 1: present, address 1"));
  EXPECT_EQ(rows[1].hex, QStringLiteral("01"));
  EXPECT_EQ(rows[2].meaning, QStringLiteral("0x16 presence to 3"));
  EXPECT_EQ(rows[3].direction, QStringLiteral("超时"));
  // Only the beginning is compared, so text after the address may change without failing the test.
  EXPECT_TRUE(rows[3].meaning.startsWith(QStringLiteral("timeout: no answer to 0x16 from 3"))) << rows[3].meaning.toStdString();

  r = run({QStringLiteral("status"), QStringLiteral("2")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  rows = rowsOf(r.err);
  // One query brings two received rows, the status header first and the status text second.
  ASSERT_EQ(rows.size(), 3) << r.err.toStdString();
  EXPECT_EQ(rows[0].meaning, QStringLiteral("0x84 status to 2"));
  EXPECT_TRUE(rows[1].meaning.startsWith(QStringLiteral("0x84 from 2: status header: scroll text of ")))
      << rows[1].meaning.toStdString();
  EXPECT_TRUE(rows[2].meaning.startsWith(QStringLiteral("0x84 from 2: status: 以下是地址码为 2 的字幕信息 | ")))
      << rows[2].meaning.toStdString();

  // Spelled out instead of going through `run`, because --line-log must appear in this run alone:
  // the earlier runs share the program folder, and any rows they logged would break the comparison
  // at the end.
  r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), programDir.path(),
                     QStringLiteral("--trace"), QStringLiteral("--line-log"), QStringLiteral("--address"), QStringLiteral("1"),
                     QStringLiteral("picture"), data("pattern_32x8.bmp")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  rows = rowsOf(r.err);
  // The picture goes out as two rows, header and bitmap, followed by the delivery query and its
  // answer.
  ASSERT_EQ(rows.size(), 4) << r.err.toStdString();
  EXPECT_EQ(rows[0].meaning, QStringLiteral("0x88 picture to 1 temporary 32x8 at 1,470 style 0x26 for 0 s, check ok"));
  // One bit per pixel: 32 / 8 = 4 bytes a row, times 8 rows, gives 32 bytes.
  EXPECT_EQ(rows[1].meaning, QStringLiteral("0x88 bitmap 32x8, 32 bytes, check ok"));
  EXPECT_EQ(rows[2].meaning, QStringLiteral("0xD2 delivery query to 1"));
  EXPECT_EQ(rows[3].meaning, QStringLiteral("0xD2 from 1: content arrived (00)"));

  // The log holds the same rows as the trace of the run that switched it on, and only those.
  QFile log(QDir(programDir.path()).filePath(QStringLiteral("logs/line.log")));
  // Opened without QIODevice::Text, so the CR LF line ends stay in the bytes and are compared too.
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  QString traced;
  for (const TraceRow& row : rows) traced += row.line + QStringLiteral("\r\n");
  EXPECT_EQ(logged, traced);
}

// The program folder is new and empty, so a `logs` folder found afterwards could only come from
// this run. Even an empty one fails the test.
TEST(LineTraceE2E, WithoutTheOptionsNothingIsTracedOrLogged) {
  SimulatorProcess sim(QStringLiteral("1"));
  QTemporaryDir programDir;
  const CtlResult r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), programDir.path(),
                                     QStringLiteral("scan"), QStringLiteral("1")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(rowsOf(r.err).isEmpty()) << r.err.toStdString();
  EXPECT_FALSE(QDir(programDir.path()).exists(QStringLiteral("logs")));
}
