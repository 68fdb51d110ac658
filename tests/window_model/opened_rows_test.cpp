// The rows captionctl starts from without a window: the static layout row of a mode and the
// scroll parameters, each read from its savefiles file as the window reads it, as numbers.
#include "station_fixture.h"

#include "window_model/scroll_params_panel.h"
#include "window_model/static_params.h"

using namespace caption;
using caption::testing::StationFixture;

namespace {

struct LayoutRow {
  const char* name;
  int mode;
  const char* file;  // the layout file's content; nullptr: no file
  int spacing, x, y, brightness, background;
  QStringList messages;  // the texts of the boxes shown while reading
};

class OpenedStaticLayout : public StationFixture, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(OpenedStaticLayout, ReadsTheModesFileAsTheWindowDoes) {
  const LayoutRow& row = GetParam();
  if (row.file) putSaved(staticParamsFileName(row.mode), QByteArray(row.file));
  const StaticLayoutRow r = openedStaticLayout(op, files, row.mode);
  EXPECT_EQ(r.spacing, row.spacing);
  EXPECT_EQ(r.x, row.x);
  EXPECT_EQ(r.y, row.y);
  EXPECT_EQ(r.brightness, row.brightness);
  EXPECT_EQ(r.background, row.background);
  QStringList shown;
  for (const auto& m : op.messages) shown.append(m.message.text);
  EXPECT_EQ(shown, row.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenedStaticLayout,
    ::testing::Values(
        LayoutRow{"NoFileGivesTheInitialRow", 2, nullptr, 5, 0, 0, 0, 6, {}},
        LayoutRow{"TheBigFontsFile", 2, "2\r\n5\r\n150\r\n1\r\n6\r\n", 2, 5, 150, 1, 6, {}},
        LayoutRow{"TheSmallFontsFileIsAnother", 3, "16\r\n860\r\n620\r\n4\r\n7\r\n", 16, 860, 620, 4, 7, {}},
        LayoutRow{"TheOtherModesFileIsNotRead", 3, nullptr, 5, 0, 0, 0, 6, {}},
        LayoutRow{"RefusedPositionsShowTheirMessageAndFallBack", 2, "17\r\n900\r\nabc\r\n5\r\n-1\r\n", 5, 800, 70, 0, 6,
                  {QStringLiteral("超过极限值"), QStringLiteral("输入应为数字")}},
        LayoutRow{"EmptyLinesKeepTheInitialValues", 2, "\r\n\r\n\r\n3\r\n", 5, 0, 0, 3, 6, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StationFixture, AWrittenLayoutRowIsReadBackAlike) {
  ASSERT_TRUE(files.ensureSavefiles());
  EXPECT_TRUE(writeStaticLayout(files, 3, StaticLayoutRow{2, 5, 150, 1, 6}));
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("2\r\n5\r\n150\r\n1\r\n6\r\n"));
  const StaticLayoutRow back = openedStaticLayout(op, files, 3);
  EXPECT_EQ(back.x, 5);
  EXPECT_EQ(back.y, 150);
  EXPECT_FALSE(writeStaticLayout(files, 4, StaticLayoutRow{}));  // no layout file for a picture mode
  EXPECT_EQ(saved(QStringLiteral("jz_zkda_cs.txt")), QByteArray("<missing>"));
}

TEST_F(StationFixture, TheScrollParametersOpenFromGdcsOrTheInitialPanel) {
  ScrollParams p = openedScrollParams(op, files);
  EXPECT_EQ(gdcsText(p), QStringLiteral("1800550203190C0B010007"));  // the defaults, position 85
  EXPECT_EQ(p.pauseSeconds, 30);
  EXPECT_TRUE(p.save);

  putSaved(QStringLiteral("GDCS.txt"), "0A024E0401050F0E3F0712");
  p = openedScrollParams(op, files);
  EXPECT_EQ(p.scrollCount, 10);
  EXPECT_EQ(p.verticalPosition, 590);
  EXPECT_EQ(p.noVideoSwitch, 18);
  EXPECT_EQ(gdcsText(p), QStringLiteral("0A024E0401050F0E3F0712"));
  EXPECT_TRUE(op.messages.isEmpty());

  putSaved(QStringLiteral("GDCS.txt"), "18FFFF0203190C0B010007");  // a position above 590
  p = openedScrollParams(op, files);
  EXPECT_EQ(p.verticalPosition, 70);  // the box's fallback after its message
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text,
            QStringLiteral("Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490"));
}

}  // namespace
