// The picture parameter changes "修改参数" and "单独修改以上参数": the 0x8B frame, the queue as a
// second write, the notice, and no delivery check.
#include "window_sends/picture_params.h"
#include "picture_fixture.h"

using namespace caption;
using caption::testing::PictureFixture;

// One case: the inputs of a single panel and the hex expected on the line, with one entry in
// writes per SendBytes call, so a queue case has two.
struct ParamRow {
  const char* name;
  int mode;
  bool qrPanel;  // "单独修改以上参数" (else "修改参数")
  int address;   // -1: the queue 3, 12; -2: broadcast
  const char* x;
  const char* y;
  int brightness;
  int background;
  QStringList writes;
};

// PictureFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PictureParams : public PictureFixture, public ::testing::WithParamInterface<ParamRow> {};

TEST_P(PictureParams, OneFrameThenTheQueueThenTheNotice) {
  const ParamRow& row = GetParam();
  station.Combo8 = row.mode;
  // For -2 neither branch runs, and the station's initial address mode gives the broadcast address
  // FF.
  if (row.address >= 0) toAddress(row.address);
  else if (row.address == -1) {
    station.Option2 = AddressMode::Queue;
    // Address 7 is unchecked, so the frame must count 2 addresses and the second write must be 03
    // 0C.
    checkRows({{3, true}, {7, false}, {12, true}});
  }
  if (row.qrPanel) {
    station.Frame8.Text14 = {QString::fromLatin1(row.x), QString::fromLatin1(row.y)};
    station.Frame8.Combo10 = row.brightness;
    station.Frame8.Combo11 = row.background;
    // The other panel's values must not leak in.
    station.Frame12.Text22 = QStringLiteral("860");
    station.Frame12.Combo27 = 0;
  } else {
    station.Frame12.Text22 = QString::fromLatin1(row.x);
    station.Frame12.Text9 = QString::fromLatin1(row.y);
    station.Frame12.Combo27 = row.brightness;
    station.Frame12.Combo13 = row.background;
    // A leak from this panel would show as 035C (860) in the x bytes, where 0001 is expected.
    station.Frame8.Text14[0] = QStringLiteral("860");
  }
  // Address 5 would answer a delivery query, but the query itself would appear as an extra entry
  // in sentHex().
  answers[5] = QByteArray(1, '\0');
  const Outcome out = row.qrPanel ? doneValue(ChangeQrPictureParams(ctx)) : doneValue(ChangeStaticPictureParams(ctx));
  EXPECT_EQ(out, Outcome::Done);
  EXPECT_EQ(sentHex(), row.writes);  // no delivery query follows
  EXPECT_EQ(op.noticeTexts(), QStringList{QStringLiteral("操作完成")});
  // back() and front() below need a non-empty list. The last notice has empty text: it clears the
  // message after 1000 ms.
  ASSERT_FALSE(op.notices.isEmpty());
  EXPECT_EQ(op.notices.back().text, QString());
  EXPECT_EQ(op.notices.back().atMs - op.notices.front().atMs, 1000);
  EXPECT_TRUE(op.messages.isEmpty());
}

// Traced for the first row: address 05, command 8B, x 1 as 0001, y 470 as 01D6, then 26 for
// brightness 1 with background 6 (4 with 7 gives 87). The next byte follows the send mode: 01 for
// 4, 02 for 5, 00 for 6. The last byte is the queue length, 00 without a queue.
INSTANTIATE_TEST_SUITE_P(
    Rows, PictureParams,
    ::testing::Values(
        ParamRow{"TemporaryPictureAtAddress5", 4, false, 5, "1", "470", 1, 6, {QStringLiteral("5A5B058B000101D626010100")}},
        ParamRow{"PowerOnPicture", 5, false, 5, "1", "470", 1, 6, {QStringLiteral("5A5B058B000101D626020100")}},
        ParamRow{"QrPanelBroadcast", 6, true, -2, "720", "470", 4, 7, {QStringLiteral("5A5BFF8B02D001D687000100")}},
        ParamRow{"TemporaryPictureToAQueue", 4, false, -1, "1", "470", 1, 6,
                 {QStringLiteral("5A5BFF8B000101D626010102"), QStringLiteral("030C")}},
        ParamRow{"QrPanelToAQueue", 6, true, -1, "720", "470", 4, 7,
                 {QStringLiteral("5A5BFF8B02D001D687000102"), QStringLiteral("030C")}}),
    [](const auto& row) { return std::string(row.param.name); });

// The queue is checked before anything is written, so the operator gets one message and no
// completion notice.
TEST_F(PictureFixture, AParameterChangeToAnEmptyQueueSendsNothing) {
  station.Option2 = AddressMode::Queue;
  checkRows({{3, false}});
  EXPECT_EQ(doneValue(ChangeQrPictureParams(ctx)), Outcome::Stopped);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(op.noticeTexts().isEmpty());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text,
            QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
}

// Modes 0 and 3 give the same store as 6; only 4 and 5 have their own.
TEST(StoreOfSendMode, FollowsTheSendMode) {
  const std::pair<int, StoreKind> rows[] = {{4, StoreKind::Temporary}, {5, StoreKind::PowerOn}, {6, StoreKind::LogoOrQr},
                                            {0, StoreKind::LogoOrQr}, {3, StoreKind::LogoOrQr}};
  for (auto [mode, store] : rows) EXPECT_EQ(storeOfSendMode(mode), store) << mode;
}
