// Which folder is the program directory, and what an installed program's per-user folder is
// seeded with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "window_model/program_dir.h"

using namespace caption;

namespace {

// A throw-away tree: a build folder, an installed prefix (usr/bin beside usr/share/caption-
// station/help) and a user's data home.
struct ProgramDirTree : ::testing::Test {
  // Must stay the first member: the paths below are built from it as members are initialised in
  // order. Its destructor removes the whole tree.
  QTemporaryDir root;
  QString build = root.filePath(QStringLiteral("build/src/app"));
  QString bin = root.filePath(QStringLiteral("usr/bin"));
  QString installedHelp = root.filePath(QStringLiteral("usr/share/caption-station/help"));
  QString dataHome = root.filePath(QStringLiteral("home/.local/share"));

  // The data home is deliberately not created, so tests can tell whether seeding made it.
  ProgramDirTree() {
    QDir().mkpath(build);
    QDir().mkpath(bin);
    QDir().mkpath(installedHelp);
    put(installedHelp + QStringLiteral("/gd_nzzk_readme.txt"), "scroll help\r\n");
    put(installedHelp + QStringLiteral("/other_readme.txt"), "other help\r\n");
  }
  // Returns void because ASSERT_TRUE needs that. A failure leaves only this helper, not the
  // calling test.
  static void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    // A marker instead of empty bytes, so a missing file cannot pass for an empty one.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
  }
};

}  // namespace

// The inputs are, in order, the option, the program's folder, whether that folder can be written,
// and the data home. The option wins. Otherwise installed help or an unwritable folder leads to
// the per-user folder, provided a data home is known; failing that, the program's own folder is
// used.
TEST_F(ProgramDirTree, TheRuleForEachWayOfStarting) {
  const QString perUser = dataHome + QStringLiteral("/caption-station");
  const QString explicitDir = root.filePath(QStringLiteral("chosen"));
  struct Row {
    const char* what;
    ProgramDirInputs in;
    QString path;
    // Set only when the per-user folder is chosen and installed help exists, found from usr/bin at
    // ../share/caption-station/help. Empty means there is nothing to copy.
    QString helpSource;
  };
  const Row rows[] = {
      {"a build folder keeps its own files", {QString(), build, true, dataHome}, build, QString()},
      {"installed under usr: the user's data home", {QString(), bin, true, dataHome}, perUser, installedHelp},
      {"installed, run by a user who may not write usr/bin", {QString(), bin, false, dataHome}, perUser,
       installedHelp},
      {"an unwritable folder without installed help", {QString(), build, false, dataHome}, perUser, QString()},
      {"--program-dir overrides a build folder", {explicitDir, build, true, dataHome}, explicitDir, QString()},
      {"--program-dir overrides an installed program", {explicitDir, bin, true, dataHome}, explicitDir, QString()},
      {"no known data home: the program's folder", {QString(), bin, true, QString()}, bin, QString()},
  };
  for (const Row& row : rows) {
    const ProgramDir dir = chooseProgramDir(row.in);
    EXPECT_EQ(dir.path, QDir::cleanPath(row.path)) << row.what;
    EXPECT_EQ(dir.helpSource, row.helpSource.isEmpty() ? QString() : QDir::cleanPath(row.helpSource)) << row.what;
  }
}

TEST_F(ProgramDirTree, ARelativeOptionBecomesAbsolute) {
  // Resolved against the current directory, not the program's folder, so a later change of
  // directory cannot move it.
  const ProgramDir dir = chooseProgramDir({QStringLiteral("some/dir"), bin, true, dataHome});
  EXPECT_TRUE(QDir::isAbsolutePath(dir.path));
  EXPECT_EQ(dir.path, QDir::current().absoluteFilePath(QStringLiteral("some/dir")));
}

TEST_F(ProgramDirTree, FirstStartSeedsHelpAndAnEmptySettingsFolder) {
  // The folder is only chosen here; nothing is on disk until seedProgramDir runs.
  const ProgramDir dir = chooseProgramDir({QString(), bin, true, dataHome});
  ASSERT_TRUE(seedProgramDir(dir));
  EXPECT_EQ(read(dir.path + QStringLiteral("/help/gd_nzzk_readme.txt")), QByteArray("scroll help\r\n"));
  EXPECT_EQ(read(dir.path + QStringLiteral("/help/other_readme.txt")), QByteArray("other help\r\n"));
  // The settings folder is made but left empty, so the first start runs on built-in defaults.
  ASSERT_TRUE(QDir(dir.path + QStringLiteral("/savefiles")).exists());
  EXPECT_TRUE(QDir(dir.path + QStringLiteral("/savefiles")).isEmpty());
  EXPECT_FALSE(QFile::exists(dir.path + QStringLiteral("/data.txt")));
  // The copies are the user's to change.
  EXPECT_TRUE(QFile::permissions(dir.path + QStringLiteral("/help/other_readme.txt")) & QFileDevice::WriteOwner);
}

TEST_F(ProgramDirTree, ALaterStartKeepsWhatTheUserHasAndAddsWhatIsMissing) {
  const ProgramDir dir = chooseProgramDir({QString(), bin, true, dataHome});
  ASSERT_TRUE(seedProgramDir(dir));
  // Three user states before the second seeding: an edited text, a deleted text and a saved
  // setting. Only the deleted one may be written again.
  put(dir.path + QStringLiteral("/help/gd_nzzk_readme.txt"), "my own notes");
  QFile::remove(dir.path + QStringLiteral("/help/other_readme.txt"));
  put(dir.path + QStringLiteral("/savefiles/COM.TXT"), "3");
  // A text present under another letter case counts as present.
  put(installedHelp + QStringLiteral("/edit_addr_readme.txt"), "address help");
  // On a file system that tells letter case apart, a plain existence check would miss this file
  // and add a second copy in lower case.
  put(dir.path + QStringLiteral("/help/EDIT_ADDR_README.TXT"), "kept");

  ASSERT_TRUE(seedProgramDir(dir));
  EXPECT_EQ(read(dir.path + QStringLiteral("/help/gd_nzzk_readme.txt")), QByteArray("my own notes"));
  EXPECT_EQ(read(dir.path + QStringLiteral("/help/other_readme.txt")), QByteArray("other help\r\n"));
  EXPECT_EQ(read(dir.path + QStringLiteral("/savefiles/COM.TXT")), QByteArray("3"));
  // The edited, the restored and the upper-case text. A fourth file would be that lower-case
  // duplicate.
  EXPECT_EQ(QDir(dir.path + QStringLiteral("/help")).entryList(QDir::Files).size(), 3);
  EXPECT_EQ(read(dir.path + QStringLiteral("/help/EDIT_ADDR_README.TXT")), QByteArray("kept"));
}

TEST_F(ProgramDirTree, NothingIsSeededOutsideThePerUserCase) {
  // A build folder and an explicit option: in both the chosen folder is used as it stands. Having
  // nothing to seed counts as success, so the call returns true.
  for (const ProgramDirInputs& in : {ProgramDirInputs{QString(), build, true, dataHome},
                                     ProgramDirInputs{root.filePath(QStringLiteral("chosen")), bin, true, dataHome}}) {
    const ProgramDir dir = chooseProgramDir(in);
    EXPECT_TRUE(seedProgramDir(dir));
    EXPECT_FALSE(QFileInfo::exists(dir.path + QStringLiteral("/help")));
    EXPECT_FALSE(QFileInfo::exists(dir.path + QStringLiteral("/savefiles")));
  }
  // The data home was passed in both times, yet choosing and seeding must not create it when it is
  // not used.
  EXPECT_FALSE(QFileInfo::exists(dataHome));
}

TEST_F(ProgramDirTree, ADataHomeThatCannotBeMadeIsAFailure) {
  // A file where the data home's folder should be.
  QDir().mkpath(root.filePath(QStringLiteral("home/.local")));
  // A plain file blocks the path, so no folder can be made below it. Seeding reports that by
  // returning false; choosing the folder does not fail.
  put(dataHome, "not a folder");
  EXPECT_FALSE(seedProgramDir(chooseProgramDir({QString(), bin, true, dataHome})));
}
