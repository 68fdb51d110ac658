// Settings files survive a crash: a writer process (settings_writer) rewrites every settings
// file in a loop, alternating between an old and a new content set, and is killed with SIGKILL
// at a random moment, a thousand times. After every kill each settings file must hold exactly
// the old or the new bytes, and no leftover of an unfinished write may answer to a settings
// file's name.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Contents = std::map<QString, QByteArray>;  // file name in savefiles -> bytes

// Runs settings_writer with `args` to its end; its exit status, or -1 when it did not exit.
int runWriter(const QString& dir, const char* mode) {
  const QByteArray d = dir.toLocal8Bit();
  char* argv[] = {const_cast<char*>(SETTINGS_WRITER_PATH), const_cast<char*>(d.constData()), const_cast<char*>(mode),
                  nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, SETTINGS_WRITER_PATH, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Contents readAll(const QString& savefiles) {
  Contents out;
  const QDir d(savefiles);
  for (const QString& name : d.entryList(QDir::Files | QDir::Hidden)) {
    QFile f(d.filePath(name));
    if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
  }
  return out;
}

// A writer in its loop, started with its standard output on a pipe; running() once it said
// "writing".
class LoopingWriter {
 public:
  explicit LoopingWriter(const QString& dir) : dir_(dir.toLocal8Bit()) {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(SETTINGS_WRITER_PATH), dir_.data(), const_cast<char*>("loop"), nullptr};
    if (posix_spawn(&pid_, SETTINGS_WRITER_PATH, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[8] = {};
    running_ = pid_ > 0 && read(fds[0], buffer, sizeof buffer) == 8 && QByteArray(buffer, 8) == "writing\n";
    close(fds[0]);
  }
  bool running() const { return running_; }
  // SIGKILL and reap; true when the writer died of that signal (it was still writing).
  bool kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  ~LoopingWriter() { kill(); }

 private:
  QByteArray dir_;
  pid_t pid_ = -1;
  bool running_ = false;
};

struct CrashSafeSettings : ::testing::Test {
  QTemporaryDir work;
  Contents oldSet, newSet;

  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    const QDir w(work.path());
    ASSERT_TRUE(w.mkpath(QStringLiteral("old")) && w.mkpath(QStringLiteral("new")));
    ASSERT_EQ(runWriter(w.filePath(QStringLiteral("old")), "old"), 0);
    ASSERT_EQ(runWriter(w.filePath(QStringLiteral("new")), "new"), 0);
    oldSet = readAll(w.filePath(QStringLiteral("old/savefiles")));
    newSet = readAll(w.filePath(QStringLiteral("new/savefiles")));
  }
};

}  // namespace

// The two reference sets are what the crash test compares against: the same files, every one
// different between the sets and none empty; a few spelled out.
TEST_F(CrashSafeSettings, ReferenceSetsDifferInEveryFile) {
  for (const char* name : {"BTL.TXT", "COM.TXT", "Gb_Dl_Dz.TXT", "jz_pic_cs.txt", "jz_char_cs.txt", "end_fs_mode.txt",
                           "pic_char.txt", "jz_zkda_cs.txt", "jz_zkxia_cs.txt"})
    EXPECT_EQ(oldSet.count(QString::fromLatin1(name)), 1u) << name;
  EXPECT_EQ(oldSet.size(), newSet.size());
  for (const auto& [name, bytes] : oldSet) {
    ASSERT_EQ(newSet.count(name), 1u) << name.toStdString();
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    EXPECT_NE(bytes, newSet.at(name)) << name.toStdString();
  }
  EXPECT_EQ(oldSet.at(QStringLiteral("BTL.TXT")), QByteArray("3"));
  EXPECT_EQ(newSet.at(QStringLiteral("BTL.TXT")), QByteArray("5"));
  EXPECT_EQ(oldSet.at(QStringLiteral("end_fs_mode.txt")), QByteArray("2"));
  EXPECT_EQ(newSet.at(QStringLiteral("end_fs_mode.txt")), QByteArray("5"));
  EXPECT_EQ(newSet.at(QStringLiteral("pic_char.txt")), QByteArray("\xD0\xC2\xB5\xC4\xCD\xBC\xC6\xAC\xCE\xC4\xD7\xD6\r\n"
                                                                   "\xB5\xDA\xB6\xFE\xD0\xD0"));  // 新的图片文字 第二行 in GBK
}

TEST_F(CrashSafeSettings, EveryFileIsOldOrNewAfterAThousandKills) {
  const QDir w(work.path());
  const QString programDir = w.filePath(QStringLiteral("crash"));
  ASSERT_TRUE(w.mkpath(QStringLiteral("crash")));
  ASSERT_EQ(runWriter(programDir, "old"), 0);
  const QString savefiles = QDir(programDir).filePath(QStringLiteral("savefiles"));

  QSet<QString> settingsNames;  // lower case: a file answering to any of these is a settings file
  for (const auto& [name, bytes] : oldSet) settingsNames.insert(name.toLower());

  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int sawNew = 0;
  int strays = 0;
  for (int kill = 0; kill < 1000; ++kill) {
    LoopingWriter writer(programDir);
    ASSERT_TRUE(writer.running()) << "kill " << kill;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(writer.kill()) << "kill " << kill << ": the writer was not killed while writing";

    const Contents now = readAll(savefiles);
    strays = 0;
    for (const auto& [name, bytes] : oldSet) {
      const auto found = now.find(name);
      ASSERT_NE(found, now.end()) << "kill " << kill << ": " << name.toStdString() << " is missing";
      const bool isOld = found->second == bytes;
      const bool isNew = found->second == newSet.at(name);
      ASSERT_TRUE(isOld || isNew) << "kill " << kill << ": " << name.toStdString() << " holds "
                                  << found->second.size() << " bytes, neither the old nor the new content";
      sawNew += isNew ? 1 : 0;
    }
    for (const auto& [name, bytes] : now) {
      if (oldSet.count(name) != 0) continue;
      ++strays;
      ASSERT_FALSE(settingsNames.contains(name.toLower()))
          << "kill " << kill << ": " << name.toStdString() << " answers to a settings file's name";
    }
  }
  // The kills did land in the middle of the writing: new content reached the files.
  EXPECT_GT(sawNew, 0);
  RecordProperty("stray_files_after_last_kill", strays);
  std::printf("stray files in savefiles after the last kill: %d\n", strays);
}
