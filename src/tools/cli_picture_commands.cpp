// captionctl commands for pictures: a picture file or a text rendered in a font, sent to the
// static picture store (send modes 4 and 5), and the conversion of a picture file for a preview.
#include "tools/cli_picture_commands.h"

#include <QFileInfo>
#include <cstring>

#include "picture/static_picture.h"
#include "picture/text_render.h"
#include "picture/vertical_text.h"
#include "protocol/frames.h"
#include "tools/cli_commands.h"
#include "tools/cli_convert.h"

namespace caption {

namespace {

QString opt(const char* name) { return QString::fromLatin1(name); }

// The options shared by both sends: where, how and how long the picture shows.
void placementOptions(QCommandLineParser& p) {
  // The ranges and defaults in these texts are written by hand; placementOf enforces them, so a
  // change has to be made in both.
  p.addOption({opt("x"), Cli::tr("Horizontal offset 0..860 (\"水平偏移\"). Default 1."), QStringLiteral("N")});
  p.addOption({opt("y"), Cli::tr("Vertical offset 0..620 (\"垂直位移\"). Default 470."), QStringLiteral("N")});
  p.addOption({opt("brightness"), Cli::tr("Brightness index 0..4 (\"⒈字符最亮\" .. \"⒌黑色字符\"). Default 1."), QStringLiteral("I")});
  p.addOption({opt("background"), Cli::tr("Background index 0..7 (\"⒈灰透明背景A\" .. \"⒏背景白色\"). Default 6."), QStringLiteral("I")});
  // Without a value name the option is a plain flag. placementOf does not read it; its callers do,
  // into the request's powerOn.
  p.addOption({opt("power-on"), Cli::tr("Store it as the power-on picture (send mode 5); default: the temporary picture (mode 4).")});
  p.addOption({opt("time"), Cli::tr("Display time in seconds 0..60000; 0 (the default) keeps it shown."), QStringLiteral("SECONDS")});
}

// Turns the shared options into a PictureShow. Each range check comes before its cast, so no value
// is cut short: 60000 fits in a quint16 and 7 in a quint8.
PictureShow placementOf(const QCommandLineParser& p) {
  PictureShow show;
  show.x = static_cast<quint16>(intOption(p, opt("x"), 0, 860, 1));
  show.y = static_cast<quint16>(intOption(p, opt("y"), 0, 620, 470));
  show.style = StyleByte(static_cast<quint8>(intOption(p, opt("brightness"), 0, 4, 1)),
                         static_cast<quint8>(intOption(p, opt("background"), 0, 7, 6)));
  show.displaySeconds = static_cast<quint16>(intOption(p, opt("time"), 0, 60000, 0));
  return show;
}

// ---- picture ----

void pictureOptions(QCommandLineParser& p) {
  p.addOption({opt("height"), Cli::tr("Requested picture height 1..310 (\"图片高度\"); pictures are only reduced. Default 96."), QStringLiteral("H")});
  p.addOption({opt("gray"), Cli::tr("Gray setting -650..650 (\"灰度调整\"): higher makes more pixels ink. Default 50."), QStringLiteral("G")});
  placementOptions(p);
  p.addPositionalArgument(QStringLiteral("FILE"), Cli::tr("A BMP, GIF, JPEG, ICO or PNG picture."));
}

// Builds the whole request before sending, so a bad option throws while nothing has been sent yet.
int runPicture(CliSession& s, const QCommandLineParser& p) {
  PictureFileRequest request;
  request.delivery = s.delivery;
  // The path is made absolute against the current directory; whether the file exists is not tested
  // here.
  request.path = QFileInfo(onlyNamedArgument(p, "picture", "FILE")).absoluteFilePath();
  request.height = intOption(p, opt("height"), 1, 310, 96);
  request.gray = realOption(p, opt("gray"), -650, 650, 50);
  request.show = placementOf(p);
  request.powerOn = p.isSet(opt("power-on"));
  WorkSurface surface;
  return exitStatus(SendPictureFile(s.ctx, surface, request));
}

// ---- text-picture ----

void textPictureOptions(QCommandLineParser& p) {
  p.addOption({opt("font"), Cli::tr("Font family (\"字体\"), one of the installed fonts. Default: the first of the font list."), QStringLiteral("FAMILY")});
  p.addOption({opt("size"), Cli::tr("Character size in pixels 1..514 (\"字符点阵\"). Default 32."), QStringLiteral("S")});
  p.addOption({opt("spacing"), Cli::tr("Line spacing in pixels 0..16 (\"行距\"). Default 5."), QStringLiteral("L")});
  p.addOption({opt("offset"), Cli::tr("Vertical offset of the characters, an even number -120..120 (\"字符垂直调整\"; negative moves up). Default 0."), QStringLiteral("V")});
  p.addOption({opt("extra"), Cli::tr("Blank rows added at the bottom 0..60 (\"增高\"). Default 0."), QStringLiteral("G")});
  p.addOption({opt("no-bold"), Cli::tr("Regular instead of bold characters (\"粗体\").")});
  p.addOption({opt("vertical"), Cli::tr("Arrange the lines in columns read right to left (\"文字纵排\").")});
  // The shared options come on top of those above. Names in the two sets must differ, since
  // addOption refuses a name already in use.
  placementOptions(p);
  p.addPositionalArgument(QStringLiteral("TEXT"), Cli::tr("The text; a line feed stands for a line break."));
}

// Collects text, placement, font and layout into one request, each checked as it is read, so the
// first bad one throws before the send.
int runTextPicture(CliSession& s, const QCommandLineParser& p) {
  QString text = onlyNamedArgument(p, "text-picture", "TEXT");
  // Line breaks end up as CR LF whether they came in as LF or CR LF. Folding to LF first matters:
  // without it the second step would turn \r\n into \r\r\n. A text a\nb becomes a\r\nb.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  TextPictureRequest request;
  request.delivery = s.delivery;
  request.show = placementOf(p);
  request.powerOn = p.isSet(opt("power-on"));
  const QStringList fonts = installedFontList();
  // The first installed font is the default. With no fonts the name stays empty, and any --font is
  // refused below because the search finds nothing.
  request.text.fontName = fonts.isEmpty() ? QString() : fonts.first();
  if (p.isSet(opt("font"))) {
    const QString family = p.value(opt("font"));
    // Case is ignored in the search, but the list's own spelling is what goes into the request:
    // arial selects Arial if that is installed.
    const auto found = std::find_if(fonts.begin(), fonts.end(),
                                    [&](const QString& f) { return f.compare(family, Qt::CaseInsensitive) == 0; });
    if (found == fonts.end()) throw UsageError{Cli::tr("--font: no installed font family \"%1\"").arg(family)};
    request.text.fontName = *found;
  }
  request.text.size = intOption(p, opt("size"), 1, 514, 32);
  request.text.lineSpacing = intOption(p, opt("spacing"), 0, 16, 5);
  const int offset = intOption(p, opt("offset"), -120, 120, 0);
  // In C++ the remainder of a negative odd number is -1, so comparing with 0 refuses -3 as well as
  // 3.
  if (offset % 2 != 0) throw UsageError{Cli::tr("--offset takes an even number, the steps are 2 pixels")};
  request.text.verticalOffset = offset;
  request.text.extraRows = intOption(p, opt("extra"), 0, 60, 0);
  request.text.bold = !p.isSet(opt("no-bold"));
  // In columns, the lines break only where the text breaks them (no box width to wrap at).
  request.text.text = p.isSet(opt("vertical")) ? verticalArrangement(displayLines(WrapBox{text, 0, QFont()})) : text;
  WorkSurface surface;
  return exitStatus(SendTextPicture(s.ctx, surface, request));
}

// ---- convert ----

int runConvert(CliSession& s, const QCommandLineParser& p) { return runConvertCommand(s.op, p); }

}  // namespace

// Works on the raw arguments, so it can be asked before an application object exists. Every
// argument after the program name is a candidate, because options may stand before the command; a
// match anywhere counts, so a picture file named exactly qr also gives true.
bool needsGuiApplication(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "text-picture") == 0 || std::strcmp(argv[i], "qr") == 0 ||
        std::strcmp(argv[i], "serve") == 0) return true;
  return false;
}

QList<CliCommand> pictureCommands() {
  // The texts and the option function are copied into the entry below, while runConvert adapts the
  // run call: it hands runConvertCommand the session's Operator alone. The false in that entry
  // marks the command as needing no port.
  const CommandText convert = convertCommandText();  // shared with captionctl-convert
  return {
      CliCommand{QStringLiteral("picture"),
                 QStringLiteral("[--height H] [--gray G] [--x N] [--y N] [--brightness I] [--background I] [--power-on] [--time SECONDS] FILE"),
                 Cli::tr("Send a picture file as the static picture (\"图片下载\")."), true, pictureOptions, runPicture},
      CliCommand{QStringLiteral("text-picture"),
                 QStringLiteral("[--font FAMILY] [--size S] [--spacing L] [--offset V] [--extra G] [--no-bold] [--vertical] "
                                "[--x N] [--y N] [--brightness I] [--background I] [--power-on] [--time SECONDS] TEXT"),
                 Cli::tr("Send a text drawn in an installed font as the static picture (\"字符下载\")."), true,
                 textPictureOptions, runTextPicture},
      CliCommand{convert.name, convert.synopsis, convert.summary, false, convert.addOptions, runConvert},
  };
}

}  // namespace caption
