// Start-up restores the last run from the program directory; shut-down writes it back.
#include "station_fixture.h"

#include "window_model/port_selection.h"
#include "window_model/send_mode.h"
#include "window_model/startup.h"

using namespace caption;
using caption::testing::StationFixture;

namespace {

// Runs the restore steps against prepared settings files and checks the station state, the line
// and the files afterwards; the later tests run the shut-down writers and read back the bytes.
// start() keeps StartupDone false while the settings, address mode and send mode are restored,
// then sets it and tests the saved port. On the way out, a text draft reaches its file only if
// DraftSent is set for its mode and the draft is not empty, while the picture text is written even
// when empty.
struct Startup : StationFixture {
  // The file-driven steps of the start-up sequence, in their order.
  void start() {
    station.Form2Visible = true;
    // Must be false before restoreSendMode, since the picture modes load pic_char.txt only during
    // start-up.
    station.StartupDone = false;
    restoreSettings(ctx);
    restoreAddressMode(ctx);
    restoreSendMode(ctx);
    station.Form2Visible = false;
    station.StartupDone = true;
    // The port test comes last, so a failure is reported when the restore is complete and
    // Form2Visible is already false.
    doneValue(testSavedPort(ctx));
  }
};

}  // namespace

TEST_F(Startup, FirstStartInAnEmptyDirectory) {
  start();
  EXPECT_TRUE(QDir(files.savefilesDir()).exists());
  // Missing files are created with their defaults, and BTL 7 is the choice that gives the 115200
  // baud checked below.
  EXPECT_EQ(saved(QStringLiteral("COM.TXT")), QByteArray("1"));
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("7"));
  EXPECT_EQ(saved(QStringLiteral("KjSelect.txt")), QByteArray("0"));
  EXPECT_EQ(station.windowTitle, QStringLiteral("KV702视频字幕机信息发布程序PX-V1.0"));
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("欢迎使用多功能彩色滚动字幕机。"));
  EXPECT_TRUE(station.ListView1.isEmpty());
  EXPECT_EQ(station.Combo8, 0);
  EXPECT_EQ(station.Option2, AddressMode::Broadcast);
  EXPECT_EQ(station.Combo1, 1);
  EXPECT_EQ(line.baudRate(), 115200);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM1\r\n\r\n  波特率：115200BPS"));
  // The port test opened and closed COM1 once, after the restore.
  EXPECT_EQ(line.portName(), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(line.events().size(), 2);
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Startup, TheTitleIsTheFirstLineOfSoftwareName) {
  // The true argument puts this file in the program directory instead of savefiles; the bytes are
  // GBK, and the text after the first CR LF must not reach the title.
  putSaved(QStringLiteral("SoFtwareName.TXT"), "\xD2\xBB\xC2\xA5\r\nsecond\r\n", true);  // 一楼
  start();
  EXPECT_EQ(station.windowTitle, QStringLiteral("一楼"));
}

TEST_F(Startup, SavedSettingsComeBack) {
  // putSaved creates the file under exactly this spelling, so the lower-case names also check that
  // the restore finds files regardless of case.
  putSaved(QStringLiteral("com.txt"), "3");
  putSaved(QStringLiteral("btl.txt"), "3");
  putSaved(QStringLiteral("GB_DL_DZ.TXT"), "1");
  putSaved(QStringLiteral("end_fs_mode.txt"), "5");
  putSaved(QStringLiteral("pic_char.txt"), "\xCD\xBC\xCE\xC4");
  putSaved(QStringLiteral("Fszk_Gdd.TXT"), "saved draft\r\n");
  start();
  EXPECT_EQ(station.Combo1, 3);
  EXPECT_EQ(station.Combo2, 3);
  EXPECT_EQ(line.baudRate(), 9600);
  EXPECT_EQ(station.Option2, AddressMode::Specified);
  EXPECT_TRUE(station.Check1);
  EXPECT_EQ(station.Combo8, 5);
  EXPECT_EQ(station.RichTextBox4, QStringLiteral("图文"));
  // The saved mode is 5, a picture mode, yet the mode 0 draft is still loaded into the editor and
  // into EditorDraft[0], without its final line end.
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("saved draft"));
  EXPECT_EQ(station.EditorDraft[0], QStringLiteral("saved draft"));
}

TEST_F(Startup, DamagedFilesFallBackToTheirDefaults) {
  struct Row {
    QByteArray content;
  };
  // The cases are letters, a number outside the lists, an empty file, a negative number, bytes
  // with an embedded zero (hence the explicit length 4) and 3 MiB of digits.
  for (const QByteArray& junk : {QByteArray("abc"), QByteArray("99"), QByteArray(""), QByteArray("-1"),
                                 QByteArray("\xFF\xFE\x00\x01", 4), QByteArray(3 * 1024 * 1024, '7')}) {
    for (const char* name : {"COM.TXT", "BTL.TXT", "end_fs_mode.txt", "Gb_Dl_Dz.txt"}) putSaved(QString::fromLatin1(name), junk);
    // The passes share one fixture, so the station is reset; otherwise a value left by the
    // previous pass could hide a failed fallback.
    station = Station{};
    op.messages.clear();
    start();
    // Only the first eight bytes are printed, in hex, which keeps the 3 MiB case readable.
    EXPECT_EQ(station.Combo1, 1) << junk.left(8).toHex().toStdString();
    EXPECT_EQ(station.Combo2, 7);
    EXPECT_EQ(station.Combo8, 0);
    EXPECT_EQ(station.Option2, AddressMode::Broadcast);
    // The defaults are also written back, replacing the damaged content on disk.
    EXPECT_EQ(saved(QStringLiteral("COM.TXT")), QByteArray("1"));
    EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("7"));
  }
}

TEST_F(Startup, AMissingSavedPortIsReportedOnceAfterTheWindowIsUp) {
  putSaved(QStringLiteral("COM.TXT"), "4");
  // Makes the in-memory line refuse to open, as a port that is not there would.
  line.openError = 8002;
  start();
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("该串口不存在！"));
  EXPECT_EQ(station.Combo1, 0);
  // The cleared choice is saved too, so COM.TXT no longer names port 4.
  EXPECT_EQ(saved(QStringLiteral("COM.TXT")), QByteArray("0"));
}

TEST_F(Startup, ShutDownWritesTheModeTheSentDraftsAndThePictureText) {
  start();
  files.WriteSaveFile(QStringLiteral("Fszk_Gdx"), QStringLiteral("old small"));
  station.Combo8 = 1;
  ApplySendMode(ctx);
  setEditorText(station, QStringLiteral("edited after the send"));
  // DraftSent only decides whether the draft is written; what goes to the file is the draft as it
  // stands at shut-down, including edits made after the send.
  station.DraftSent[1] = true;  // a send was made in mode 1
  station.EditorDraft[2] = QStringLiteral("never sent");
  station.Combo8 = 5;
  station.RichTextBox4.clear();
  saveAtShutdown(ctx);
  EXPECT_EQ(saved(QStringLiteral("end_fs_mode.txt")), QByteArray("5"));
  EXPECT_EQ(saved(QStringLiteral("Fszk_Gdx.TXT")), QByteArray("edited after the send"));
  EXPECT_EQ(saved(QStringLiteral("Fszk_jzd.TXT")), QByteArray("<missing>"));
  // An empty result means the file exists with no bytes, since saved() returns "<missing>" for an
  // absent one.
  EXPECT_EQ(saved(QStringLiteral("pic_char.txt")), QByteArray(""));
}

TEST_F(Startup, AnEmptySentDraftLeavesItsOldFile) {
  files.WriteSaveFile(QStringLiteral("Fszk_Gdd"), QStringLiteral("old"));
  // Even with the send flag set, an empty draft is skipped, so clearing the editor cannot wipe the
  // last saved text.
  station.DraftSent[0] = true;
  station.EditorDraft[0].clear();
  SaveTextDrafts(ctx);
  EXPECT_EQ(saved(QStringLiteral("Fszk_Gdd.TXT")), QByteArray("old"));
}

// A start in a text mode leaves the picture-text editor at its default text: the model holds it
// (not only the widget), so modes 4 and 5 show it and the shut-down keeps it in pic_char.txt.
TEST_F(Startup, ThePictureTextStartsAsTheWelcomeText) {
  putSaved(QStringLiteral("end_fs_mode.txt"), "2");
  start();
  EXPECT_EQ(station.RichTextBox4, QStringLiteral("欢迎使用多功能彩色滚动字幕机。"));
  station.Combo8 = 4;
  ApplySendMode(ctx);
  EXPECT_EQ(station.Text13, QStringLiteral("欢迎使用多功能彩色滚动字幕机。"));
  saveAtShutdown(ctx);
  // The expected bytes are the 15 characters of the welcome text in GBK, two bytes each, with no
  // line end added.
  EXPECT_EQ(saved(QStringLiteral("pic_char.txt")),
            QByteArray("\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3\xB6\xE0\xB9\xA6\xC4\xDC\xB2\xCA\xC9\xAB\xB9\xF6\xB6\xAF\xD7\xD6"
                       "\xC4\xBB\xBB\xFA\xA1\xA3"));
}
