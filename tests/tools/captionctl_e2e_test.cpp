// captionctl end to end: the real program, the real port backend on a pseudo-terminal, and the
// virtual caption machines of caption-sim on the far side.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "e2e_support.h"

using caption::testing::CtlResult;
using SimulatorProcess = caption::testing::SimulatorProcess;

namespace {

// Runs the real captionctl as a child process and checks its exit code, its printed lines and,
// where a second process plays the devices, the frames that arrived there. Most tests go through
// runCtl with the arguments as typed on a command line; the runtime directory test starts its own
// QProcess because it has to change the environment. The devices are either a SimulatorProcess,
// which must exist before the run since its path is the port argument, or a port named "sim:" plus
// addresses, which needs no second process.
CtlResult runCtl(const QStringList& args) { return caption::testing::runCaptionctl(args); }

struct CaptionctlE2E : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so each gets its own empty directory, removed
  // with the fixture. A port map written by one test cannot reach another.
  QTemporaryDir programDir;
};

}  // namespace

TEST_F(CaptionctlE2E, AQueueSendIsVerifiedAndTheMissingDeviceListed) {
  // The simulator has 1, 2 and 3 while the queue names 1, 2 and 7, so 7 is the one address that
  // cannot answer.
  SimulatorProcess sim(QStringLiteral("1,2,3"));
  ASSERT_TRUE(sim.path.startsWith(QStringLiteral("/dev/")));
  const CtlResult r = runCtl({QStringLiteral("--port"), sim.path, QStringLiteral("--program-dir"), programDir.path(),
                        QStringLiteral("--queue"), QStringLiteral("1,2,7"), QStringLiteral("scroll"),
                        QStringLiteral("--close-after"), QStringLiteral("30"), QStringLiteral("你好 Hello\nWorld")});
  // An undelivered address does not change the exit code; it shows only in the printed list.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成"),
                                  QStringLiteral("以下为没有发送成功的设备地址码: 7, ")}));
  const QStringList frames = sim.frames();
  // The order matters: one scroll frame carrying the whole queue, then a query for each queued
  // address, and the auto-close only after the last query. Device 3 is not asked, as it is not in
  // the queue. The newline typed in the message arrives as a space.
  EXPECT_EQ(frames, (QStringList{QStringLiteral("0x22 scroll to 255 queue [1,2,7] replace big: 你好 Hello World"),
                                 QStringLiteral("0xD2 delivery query to 1"), QStringLiteral("0xD2 delivery query to 2"),
                                 QStringLiteral("0xD2 delivery query to 7"),
                                 QStringLiteral("0x24 auto-close to 255 queue [1,2,7] after 30 s")}));
}

TEST_F(CaptionctlE2E, PowerOnAppendAndSmallFontReachTheDevices) {
  SimulatorProcess sim(QStringLiteral("5"));
  CtlResult r = runCtl({QStringLiteral("--port"), sim.path, QStringLiteral("--address"), QStringLiteral("5"),
                  QStringLiteral("scroll"), QStringLiteral("--power-on"), QStringLiteral("--small"), QStringLiteral("AB")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成")}));  // device 5 confirmed
  // The second run goes to the same simulator process, whose frame list therefore covers both
  // runs.
  r = runCtl({QStringLiteral("--port"), sim.path, QStringLiteral("--no-verify"), QStringLiteral("--address"),
              QStringLiteral("5"), QStringLiteral("scroll"), QStringLiteral("--append"), QStringLiteral("CD")});
  EXPECT_EQ(r.exitCode, 0);
  // One query for two sends: the first run verifies by default and the second is told not to. The
  // pair also shows that --power-on changes the frame type from 0x22 to 0x80, and that the font is
  // big unless --small is given.
  EXPECT_EQ(sim.frames(), (QStringList{QStringLiteral("0x80 power-on scroll to 5: AB"), QStringLiteral("0xD2 delivery query to 5"),
                                       QStringLiteral("0x22 scroll to 5 append big: CD")}));
}

TEST_F(CaptionctlE2E, ErrorsAndUsage) {
  struct Row {
    QStringList args;
    int exitCode;
    QString line;  // the last line printed on standard output (empty: none)
  };
  const QString missing = QStringLiteral("/dev/caption-no-such-port");
  // Rows with exit code 1 have a valid command line and fail while sending; rows with 2 are
  // refused as usage errors. The port is missing in the rows that name one, so the two rows that
  // complain about the text, not the port, show that the text is checked before the port is
  // opened. The row with no port at all is a usage error.
  const Row rows[] = {
      {{QStringLiteral("--port"), missing, QStringLiteral("scroll"), QStringLiteral("hi")}, 1, QStringLiteral("警告！: 该串口不存在！")},
      {{QStringLiteral("--port"), missing, QStringLiteral("scroll"), QString::fromUtf8("\xF0\x9F\x98\x80")},
       1,
       QString::fromUtf8("错误: 信息中有设备不能显示的字符“\xF0\x9F\x98\x80”（第1个字符），请删除后再发送")},
      {{QStringLiteral("--port"), missing, QStringLiteral("scroll"), QStringLiteral(" ")}, 1, QStringLiteral("错误: 输入信息不能为空")},
      {{QStringLiteral("scroll"), QStringLiteral("hi")}, 2, QString()},
      {{QStringLiteral("--port"), missing, QStringLiteral("scroll")}, 2, QString()},
      {{QStringLiteral("--port"), missing, QStringLiteral("--address"), QStringLiteral("256"), QStringLiteral("scroll"), QStringLiteral("x")}, 2, QString()},
      {{QStringLiteral("--port"), missing, QStringLiteral("--baud"), QStringLiteral("300"), QStringLiteral("scroll"), QStringLiteral("x")}, 2, QString()},
      {{QStringLiteral("--port"), missing, QStringLiteral("scroll"), QStringLiteral("--close-after"), QStringLiteral("60001"), QStringLiteral("x")}, 2, QString()},
      {{QStringLiteral("--port"), missing, QStringLiteral("--queue"), QStringLiteral("1,x"), QStringLiteral("scroll"), QStringLiteral("x")}, 2, QString()},
      {{QStringLiteral("frobnicate")}, 2, QString()},
  };
  for (const Row& row : rows) {
    const CtlResult r = runCtl(row.args);
    EXPECT_EQ(r.exitCode, row.exitCode) << row.args.join(' ').toStdString();
    // With nothing printed the index is -1, for which value() returns an empty string instead of
    // asserting as at() would. That is what the usage rows compare with.
    EXPECT_EQ(r.lines.value(r.lines.size() - 1), row.line) << row.args.join(' ').toStdString();
    if (row.exitCode == 2) {
      // Usage errors go to standard error under the program's name, which is why their expected
      // output line is empty.
      EXPECT_TRUE(r.err.contains(QStringLiteral("captionctl:"))) << row.args.join(QLatin1Char(' ')).toStdString();
    }
  }
}

TEST_F(CaptionctlE2E, HelpDocumentsTheCommandsAndOptions) {
  const CtlResult r = runCtl({QStringLiteral("--help")});
  EXPECT_EQ(r.exitCode, 0);
  const QString help = r.lines.join(QLatin1Char('\n'));
  // Options that belong to scroll, such as --small, are looked for here too: the general help has
  // to include those of the commands.
  for (const char* word : {"--port", "--baud", "--broadcast", "--address", "--queue", "--no-verify", "--yes",
                           "--program-dir", "scroll", "--small", "--append", "--power-on", "--close-after", "Exit status"})
    EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
}

// The built-in simulated line: no second process, the same port table as the window.
TEST_F(CaptionctlE2E, TheBuiltInSimulatedLineAnswersWithNoSecondProcess) {
  const QStringList global{QStringLiteral("--program-dir"), programDir.path(), QStringLiteral("--port"),
                           QStringLiteral("sim:1,2,3,4")};
  // Address 5 is scanned but not simulated, so both lists get an entry. A missing device still
  // leaves the exit code at 0.
  CtlResult r = runCtl(global + QStringList{QStringLiteral("scan"), QStringLiteral("1,2,3,4,5")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.lines.contains(QStringLiteral("已连接设备：4个"))) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains(QStringLiteral("已连接设备地址码包括：[1]、[2]、[3]、[4]、")));
  EXPECT_TRUE(r.lines.contains(QStringLiteral("未连接设备地址码包括：[5]、")));

  // The same queue as in the test with a separate simulator, with the same three lines expected: 7
  // is not among the simulated addresses 1 to 4.
  r = runCtl(global + QStringList{QStringLiteral("--queue"), QStringLiteral("1,2,7"), QStringLiteral("scroll"),
                                  QStringLiteral("你好")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成"),
                                  QStringLiteral("以下为没有发送成功的设备地址码: 7, ")}));
}

TEST_F(CaptionctlE2E, AComEntryMappedToTheSimulatedLineOpensIt) {
  // QFile creates the file but not its folder, so the folder has to be made first.
  ASSERT_TRUE(QDir(programDir.path()).mkpath(QStringLiteral("savefiles")));
  QFile map(QDir(programDir.path()).filePath(QStringLiteral("savefiles/PORTMAP.TXT")));
  ASSERT_TRUE(map.open(QIODevice::WriteOnly));
  map.write("COM6=sim:9\r\n");
  // Closing flushes the buffered write; the child process started next could otherwise find the
  // file empty.
  map.close();
  // The port is typed in lower case and still has to match the COM6 entry. Behind it is device 9
  // alone, so of 8 and 9 only [9] is listed as connected.
  const CtlResult r = runCtl({QStringLiteral("--program-dir"), programDir.path(), QStringLiteral("--port"),
                              QStringLiteral("com6"), QStringLiteral("scan"), QStringLiteral("8,9")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.lines.contains(QStringLiteral("已连接设备地址码包括：[9]、"))) << r.lines.join('\n').toStdString();
}

// Qt sizes its name column by the options only; a command without options of its own must still
// show each argument name whole, on the line of its description.
TEST_F(CaptionctlE2E, HelpKeepsArgumentNamesWholeForCommandsWithoutOptions) {
  const CtlResult r = runCtl({QStringLiteral("--help")});
  ASSERT_EQ(r.exitCode, 0);
  for (const QString& line : r.lines)
    EXPECT_GT(line.trimmed().size(), 1) << "a name wrapped one character a line: " << line.toStdString();
  const QString help = r.lines.join(QLatin1Char('\n'));
  // The newlines on both sides make this match the command's heading line as a whole, not a
  // mention of status elsewhere in the help.
  const qsizetype status = help.indexOf(QStringLiteral("\n  status ADDRESS\n"));
  ASSERT_GE(status, 0);
  const QString section = help.mid(status, help.indexOf(QStringLiteral("\n\n"), status + 1) - status);
  EXPECT_FALSE(section.contains(QStringLiteral("--help"))) << section.toStdString();
  // The name must be unbroken and followed on the same line by its description. Any number of
  // spaces is accepted between them, so the column width is free to change.
  const QRegularExpression argumentLine(QStringLiteral("\n      ADDRESS +The device address 0..254"));
  EXPECT_TRUE(argumentLine.match(section).hasMatch()) << section.toStdString();
}

// The text-picture command starts a GUI application on the offscreen platform, which warns
// about a missing runtime directory; nothing else may be kept from standard error.
TEST_F(CaptionctlE2E, NoRuntimeDirectoryWarningWhenItIsUnset) {
  QProcess p;
  // The child gets a copy of this process's environment less the one variable; the test's own
  // environment stays as it was.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  p.setProcessEnvironment(env);
  p.setProgram(QStringLiteral(CAPTIONCTL_PATH));
  p.setArguments({QStringLiteral("--port"), QStringLiteral("/nonexistent/tty"), QStringLiteral("text-picture"),
                  QStringLiteral("你好")});
  // A child that reads its input gets end of file at once and cannot hang waiting for a person.
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  // Fatal on purpose: the exit code and the output below mean something only once the process has
  // ended.
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
  // Exit code 1 with the port message shows that the run got as far as the port. A usage error
  // would exit with 2, and the missing warning would then prove little.
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("警告！: 该串口不存在！"));
}
