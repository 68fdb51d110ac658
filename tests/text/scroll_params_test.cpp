// The scroll-parameter panel: opening it from GDCS.txt or the defaults, "设置" on the
// in-memory line, "返回".
#include <QFile>

#include "text_fixture.h"

#include "window_sends/scroll_params.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {

// Drives the scroll-parameter panel as a user would: open it, change fields in the station, press
// "设置" or "返回". Opening fills the fields from GDCS.txt, with defaults for what cannot be read.
// Sending takes the fields, writes the file when saving is on, and puts a frame and a parameter
// block on the in-memory line. The tests place or read the file directly and compare it with the
// fields, the bytes sent and the boxes shown.
struct ScrollParamsTest : TextFixture {
  // Finds the file whatever the case of its name. The marker text keeps a missing file apart from
  // an empty one.
  QByteArray saved(const QString& name) {
    QFile f(SaveFiles::matchName(files.savefilesDir(), name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void put(const QByteArray& gdcs) {
    ASSERT_TRUE(files.ensureSavefiles());
    QFile f(QDir(files.savefilesDir()).filePath(QStringLiteral("GDCS.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gdcs);
  }
  // The panel opened, then "设置".
  Outcome openAndSet() {
    // Opening overwrites Combo7, so a test that wants other list values must open first, change
    // them and then send. Text17 is left alone and may be set beforehand.
    OpenScrollParams(ctx);
    return doneValue(SendScrollParams(ctx));
  }
};

// In the order of Combo7: count, brightness, bar effect, bar above, bar below, speed, offset,
// video source, switch. The position is not among them because it is typed into Text16.
const std::array<int, 9> kDefaults{24, 2, 3, 25, 12, 11, 1, 0, 7};


TEST_F(ScrollParamsTest, OpeningWithoutTheFileShowsTheDefaults) {
  // Cleared first, so that the defaults found afterwards must come from the opening.
  station.Combo7.fill(0);
  station.HelpTopic = 0;
  station.panels.Frame12 = true;
  OpenScrollParams(ctx);
  EXPECT_EQ(station.Combo7, kDefaults);
  EXPECT_EQ(station.Text16, QStringLiteral("85"));  // the fields keep their values
  EXPECT_EQ(station.Text17, QStringLiteral("30"));
  EXPECT_EQ(station.HelpTopic, 1);
  EXPECT_EQ(station.Label12.value(0), QStringLiteral("滚动次数"));
  EXPECT_EQ(station.Label12.value(10), QStringLiteral("无视频输入自动切换为"));
  const PanelState& p = station.panels;
  EXPECT_TRUE(p.Frame15);
  EXPECT_FALSE(p.Frame4);
  EXPECT_FALSE(p.Frame12);
  EXPECT_FALSE(p.Frame8);
  EXPECT_TRUE(line.events().isEmpty());  // opening sends nothing
}

TEST_F(ScrollParamsTest, SetSavesAndSendsToEveryDevice) {
  EXPECT_EQ(openAndSet(), Outcome::Done);
  // The file holds plain indexes in 11 bytes: count 24 is 18 and offset 1 is 01, where the block
  // has 1A and 04. Pause, save flag and closing check byte are in the block only.
  EXPECT_EQ(saved(QStringLiteral("GDCS.txt")), QByteArray("1800550203190C0B010007"));
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF2000", "1A00550203190C0B04700F001E35"}));
  // 5 ms between frame and block, plus the 2 ms after and before each write.
  EXPECT_EQ(line.writes()[1].atMs - line.writes()[0].atMs, 9);
  EXPECT_EQ(op.noticeTexts(), QStringList{QStringLiteral("设置完成！")});
  ASSERT_GE(op.notices.size(), 2);
  // The first entry shows the notice and the second hides it, one second of virtual time later.
  EXPECT_EQ(op.notices[1].atMs - op.notices[0].atMs, 1000);
  EXPECT_EQ(op.beeps, 1);
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(line.isOpen());
}

TEST_F(ScrollParamsTest, AQueueGetsTheFrameWithItsAddressesAndIsVerified) {
  station.Option2 = AddressMode::Queue;
  checkRows({{3, true}, {5, false}, {12, true}});
  // Only device 3 gets an answer, so the query to 12 (0C) stays unanswered and 12 is reported. The
  // unchecked row 5 is neither addressed nor queried.
  answers[3] = QByteArray(1, '\0');
  EXPECT_EQ(openAndSet(), Outcome::Done);
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF2002030C", "1A00550203190C0B04700F001E35", "5A5B03D2", "5A5B0CD2"}));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("以下为没有发送成功的设备地址码"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("12, "));
}

TEST_F(ScrollParamsTest, WithSaveClearedTheFileKeepsItsContent) {
  put("1800550203190C0B010007");
  OpenScrollParams(ctx);
  station.Combo7[5] = 3;
  station.Check6 = false;
  EXPECT_EQ(doneValue(SendScrollParams(ctx)), Outcome::Done);
  EXPECT_EQ(saved(QStringLiteral("GDCS.txt")), QByteArray("1800550203190C0B010007"));
  // Speed 3, and byte 10 without its lowest bit: 0E.
  EXPECT_EQ(sentHex().value(1), QStringLiteral("1A0055020319" "0C03" "04700E001E" "3C"));
  // The next opening shows the saved values again.
  OpenScrollParams(ctx);
  // Speed 3 was sent but not saved, so the file's 0B brings back 11.
  EXPECT_EQ(station.Combo7[5], 11);
}

TEST_F(ScrollParamsTest, AFileSpreadOverLinesIsReadAsOneLine) {
  // The first line break splits the position: 02 and 4E have to be joined to give 024E, which is
  // 590.
  put("0A02\r\n4E0401\r\n050F0E3F\n07\r\n12\r\n");
  station.Text17 = QStringLiteral("5000");
  EXPECT_EQ(openAndSet(), Outcome::Done);
  EXPECT_EQ(station.Combo7, (std::array<int, 9>{10, 4, 1, 5, 15, 14, 63, 7, 18}));
  EXPECT_EQ(station.Text16, QStringLiteral("590"));
  EXPECT_EQ(sentHex().value(1), QStringLiteral("0C024E0401050F0EFC2725138824"));
  EXPECT_EQ(saved(QStringLiteral("GDCS.txt")), QByteArray("0A024E0401050F0E3F0712"));  // rewritten on one line
}

TEST_F(ScrollParamsTest, ADamagedFileLeavesTheDefaultsForWhatCannotBeRead) {
  // Count 25 (beyond "不停滚动"), position FFFF, brightness 5, letters, bar 12, then nothing.
  // The position 65535 goes into Text16 and is checked as if typed: its message once, then the
  // fallback "70".
  put("19FFFF05zz0C");
  station.Text16 = QStringLiteral("120");
  OpenScrollParams(ctx);
  // Each unusable value falls back by itself: 25, 5 and "zz" give the defaults 24, 2 and 3, while
  // the 0C after them is still read as bar above = 12.
  EXPECT_EQ(station.Combo7, (std::array<int, 9>{24, 2, 3, 12, 12, 11, 1, 0, 7}));
  EXPECT_EQ(station.Text16, QStringLiteral("70"));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("错误"));
  EXPECT_EQ(op.messages[0].message.text,
            QStringLiteral("Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490"));
  op.messages.clear();
  put("0300C80106");  // readable, but short: the rest are defaults
  OpenScrollParams(ctx);
  EXPECT_EQ(station.Combo7, (std::array<int, 9>{3, 1, 6, 25, 12, 11, 1, 0, 7}));
  // 00C8 is 200, within the range, so the field takes it without a message.
  EXPECT_EQ(station.Text16, QStringLiteral("200"));
  EXPECT_TRUE(op.messages.isEmpty());
  put("00024F0000000000000000");  // 591, one above the range
  OpenScrollParams(ctx);
  EXPECT_EQ(station.Text16, QStringLiteral("70"));
  EXPECT_EQ(op.messages.size(), 1);
}

TEST_F(ScrollParamsTest, IndexesOutsideTheListsNeverReachTheFrame) {
  OpenScrollParams(ctx);
  // Eight entries lie just past their list's end or below zero, and the first is far outside.
  // Sending brings them into range silently, where a bad position read from the file gives a
  // message and "70".
  station.Combo7 = {99, -1, 8, 46, 46, 16, 64, 8, 19};
  station.Text16 = QStringLiteral("9999");
  EXPECT_EQ(doneValue(SendScrollParams(ctx)), Outcome::Done);
  // Each value brought to the end of its list: 24, 590, 0, 7, 45, 45, 15, 63, 7, 18.
  EXPECT_EQ(sentHex().value(1), QStringLiteral("1A024E00072D2D0FFC2725001E" "BE"));
  EXPECT_EQ(saved(QStringLiteral("GDCS.txt")), QByteArray("18024E00072D2D0F3F0712"));
}

struct FieldRow {
  const char* name;
  const char* text16;
  const char* text17;
  const char* block;   // the block written, or empty when nothing is sent
  const char* message; // the error box, or empty
  const char* text17After;
};

class ScrollParamFields : public TextFixture, public ::testing::WithParamInterface<FieldRow> {};

TEST_P(ScrollParamFields, EmptyAndWideValues) {
  const FieldRow& row = GetParam();
  OpenScrollParams(ctx);
  station.Text16 = QString::fromUtf8(row.text16);
  station.Text17 = QString::fromUtf8(row.text17);
  const Outcome outcome = doneValue(SendScrollParams(ctx));
  // An empty `block` marks a row that must be refused; then neither the line nor the file may be
  // touched.
  if (*row.block) {
    EXPECT_EQ(outcome, Outcome::Done);
    EXPECT_EQ(sentHex().value(1), QString::fromLatin1(row.block));
    EXPECT_TRUE(op.messages.isEmpty());
  } else {
    EXPECT_EQ(outcome, Outcome::Stopped);
    EXPECT_TRUE(line.events().isEmpty());
    EXPECT_FALSE(files.exists(QStringLiteral("GDCS.txt")));  // nothing saved
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.title, QStringLiteral("错误"));
    EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
    EXPECT_EQ(op.messages[0].message.text, QString::fromUtf8(row.message));
  }
  EXPECT_EQ(station.Text17, QString::fromUtf8(row.text17After));
}

// An empty position is refused, but an empty pause counts as 0 and is written back to the field.
// 32768 goes out as 8000 and 60000 as EA60. Only the pause and the closing XOR byte differ between
// these blocks: 2B for pause 0 becomes AB with 80 mixed in.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollParamFields,
    ::testing::Values(
        FieldRow{"empty_position_refused", "", "30", "", "滚动垂直位置的参数不能为空", "30"},
        FieldRow{"empty_pause_becomes_zero", "85", "", "1A00550203190C0B04700F00002B", "", "0"},
        FieldRow{"pause_32768_unsigned", "85", "32768", "1A00550203190C0B04700F8000AB", "", "32768"},
        FieldRow{"pause_60000_unsigned", "85", "60000", "1A00550203190C0B04700FEA60A1", "", "60000"},
        FieldRow{"position_590", "590", "30", "1A024E0203190C0B04700F001E2C", "", "30"}),
    [](const ::testing::TestParamInfo<FieldRow>& p) { return std::string(p.param.name); });

TEST_F(ScrollParamsTest, AQueueWithoutCheckedRowsSavesAndSendsNothing) {
  station.Option2 = AddressMode::Queue;
  checkRows({{3, false}});
  EXPECT_EQ(openAndSet(), Outcome::Stopped);
  EXPECT_TRUE(line.events().isEmpty());
  // The address check comes before saving, so a refused send leaves no file behind.
  EXPECT_FALSE(files.exists(QStringLiteral("GDCS.txt")));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QString());
  EXPECT_EQ(op.messages[0].message.text,
            QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
}

TEST_F(ScrollParamsTest, AMissingPortIsReported) {
  line.openError = 8002;
  EXPECT_EQ(openAndSet(), Outcome::LinkFailed);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  EXPECT_TRUE(op.noticeTexts().isEmpty());
}

TEST_F(ScrollParamsTest, BackReturnsToTheSendModePanel) {
  station.StartupDone = true;
  for (int mode : {0, 2, 6}) {
    // Emptied for each mode, because the box count at the end of the loop must cover this round
    // alone.
    op.messages.clear();
    station.Combo8 = mode;
    OpenScrollParams(ctx);
    CloseScrollParams(ctx);
    const PanelState& p = station.panels;
    EXPECT_FALSE(p.Frame15) << mode;
    EXPECT_EQ(p.Frame4, mode <= 3) << mode;
    if (p.Frame4) {  // the layout row lies inside Frame4
      EXPECT_EQ(p.Frame7, mode == 2) << mode;
    }
    EXPECT_EQ(p.Frame8, mode == 6) << mode;
    EXPECT_EQ(station.HelpTopic, 0) << mode;
    // Mode 6 shows its notice again on the way back.
    EXPECT_EQ(op.messages.size(), mode == 6 ? 1 : 0) << mode;
  }
}

}  // namespace
