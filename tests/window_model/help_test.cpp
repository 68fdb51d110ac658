// Which help file each help button shows, and how it is read.
#include "station_fixture.h"

#include "window_model/help.h"

using namespace caption;
using caption::testing::StationFixture;

// With topic 1 the mode makes no difference between 0 and 6. With topic 0 the mode picks the file
// and the title separately: modes 0 and 1 share a file but differ in title.
TEST(Help, TopicTable) {
  struct Row {
    int topic;
    int mode;
    const char* file;
    const char* title;
  };
  const Row rows[] = {
      {1, 0, "edit_gdcs_readme.txt", "使用帮助---设置滚动参数"},
      {1, 6, "edit_gdcs_readme.txt", "使用帮助---设置滚动参数"},
      {0, 0, "gd_nzzk_readme.txt", "使用帮助---滚动—大号字"},
      {0, 1, "gd_nzzk_readme.txt", "使用帮助---滚动—小号字"},
      {0, 2, "jz_nzzk_readme.txt", "使用帮助---静止—大号字"},
      {0, 3, "jz_nzzk_readme.txt", "使用帮助---静止—小号字"},
      {0, 4, "edit_jztw_readme.txt", "使用帮助---静止临时图文"},
      {0, 5, "edit_jztw_readme.txt", "使用帮助---静止开机图文"},
      {0, 6, "edit_jztw_readme.txt", "使用帮助---二维码或台标"},
  };
  for (const Row& row : rows) {
    // A fresh Station for each row, so no earlier topic or mode carries over.
    Station st;
    st.HelpTopic = row.topic;
    st.Combo8 = row.mode;
    const HelpRequest h = mainHelp(st);
    EXPECT_EQ(h.file, QString::fromUtf8(row.file)) << row.topic << "/" << row.mode;
    EXPECT_EQ(h.title, QString::fromUtf8(row.title)) << row.topic << "/" << row.mode;
  }
  EXPECT_EQ(deviceListHelp().file, QStringLiteral("edit_addr_readme.txt"));
  EXPECT_EQ(deviceListHelp().title, QStringLiteral("使用帮助---编辑设备地址"));
  EXPECT_EQ(otherFunctionsHelp().file, QStringLiteral("other_readme.txt"));
  EXPECT_EQ(otherFunctionsHelp().title, QStringLiteral("使用帮助---其他功能"));
}

TEST_F(StationFixture, ReadHelpFileJoinsLinesAndSaysWhenMissing) {
  // A missing file gives this notice as the text itself, not an error.
  EXPECT_EQ(ReadHelpFile(files, QStringLiteral("other_readme.txt")), QStringLiteral("帮助文件未找到"));
  QDir(dir.path()).mkpath(QStringLiteral("Help"));
  // Stored in upper case but asked for in lower case, so the lookup must ignore letter case.
  QFile f(QDir(dir.path()).filePath(QStringLiteral("Help/OTHER_README.TXT")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The first line is in GBK, not UTF-8. CR LF and a lone CR both end a line; the result is
  // rejoined with CR LF and has no line end after the last line.
  f.write("\xB5\xDA\xD2\xBB\xD0\xD0\r\nsecond\rthird\r\n");  // 第一行
  f.close();
  EXPECT_EQ(ReadHelpFile(files, QStringLiteral("other_readme.txt")), QStringLiteral("第一行\r\nsecond\r\nthird"));
  QFile empty(QDir(dir.path()).filePath(QStringLiteral("Help/gd_nzzk_readme.txt")));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  // An empty file is still found, so the result is empty and not the notice.
  EXPECT_EQ(ReadHelpFile(files, QStringLiteral("gd_nzzk_readme.txt")), QString());
}
