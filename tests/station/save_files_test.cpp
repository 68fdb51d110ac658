// The settings files: GBK on disk, names matched without regard to case, whole and atomic.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "station/save_files.h"

using namespace caption;

namespace {

// Checks SaveFiles from both sides: text written through it is read back as raw bytes, and raw
// bytes placed in its folder are read through it. Each test gets a temporary folder of its own, so
// no file passes from one test to the next. `files` is built from the path of `dir`, so `dir` has
// to be declared first.
struct SaveFilesTest : ::testing::Test {
  QTemporaryDir dir;
  SaveFiles files{dir.path()};

  // Opens exactly the spelling given, so on a case-sensitive file system it also proves the name
  // on disk. A failed open is recorded and yields empty bytes.
  QByteArray rawSaved(const QString& name) {
    QFile f(QDir(files.savefilesDir()).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
  }
  // Opening for writing truncates, so a test can reuse one name. The file is closed on return,
  // before SaveFiles reads it.
  void putRaw(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(files.ensureSavefiles());
    QFile f(QDir(files.savefilesDir()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

}  // namespace

TEST_F(SaveFilesTest, WrittenWholeInGbkWithoutALineEnd) {
  // Two Chinese characters become four GBK bytes; with CR LF and "AB" the file is 8 bytes long.
  files.WriteSaveFile(QStringLiteral("Fszk_Gdd"), QStringLiteral("欢迎\r\nAB"));
  EXPECT_EQ(rawSaved(QStringLiteral("Fszk_Gdd.TXT")), QByteArray("\xBB\xB6\xD3\xAD\r\nAB"));
  EXPECT_EQ(files.ReadSaveFile(QStringLiteral("Fszk_Gdd")), QStringLiteral("欢迎\r\nAB"));
}

TEST_F(SaveFilesTest, AnEmptyTextLeavesTheOldFile) {
  files.WriteSaveFile(QStringLiteral("Fszk_Gdd"), QStringLiteral("old"));
  files.WriteSaveFile(QStringLiteral("Fszk_Gdd"), QString());
  EXPECT_EQ(files.ReadSaveFile(QStringLiteral("Fszk_Gdd")), QStringLiteral("old"));
}

TEST_F(SaveFilesTest, ReadingJoinsLinesWithCrLfAndDropsTheLastLineEnd) {
  struct Row {
    QByteArray raw;
    const char* read;
  };
  const Row rows[] = {
      {"a\r\nb\r\n", "a\r\nb"},
      {"a\rb\r", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\n\r\nb", "a\r\n\r\nb"},
      {"", ""},
  };
  for (const Row& row : rows) {
    putRaw(QStringLiteral("pic_char.txt"), row.raw);
    EXPECT_EQ(files.ReadSaveFile(QStringLiteral("pic_char")), QString::fromUtf8(row.read)) << row.raw.toStdString();
  }
  // A null and an empty QString compare equal, so this accepts either for a missing file.
  EXPECT_EQ(files.ReadSaveFile(QStringLiteral("missing")), QString());
}

TEST_F(SaveFilesTest, NamesMatchWithoutRegardToCase) {
  putRaw(QStringLiteral("Gb_Dl_Dz.TXT"), "2");
  EXPECT_EQ(files.readFirstLine(QStringLiteral("Gb_Dl_Dz.txt")), QStringLiteral("2"));
  EXPECT_TRUE(files.exists(QStringLiteral("GB_DL_DZ.TXT")));
  // Writing under another spelling replaces the same file instead of making a second one.
  ASSERT_TRUE(files.writeText(QStringLiteral("gb_dl_dz.txt"), QStringLiteral("1")));
  EXPECT_EQ(QDir(files.savefilesDir()).entryList(QDir::Files), QStringList{QStringLiteral("Gb_Dl_Dz.TXT")});
  EXPECT_EQ(rawSaved(QStringLiteral("Gb_Dl_Dz.TXT")), QByteArray("1"));
}

TEST_F(SaveFilesTest, AWriteLeavesNoTemporaryFileBehind) {
  ASSERT_TRUE(files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("3")));
  ASSERT_TRUE(files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("4")));
  // Hidden entries are listed too, so a leftover whose name starts with a dot would also fail the
  // test.
  EXPECT_EQ(QDir(files.savefilesDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("COM.TXT")});
  EXPECT_EQ(files.readFirstLine(QStringLiteral("COM.TXT")), QStringLiteral("4"));
}

TEST_F(SaveFilesTest, DamagedFilesReadWithoutHarm) {
  putRaw(QStringLiteral("BTL.TXT"), QByteArray("\xFF\xFE\x81", 3));  // not GBK
  EXPECT_TRUE(files.readFirstLine(QStringLiteral("BTL.TXT")).has_value());
  // One byte over the limit is refused as a whole, not cut to size.
  putRaw(QStringLiteral("big.txt"), QByteArray(SaveFiles::kMaxFileBytes + 1, 'x'));
  EXPECT_FALSE(files.readText(QStringLiteral("big.txt")).has_value());
}

TEST_F(SaveFilesTest, AnUnwritableFolderIsAFailureNotACrash) {
  QFile blocker(QDir(dir.path()).filePath(QStringLiteral("savefiles")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  EXPECT_FALSE(files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("1")));
}
