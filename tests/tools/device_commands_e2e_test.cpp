// captionctl's device control commands against caption-sim over a pseudo-terminal.
#include "e2e_support.h"

using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

// Runs the control commands one after another against two simulated devices on one line, then
// compares all recorded frames with a single ordered list. The rejected arguments are tried
// separately, without a simulator. There the exit status is the whole check.
TEST(DeviceCommandsE2E, EachCommandReachesTheQueuedDevices) {
  SimulatorProcess sim(QStringLiteral("3,12"));
  ASSERT_FALSE(sim.path.isEmpty());
  const QStringList port{QStringLiteral("--port"), sim.path, QStringLiteral("--queue"), QStringLiteral("3,12")};
  struct Row {
    QStringList args;
    QStringList printed;
  };
  // Item 13 reaches the device as mask 4, while function 14 travels as given. Turning the subtitle
  // off succeeds without printing anything.
  const Row rows[] = {
      {{QStringLiteral("display-function"), QStringLiteral("14")}, {QStringLiteral("操作完成")}},
      {{QStringLiteral("display-items"), QStringLiteral("13")}, {QStringLiteral("操作完成")}},
      {{QStringLiteral("subtitle"), QStringLiteral("off")}, {}},
      {{QStringLiteral("restart")}, {QStringLiteral("操作完成")}},
  };
  for (const Row& row : rows) {
    const auto r = runCaptionctl(port + row.args);
    EXPECT_EQ(r.exitCode, 0) << row.args.join(' ').toStdString() << r.err.toStdString();
    EXPECT_EQ(r.lines, row.printed) << row.args.join(' ').toStdString();
  }
  // Each command is one frame to 255 carrying the queue, with no delivery query after it, so a
  // second frame for any command fails the comparison.
  EXPECT_EQ(sim.frames(), (QStringList{"0x13 display function 14 to 255 queue [3,12]",
                                       "0x13 display items mask 4 to 255 queue [3,12]",
                                       "0x19 captions off to 255 queue [3,12]", "0x15 restart to 255 queue [3,12]"}));
}

TEST(DeviceCommandsE2E, BadArgumentsAreUsageErrors) {
  for (const QStringList& args : {QStringList{"display-function", "11"}, QStringList{"display-function", "7"},
                                  QStringList{"display-items", "8"}, QStringList{"subtitle", "maybe"},
                                  QStringList{"restart", "now"}}) {
    // Exit status 2 has to come from the arguments, so no device is needed behind the port.
    const auto r = runCaptionctl(QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null")} + args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
  }
}
