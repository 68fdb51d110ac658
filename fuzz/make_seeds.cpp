// Writes the seed corpora of the fuzz targets into <folder>/<target>/: settings files in the
// station's own formats, device replies, the frames the station writes, built by the
// station's frame builders, and form bodies as curl and browsers post them. Run by
// make_seeds.sh; the seeds are kept in fuzz/corpus.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "protocol/replies.h"

namespace {

using namespace caption;

QString folder;

void seed(const char* target, const char* name, const QByteArray& bytes) {
  const QString dir = folder + QLatin1Char('/') + QLatin1String(target);
  QDir().mkpath(dir);
  QFile f(dir + QLatin1Char('/') + QLatin1String(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s/%s\n", target, name);
    std::exit(1);
  }
}

QByteArray gbk(const QString& text) { return toGbk(text).value_or(QByteArray()); }

// The settings files in the settings target's order, cut by 0x00.
void settingsSeeds() {
  const QList<QByteArray> full = {
      "3", "7", "2", "2", "1800000203190C0B010007",
      "32\r\n5\r\n0\r\n60\r\n0\r\n1\r\n1\r\n470\r\n6\r\n50\r\n1", "2\r\n5\r\n150\r\n1\r\n6\r\n",
      "3\r\n7\r\n70\r\n2\r\n4\r\n", "101", "1\r\n" + gbk(QStringLiteral("大厅")) + "\r\n7\r\n\r\n254\r\nx\r\n",
      gbk(QStringLiteral("欢迎光临")), "scroll\r\ntwo", gbk(QStringLiteral("静止字幕")), "", "pic",
      gbk(QStringLiteral("字幕机")), "0"};
  seed("settings", "all_files", full.join('\0'));
  seed("settings", "bad_values", QList<QByteArray>{"13", "-1", "9", "x", "zz", "48\r\n99"}.join('\0'));
  seed("settings", "empty_files", QByteArray(16, '\0'));
}

void deviceListSeeds() {
  seed("device_list", "three_rows", "1\r\n" + gbk(QStringLiteral("一楼")) + "\r\n2\r\nB\r\n254\r\n\r\n" + '\0' + "101");
  seed("device_list", "duplicates", QByteArray("7\r\na\r\n007\r\nb\r\n7\r\nc\r\n255\r\nd\r\n9") + '\0' + "11111");
  seed("device_list", "cr_only", QByteArray("3\ra\r4\rb\r"));
}

void replySeeds() {
  // Status reply: L = 8, font 0x20, eight bytes of scroll text, the 39-byte block.
  QByteArray status = QByteArray::fromHex("000820") + EncodeScrollText(QStringLiteral("字幕ab"));
  status.append(QByteArray(kStatusBlockSize, '\x05'));
  seed("replies", "status", status);
  seed("replies", "stored_text", QByteArray::fromHex("0120000a") + gbk(QStringLiteral("第一")) + "\xFF" + "ab");
  seed("replies", "stored_picture", QByteArray::fromHex("02100030"));
  seed("replies", "presence", QByteArray::fromHex("0707"));
}

void verifySeeds() {
  // Queue of three (control 0x05), addresses 1 2 3; answers 00 at 3 ms, 01 at 5 ms, silence.
  seed("verify", "queue_mixed", QByteArray::fromHex("05010203" "030100" "050101"));
  seed("verify", "one_address_ok", QByteArray::fromHex("0007" "0201" "00"));
  seed("verify", "late_answer", QByteArray::fromHex("0009" "ff0100"));
}

void portMapSeeds() {
  seed("port_map", "entries", "# ports\r\nCOM3=/dev/serial/by-id/usb-0403_6001-if00-port0\r\ncom4 = ttyACM0\r\n\r\nCOM13=/dev/x\r\nLPT1\r\n");
  seed("port_map", "lf_only", "COM1=/dev/ttyUSB5\nCOM1=/dev/ttyS9\nCOM03=/dev/a\nCOM12=\n");
}

void validationSeeds() {
  for (const char* text : {"0", "255", "7.5", "-3", "+12", "1E3", "&H1F", "", " 12 ", "99999999999", "0x10"})
    seed("validation", QByteArray("v_").append(QByteArray(text).toHex()).constData(), text);
}

// A stream of frames: a seed of the simulator's frame reader and of the station's line decoder,
// which read the same input format (a control byte, then the bytes of the line).
void frameSeed(const char* name, const QByteArray& bytes) {
  seed("sim_frames", name, bytes);
  seed("line_decoder", name, bytes);
}

void simFrameSeeds() {
  AddressTarget one{1, {}};
  AddressTarget queue{255, QByteArray::fromHex("000102")};
  const QByteArray codes = EncodeScrollText(QStringLiteral("字幕测试"));
  frameSeed("scroll", '\x10' + ScrollMessageFrame(one, 0) +
                                   ScrollTextBlock(ScrollSizeBlock(0, static_cast<quint16>(codes.size())), codes));
  StaticTextFields fields;
  const QByteArray staticCodes = gbk(QStringLiteral("静止"));
  fields.codeBytes = static_cast<quint16>(staticCodes.size());
  frameSeed("static_queue", '\x03' + StaticTextFrame(queue, fields) + StaticTextBlock(staticCodes));
  ScrollParams params;
  frameSeed("params", '\x20' + ScrollParamsFrame(one) + ScrollParamsBlock(params));
  frameSeed("queries", '\x41' + VerifyFrame(2) + StatusRequestFrame(1) + StoredSubtitleQuery(0) +
                                    PresenceQueryFrame(2) + ChannelVersionQuery(0) + ChannelAddressQuery(1));
  frameSeed("picture", '\x07' + PictureDownloadFrame(one, PicturePlacement{2, 4, 0, 0, 0, 5}, StoreKind::Temporary) +
                                    BitmapBlock(QByteArray(2 * 4, '\x5A')));
  frameSeed("control", '\x02' + AutoCloseFrame(one, 30, true) + DisplayFunctionFrame(one, 3) +
                                    SubtitleSwitchFrame(one, 1) + RestartFrame(one) + BaudChangeFrame(3));
}

// Form bodies as the HTTP service receives them: the Content-Type header, a line feed, the body.
void multipartSeeds() {
  seed("multipart", "curl_upload",
       "multipart/form-data; boundary=------------------------a3e40d9a640a9491\n"
       "--------------------------a3e40d9a640a9491\r\n"
       "Content-Disposition: form-data; name=\"file\"; filename=\"x.png\"\r\n"
       "Content-Type: image/png\r\n\r\n"
       "\x89PNG\r\n\x1a\n\r\n--fake\r\nbytes\r\n"
       "--------------------------a3e40d9a640a9491\r\n"
       "Content-Disposition: form-data; name=\"options\"\r\n"
       "Content-Type: application/json\r\n\r\n"
       "{\"mode\":\"fit\",\"name\":\"a\\\"b\"}\r\n"
       "--------------------------a3e40d9a640a9491--\r\n");
  seed("multipart", "browser_form",
       "multipart/form-data; boundary=----WebKitFormBoundary7MA4YWxkTrZu0gW\n"
       "preamble\r\n------WebKitFormBoundary7MA4YWxkTrZu0gW\r\n"
       "Content-Disposition: form-data; name=\"text\"\r\n\r\n"
       "\xe6\xac\xa2\xe8\xbf\x8e\r\n------WebKitFormBoundary7MA4YWxkTrZu0gW\r\n"
       "Content-Disposition: form-data; name=\"pic\"; filename=\"C:\\dir\\a%22b.gif\"\r\n"
       "Content-Type: image/gif\r\n\r\nGIF89a\r\n------WebKitFormBoundary7MA4YWxkTrZu0gW--\r\nepilogue");
  seed("multipart", "quoted_boundary",
       "Multipart/Form-Data; charset=utf-8; boundary=\"a'()+_,-./:=? z\"\n"
       "--a'()+_,-./:=? z \r\ncontent-disposition: FORM-DATA; NAME=x\r\n\r\n\r\n--a'()+_,-./:=? z--");
  seed("multipart", "fixed_boundary", "--b\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n--b--\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  folder = QString::fromLocal8Bit(argv[1]);
  settingsSeeds();
  deviceListSeeds();
  replySeeds();
  verifySeeds();
  portMapSeeds();
  validationSeeds();
  simFrameSeeds();
  multipartSeeds();
  return 0;
}
