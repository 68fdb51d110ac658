// captionctl against misbehaving devices, end to end: caption-sim serves one device (address 7)
// with a fault on a pseudo-terminal, and every operation that reads an answer is run against
// each fault. Each row states the exit status, a line the operation prints, a line it must not
// print, and a wall-clock bound (its timeouts plus a margin: no hang). The settings files in
// the program directory must be byte for byte what they were before the run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "e2e_support.h"

using caption::testing::CtlResult;
using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

namespace {

struct FaultCase {
  const char* name;      // test name suffix
  const char* fault;     // caption-sim --fault MODE[:ARG] for address 7
  QStringList args;      // captionctl arguments after --port and --program-dir
  int exitCode;          // -1: not asserted (see the row)
  const char* line;      // a whole line of the output; %PORT% stands for the terminal's path
  const char* notLine;   // no output line starts with this (nullptr: no such check)
  qint64 maxMs;          // wall-clock bound of the captionctl run
};

// Rows print as their names in test listings.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// One file per test process, so two runs side by side (the release and the sanitizer builds)
// never write or remove each other's font.
const QString kFontFile = QDir::temp().filePath(
    QStringLiteral("device_faults_font_%1.bin").arg(QCoreApplication::applicationPid()));

// The settings the program directory starts with (GBK bytes), each as the operations write it
// (the static send rewrites its layout file). The address mode is "1" (按指定地址), not what
// captionctl's own default would be, so a command that rewrote it would show.
const std::map<QString, QByteArray> kSeed{
    {QStringLiteral("savefiles/BTL.TXT"), QByteArray("7")},
    {QStringLiteral("savefiles/Gb_Dl_Dz.TXT"), QByteArray("1")},  // 按指定地址
    {QStringLiteral("savefiles/jz_zkxia_cs.txt"), QByteArray("5\r\n0\r\n0\r\n0\r\n6\r\n")},
    {QStringLiteral("savefiles/pic_char.txt"), QByteArray("\xCE\xC4\xD7\xD6")},  // 文字
    {QStringLiteral("data.txt"), QByteArray("7\r\n\xC2\xA5\xCC\xDD\r\n")},  // 7, 楼梯
};

// Every file under `dir`, by relative path.
std::map<QString, QByteArray> snapshot(const QString& dir) {
  std::map<QString, QByteArray> out;
  const QDir root(dir);
  for (const QString& name : QDir(root.filePath(QStringLiteral("savefiles"))).entryList(QDir::Files | QDir::Hidden)) {
    QFile f(root.filePath(QStringLiteral("savefiles/") + name));
    if (f.open(QIODevice::ReadOnly)) out[QStringLiteral("savefiles/") + name] = f.readAll();
  }
  for (const QString& name : root.entryList(QDir::Files | QDir::Hidden)) {
    QFile f(root.filePath(name));
    if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
  }
  return out;
}

const QString kNotSent = QStringLiteral("以下为没有发送成功的设备地址码: ");
const char kPortLost[] = "警告！: 串口%PORT%连接已中断（设备被拔出或线路断开），请检查连线后重新选择串口。";
const char kStatus1[] = "指定的设备不存在或没连接，请检查指定地址码是否有误或通信异常，请重试！1";
const char kStatus2[] = "指定的设备不存在或没连接，请检查指定地址码是否有误或通信通信异常，请重试！2";
const char kChannel1Failed[] = "第1路：通信错误，请检查通信端口及连接线等是否正确，或设备有故障";

const QStringList kScroll{"--queue", "7", "scroll", "--small", "AB"};
const QStringList kStatus{"status", "7"};
const QStringList kScan{"scan", "7"};
const QStringList kIdentity{"--yes", "identity"};
const QStringList kSubtitle{"stored-subtitle", "7"};
const QStringList kService{"service-read", "4"};
const QStringList kFont{"font-download", kFontFile};
const QStringList kStatic{"--address", "7", "static", "--small", "AB"};

// A picture of 160 x 120: a block of 2400 bytes, written for about 80 ms in 64-byte pieces.
QStringList pictureArgs() {
  return {"--address", "7", "--no-verify", "picture", "--height", "120",
          QStringLiteral(PICTURE_DATA_DIR "/gradient_160x120.jpg")};
}

const FaultCase kCases[] = {
    // Send with the delivery check: 100 ms for one byte 0x00 per address; "7, " for silence,
    // "7," for a wrong byte. The send itself shows "操作完成" for 2000 ms.
    {"ScrollSilent", "silent", kScroll, 0, "以下为没有发送成功的设备地址码: 7, ", nullptr, 5000},
    {"ScrollSlowBeyond", "slow:300", kScroll, 0, "以下为没有发送成功的设备地址码: 7, ", nullptr, 5000},
    {"ScrollSlowWithin", "slow:30", kScroll, 0, "操作完成", "以下为没有发送成功", 5000},
    {"ScrollWrongByte", "wrong", kScroll, 0, "以下为没有发送成功的设备地址码: 7,", nullptr, 5000},
    {"ScrollExtraByte", "extra", kScroll, 0, "以下为没有发送成功的设备地址码: 7, ", nullptr, 5000},
    {"ScrollGarbage", "garbage", kScroll, 0, "以下为没有发送成功的设备地址码: 7,", nullptr, 5000},
    // One byte short: the one-byte 0x00 is the byte lost, as silent as silence.
    {"ScrollShort", "short", kScroll, 0, "以下为没有发送成功的设备地址码: 7, ", nullptr, 5000},
    {"ScrollCutMidWrite", "cut:3", kScroll, 1, kPortLost, "操作完成", 3000},
    {"StaticSilent", "silent", kStatic, 0, "以下为没有发送成功的设备地址码: 7, ", nullptr, 5000},
    // Status: 3 bytes, then the announced length + 39, each with 500 ms of silence.
    {"StatusSilent", "silent", kStatus, 1, kStatus1, nullptr, 2000},
    {"StatusSlowBeyond", "slow:700", kStatus, 1, kStatus1, nullptr, 2000},
    {"StatusSlowWithin", "slow:200", kStatus, 0, "          以下是地址码为 7 的字幕信息", nullptr, 2000},
    {"StatusWrongByte", "wrong", kStatus, 1, kStatus2, nullptr, 2500},
    {"StatusExtraByte", "extra", kStatus, 1, kStatus2, nullptr, 2500},
    {"StatusGarbage", "garbage", kStatus, 1, kStatus2, nullptr, 2500},
    // The 3 bytes come whole, the block of 39 one byte short: the second read times out.
    {"StatusShort", "short", kStatus, 1, kStatus2, "          以下是地址码为", 2500},
    {"StatusCutMidRead", "cut:3", kStatus, 1, kPortLost, nullptr, 2000},
    // Scan: one byte, the address itself, within 301 ms.
    {"ScanSilent", "silent", kScan, 0, "已连接设备：0个", nullptr, 2000},
    {"ScanSlowBeyond", "slow:400", kScan, 0, "已连接设备：0个", nullptr, 2000},
    {"ScanSlowWithin", "slow:100", kScan, 0, "已连接设备：1个", nullptr, 2000},
    {"ScanWrongByte", "wrong", kScan, 0, "已连接设备：0个", nullptr, 2000},
    {"ScanExtraByte", "extra", kScan, 0, "已连接设备：0个", nullptr, 2000},
    {"ScanGarbage", "garbage", kScan, 0, "已连接设备：0个", nullptr, 2000},
    {"ScanShort", "short", kScan, 0, "已连接设备：0个", nullptr, 2000},
    {"ScanCutMidRead", "cut:3", kScan, 1, kPortLost, "已连接设备", 2000},
    // Identity: every rate of four channels, 100 ms each; the first channel is the device.
    {"IdentitySilent", "silent", kIdentity, 1, kChannel1Failed, nullptr, 7000},
    {"IdentitySlowWithin", "slow:50", kIdentity, 0,
     "第1路：成功读出! 版本号V054、波特率115200BPS、地址码7 (十进制)", nullptr, 7000},
    {"IdentityExtraByte", "extra", kIdentity, 1, kChannel1Failed, nullptr, 7000},
    // Both one-byte answers are lost at every rate: the channel fails and BTL.TXT stays.
    {"IdentityShort", "short", kIdentity, 1, kChannel1Failed, nullptr, 7000},
    // The line is gone after the first query: the next open finds no port.
    {"IdentityCut", "cut:3", kIdentity, 1, "警告！: 该串口不存在！", "第1路", 2000},
    // Stored subtitle: 4 bytes, then the announced length, with 3000 ms of silence.
    {"SubtitleSilent", "silent", kSubtitle, 1, "(地址码 7 的设备)  通信错误！", nullptr, 4500},
    {"SubtitleSlowBeyond", "slow:3500", kSubtitle, 1, "(地址码 7 的设备)  通信错误！", nullptr, 4500},
    {"SubtitleSlowWithin", "slow:1000", kSubtitle, 0, "(地址码 7 的设备)  无静止字幕！", nullptr, 3000},
    {"SubtitleCutMidRead", "cut:3", kSubtitle, 1, "(地址码 7 的设备)  通信错误！", nullptr, 2000},
    // Nothing stored: 3 of the 4 head bytes arrive and the read of 4 times out (a short text
    // after a whole head: DeviceFaultsShortText below).
    {"SubtitleShort", "short", kSubtitle, 1, "(地址码 7 的设备)  通信错误！", "(地址码 7 的设备)  无静止字幕！", 4500},
    // Service read-back kind 4: one byte within 250 ms, printed in hex.
    {"ServiceSilent", "silent", kService, 1, "Err", nullptr, 1500},
    {"ServiceSlowBeyond", "slow:400", kService, 1, "Err", nullptr, 1500},
    {"ServiceSlowWithin", "slow:50", kService, 0, "40", nullptr, 1500},
    {"ServiceWrongByte", "wrong", kService, 0, "BF", nullptr, 1500},
    {"ServiceExtraByte", "extra", kService, 1, "Err", nullptr, 1500},
    {"ServiceCutMidRead", "cut:3", kService, 1, kPortLost, nullptr, 1500},
    {"ServiceShort", "short", kService, 1, "Err", nullptr, 1500},
    // Kind 0: 10 of the 11 counted bytes arrive; the bytes that came are not printed.
    {"ServiceShortOfEleven", "short", {"service-read", "0"}, 1, "Err", "00010203", 1500},
    // Kind 2: 4095 of 4096 bytes; the read ends 250 ms after the last byte, not 4 s later.
    {"ServiceShortOfABlock", "short", {"service-read", "2"}, 1, "Err", nullptr, 1500},
    // Font library: each block acknowledged with 0x55 within 5500 ms; the first block fails.
    {"FontSilent", "silent", kFont, 1, "错误: 返回错误2  0", "ok: 下载完成", 7500},
    {"FontWrongByte", "wrong", kFont, 1, "错误: 返回错误2  0", "ok: 下载完成", 2000},
    {"FontGarbage", "garbage", kFont, 1, "错误: 返回错误2  0", "ok: 下载完成", 2000},
    {"FontShort", "short", kFont, 1, "错误: 返回错误2  0", "ok: 下载完成", 7500},
    // Cut inside the second block (the first block of 4096 bytes and its header come before):
    // the write or the read finds the port gone.
    {"FontCutMidBlock", "cut:5000", kFont, 1, kPortLost, "ok: 下载完成", 3000},
    {"PictureCutMidWrite", "cut:300", pictureArgs(), 1, kPortLost, "操作完成", 3000},
};

struct DeviceFaults : ::testing::TestWithParam<FaultCase> {
  QTemporaryDir programDir;

  static void SetUpTestSuite() {
    QFile font(kFontFile);
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    QByteArray bytes(208896, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_EQ(font.write(bytes), bytes.size());
  }
  static void TearDownTestSuite() { QFile::remove(kFontFile); }

  void SetUp() override {
    ASSERT_TRUE(programDir.isValid());
    ASSERT_TRUE(QDir(programDir.path()).mkpath(QStringLiteral("savefiles")));
    for (const auto& [name, bytes] : kSeed) {
      QFile f(QDir(programDir.path()).filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
  }
};

}  // namespace

TEST_P(DeviceFaults, EndsInTimeWithItsMessageAndLeavesTheSettings) {
  const FaultCase& c = GetParam();
  SimulatorProcess sim(QStringLiteral("7"), {QStringLiteral("--fault"), QStringLiteral("7:") + QLatin1String(c.fault)});
  ASSERT_FALSE(sim.path.isEmpty());
  const auto before = snapshot(programDir.path());
  ASSERT_EQ(before.size(), kSeed.size());

  QElapsedTimer timer;
  timer.start();
  const CtlResult r = runCaptionctl(
      QStringList{QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), programDir.path()} + c.args);
  const qint64 ms = timer.elapsed();

  const std::string out = r.lines.join(QLatin1Char('\n')).toStdString() + "\n" + r.err.toStdString();
  EXPECT_LE(ms, c.maxMs) << out;
  if (c.exitCode >= 0) {
    EXPECT_EQ(r.exitCode, c.exitCode) << out;
  }
  const QString expected = QString::fromUtf8(c.line).replace(QStringLiteral("%PORT%"), sim.path);
  EXPECT_TRUE(r.lines.contains(expected)) << "expected line: " << expected.toStdString() << "\n" << out;
  if (c.notLine != nullptr) {
    for (const QString& line : r.lines) EXPECT_FALSE(line.startsWith(QString::fromUtf8(c.notLine))) << out;
  }
  EXPECT_EQ(snapshot(programDir.path()), before) << "the settings files changed";
}

INSTANTIATE_TEST_SUITE_P(AgainstFaultyDevices, DeviceFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& row) { return std::string(row.param.name); });

// A stored text read back one byte short: the head (01, font, length) comes whole, the text one
// byte short; the read of the text times out and the failure is shown, not a text cut short.
TEST(DeviceFaultsShortText, StoredSubtitleWithItsTextOneByteShort) {
  QTemporaryDir dir;
  SimulatorProcess sim(QStringLiteral("7"), {QStringLiteral("--fault"), QStringLiteral("7:short")});
  ASSERT_FALSE(sim.path.isEmpty());
  const QStringList base{QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), dir.path()};
  // The device keeps the text even though it answers short (no delivery check is asked for).
  CtlResult r = runCaptionctl(base + QStringList{"--address", "7", "--no-verify", "static", "--small", "上\n下"});
  ASSERT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString() << r.err.toStdString();
  ASSERT_TRUE(sim.frames().contains(QStringLiteral("0x23 static to 7 small spacing 5 x 0 y 0 brightness 0 background 6: 上/下")))
      << sim.frames().join('\n').toStdString();
  QElapsedTimer timer;
  timer.start();
  r = runCaptionctl(base + kSubtitle);
  const std::string out = r.lines.join(QLatin1Char('\n')).toStdString() + "\n" + r.err.toStdString();
  EXPECT_LE(timer.elapsed(), 4500) << out;  // the 3000 ms silence after the last byte, and a margin
  EXPECT_EQ(r.exitCode, 1) << out;
  EXPECT_EQ(r.lines, QStringList{QStringLiteral("(地址码 7 的设备)  通信错误！")}) << out;
}

// A line cut inside a short frame: the link's message is shown, from the write that found the
// port gone or from the delivery check's open, no delivery list is printed, and the command
// fails.
TEST(DeviceFaultsLineGone, StaticVerifiedAfterTheLineWasCut) {
  // The line dies 20 bytes into the static frame.
  QTemporaryDir dir;
  SimulatorProcess sim(QStringLiteral("7"), {QStringLiteral("--fault"), QStringLiteral("7:cut:20")});
  QElapsedTimer timer;
  timer.start();
  const CtlResult r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), dir.path(),
                                     "--address", "7", "static", "--small", "AB"});
  const std::string out = r.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_LE(timer.elapsed(), 5000);
  // Either the write found the port gone, or the delivery check's open did.
  const QString lost = QString::fromUtf8(kPortLost).replace(QStringLiteral("%PORT%"), sim.path);
  EXPECT_TRUE(r.lines.contains(lost) || r.lines.contains(QStringLiteral("警告！: 该串口不存在！"))) << out;
  for (const QString& line : r.lines) EXPECT_FALSE(line.startsWith(kNotSent)) << out;
  EXPECT_EQ(r.exitCode, 1) << out;
}
