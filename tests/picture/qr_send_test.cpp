// The QR code and logo sends of send mode 6: the exact 0x89 header, the block as sent read back
// as the text's UTF-8, the restart after the delivery check, and the refusals that send nothing.
#include <QFile>

#include "picture/qr_logo_send.h"
#include "picture/text_render.h"
#include "picture_fixture.h"
#include "qr_decode.h"

using namespace caption;
using caption::testing::PictureFixture;

namespace {

// Extends the picture fixture with mode 6 already selected, the path of the symbol file that the
// sends create or remove, and access to the first two writes as header and block.
struct QrSendFixture : PictureFixture {
  QString ewm() const { return dir.filePath(QStringLiteral("EWM.bmp")); }
  QrSendFixture() { station.Combo8 = 6; }

  // A surface without pixels also passes, since the loops then find nothing to reject.
  bool allWhiteSurface() const {
    const QImage& img = surface.image();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) return false;
    return true;
  }

  // The bitmap of the first 0x89 send on the line, as the devices get it.
  struct Sent {
    QByteArray header;
    QByteArray block;
  };
  Sent sent() const {
    const QStringList hex = sentHex();
    Sent s;
    // With fewer than two writes both members stay empty; callers must check the sizes before they
    // index, as the decoding test does.
    if (hex.size() < 2) return s;
    s.header = QByteArray::fromHex(hex[0].toLatin1());
    s.block = QByteArray::fromHex(hex[1].toLatin1());
    return s;
  }
};

QString longText() {
  QString text;
  const QString pattern = QStringLiteral("视频字幕机二维码测试ABC123，");
  while (text.size() < 300) text += pattern;
  return text.left(300);
}

}  // namespace

// The base is 0xD75FFF, and 650 × 4096 is 0x28A000, so the highest setting lands exactly on
// 0xFFFFFF. A fraction is not cut off first: 1.5 adds 6144.
TEST(QrThreshold, IsTheQrBasePlus4096TimesTheGraySetting) {
  EXPECT_EQ(qrThreshold(650), 0xFFFFFF);
  EXPECT_EQ(qrThreshold(0), 0xD75FFF);
  EXPECT_EQ(qrThreshold(-650), 0xD75FFF - 4096 * 650);
  EXPECT_EQ(qrThreshold(1.5), 0xD75FFF + 6144);
}

TEST_F(QrSendFixture, TheDefaultQrCodeSendsTheKnownHeaderThenTheBlockThenRestarts) {
  station.Frame8.Combo12List = QStringList{installedFontList().value(0)};
  station.Frame8.Text27 = QStringLiteral("http://www.example.com/guide");
  EXPECT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Done);
  const QStringList hex = sentHex();
  ASSERT_EQ(hex.size(), 3);
  // 0C is 12 bytes a row, or 96 pixels; 0080 is 128 rows, the height with a one-line caption; 02D0
  // and 01D6 are the place 720, 470. The last byte, 1A, is the XOR of the bytes from 0C up to the
  // 14 before it.
  EXPECT_EQ(hex[0], QStringLiteral("5A5BFF890C008002D001D6870000000000000000141A"));
  // 12 × 128 bytes of rows and one byte after them, at two hex digits a byte.
  EXPECT_EQ(hex[1].size(), 2 * (12 * 128 + 1));
  EXPECT_EQ(hex[2], QStringLiteral("5A5BFF150500"));  // `Reset`, broadcast: no delivery check
  const QList<qint64> times = sendTimes();
  EXPECT_EQ(times[1] - times[0], 2 + 10 + 2);  // the header piece, the pause, the block
  EXPECT_GE(times[2] - times[1], 2000);  // after the completion notice
  EXPECT_EQ(op.noticeTexts(), (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成")}));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_TRUE(QFile::exists(ewm()));
  // The send leaves the work surface blank, with no trace of the symbol on it.
  EXPECT_TRUE(allWhiteSurface());
}

struct DecodeRow {
  const char* name;
  QString text;
  // Kept as text because it goes into the height field the way a user would type it.
  const char* height;
};

// The fixture already brings in the test base class, so only the parameter interface is added;
// `TestWithParam` would bring in a second one.
class QrSendDecode : public QrSendFixture, public ::testing::WithParamInterface<DecodeRow> {};

// Takes the size from the header that was sent, unpacks the block with it and decodes the result,
// so header and block must agree for the text to come back.
TEST_P(QrSendDecode, TheBlockAsSentReadsBackAsTheUtf8OfText27) {
  const DecodeRow& row = GetParam();
  station.Frame8.Text27 = row.text;
  station.Frame8.Text24[0] = QString::fromLatin1(row.height);
  ASSERT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Done) << op.texts().join(QLatin1Char('|')).toStdString();
  const Sent s = sent();
  // Guards the reads of bytes 4 to 6 below.
  ASSERT_GE(s.header.size(), 22);
  const int bytesPerRow = static_cast<quint8>(s.header[4]);
  // High byte first. The casts matter: where `char` is signed, the low byte 80 of a 128-row
  // picture would otherwise count as -128.
  const int height = (static_cast<quint8>(s.header[5]) << 8) | static_cast<quint8>(s.header[6]);
  ASSERT_EQ(s.block.size(), bytesPerRow * height + 1);
  // The block's last byte follows the rows and is not part of the picture, so it is left out.
  const auto pixels = caption::testing::unpackRows(s.block.left(s.block.size() - 1), bytesPerRow, height);
  EXPECT_EQ(caption::testing::decodeQr(pixels, bytesPerRow * 8, height), row.text.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Texts, QrSendDecode,
                         ::testing::Values(DecodeRow{"WebAddress", QStringLiteral("https://www.example.org/service/guide?lang=zh"), "96"},
                                           DecodeRow{"ChineseSentence",
                                                     QStringLiteral("欢迎光临会展中心，扫码查看今天的会议日程与场馆导览。"), "150"},
                                           DecodeRow{"ThreeHundredCharacters", longText(), "310"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(QrSendFixture, AQueueGoesInTheHeaderAndTheRestartSendsItAsASecondWrite) {
  station.Option2 = AddressMode::Queue;
  // Only the ticked rows 3 and 12 form the queue, which gives 030C; 7 must not appear.
  checkRows({{3, true}, {7, false}, {12, true}});
  answers[3] = QByteArray(1, '\0');
  answers[12] = QByteArray(1, '\0');
  // Without a caption the picture has 8 + 96 + 8 = 112 rows, which is why the header holds 0070
  // here and not 0080.
  station.Frame8.Text26.clear();
  ASSERT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Done);
  const QStringList hex = sentHex();
  ASSERT_GE(hex.size(), 6);
  // The 02 near the end of this prefix is the number of queued addresses, where the broadcast
  // header has 00.
  EXPECT_TRUE(hex[0].startsWith(QStringLiteral("5A5BFF890C007002D001D6870002"))) << hex[0].toStdString();
  EXPECT_TRUE(hex[0].endsWith(QStringLiteral("030C")));
  EXPECT_EQ(hex[2], QStringLiteral("5A5B03D2"));  // the delivery check comes first
  EXPECT_EQ(hex[3], QStringLiteral("5A5B0CD2"));
  EXPECT_EQ(hex[4], QStringLiteral("5A5BFF150502"));
  EXPECT_EQ(hex[5], QStringLiteral("030C"));
}

TEST_F(QrSendFixture, BadQrTextIsRefusedNothingIsSentAndNoStaleSymbolRemains) {
  const struct {
    const char* name;
    QString text;
    QString message;
  } rows[] = {
      {"empty", QString(), QStringLiteral("二维码的文字信息或链接网址是空的，请输入要生成二维码的文字")},
      {"too long", QString(2400, QLatin1Char('x')),
       QStringLiteral("二维码的文字信息太长：UTF-8编码后有2400字节，一个二维码最多只能容纳2331字节")},
  };
  for (const auto& row : rows) {
    {
      // The inner block closes the file before the send runs, so the old content is on disk and no
      // open handle stands in the way of its removal.
      QFile stale(ewm());
      ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
      stale.write("an older symbol");
    }
    // All rows share one fixture, so the earlier row's message must go before exactly one is
    // expected.
    op.messages.clear();
    station.Frame8.Text27 = row.text;
    EXPECT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Stopped) << row.name;
    EXPECT_TRUE(line.writes().isEmpty()) << row.name;
    ASSERT_EQ(op.messages.size(), 1) << row.name;
    EXPECT_EQ(op.messages[0].message.text, row.message) << row.name;
    EXPECT_EQ(op.messages[0].message.icon, Icon::Error) << row.name;
    EXPECT_FALSE(QFile::exists(ewm())) << row.name;
  }
}

TEST_F(QrSendFixture, AHeightTooSmallForTheSymbolOrEmptyIsRefused) {
  // 20 lies within 1 to 310 and fails only once the symbol's size is known, whereas the empty text
  // and 0 are both turned down by the range check.
  const struct {
    const char* height;
    const char* message;
  } rows[] = {
      {"20", "图片高度20像素放不下这个二维码：它连同四周的空白需要至少"},
      {"", "图片高度必须在1到310之间"},
      {"0", "图片高度必须在1到310之间"},
  };
  for (const auto& row : rows) {
    op.messages.clear();
    station.Frame8.Text24[0] = QString::fromUtf8(row.height);
    EXPECT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Stopped) << row.height;
    ASSERT_EQ(op.messages.size(), 1) << row.height;
    // Only the beginning is compared, because the full text goes on with a minimum height that
    // depends on the symbol.
    EXPECT_TRUE(op.messages[0].message.text.startsWith(QString::fromUtf8(row.message))) << row.height;
  }
  EXPECT_TRUE(line.writes().isEmpty());
}

// The send writes the "0" back into the field itself, so the station shows the value that was
// used.
TEST_F(QrSendFixture, AnEmptyGraySettingBecomesZeroAndSelectsTheQrThreshold) {
  station.Frame8.Text24[1].clear();
  ASSERT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Done);
  EXPECT_EQ(station.Frame8.Text24[1], QStringLiteral("0"));
}

TEST_F(QrSendFixture, TheLogoCarriesItsStyleAndNoCaptionThenRestarts) {
  QImage logo(112, 96, QImage::Format_RGB32);
  logo.fill(Qt::white);
  // One black pixel a row, at column y. The diagonal ends at column 95, so columns 96 to 111 stay
  // white.
  for (int y = 0; y < 96; ++y) logo.setPixel(y, y, qRgb(0, 0, 0));
  chosenFile = savePicture(logo, QStringLiteral("logo.png"));
  station.Frame8.Combo10 = 1;
  station.Frame8.Combo11 = 6;
  // 300 and 20 come back in the header as 012C and 0014.
  station.Frame8.Text24[2] = QStringLiteral("300");
  station.Frame8.Text24[3] = QStringLiteral("20");
  toAddress(5);
  answers[5] = QByteArray(1, '\0');
  ASSERT_EQ(doneValue(LogoDownload(pctx)), Outcome::Done);
  const QStringList hex = sentHex();
  ASSERT_EQ(hex.size(), 4);
  // 112 x 96 at 720, 470, style 0x26, store 0, display 0, every 300 s for 20 s.
  QByteArray header = QByteArray::fromHex("5A5B05890E006002D001D6260000000000012C0014");
  quint8 check = 0;
  // The XOR starts at the bytes-per-row field and skips 5A 5B, the address and the command. For
  // these bytes it comes to 0x74, which is appended as the 22nd byte.
  for (qsizetype i = 4; i < header.size(); ++i) check ^= static_cast<quint8>(header[i]);
  header.append(static_cast<char>(check));
  EXPECT_EQ(hex[0], HexReply(header));
  // 112 pixels make 14 bytes a row; the 96 rows go out as they are, with no white rows added, plus
  // the one closing byte.
  EXPECT_EQ(hex[1].size(), 2 * (14 * 96 + 1));
  EXPECT_EQ(hex[1].left(4), QStringLiteral("8000"));  // row 0: the diagonal's first pixel, no margin above
  EXPECT_EQ(hex[2], QStringLiteral("5A5B05D2"));
  EXPECT_EQ(hex[3], QStringLiteral("5A5B05150500"));
  EXPECT_FALSE(QFile::exists(ewm()));  // a logo makes no symbol
}

// An empty file choice stands for a cancelled dialog. It is asked once, and cancelling counts as
// the user's decision, so neither a message nor a notice appears.
TEST_F(QrSendFixture, CancellingTheLogoDialogDoesNothing) {
  chosenFile.clear();
  EXPECT_EQ(doneValue(LogoDownload(pctx)), Outcome::Stopped);
  EXPECT_EQ(dialogCalls.size(), 1);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_TRUE(op.notices.isEmpty());
}

TEST_F(QrSendFixture, AnEmptyQueueSendsNothing) {
  station.Option2 = AddressMode::Queue;
  // The table has a row, but it is not ticked, so the queue comes out empty and the send is
  // refused before anything reaches the line.
  checkRows({{3, false}});
  EXPECT_EQ(doneValue(QrCodeDownload(pctx)), Outcome::Stopped);
  EXPECT_TRUE(line.writes().isEmpty());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text,
            QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
}
