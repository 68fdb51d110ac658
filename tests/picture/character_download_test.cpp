// The character download: the panel's text rendered in a font and sent as a picture; the link
// opened first, the 20 ms pause, the text-send messages, and the surface kept after the send.
#include "picture_fixture.h"

#include "picture/static_picture.h"
#include "picture/text_render.h"

using namespace caption;
using caption::testing::PictureFixture;

namespace {

struct CharacterFixture : PictureFixture {
  CharacterFixture() {
    // `Combo16` counts from zero, so 1 picks "DejaVu Sans", the font the first test renders with
    // for comparison.
    station.Frame12.Combo16List = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")};
    station.Frame12.Combo16 = 1;
    station.Text13 = QStringLiteral("AB");
  }
  // The events of the link, as "open"/"close" words.
  QStringList linkEvents() const {
    QStringList out;
    for (const auto& e : line.events()) out.append(e.opened ? QStringLiteral("open") : QStringLiteral("close"));
    return out;
  }
};

// Takes ints so that computed values such as the row length can stand among the literals; each is
// cut to its low byte.
QString hexOf(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b.append(static_cast<char>(v));
  return HexReply(b);
}

}  // namespace

TEST_F(CharacterFixture, TheTextIsRenderedPackedAndSentWithTwentyMillisecondsBetween) {
  toAddress(9);
  answers[9] = QByteArray(1, '\0');
  ASSERT_EQ(doneValue(CharacterDownload(pctx)), Outcome::Done);

  // The surface still holds the rendered text: one line of 32 rows, a multiple of 16 wide.
  ASSERT_GT(surface.width(), 0);
  EXPECT_EQ(surface.width() % 16, 0);
  EXPECT_EQ(surface.height(), 32);
  // A second surface rendered from the same text and font must match pixel for pixel, which shows
  // that sending left the first one unchanged.
  WorkSurface again;
  RenderTextPicture(again, TextPicture{QStringLiteral("AB"), QStringLiteral("DejaVu Sans"), 32, 0, 0, 5, true});
  EXPECT_EQ(surface.image(), again.image());

  // The division is exact because the width is a multiple of 16; a width of 48 gives 6 bytes.
  const int perRow = surface.width() / 8;
  int check = 0;
  // The check byte covers the header from the row length on, without the leading 5A 5B, the
  // address and the 88. The fixed bytes come to D1, so 6 bytes per row give D7.
  for (int v : {perRow, 0x00, 0x20, 0x00, 0x01, 0x01, 0xD6, 0x26, 0x01, 0x00, 0x00, 0x00, 0x00}) check ^= v;
  const QStringList sent = sentHex();
  // One write each for the header, the picture block and the closing frame.
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[0], hexOf({0x5A, 0x5B, 0x09, 0x88, perRow, 0x00, 0x20, 0x00, 0x01, 0x01, 0xD6, 0x26, 0x01, 0x00, 0x00,
                            0x00, 0x00, check}));
  // The block: every pixel that is not pure white is ink, and the last byte checks the rows.
  const QByteArray block = QByteArray::fromHex(sent[1].toLatin1());
  ASSERT_EQ(block.size(), 32 * perRow + 1);
  // The last byte is the XOR of all row bytes, so XOR over the whole block, that byte included,
  // must be 0.
  quint8 x = 0;
  for (char c : block) x ^= static_cast<quint8>(c);
  EXPECT_EQ(x, 0);
  int inkBits = 0;
  // Stops one byte early: the check byte holds no pixels, and its bits would spoil the count.
  for (qsizetype i = 0; i + 1 < block.size(); ++i) inkBits += qPopulationCount(static_cast<quint8>(block[i]));
  // The mask drops the alpha byte before the comparison with white. Pixels and bits match one to
  // one because a width that is a multiple of 16 is not stretched.
  int inkPixels = 0;
  for (int yy = 0; yy < surface.height(); ++yy)
    for (int xx = 0; xx < surface.width(); ++xx) inkPixels += (surface.image().pixel(xx, yy) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_EQ(inkBits, inkPixels);
  // Guards against a blank picture, for which both counts would agree at 0.
  EXPECT_GT(inkBits, 100);
  EXPECT_EQ(sent[2], QStringLiteral("5A5B09D2"));

  // The link opens before anything else: 5 ms, the header (2 ms before it), 2 + 20 + 2 ms, the block.
  const QList<qint64> times = sendTimes();
  EXPECT_EQ(times[0] - line.events()[0].atMs, 5 + 2);
  EXPECT_EQ(times[1] - times[0], 2 + 20 + 2);
  EXPECT_EQ(op.noticeTexts(), (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("正在发送 …"), QStringLiteral("操作完成")}));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_EQ(form2Hides, 1);
  EXPECT_FALSE(line.isOpen());
}

TEST_F(CharacterFixture, ExtraRowsAnEmptyGraySettingAndThePowerOnStore) {
  station.Combo8 = 5;
  station.Frame12.Combo17 = 10;
  station.Frame12.Text23 = QString();
  ASSERT_EQ(doneValue(CharacterDownload(pctx)), Outcome::Done);
  // The empty setting is written back as "0", not just read as zero.
  EXPECT_EQ(station.Frame12.Text23, QStringLiteral("0"));
  // value(0) gives an empty string if nothing was sent, so the checks fail without a crash.
  // Positions count hex digits, two to a byte: position 10 is byte 5, and 002A is 42 rows.
  const QString header = sentHex().value(0);
  EXPECT_EQ(header.mid(10, 4), QStringLiteral("002A"));  // 32 + 10 rows
  EXPECT_EQ(header.mid(24, 2), QStringLiteral("02"));    // the power-on store
  EXPECT_EQ(header.mid(28, 2), QStringLiteral("01"));    // the power-on flag
}

struct RefusalRow {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  QString text;
  QString size;
  int combo15;
  Message message;
};

// The fixture base has no parameter support of its own, so the interface is added beside it.
class CharacterRefusal : public CharacterFixture, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(CharacterRefusal, ShowsItsMessageClosesTheLinkAndSendsNothing) {
  const RefusalRow& row = GetParam();
  station.Text13 = row.text;
  station.Frame12.Text12 = row.size;
  station.Frame12.Combo15 = row.combo15;
  EXPECT_EQ(doneValue(CharacterDownload(pctx)), Outcome::Stopped);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, row.message);
  EXPECT_TRUE(line.writes().isEmpty());
  // The link opens before the text is rendered or checked, so each refusal has to close it again.
  EXPECT_EQ(linkEvents(), (QStringList{QStringLiteral("open"), QStringLiteral("close")}));
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_EQ(form2Hides, 1);
}

// Each size row is meant to meet one limit. Two lines at 514 are too high, though a single one
// would fit below 560. Three lines at 150 stay below 560 rows, and it is the area that is too
// large. The last three rows cover blank text, text shifted out of view by `Combo15` and a size
// that is no number.
INSTANTIATE_TEST_SUITE_P(
    Rows, CharacterRefusal,
    ::testing::Values(
        RefusalRow{"too_high", QStringLiteral("AB\r\nCD"), QStringLiteral("514"), 60,
                   Message{Icon::None, QString(), QStringLiteral("字符转换成图片后图片的高度不能大于560线")}},
        RefusalRow{"too_wide", QString(30, QLatin1Char('W')), QStringLiteral("100"), 60,
                   Message{Icon::None, QString(), QStringLiteral("单行字符转换成图片后宽度太大，不能大于896像素")}},
        RefusalRow{"too_many_pixels", QStringLiteral("WWWW\r\nW\r\nW"), QStringLiteral("150"), 60,
                   Message{Icon::None, QString(),
                           QStringLiteral("字符转换成图片后图片太大了，图片的最大像素不能大于265216像素")}},
        RefusalRow{"only_spaces", QStringLiteral("   "), QStringLiteral("32"), 60,
                   Message{Icon::Error, QStringLiteral("错误"),
                           QStringLiteral("字符转换成图片后没有可显示的内容，请检查文字、字体和字符点阵")}},
        RefusalRow{"moved_out_of_the_picture", QStringLiteral("AB"), QStringLiteral("32"), 0,
                   Message{Icon::Error, QStringLiteral("错误"),
                           QStringLiteral("字符转换成图片后没有可显示的内容，请检查文字、字体和字符点阵")}},
        RefusalRow{"empty_size", QStringLiteral("AB"), QString(), 60,
                   Message{Icon::Error, QStringLiteral("错误"), QStringLiteral("字符点阵必须在1到514之间")}}),
    [](const ::testing::TestParamInfo<RefusalRow>& p) { return std::string(p.param.name); });

TEST_F(CharacterFixture, AnEmptyQueueHidesForm2AndClosesTheLink) {
  // Queue mode without any address in the queue: the operation stops after the link is open, so it
  // must be closed again.
  station.Option2 = AddressMode::Queue;
  EXPECT_EQ(doneValue(CharacterDownload(pctx)), Outcome::Stopped);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(linkEvents(), (QStringList{QStringLiteral("open"), QStringLiteral("close")}));
  EXPECT_EQ(form2Hides, 1);
}

TEST_F(CharacterFixture, APortThatCannotOpenStopsBeforeRendering) {
  line.openError = 8002;
  EXPECT_EQ(doneValue(CharacterDownload(pctx)), Outcome::LinkFailed);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  // Not even the sending notice appears, because opening the link is the first step.
  EXPECT_TRUE(op.notices.isEmpty());
  // A width of 0 shows that the surface was never drawn on.
  EXPECT_EQ(surface.width(), 0);
}
