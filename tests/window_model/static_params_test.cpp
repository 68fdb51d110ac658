// The static-text layout row and its two layout files: writing, reading (also damaged files),
// the send-mode switch and the exit step.
#include "station_fixture.h"

#include <vector>

#include "window_model/send_mode.h"
#include "window_model/startup.h"
#include "window_model/static_params.h"

using namespace caption;
using caption::testing::StationFixture;

namespace {

// Checks how the five layout values travel between the station and the two layout files,
// jz_zkda_cs.txt for mode 2 and jz_zkxia_cs.txt for mode 3. The station holds a single row for
// both modes: loading a mode's file overwrites that row, and saving writes the row as it is at
// that moment. The fields here stand in the order of the file's lines, so a row literal reads like
// the file it describes. Loading is tested directly, then through ApplySendMode, and saving also
// through SaveTextDrafts at exit.
struct LayoutRow {
  int Combo5;
  const char* Text4;
  const char* Text21;
  int Combo26;
  int Combo21;
};

struct StaticParams : StationFixture {
  // Assigns the fields directly, so the checks on the position boxes do not run and no message is
  // recorded before the load under test.
  void setRow(const LayoutRow& r) {
    station.Combo5 = r.Combo5;
    station.Text4 = QString::fromLatin1(r.Text4);
    station.Text21 = QString::fromLatin1(r.Text21);
    station.Combo26 = r.Combo26;
    station.Combo21 = r.Combo21;
  }
  // The label is printed with each mismatch, because several tests compare the row more than once.
  void expectRow(const LayoutRow& r, const char* where) {
    EXPECT_EQ(station.Combo5, r.Combo5) << where;
    EXPECT_EQ(station.Text4, QString::fromLatin1(r.Text4)) << where;
    EXPECT_EQ(station.Text21, QString::fromLatin1(r.Text21)) << where;
    EXPECT_EQ(station.Combo26, r.Combo26) << where;
    EXPECT_EQ(station.Combo21, r.Combo21) << where;
  }
};

// A valid row placed before a load; a field that still holds its value from here was left
// untouched by the file.
const LayoutRow kBefore{4, "11", "22", 3, 7};


TEST_F(StaticParams, EachStaticModeWritesItsOwnFile) {
  setRow({2, "5", "150", 1, 6});
  SaveStaticParams(ctx, 2);
  // One value per line, and the last line ends in CR LF too.
  EXPECT_EQ(saved(QStringLiteral("jz_zkda_cs.txt")), QByteArray("2\r\n5\r\n150\r\n1\r\n6\r\n"));
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("<missing>"));
  setRow({0, "860", "620", 4, 7});
  SaveStaticParams(ctx, 3);
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("0\r\n860\r\n620\r\n4\r\n7\r\n"));
  // The other modes have no layout file, so the folder still holds just the two written above.
  for (int mode : {0, 1, 4, 5, 6}) SaveStaticParams(ctx, mode);
  EXPECT_EQ(QDir(files.savefilesDir()).entryList(QDir::Files).size(), 2);
}

struct LoadRow {
  const char* name;
  QByteArray file;
  LayoutRow after;
  std::vector<const char*> messages;  // the error boxes of the position boxes' checks, in order
};

// Joins the station fixture with the table, so each row runs as a test of its own with a new
// station and folder.
class LoadStaticParamsTable : public StaticParams, public ::testing::WithParamInterface<LoadRow> {};

// Unreadable index lines leave their list alone; the two position boxes are checked as if typed:
// a refused text shows its message once and leaves the box's fallback text.
TEST_P(LoadStaticParamsTable, ReadableLinesAndCheckedBoxes) {
  const LoadRow& row = GetParam();
  putSaved(QStringLiteral("jz_zkda_cs.txt"), row.file);
  setRow(kBefore);
  LoadStaticParams(ctx, 2);
  expectRow(row.after, row.name);
  // Stops the test on a count mismatch, which keeps the indexes below within the recorded
  // messages.
  ASSERT_EQ(op.messages.size(), static_cast<qsizetype>(row.messages.size())) << row.name;
  for (size_t i = 0; i < row.messages.size(); ++i) {
    EXPECT_EQ(op.messages[static_cast<qsizetype>(i)].message.text, QString::fromUtf8(row.messages[i])) << row.name;
    EXPECT_EQ(op.messages[static_cast<qsizetype>(i)].message.title, QStringLiteral("错误")) << row.name;
    EXPECT_EQ(op.messages[static_cast<qsizetype>(i)].message.icon, Icon::Error) << row.name;
  }
}

constexpr const char* kText21Range = "Pal制式时，垂直位置的取值范围最大值为620，Ntsc制式时，取值范围最大值为520";

// Limits are tested from both sides: 16 is accepted for Combo5 and 17 refused, 4 and 5 for
// Combo26, 7 and 8 for Combo21, 860 and 861 for Text4, 620 and 621 for Text21. In "letters", x
// leaves Combo5 at 4, abc turns Text4 into 3 and 1e9x turns Text21 into 70, each with a message,
// one leaves Combo26 at 3, and 6 is taken. A blank position line is skipped silently, unlike a bad
// one. Lines missing from a short file keep the old values, and lines after the fifth are ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadStaticParamsTable,
    ::testing::Values(
        LoadRow{"whole", "2\r\n5\r\n150\r\n1\r\n6\r\n", {2, "5", "150", 1, 6}, {}},
        LoadRow{"without_final_line_end", "2\r\n5\r\n150\r\n1\r\n6", {2, "5", "150", 1, 6}, {}},
        LoadRow{"lf_line_ends_and_blanks", " 16 \n 860\n620 \n0\n0\n", {16, "860", "620", 0, 0}, {}},
        LoadRow{"short", "2\r\n5\r\n", {2, "5", "22", 3, 7}, {}},
        LoadRow{"empty", "", {4, "11", "22", 3, 7}, {}},
        LoadRow{"empty_position_lines", "2\r\n\r\n \r\n1\r\n6\r\n", {2, "11", "22", 1, 6}, {}},
        LoadRow{"letters", "x\r\nabc\r\n1e9x\r\none\r\n6\r\n", {4, "3", "70", 3, 6}, {"输入应为数字", "输入应为数字"}},
        LoadRow{"outside_the_lists", "17\r\n5\r\n150\r\n5\r\n8\r\n", {4, "5", "150", 3, 7}, {}},
        LoadRow{"negative_indexes", "-1\r\n5\r\n150\r\n-2\r\n-3\r\n", {4, "5", "150", 3, 7}, {}},
        LoadRow{"positions_the_checks_refuse", "2\r\n861\r\n621\r\n1\r\n6\r\n", {2, "800", "70", 1, 6},
                {"超过极限值", kText21Range}},
        LoadRow{"negative_positions", "2\r\n-5\r\n-1\r\n1\r\n6\r\n", {2, "3", "70", 1, 6},
                {"输入应为数字", "输入应为数字"}},
        LoadRow{"more_than_eleven_lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n", {1, "2", "3", 4, 5}, {}}),
    [](const ::testing::TestParamInfo<LoadRow>& p) { return std::string(p.param.name); });

TEST_F(StaticParams, NothingToLoadForOtherModesOrWithoutAFile) {
  // Only the mode 3 file exists, so the mode 2 load also proves that one mode never borrows the
  // other's file.
  putSaved(QStringLiteral("jz_zkxia_cs.txt"), "1\r\n2\r\n3\r\n4\r\n5\r\n");
  setRow(kBefore);
  LoadStaticParams(ctx, 2);  // its file is missing
  expectRow(kBefore, "mode 2 without a file");
  for (int mode : {0, 1, 4, 5, 6, -1}) {
    LoadStaticParams(ctx, mode);
    expectRow(kBefore, "another mode");
  }
  // Shows that the file was readable all along, so the unchanged rows above come from the mode and
  // not from a bad file.
  LoadStaticParams(ctx, 3);
  expectRow({1, "2", "3", 4, 5}, "mode 3");
}

TEST_F(StaticParams, TheModeSwitchLoadsTheModesFileIntoTheOneRow) {
  station.StartupDone = true;
  putSaved(QStringLiteral("jz_zkda_cs.txt"), "2\r\n5\r\n150\r\n1\r\n6\r\n");
  setRow(kBefore);
  station.Combo8 = 2;
  ApplySendMode(ctx);
  expectRow({2, "5", "150", 1, 6}, "mode 2");
  station.Combo8 = 3;  // no file: the row keeps what mode 2 put there
  ApplySendMode(ctx);
  expectRow({2, "5", "150", 1, 6}, "mode 3");
  // The file now differs from the row, so a reload in mode 0 would show up as nines and twos.
  putSaved(QStringLiteral("jz_zkda_cs.txt"), "9\r\n9\r\n9\r\n2\r\n2\r\n");
  station.Combo8 = 0;  // a scrolling mode does not touch the row
  ApplySendMode(ctx);
  expectRow({2, "5", "150", 1, 6}, "mode 0");
}

TEST_F(StaticParams, AtExitEveryStaticModeSentInGetsTheRowAsItIsThen) {
  station.DraftSent[2] = true;
  station.EditorDraft[2] = QStringLiteral("静止");
  station.DraftSent[3] = true;
  station.EditorDraft[3] = QStringLiteral("小");
  // The current mode is neither 2 nor 3: which files are written depends on DraftSent, not on
  // Combo8.
  station.Combo8 = 5;
  setRow({3, "7", "70", 2, 4});
  SaveTextDrafts(ctx);
  EXPECT_EQ(saved(QStringLiteral("Fszk_jzd.TXT")), QByteArray("\xBE\xB2\xD6\xB9"));
  EXPECT_EQ(saved(QStringLiteral("Fszk_jzx.TXT")), QByteArray("\xD0\xA1"));
  // Both files receive the same five values, because no separate row is kept for each mode.
  EXPECT_EQ(saved(QStringLiteral("jz_zkda_cs.txt")), QByteArray("3\r\n7\r\n70\r\n2\r\n4\r\n"));
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("3\r\n7\r\n70\r\n2\r\n4\r\n"));
}

TEST_F(StaticParams, AtExitAStaticModeNotSentInKeepsItsFile) {
  putSaved(QStringLiteral("jz_zkxia_cs.txt"), "1\r\n1\r\n1\r\n1\r\n1\r\n");
  // A send in a scrolling mode must not cause a layout file to be written for mode 3.
  station.DraftSent[0] = true;
  station.EditorDraft[0] = QStringLiteral("scroll");
  station.DraftSent[2] = true;
  station.EditorDraft[2] = QStringLiteral("A");
  SaveTextDrafts(ctx);
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("1\r\n1\r\n1\r\n1\r\n1\r\n"));
  // No setRow call comes before the save, so these lines are the values a new Station starts with.
  EXPECT_EQ(saved(QStringLiteral("jz_zkda_cs.txt")), QByteArray("5\r\n0\r\n0\r\n0\r\n6\r\n"));  // the initial row
}

}  // namespace
