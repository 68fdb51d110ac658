// The static picture panel's settings files: jz_pic_cs.txt written and read back, jz_char_cs.txt
// written, and when the send-mode switch and shut-down use them.
#include "station_fixture.h"

#include "window_model/picture_params.h"
#include "window_model/send_mode.h"
#include "window_model/startup.h"

using namespace caption;
using caption::testing::StationFixture;

namespace {

// Three font names make 0 to 2 the usable values of Combo16. Loading checks the saved index
// against this list, so a test that resets the panel has to put the list back.
struct PictureParams : StationFixture {
  PictureParams() { station.Frame12.Combo16List = {QStringLiteral("宋体"), QStringLiteral("Arial"), QStringLiteral("Courier")}; }
};

}  // namespace

TEST_F(PictureParams, TheDefaultsAreWrittenAsElevenLines) {
  ASSERT_TRUE(SavePictureParams(ctx));
  // Lines are joined by CR LF with none after the last. Their order is Text12, Combo4, Combo16,
  // Combo15, Combo17, Check4 as 1 or 0, Text22, Text9, Combo13, Text23, Combo27. Loading goes by
  // position, so writer and reader must keep the same order.
  EXPECT_EQ(saved(QStringLiteral("jz_pic_cs.txt")), QByteArray("32\r\n5\r\n0\r\n60\r\n0\r\n1\r\n1\r\n470\r\n6\r\n50\r\n1"));
}

TEST_F(PictureParams, SavedValuesComeBack) {
  PicturePanel& p = station.Frame12;
  // Each value differs from the panel's default, so a field that is skipped on loading shows up
  // below.
  p.Text12 = QStringLiteral("48");
  p.Combo4 = 16;
  p.Combo16 = 2;
  p.Combo15 = 0;
  p.Combo17 = 60;
  p.Check4 = false;
  p.Text22 = QStringLiteral("860");
  p.Text9 = QStringLiteral("0");
  p.Combo13 = 7;
  p.Text23 = QStringLiteral("-650");
  p.Combo27 = 4;
  ASSERT_TRUE(SavePictureParams(ctx));
  EXPECT_EQ(saved(QStringLiteral("jz_pic_cs.txt")), QByteArray("48\r\n16\r\n2\r\n0\r\n60\r\n0\r\n860\r\n0\r\n7\r\n-650\r\n4"));
  const PicturePanel written = p;
  // Back to the defaults, so that what matches afterwards can only have come from the file. The
  // font list is not in the file and is restored by hand; without it index 2 would lie beyond the
  // list.
  p = PicturePanel{};
  p.Combo16List = written.Combo16List;
  LoadPictureParams(ctx);
  EXPECT_EQ(p.Text12, written.Text12);
  EXPECT_EQ(p.Combo4, written.Combo4);
  EXPECT_EQ(p.Combo16, written.Combo16);
  EXPECT_EQ(p.Combo15, written.Combo15);
  EXPECT_EQ(p.Combo17, written.Combo17);
  EXPECT_EQ(p.Check4, written.Check4);
  EXPECT_EQ(p.Text22, written.Text22);
  EXPECT_EQ(p.Text9, written.Text9);
  EXPECT_EQ(p.Combo13, written.Combo13);
  EXPECT_EQ(p.Text23, written.Text23);
  EXPECT_EQ(p.Combo27, written.Combo27);
  EXPECT_TRUE(op.messages.isEmpty());
}

struct LoadRow {
  const char* name;
  QByteArray file;
  QString text12;
  int combo4;
  int combo16;
  int combo27;
  QString text23;
  QStringList messages;
};

class LoadPictureParamsRows : public PictureParams, public ::testing::WithParamInterface<LoadRow> {};

// Fields are taken in file order, and the first unusable index or flag, or the end of the file,
// stops the loading without a message. Later fields then hold their defaults, which is why Text23
// and Combo27, the last two, are checked: 50 and 1 mean the loading stopped early.
TEST_P(LoadPictureParamsRows, StopsAtTheFirstFailureKeepingWhatCameBefore) {
  const LoadRow& row = GetParam();
  // A null array means no file at all. The upper-case name shows that the lookup ignores letter
  // case.
  if (!row.file.isNull()) putSaved(QStringLiteral("JZ_PIC_CS.TXT"), row.file);
  LoadPictureParams(ctx);
  const PicturePanel& p = station.Frame12;
  EXPECT_EQ(p.Text12, row.text12);
  EXPECT_EQ(p.Combo4, row.combo4);
  EXPECT_EQ(p.Combo16, row.combo16);
  EXPECT_EQ(p.Combo27, row.combo27);
  EXPECT_EQ(p.Text23, row.text23);
  EXPECT_EQ(op.texts(), row.messages);
}

// In bold_must_be_0_or_1 the flag 2 on line six stops the loading: 40, 7 and font 1 stay, while
// Text23 and Combo27 keep 50 and 1. In bad_texts_are_checked abc falls back to 32 and 999 to an
// empty text, with one message each, and Combo27 still gets its 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadPictureParamsRows,
    ::testing::Values(
        LoadRow{"missing_file", QByteArray(), QStringLiteral("32"), 5, 0, 1, QStringLiteral("50"), {}},
        // A font index beyond the installed fonts: only the size and the spacing come back.
        LoadRow{"font_beyond_the_list", "40\r\n7\r\n9\r\n10\r\n3\r\n0\r\n5\r\n100\r\n2\r\n-20\r\n3",
                QStringLiteral("40"), 7, 0, 1, QStringLiteral("50"), {}},
        LoadRow{"short_file", "40\r\n7\r\n1", QStringLiteral("40"), 7, 1, 1, QStringLiteral("50"), {}},
        LoadRow{"index_not_a_number", "40\r\nx\r\n1\r\n10\r\n3\r\n0\r\n5\r\n100\r\n2\r\n-20\r\n3",
                QStringLiteral("40"), 5, 0, 1, QStringLiteral("50"), {}},
        LoadRow{"nothing_selected_is_minus_one", "40\r\n7\r\n-1\r\n10\r\n3\r\n1\r\n5\r\n100\r\n2\r\n-20\r\n3",
                QStringLiteral("40"), 7, -1, 3, QStringLiteral("-20"), {}},
        LoadRow{"bold_must_be_0_or_1", "40\r\n7\r\n1\r\n10\r\n3\r\n2\r\n5\r\n100\r\n2\r\n-20\r\n3",
                QStringLiteral("40"), 7, 1, 1, QStringLiteral("50"), {}},
        // A text that its box refuses gets the box's message and fallback; the loading goes on.
        LoadRow{"bad_texts_are_checked", "abc\r\n7\r\n1\r\n10\r\n3\r\n1\r\n5\r\n100\r\n2\r\n999\r\n3",
                QStringLiteral("32"), 7, 1, 3, QString(),
                {QStringLiteral("输入应为数字"), QStringLiteral("数值应在-650～650之间")}},
        LoadRow{"lone_cr_line_ends", "40\r7\r1\r10\r3\r1\r5\r100\r2\r-20\r3", QStringLiteral("40"), 7, 1, 3,
                QStringLiteral("-20"), {}}),
    [](const ::testing::TestParamInfo<LoadRow>& p) { return std::string(p.param.name); });

// These five values come from the station itself, not from the picture panel, in the order Combo5,
// Text4, Text21, Combo26, Combo21. The second save replaces the whole file.
TEST_F(PictureParams, TheTextLayoutRowIsWrittenToJzCharCs) {
  ASSERT_TRUE(SaveTextLayoutParams(ctx));
  EXPECT_EQ(saved(QStringLiteral("jz_char_cs.txt")), QByteArray("5\r\n0\r\n0\r\n0\r\n6"));
  station.Combo5 = 2;
  station.Text4 = QStringLiteral("5");
  station.Text21 = QStringLiteral("150");
  station.Combo26 = 1;
  station.Combo21 = 7;
  ASSERT_TRUE(SaveTextLayoutParams(ctx));
  EXPECT_EQ(saved(QStringLiteral("jz_char_cs.txt")), QByteArray("2\r\n5\r\n150\r\n1\r\n7"));
}

TEST_F(PictureParams, TheSendModeSwitchLoadsThemOnlyDuringStartUp) {
  putSaved(QStringLiteral("jz_pic_cs.txt"), "40\r\n7\r\n1\r\n10\r\n3\r\n0\r\n5\r\n100\r\n2\r\n-20\r\n3");
  // The finished start-up is tried first, while the panel still holds its defaults: 32 shows that
  // the file was left alone. The same call with the flag cleared then reads 40, font 1 and bold
  // off.
  station.StartupDone = true;
  station.Combo8 = 5;
  ApplySendMode(ctx);
  EXPECT_EQ(station.Frame12.Text12, QStringLiteral("32"));
  station.StartupDone = false;
  ApplySendMode(ctx);
  EXPECT_EQ(station.Frame12.Text12, QStringLiteral("40"));
  EXPECT_EQ(station.Frame12.Combo16, 1);
  EXPECT_FALSE(station.Frame12.Check4);
}

TEST_F(PictureParams, ShutDownWritesBothFiles) {
  // One changed value for each file, so both must be written from the current state; the other
  // lines show the defaults.
  station.Frame12.Text12 = QStringLiteral("24");
  station.Combo26 = 4;
  saveAtShutdown(ctx);
  EXPECT_TRUE(saved(QStringLiteral("jz_pic_cs.txt")).startsWith("24\r\n5\r\n"));
  EXPECT_EQ(saved(QStringLiteral("jz_char_cs.txt")), QByteArray("5\r\n0\r\n0\r\n4\r\n6"));
}

// Setting the editor's text also copies it to Text13, line ends unchanged.
TEST_F(PictureParams, TheEditorsChangeHandlerFillsText13) {
  setPictureEditorText(station, QStringLiteral("一\r\n二"));
  EXPECT_EQ(station.RichTextBox4, QStringLiteral("一\r\n二"));
  EXPECT_EQ(station.Text13, QStringLiteral("一\r\n二"));
}
