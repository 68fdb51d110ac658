// The station as a process stopped by SIGTERM, as a desktop session or systemd stops it: its
// shut-down saves the settings and the program ends, also while a box waits for an answer.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "station_process.h"

using caption::testing::startStation;
using caption::testing::writeFile;

namespace {

// Polls for `path` for up to `ms` (while `p` runs).
bool appears(const QString& path, const QProcess& p, int ms) {
  for (int waited = 0; waited < ms && p.state() == QProcess::Running; waited += 50) {
    if (QFile::exists(path)) return true;
    QThread::msleep(50);
  }
  return QFile::exists(path);
}

}  // namespace

struct TermRow {
  const char* name;
  const char* lastMode;  // end_fs_mode.txt: 6 opens on the logo mode's notice, a box left open
};

class StationOnSigterm : public ::testing::TestWithParam<TermRow> {};

TEST_P(StationOnSigterm, SavesItsSettingsAndEnds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("savefiles/PORTMAP.TXT")), "COM1=sim:1,2\r\n"));
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("savefiles/end_fs_mode.txt")), GetParam().lastMode));
  QProcess station;
  ASSERT_TRUE(startStation(station, QStringLiteral(CAPTION_STATION_PATH), dir.path()));
  // Started once its start-up wrote the choice of devices; then a little time to reach its loop
  // (and, in the logo mode, to put up the notice).
  ASSERT_TRUE(appears(dir.filePath(QStringLiteral("savefiles/KjSelect.txt")), station, 30000))
      << station.readAllStandardError().toStdString();
  QThread::msleep(500);
  ASSERT_EQ(station.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
  // (A station still running when the test gives up is killed by QProcess on the way out.)
  ASSERT_TRUE(station.waitForFinished(10000)) << "still running 10 s after SIGTERM";
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
  // The shut-down ran: the picture text and the last mode are written.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("savefiles/pic_char.txt"))));
  QFile mode(dir.filePath(QStringLiteral("savefiles/end_fs_mode.txt")));
  ASSERT_TRUE(mode.open(QIODevice::ReadOnly));
  EXPECT_EQ(mode.readAll(), QByteArray(GetParam().lastMode));
}

INSTANTIATE_TEST_SUITE_P(Modes, StationOnSigterm,
                         ::testing::Values(TermRow{"idle_in_the_scroll_mode", "0"},
                                           TermRow{"with_the_logo_modes_notice_open", "6"}),
                         [](const ::testing::TestParamInfo<TermRow>& row) { return std::string(row.param.name); });
