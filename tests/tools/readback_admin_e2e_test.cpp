// captionctl's read-back and administration commands end to end: the real programs, the
// station's link on a pseudo-terminal and caption-sim on the far side, rates included (the
// simulator reads the line's rate from the terminal settings).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "e2e_support.h"

using caption::testing::CtlResult;
using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

namespace {

// The commands of one test share programDir, so what one of them saves under savefiles, such as
// the rate in BTL.TXT, governs the next; a new test starts with an empty folder.
struct ReadbackAdminE2E : ::testing::Test {
  QTemporaryDir programDir;

  // Gives "<missing>" when the file can't be opened, so a failed comparison tells a missing file
  // from an empty one.
  QByteArray saved(const QString& name) {
    QFile f(QDir(programDir.path()).filePath(QStringLiteral("savefiles/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  CtlResult run(const QString& port, const QStringList& args) {
    return runCaptionctl(QStringList{QStringLiteral("--port"), port, QStringLiteral("--program-dir"), programDir.path()} +
                         args);
  }
};

}  // namespace

TEST_F(ReadbackAdminE2E, StatusReportsWhatWasSent) {
  SimulatorProcess sim(QStringLiteral("7"));
  ASSERT_FALSE(sim.path.isEmpty());
  CtlResult r = run(sim.path, {"--address", "7", "--no-verify", "scroll", "--small", "你好"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = run(sim.path, {"status", "7"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_GE(r.lines.size(), 4) << r.lines.join('\n').toStdString();
  EXPECT_EQ(r.lines.value(1), QStringLiteral("          以下是地址码为 7 的字幕信息"));
  EXPECT_TRUE(r.lines.contains(QStringLiteral("滚动字体尺寸：小号"))) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains(QStringLiteral("滚动信息：你好")));
  // Counted in characters: 你好 is 2, not its 6 UTF-8 bytes.
  EXPECT_TRUE(r.lines.contains(QStringLiteral("滚动字符总数：2")));

  r = run(sim.path, {"status", "255"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.lines.join('\n').contains(QStringLiteral("这个操作不能为广播地址")));
  r = run(sim.path, {"status", "8"});  // nobody there
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.lines.join('\n').endsWith(QStringLiteral("请重试！1"))) << r.lines.join('\n').toStdString();
}

TEST_F(ReadbackAdminE2E, ScanListsWhoAnswered) {
  SimulatorProcess sim(QStringLiteral("2"));
  const CtlResult r = run(sim.path, {"scan", "1,2,3"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString out = r.lines.join('\n');
  // Searching the joined output pins the three counts to adjoining lines in this order. Device 2
  // alone answers, so the 3 chosen split into 1 and 2.
  EXPECT_TRUE(out.contains(QStringLiteral("您共选择了3个设备\n已连接设备：1个\n未连接设备：2个"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("已连接设备地址码包括：[2]、")));
  EXPECT_TRUE(out.contains(QStringLiteral("未连接设备地址码包括：[1]、[3]、")));
  EXPECT_TRUE(out.contains(QStringLiteral("⑧ 其它没料到的问题 …，自己无法解决可联系供应商")));
}

TEST_F(ReadbackAdminE2E, IdentityFindsADeviceAt9600) {
  // Number 1 with four channels means addresses 1*4+0 to 1*4+3, that is 4 to 7. The report is
  // checked for both ends, 4 and 7, and the scan at the end asks one in the middle, 5.
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--channels"), QStringLiteral("4"), QStringLiteral("--baud"),
                                            QStringLiteral("9600")});
  ASSERT_FALSE(sim.path.isEmpty());
  const CtlResult r = run(sim.path, {"--yes", "identity"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString out = r.lines.join('\n');
  for (int channel = 0; channel < 4; ++channel)
    EXPECT_TRUE(out.contains(QStringLiteral("第%1路：成功读出! 版本号V").arg(channel + 1))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("、波特率9600BPS、地址码4 (十进制)"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("、波特率9600BPS、地址码7 (十进制)")));
  // BTL.TXT holds a code rather than the rate: 3 goes with 9600 here, and "baud 3" in a later test
  // saves the same code.
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("3"));
  // The saved rate is the one the next command uses.
  EXPECT_EQ(run(sim.path, {"scan", "5"}).lines.value(1), QStringLiteral("已连接设备：1个"));
}

TEST_F(ReadbackAdminE2E, StoredSubtitleReadsTheStaticText) {
  SimulatorProcess sim(QStringLiteral("3"));
  CtlResult r = run(sim.path, {"stored-subtitle", "3"});
  EXPECT_EQ(r.lines, QStringList{QStringLiteral("(地址码 3 的设备)  无静止字幕！")});
  // The newline inside one argument splits the subtitle into two rows, which come back as separate
  // output lines; contains() on the list compares whole lines.
  r = run(sim.path, {"--address", "3", "--no-verify", "static", "--small", "上\n下"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = run(sim.path, {"stored-subtitle", "3"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.lines.isEmpty());
  EXPECT_TRUE(r.lines.first().startsWith(QStringLiteral("(地址码 3 的设备)  字幕为"))) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains(QStringLiteral("上")));
  EXPECT_TRUE(r.lines.contains(QStringLiteral("下")));
  r = run(sim.path, {"stored-subtitle", "4"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lines, QStringList{QStringLiteral("(地址码 4 的设备)  通信错误！")});
}

TEST_F(ReadbackAdminE2E, BaudAndFactoryMoveTheDevicesAndTheLine) {
  SimulatorProcess sim(QStringLiteral("1"));
  CtlResult r = run(sim.path, {"--yes", "baud", "3"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("3"));
  // With no --baud, this finds the device only if the saved code and the device's new rate agree.
  // value(1) is the line after the number of devices chosen, and is empty rather than out of range
  // if the scan printed less.
  EXPECT_EQ(run(sim.path, {"scan", "1"}).lines.value(1), QStringLiteral("已连接设备：1个"));
  // Before the command word, --baud is in bits per second and overrides the saved rate for this
  // run. The device is no longer listening at 115200, so nobody answers.
  EXPECT_EQ(run(sim.path, {"--baud", "115200", "scan", "1"}).lines.value(1), QStringLiteral("已连接设备：0个"));

  // After the command word, --baud is factory's own option and takes a code like the one in
  // BTL.TXT, not bits per second.
  r = run(sim.path, {"--yes", "factory", "--clear", "--baud", "4"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("4"));
  EXPECT_EQ(run(sim.path, {"scan", "1"}).lines.value(1), QStringLiteral("已连接设备：1个"));
  const QStringList frames = sim.frames();
  // The list holds the frames of the whole test, so the restart is searched for rather than
  // expected at a fixed place.
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const QString& f) { return f.startsWith("0x15"); }))
      << frames.join('\n').toStdString();
}

TEST_F(ReadbackAdminE2E, WriteAddressGivesTheDeviceItsNewAddresses) {
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--channels"), QStringLiteral("4")});
  // The number written is multiplied by the four channels: 5 gives 5*4 = 20 to 23. The device
  // began at 4 to 7, so the scan of 4, 20 and 23 must find just the last two.
  CtlResult r = run(sim.path, {"--yes", "write-address", "5"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = run(sim.path, {"scan", "4,20,23"});
  EXPECT_TRUE(r.lines.join('\n').contains(QStringLiteral("已连接设备地址码包括：[20]、[23]、"))) << r.lines.join('\n').toStdString();
  // Entries go through the dialog's input check ("--" lets a negative entry through the parser).
  for (const QStringList& entry : {QStringList{"--", "-1"}, QStringList{"abc"}}) {
    r = run(sim.path, QStringList{"--yes", "write-address"} + entry);
    EXPECT_EQ(r.exitCode, 1) << entry.join(' ').toStdString();
    EXPECT_TRUE(r.lines.join('\n').contains(QStringLiteral("数值必须为0-62的十进制数"))) << r.lines.join('\n').toStdString();
  }
  // 62 gives addresses 248 to 251; 63 would give 252 to 255, and 255 is the broadcast address.
  EXPECT_TRUE(run(sim.path, {"--yes", "write-address", "63"}).lines.join('\n').contains(QStringLiteral("数值不能大于62")));
  // 252 is where 63 would have put the first channel, so finding 20 alone shows that the refused
  // entries had no effect.
  r = run(sim.path, {"scan", "20,252"});  // nothing moved the device
  EXPECT_TRUE(r.lines.join('\n').contains(QStringLiteral("已连接设备地址码包括：[20]、"))) << r.lines.join('\n').toStdString();
}

TEST_F(ReadbackAdminE2E, FontDownloadAndServiceRead) {
  SimulatorProcess sim(QStringLiteral("1"));
  QFile font(QDir(programDir.path()).filePath(QStringLiteral("font.bin")));
  ASSERT_TRUE(font.open(QIODevice::WriteOnly));
  // 51 blocks of 4096 bytes, 208896 in all, which is why the progress must reach 51/51.
  font.write(QByteArray(51 * 4096, '\x11'));
  font.close();
  CtlResult r = run(sim.path, {"font-download", font.fileName()});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_FALSE(r.lines.isEmpty());
  EXPECT_TRUE(r.lines.last().endsWith(QStringLiteral("下载完成"))) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.join('\n').contains(QStringLiteral("51/51"))) << r.lines.join('\n').toStdString();

  r = run(sim.path, {"service-read", "0"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.lines.size(), 1);
  EXPECT_EQ(r.lines[0].size(), 22);  // 11 bytes in hex

  r = run(sim.path, {"font-download", QDir(programDir.path()).filePath(QStringLiteral("missing.bin"))});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.lines.join('\n').contains(QStringLiteral("无法读取字库文件"))) << r.lines.join('\n').toStdString();
}

// What captionctl sends comes back through the status report: the station encodes, the device
// keeps it, the device encodes its status block and the station decodes it.
TEST_F(ReadbackAdminE2E, ScrollParametersComeBackInTheStatusReport) {
  SimulatorProcess sim(QStringLiteral("6"));
  // --count is one below the number reported: 4 comes back as 5. Brightness and background go out
  // as codes and come back as words.
  CtlResult r = run(sim.path, {"--address", "6", "scroll-params", "--count", "4", "--y", "300", "--brightness", "1",
                               "--background", "1", "--bar-above", "20", "--bar-below", "10", "--speed", "3", "-x",
                               "14", "--pause", "45", "--no-save"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Cancels the pause without erasing it, so the report still shows the 45 seconds, followed by a
  // note of the cancellation.
  r = run(sim.path, {"--address", "6", "display-function", "8"});  // the pause is cancelled
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = run(sim.path, {"status", "6"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* line : {"滚动次数：5", "滚动间歇时间：45秒，但现已被取消了间歇功能", "滚动垂直位置：300",
                           "字符亮度：较亮", "滚动背景条效果： ⒑灰透明背景B", "滚动背景条上端高度：20",
                           "滚动背景条下端高度：10", "滚动速度：3", "滚动条水平偏移：14"})
    EXPECT_TRUE(r.lines.contains(QString::fromUtf8(line))) << line << "\n" << r.lines.join('\n').toStdString();
}
