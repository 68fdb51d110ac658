// captionctl static and scroll-params end to end: the real program on a pseudo-terminal, the
// virtual caption machines of caption-sim on the far side, the program directory's savefiles.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "e2e_support.h"

using caption::testing::CtlResult;
using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

namespace {

// Checks the static and scroll-params commands from three sides: what captionctl prints, the
// frames the simulator records and the bytes left under savefiles. The fixture gives each test its
// own empty program directory. Within a test the runs share that directory and mostly one
// simulator, so a later run starts from the settings an earlier one stored, and the recorded
// frames pile up in order. Reordering the runs of a test therefore changes what the later ones are
// expected to send.
struct CaptionctlStaticE2E : ::testing::Test {
  QTemporaryDir programDir;

  // An absent file yields "<missing>", so it cannot pass for an empty one and shows up plainly in
  // a failed comparison. Reading without text mode keeps the line ends, which the expectations
  // compare exactly.
  QByteArray saved(const QString& name) {
    QFile f(QDir(programDir.path()).filePath(QStringLiteral("savefiles/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void putSaved(const QString& name, const QByteArray& bytes) {
    QDir(programDir.path()).mkpath(QStringLiteral("savefiles"));
    QFile f(QDir(programDir.path()).filePath(QStringLiteral("savefiles/") + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The fixed options come first, so args may open with more global options, such as --queue or
  // --address, before the command name.
  CtlResult run(const QString& port, QStringList args) {
    return runCaptionctl(QStringList{QStringLiteral("--port"), port, QStringLiteral("--program-dir"), programDir.path()} +
                         args);
  }
};

TEST_F(CaptionctlStaticE2E, AStaticTextReachesTheQueueAndItsLayoutIsKept) {
  SimulatorProcess sim(QStringLiteral("1,2,3"));
  ASSERT_TRUE(sim.path.startsWith(QStringLiteral("/dev/")));
  // Device 7 is queued but not simulated: its delivery query goes unanswered, so it is listed at
  // the end while the exit status stays 0.
  CtlResult r = run(sim.path, {"--queue", "1,2,7", "static", "--small", "--spacing", "2", "--x", "5", "--y", "150",
                            "--brightness", "1", "--background", "6", "--power-on", "--close-after", "30", "中\n文"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, (QStringList{"正在发送 …", "操作完成", "以下为没有发送成功的设备地址码: 7, "}));
  // Spacing, x, y, brightness and background, one per line. Power-on and the closing time are not
  // in the row, and the next send, which reuses it, carries neither.
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("2\r\n5\r\n150\r\n1\r\n6\r\n"));

  // Without options the saved row is used again; the big font has its own file.
  r = run(sim.path, {"--address", "3", "static", "--small", "B"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // No address and no queue means a frame to 255 alone, and --no-verify leaves out the delivery
  // query. The big font goes out with spacing 5 and position 0, 0, untouched by the small font's
  // row.
  r = run(sim.path, {"--no-verify", "static", "C"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The queued send is one frame that carries the list, the delivery queries go device by device,
  // and the auto-close follows them as a frame of its own.
  EXPECT_EQ(sim.frames(),
            (QStringList{"0x23 static to 255 queue [1,2,7] small spacing 2 x 5 y 150 brightness 1 background 6 "
                         "power-on close 30 s: 中/文",
                         "0xD2 delivery query to 1", "0xD2 delivery query to 2", "0xD2 delivery query to 7",
                         "0x24 auto-close to 255 queue [1,2,7] after 30 s",
                         "0x23 static to 3 small spacing 2 x 5 y 150 brightness 1 background 6: B",
                         "0xD2 delivery query to 3",
                         "0x23 static to 255 big spacing 5 x 0 y 0 brightness 0 background 6: C"}));
}

TEST_F(CaptionctlStaticE2E, ScrollParamsAreReadFromGdcsSavedAndSent) {
  SimulatorProcess sim(QStringLiteral("4"));
  // Hex fields, split over lines here: 18 is count 24, 0055 is y 85, then brightness 02,
  // background 03, bar 19 and 0C (25/12), speed 0B, x 01, video 00 and no-video 07.
  putSaved(QStringLiteral("GDCS.txt"), "1800\r\n550203190C\r\n0B010007\r\n");
  CtlResult r = run(sim.path, {"scroll-params", "--speed", "3", "--pause", "60000"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, QStringList{"设置完成！"});
  // Speed 0B became 03, the other fields stayed, and the row is written back without line breaks.
  // The pause has no field in it, so the next run sends 30 again.
  EXPECT_EQ(saved(QStringLiteral("GDCS.txt")), QByteArray("1800550203190C03010007"));

  // The speed 3 in this run's frame comes from the row the first run saved. With --no-save both
  // the file and the frame's "save" mark are left out.
  r = run(sim.path, {"--address", "4", "scroll-params", "--count", "0", "--y", "590", "--no-save"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, QStringList{"设置完成！"});  // device 4 confirmed
  EXPECT_EQ(saved(QStringLiteral("GDCS.txt")), QByteArray("1800550203190C03010007"));  // kept
  EXPECT_EQ(sim.frames(),
            (QStringList{"0x20 scroll params to 255: count 24 y 85 brightness 2 background 3 bar 25/12 speed 3 x 1 "
                         "video 0 no-video 7 pause 60000 s save",
                         "0x20 scroll params to 4: count 0 y 590 brightness 2 background 3 bar 25/12 speed 3 x 1 "
                         "video 0 no-video 7 pause 30 s",
                         "0xD2 delivery query to 4"}));
}

TEST_F(CaptionctlStaticE2E, RefusalsWarningsAndUsage) {
  SimulatorProcess sim(QStringLiteral("1"));
  struct Row {
    QStringList args;
    int exitCode;
    QString lastLine;  // empty: nothing printed
  };
  const QString eightFullLines = QString(8 * 16, QLatin1Char('A'));
  const QString elevenShortLines = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
  // Exit 1 is a text refused after parsing, exit 2 a usage error. The numbers 17, 861, 25, 60001
  // and 591 are refused; the test above sends pause 60000 and y 590 successfully.
  const Row rows[] = {
      {{"static", eightFullLines}, 1, "输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距"},
      {{"static", elevenShortLines}, 0, "操作完成"},
      {{"static", "--brightness", "5", "x"}, 2, QString()},
      {{"static", "--spacing", "17", "x"}, 2, QString()},
      {{"static", "--x", "861", "x"}, 2, QString()},
      {{"static", "a", "b"}, 2, QString()},
      {{"scroll-params", "--count", "25"}, 2, QString()},
      {{"scroll-params", "--pause", "60001"}, 2, QString()},
      {{"scroll-params", "--y", "591"}, 2, QString()},
      {{"scroll-params", "extra"}, 2, QString()},
  };
  for (const Row& row : rows) {
    const CtlResult r = run(sim.path, row.args);
    EXPECT_EQ(r.exitCode, row.exitCode) << row.args.join(' ').toStdString();
    // With no output the index is -1, for which value() returns an empty string, equal to the
    // QString() in the usage rows.
    EXPECT_EQ(r.lines.value(r.lines.size() - 1), row.lastLine) << row.args.join(' ').toStdString();
    if (row.exitCode == 2) {
      EXPECT_TRUE(r.err.contains(QStringLiteral("captionctl:"))) << row.args.join(' ').toStdString();
    }
  }
  // The 480 warning came before the send went on.
  const CtlResult warned = run(sim.path, {"static", elevenShortLines});
  EXPECT_EQ(warned.lines.value(0), QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距"));
  // These sends name no address or queue, so no delivery queries follow and each successful run
  // adds exactly one frame.
  const QStringList frames = sim.frames();
  EXPECT_EQ(frames.size(), 2);  // the eleven lines, twice; nothing of the refused text
}

TEST_F(CaptionctlStaticE2E, HelpDocumentsBothCommands) {
  const CtlResult r = runCaptionctl({QStringLiteral("--help")});
  EXPECT_EQ(r.exitCode, 0);
  const QString help = r.lines.join(QLatin1Char('\n')).simplified();  // wrapped lines joined again
  for (const char* word : {"static [--small] [--spacing N] [--x N] [--y N] [--brightness I] [--background I]",
                           "scroll-params [--count I] [--y N]", "--bar-above", "--bar-below", "--speed", "--pause",
                           "--no-save", "--video", "--no-video"})
    EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
  // Every default is shown, with the entry an index stands for.
  for (const char* word : {"else 24 (不停滚动)", "else 2 (⒊字符较暗)", "else 3 (⒋灰透明背景D)", "else 25", "else 12",
                           "else 11 (11)", "else 85", "Default: 30", "else 5.", "else 6 (⒎无背景全透明)",
                           "else 0 (⒈字符最亮)"})
    EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
}

}  // namespace
