// captionctl's picture commands end to end: convert writes a PBM whose every bit is checked;
// picture and text-picture reach caption-sim over a pseudo-terminal; bad input sends nothing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "e2e_support.h"

using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

namespace {

// PICTURE_DATA_DIR has to be a string literal macro, since it is joined to "/" at compile time.
// The file's existence is not checked here, which lets tests name a missing file on purpose.
QString data(const char* name) { return QStringLiteral(PICTURE_DATA_DIR "/") + QLatin1String(name); }

// A bitmap read back from disk. `rows` holds the pixels packed eight to a byte, leftmost pixel in
// the highest bit, with a set bit meaning ink.
struct Pbm {
  int width = 0;
  int height = 0;
  QByteArray rows;
};

// Reads a binary PBM written as "P4\n<width> <height>\n" followed by the rows.
std::optional<Pbm> readPbm(const QString& path) {
  QFile f(path);
  // A missing file and a malformed header both give nullopt, so a caller learns only that no
  // usable PBM is there.
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray all = f.readAll();
  static const QRegularExpression kHead(QStringLiteral("^P4\\n(\\d+) (\\d+)\\n"));
  // Latin-1 turns each byte into one character, so the match length is also a byte offset. For
  // "P4\n32 8\n" it is 8, and the pixel rows start at byte 8. Only the first 32 bytes are
  // converted, as the header is short.
  const auto m = kHead.match(QString::fromLatin1(all.left(32)));
  if (!m.hasMatch()) return std::nullopt;
  Pbm p{m.captured(1).toInt(), m.captured(2).toInt(), all.mid(m.capturedLength())};
  return p;
}

// Tells whether the pixel is ink. The row length is taken as width / 8 without rounding up, so the
// width must be a multiple of 8, and x and y must lie inside the picture. For width 32, pixel (10,
// 1) is in byte 1 * 4 + 1 = 5 under the mask 0x80 >> 2 = 0x20.
bool bitAt(const Pbm& p, int x, int y) {
  const auto byte = static_cast<quint8>(p.rows[y * (p.width / 8) + x / 8]);
  return (byte & (0x80 >> (x % 8))) != 0;
}

struct PictureE2E : ::testing::Test {
  // Makes sure a QCoreApplication exists before the tests start child processes. Qt keeps
  // references to argc and argv for as long as the application object lives, so they are static.
  // The object is deliberately kept until the process ends, and an instance that already exists is
  // reused.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "picture_e2e";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  // A new folder for each test, removed with the fixture, so no output file carries over from one
  // test to another.
  QTemporaryDir dir;
  QString out() const { return dir.filePath(QStringLiteral("out.pbm")); }
};

}  // namespace

TEST_F(PictureE2E, ConvertWritesTheDeviceBitmapAsPbm) {
  struct Row {
    QStringList options;
    // 255 makes the whole picture ink; -1 makes none of it ink, because no level is that low.
    int inkUpTo;  // gray levels 0..inkUpTo are ink
    // The exact line expected, or empty where only the line computed from the file is compared.
    QString printed;
  };
  const Row rows[] = {
      {{}, 216, QStringLiteral("width 32, height 8, row bytes 32, check byte 37")},
      {{QStringLiteral("--gray"), QStringLiteral("-650")}, 172, QString()},
      {{QStringLiteral("--gray"), QStringLiteral("650")}, 253, QString()},
      {{QStringLiteral("--threshold"), QStringLiteral("0x1000000")}, 255, QString()},
      {{QStringLiteral("--threshold"), QStringLiteral("0")}, -1, QString()},
  };
  for (const Row& row : rows) {
    // Without this, a run that wrote nothing would be judged by the file of the previous option
    // set.
    QFile::remove(out());
    const auto r = runCaptionctl(QStringList{QStringLiteral("convert")} + row.options +
                                 QStringList{QStringLiteral("--out"), out(), data("pattern_32x8.gif")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto pbm = readPbm(out());
    ASSERT_TRUE(pbm.has_value());
    ASSERT_EQ(pbm->width, 32);
    ASSERT_EQ(pbm->height, 8);
    // 32 pixels are 4 bytes, times 8 rows. The pixel loop below indexes `rows` directly and relies
    // on this size.
    ASSERT_EQ(pbm->rows.size(), 32);
    int wrong = 0;
    // The test picture's gray level at (x, y) is (x * 8 + y * 37) % 256, so the expected bit
    // follows from the formula. With ink up to 216, pixel (31, 0) has level 248 and stays blank,
    // while (31, 1) has 285 % 256 = 29 and is ink. Mismatches are counted so that each option set
    // gives one failure at most, not one per pixel.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 32; ++x) wrong += bitAt(*pbm, x, y) != ((x * 8 + y * 37) % 256 <= row.inkUpTo);
    EXPECT_EQ(wrong, 0) << row.options.join(' ').toStdString();
    quint8 check = 0;
    // The check byte is the XOR of all the bitmap's bytes. It is recomputed from the file, which
    // ties the printed line to what was really written.
    for (char c : pbm->rows) check ^= static_cast<quint8>(c);
    ASSERT_EQ(r.lines.size(), 1);
    // Two uppercase hex digits, padded on the left: a value of 5 is expected as "05".
    EXPECT_EQ(r.lines[0], QStringLiteral("width 32, height 8, row bytes 32, check byte %1")
                              .arg(QString::number(check, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
    if (!row.printed.isEmpty()) {
      EXPECT_EQ(r.lines[0], row.printed);
    }
  }
}

// Checks that the aspect ratio is kept when a height is given and when it is not. 160 x 120
// brought to 48 rows gives 160 * 48 / 120 = 64 columns.
TEST_F(PictureE2E, ConvertReducesAndStretches) {
  auto r = runCaptionctl({QStringLiteral("convert"), QStringLiteral("--height"), QStringLiteral("48"), QStringLiteral("--out"),
                          out(), data("gradient_160x120.jpg")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  auto pbm = readPbm(out());
  ASSERT_TRUE(pbm.has_value());
  EXPECT_EQ(pbm->width, 64);
  EXPECT_EQ(pbm->height, 48);
  // Rows 1 and 46 lie near the two ends of the gradient.
  EXPECT_FALSE(bitAt(*pbm, 30, 1));  // white at the top
  EXPECT_TRUE(bitAt(*pbm, 30, 46));  // black at the bottom
  // 1000 x 200 at 96 rows: 480 x 96, already a multiple of 16.
  r = runCaptionctl({QStringLiteral("convert"), QStringLiteral("--out"), out(), data("wide_1000x200.gif")});
  ASSERT_EQ(r.exitCode, 0);
  // 480 / 8 = 60 bytes a row, times 96 rows, is 5760. The check byte after it is left open.
  EXPECT_TRUE(r.lines.value(0).startsWith(QStringLiteral("width 480, height 96, row bytes 5760,")));
}

// File problems end with exit code 1 and a message on standard output; wrong options end with exit
// code 2 and no such line. In neither case may an output file appear.
TEST_F(PictureE2E, ConvertRefusesBadFilesAndBadOptions) {
  struct Row {
    QStringList args;
    int exitCode;
    QString line;
  };
  const Row rows[] = {
      {{data("empty.bmp")}, 1, QStringLiteral("错误: 不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片")},
      {{data("not_a_picture.jpg")}, 1, QStringLiteral("错误: 不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片")},
      {{data("truncated.jpg")}, 1, QStringLiteral("错误: 图片文件不完整，图片数据缺失，不能读取")},
      {{data("truncated.png")}, 1, QStringLiteral("错误: 图片文件不完整，图片数据缺失，不能读取")},
      {{data("corrupt.jpg")}, 1, QStringLiteral("错误: 图片文件已损坏，不能读取")},
      {{data("huge_header.bmp")}, 1, QStringLiteral("错误: 图片文件的尺寸太大（100000×100000像素），不能读取，最大为8192×8192像素")},
      {{data("no_such.bmp")}, 1, QStringLiteral("错误: 图片文件不存在")},
      {{QStringLiteral("--gray"), QStringLiteral("5"), QStringLiteral("--threshold"), QStringLiteral("5"), data("pattern_32x8.bmp")}, 2, QString()},
      {{QStringLiteral("--height"), QStringLiteral("311"), data("pattern_32x8.bmp")}, 2, QString()},
      {{QStringLiteral("--threshold"), QStringLiteral("0x1000001"), data("pattern_32x8.bmp")}, 2, QString()},
  };
  for (const Row& row : rows) {
    // Clears the path first, so that the check for a missing file below speaks about this run.
    QFile::remove(out());
    const auto r = runCaptionctl(QStringList{QStringLiteral("convert"), QStringLiteral("--out"), out()} + row.args);
    EXPECT_EQ(r.exitCode, row.exitCode) << row.args.join(' ').toStdString();
    // With no output at all the index is -1, for which value() returns an empty string. That is
    // how the rows with an empty `line` match.
    EXPECT_EQ(r.lines.value(r.lines.size() - 1), row.line) << row.args.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(out())) << row.args.join(' ').toStdString();
  }
  // Run outside the table, since the loop above passes --out every time.
  const auto noOut = runCaptionctl({QStringLiteral("convert"), data("pattern_32x8.bmp")});
  EXPECT_EQ(noOut.exitCode, 2);
  EXPECT_TRUE(noOut.err.contains(QStringLiteral("--out")));
}

namespace {

// The result of one run as raw bytes, so that two runs can be compared exactly, with no decoding
// or line splitting in between.
struct CtlRun {
  // Stays -1 when the program did not start or did not finish in time.
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  QByteArray written;  // the PBM file, when one was written
};

// captionctl with `args` in the locale `language`, and the extra environment `extra`.
CtlRun runIn(const QString& language, const QStringList& args, const QString& pbm,
          const QList<std::pair<QString, QString>>& extra = {}) {
  // Removed before the start, so `written` can only hold what this run produced.
  QFile::remove(pbm);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), language);
  // LANGUAGE can outrank LC_ALL in the choice of translations, so a value inherited from the
  // tester's shell is overridden.
  env.insert(QStringLiteral("LANGUAGE"), QString());
  // Applied last, so an entry here replaces an inherited variable or one of the settings above.
  for (const auto& [name, value] : extra) env.insert(name, value);
  p.setProcessEnvironment(env);
  // The child gets end of file at once if it reads standard input, so it cannot hang waiting for a
  // keyboard.
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral(CAPTIONCTL_PATH), args);
  CtlRun r;
  // A start failure or a run longer than 60 seconds returns the untouched result, with exit code
  // -1 and empty output.
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  QFile f(pbm);
  // Left empty when the command wrote no file, which the comparisons treat as a result like any
  // other.
  if (f.open(QIODevice::ReadOnly)) r.written = f.readAll();
  return r;
}

}  // namespace

// `captionctl convert ...` is handed over to captionctl-convert, which loads Qt Gui and the
// JPEG decoder but none of the line's, the network's or the HTTP service's libraries. glibc's
// loader names each program it starts (the same name twice: the handover keeps argv[0]) and
// each library it loads for it.
TEST_F(PictureE2E, ConvertRunsAloneWithoutTheLineOrNetworkLibraries) {
  // Runs a conversion under the loader's file tracing and cuts standard error at each program
  // start. n programs give n + 1 pieces, and piece i holds the libraries loaded before program i
  // was initialized.
  const auto loads = [&](const QStringList& args) {
    const CtlRun r = runIn(QStringLiteral("C.UTF-8"), args + QStringList{QStringLiteral("--out"), out(), data("ramp_64x48.jpg")},
                        out(), {{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    return QString::fromLocal8Bit(r.err).split(QStringLiteral("initialize program:"));
  };
  const QStringList alone = loads({QStringLiteral("convert")});
  // The pieces are indexed below, so the count is asserted first: two starts make three pieces.
  ASSERT_EQ(alone.size(), 3) << "two programs started";
  // Shows that captionctl itself does load the network library, so its absence from the second
  // piece means something.
  EXPECT_TRUE(alone[0].contains(QStringLiteral("file=libQt6Network.so")));
  const QString second = alone[1];
  EXPECT_TRUE(second.contains(QStringLiteral("file=libQt6Gui.so")));
  EXPECT_TRUE(second.contains(QStringLiteral("file=libjpeg.so")));
  for (const char* library : {"libQt6Network", "libQt6SerialPort", "libQt6HttpServer", "libical", "libqrencode"})
    EXPECT_FALSE(second.contains(QLatin1String(library))) << library;
  // With a global option before it, the command runs in captionctl itself.
  EXPECT_EQ(loads({QStringLiteral("--yes"), QStringLiteral("convert")}).size(), 2);
}

// What the handed-over command prints, its exit status and the file it writes are captionctl's
// own (the same command with a global option before it runs in captionctl), in both languages.
TEST_F(PictureE2E, ConvertAloneAnswersAsCaptionctlDoes) {
  const QString o = out();
  // Covers successful conversions, the help text, wrong or missing arguments, unreadable pictures
  // and an output folder that does not exist. A case may fail as long as both ways of running it
  // fail alike.
  const QList<QStringList> cases = {
      {QStringLiteral("--out"), o, data("gradient_160x120.jpg")},
      {QStringLiteral("--height"), QStringLiteral("48"), QStringLiteral("--gray"), QStringLiteral("-120.5"), QStringLiteral("--out"), o,
       data("ramp_64x48.bmp")},
      {QStringLiteral("--threshold"), QStringLiteral("0x800000"), QStringLiteral("--out"), o, data("wide_1000x200.gif")},
      {QStringLiteral("--help")},
      {QStringLiteral("-h"), QStringLiteral("--out"), o},
      {QStringLiteral("--out"), o},
      {QStringLiteral("--out"), o, data("pattern_32x8.bmp"), data("pattern_32x8.png")},
      {data("pattern_32x8.bmp")},
      {QStringLiteral("--bogus"), QStringLiteral("--out"), o, data("pattern_32x8.bmp")},
      {QStringLiteral("--height"), QStringLiteral("0"), QStringLiteral("--out"), o, data("pattern_32x8.bmp")},
      {QStringLiteral("--gray"), QStringLiteral("5"), QStringLiteral("--threshold"), QStringLiteral("5"), QStringLiteral("--out"), o,
       data("pattern_32x8.bmp")},
      {QStringLiteral("--out"), o, data("truncated.jpg")},
      {QStringLiteral("--out"), o, data("no_such.bmp")},
      {QStringLiteral("--out"), dir.filePath(QStringLiteral("no/such/folder.pbm")), data("pattern_32x8.bmp")},
  };
  for (const QString& language : {QStringLiteral("C.UTF-8"), QStringLiteral("zh_CN.UTF-8")}) {
    for (const QStringList& args : cases) {
      const QString shown = language + QLatin1Char(' ') + args.join(QLatin1Char(' '));
      const CtlRun alone = runIn(language, QStringList{QStringLiteral("convert")} + args, o);
      // Uses the same output path as the run before it, so that messages naming the path are equal
      // as well. runIn has already read the first file into memory and deletes it before starting
      // again.
      const CtlRun inside = runIn(language, QStringList{QStringLiteral("--yes"), QStringLiteral("convert")} + args, o);
      // Two runs that both failed to start or timed out would otherwise compare as equal and pass.
      EXPECT_NE(alone.exitCode, -1) << shown.toStdString();
      EXPECT_EQ(alone.exitCode, inside.exitCode) << shown.toStdString();
      EXPECT_EQ(alone.out, inside.out) << shown.toStdString();
      EXPECT_EQ(alone.err, inside.err) << shown.toStdString();
      EXPECT_EQ(alone.written, inside.written) << shown.toStdString();
      // Guards against the same trap for output: two silent runs would agree with each other but
      // prove nothing.
      EXPECT_FALSE(alone.out.isEmpty() && alone.err.isEmpty()) << shown.toStdString();
    }
  }
  // The two languages differ where captionctl's own texts are translated.
  const CtlRun english = runIn(QStringLiteral("C.UTF-8"), {QStringLiteral("convert"), QStringLiteral("--help")}, o);
  const CtlRun chinese = runIn(QStringLiteral("zh_CN.UTF-8"), {QStringLiteral("convert"), QStringLiteral("--help")}, o);
  EXPECT_TRUE(english.out.contains("Usage: captionctl [global options] convert"));
  // Without this, the loop over languages could pass with the translations not loaded at all, as
  // both ways would then print the same English text.
  EXPECT_NE(english.out, chinese.out);
}

TEST_F(PictureE2E, APictureAndATextReachTheVirtualCaptionMachines) {
  // Only device 5 exists, so 6 in the queue below has to be reported as not reached.
  SimulatorProcess sim(QStringLiteral("5"));
  ASSERT_FALSE(sim.path.isEmpty());
  auto r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("--address"), QStringLiteral("5"),
                          QStringLiteral("picture"), QStringLiteral("--x"), QStringLiteral("3"), QStringLiteral("--y"),
                          QStringLiteral("100"), QStringLiteral("--time"), QStringLiteral("7"), data("pattern_32x8.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成")}));

  // A queued device that does not answer is no failure of the command: the exit code stays 0 and
  // the last line lists the address.
  r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("--queue"), QStringLiteral("5,6"),
                     QStringLiteral("text-picture"), QStringLiteral("--font"), QStringLiteral("DejaVu Sans"),
                     QStringLiteral("--size"), QStringLiteral("20"), QStringLiteral("--power-on"), QStringLiteral("AB\nC")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("正在发送 …"), QStringLiteral("操作完成"),
                                  QStringLiteral("以下为没有发送成功的设备地址码: 6, ")}));

  // Refused while reading the picture. The frame count below would be larger if any of it had been
  // sent.
  r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("picture"), data("truncated.gif")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lines.value(r.lines.size() - 1), QStringLiteral("错误: 图片文件不完整，图片数据缺失，不能读取"));

  const QStringList frames = sim.frames();
  // Two frames from the first command (picture and query), three from the second (picture and a
  // query for each queued device), none from the third.
  ASSERT_EQ(frames.size(), 5) << frames.join('\n').toStdString();
  EXPECT_EQ(frames[0], QStringLiteral("0x88 picture to 5 temporary 32x8 at 3,100 style 0x26 for 7 s"));
  EXPECT_EQ(frames[1], QStringLiteral("0xD2 delivery query to 5"));
  // The width depends on how the font is rendered, so it is captured and only required to be a
  // multiple of 16; the other fields are fixed.
  static const QRegularExpression kText(QStringLiteral("^0x88 picture to 255 queue \\[5,6\\] power-on (\\d+)x45 at 1,470 style 0x26 for 0 s$"));
  const auto m = kText.match(frames[2]);
  ASSERT_TRUE(m.hasMatch()) << frames[2].toStdString();
  EXPECT_EQ(m.captured(1).toInt() % 16, 0);
  // The picture went out once for the whole queue, but each address is asked separately, including
  // 6, which cannot answer.
  EXPECT_EQ(frames[3], QStringLiteral("0xD2 delivery query to 5"));
  EXPECT_EQ(frames[4], QStringLiteral("0xD2 delivery query to 6"));
}

TEST_F(PictureE2E, TextPictureUsageErrors) {
  // An unknown font, --offset without its companion options, a size out of range, and --brightness
  // given alone for a picture: each must end as a usage error.
  for (const QStringList& args :
       {QStringList{QStringLiteral("text-picture"), QStringLiteral("--font"), QStringLiteral("No Such Font 123"), QStringLiteral("x")},
        QStringList{QStringLiteral("text-picture"), QStringLiteral("--offset"), QStringLiteral("3"), QStringLiteral("x")},
        QStringList{QStringLiteral("text-picture"), QStringLiteral("--size"), QStringLiteral("515"), QStringLiteral("x")},
        QStringList{QStringLiteral("picture"), QStringLiteral("--brightness"), QStringLiteral("5"), data("pattern_32x8.bmp")}}) {
    // No simulator is needed, because exit code 2 is expected for the arguments themselves and no
    // device has to answer.
    const auto r = runCaptionctl(QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null")} + args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
  }
}
