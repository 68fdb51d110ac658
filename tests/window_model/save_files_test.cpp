// The settings files: GBK on disk, names matched without regard to case, whole and atomic.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "window_model/save_files.h"

using namespace caption;

namespace {

struct SaveFilesTest : ::testing::Test {
  QTemporaryDir dir;
  SaveFiles files{dir.path()};

  QByteArray rawSaved(const QString& name) {
    QFile f(QDir(files.savefilesDir()).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
  }
  void putRaw(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(files.ensureSavefiles());
    QFile f(QDir(files.savefilesDir()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

}  // namespace

TEST_F(SaveFilesTest, WrittenWholeInGbkWithoutALineEnd) {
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
  EXPECT_EQ(QDir(files.savefilesDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("COM.TXT")});
  EXPECT_EQ(files.readFirstLine(QStringLiteral("COM.TXT")), QStringLiteral("4"));
}

// What a killed write leaves behind is cleared once it is old enough; the files it belongs to,
// files with other names and a write that may still be going on are kept.
TEST_F(SaveFilesTest, LeftoversOfInterruptedWritesAreRemovedAndNothingElse) {
  putRaw(QStringLiteral("COM.TXT"), "1");
  putRaw(QStringLiteral("BTL.TXT"), "7");
  const QStringList leftovers{QStringLiteral("COM.TXT.GjlPio"), QStringLiteral("BTL.TXT.a7Qz0K")};
  const QStringList kept{
      QStringLiteral("COM.TXT.backup"),  // one case: a name someone chose
      QStringLiteral("COM.TXT.ORIG12"),
      QStringLiteral("COM.TXT.Ab1"),      // not six characters
      QStringLiteral("COM.TXT.Ab1-Cd"),   // not letters and digits
      QStringLiteral("GONE.TXT.Xy12Ab"),  // no file of that name
      QStringLiteral("notes.txt"),
  };
  for (const QString& name : leftovers + kept) putRaw(name, "partial");
  const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
  for (const QString& name : leftovers + kept) {
    QFile f(QDir(files.savefilesDir()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  putRaw(QStringLiteral("COM.TXT.Nw9Xc2"), "being written");  // new: may be another write

  EXPECT_EQ(files.removeInterruptedWrites(), 2);
  QStringList expected = kept + QStringList{QStringLiteral("COM.TXT"), QStringLiteral("BTL.TXT"),
                                            QStringLiteral("COM.TXT.Nw9Xc2")};
  expected.sort();
  EXPECT_EQ(QDir(files.savefilesDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
  EXPECT_EQ(rawSaved(QStringLiteral("COM.TXT")), QByteArray("1"));
  EXPECT_EQ(files.removeInterruptedWrites(0), 1);  // without the age limit the young one goes too
}

TEST_F(SaveFilesTest, DamagedFilesReadWithoutHarm) {
  putRaw(QStringLiteral("BTL.TXT"), QByteArray("\xFF\xFE\x81", 3));  // not GBK
  EXPECT_TRUE(files.readFirstLine(QStringLiteral("BTL.TXT")).has_value());
  putRaw(QStringLiteral("big.txt"), QByteArray(SaveFiles::kMaxFileBytes + 1, 'x'));
  EXPECT_FALSE(files.readText(QStringLiteral("big.txt")).has_value());
}

TEST_F(SaveFilesTest, AnUnwritableFolderIsAFailureNotACrash) {
  QFile blocker(QDir(dir.path()).filePath(QStringLiteral("savefiles")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  EXPECT_FALSE(files.writeText(QStringLiteral("COM.TXT"), QStringLiteral("1")));
}

#ifdef Q_OS_UNIX
// A write of what the file already holds leaves the file alone (no new file is put in its
// place); a write of anything else replaces it, also when only one byte differs.
TEST_F(SaveFilesTest, AWriteOfTheSameBytesLeavesTheFileAlone) {
  const auto inode = [&] {
    struct stat st {};
    const QByteArray path = QFile::encodeName(QDir(files.savefilesDir()).filePath(QStringLiteral("KjSelect.txt")));
    return ::stat(path.constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  ASSERT_TRUE(files.writeText(QStringLiteral("KjSelect.txt"), QStringLiteral("1\r\n2\r\n欢迎")));
  const ino_t first = inode();
  ASSERT_NE(first, ino_t(0));
  EXPECT_TRUE(files.writeText(QStringLiteral("KjSelect.txt"), QStringLiteral("1\r\n2\r\n欢迎")));
  EXPECT_EQ(inode(), first);
  struct Row {
    QString text;
    QByteArray saved;
  };
  const Row rows[] = {
      {QStringLiteral("1\r\n2\r\n欢送"), QByteArray("1\r\n2\r\n\xBB\xB6\xCB\xCD")},  // same length, one character
      {QStringLiteral("1\r\n2\r\n欢迎!"), QByteArray("1\r\n2\r\n\xBB\xB6\xD3\xAD!")},
      {QStringLiteral("1"), QByteArray("1")},
  };
  ino_t last = inode();  // the file as it is now
  for (const Row& row : rows) {
    EXPECT_TRUE(files.writeText(QStringLiteral("KjSelect.txt"), row.text));
    EXPECT_EQ(rawSaved(QStringLiteral("KjSelect.txt")), row.saved) << row.text.toStdString();
    EXPECT_NE(inode(), last) << row.text.toStdString();
    last = inode();
  }
}
#endif
