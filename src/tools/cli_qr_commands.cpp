// captionctl commands of the QR code and logo store (send mode 6) and the picture parameter
// change of any picture store.
#include <QFileInfo>

#include "picture/picture_params_send.h"
#include "picture/qr_logo_send.h"
#include "picture/text_render.h"
#include "picture/vertical_text.h"
#include "protocol/frames.h"
#include "window_model/numbers.h"
#include "window_model/station.h"
#include "tools/cli_commands.h"

namespace caption {

namespace {

QString opt(const char* name) { return QString::fromLatin1(name); }

// Hides the function of the same name from cli_options.h within this namespace. This one does not
// trim, so blanks around the text go into the QR code request as typed.
QString onlyArgument(const QCommandLineParser& p, const char* command, const char* what) {
  const QStringList args = p.positionalArguments();
  if (args.size() != 1)
    throw UsageError{Cli::tr("%1 takes exactly one %2 argument").arg(QLatin1String(command), QLatin1String(what))};
  return args[0];
}

// Without the option the result is 650, the top of the range, where the picture command uses 50.
// Text that parseNumber cannot read is refused like a value out of range.
double grayOption(const QCommandLineParser& p) {
  if (!p.isSet(opt("gray"))) return 650;
  const auto value = parseNumber(p.value(opt("gray")));
  if (!value || *value < -650 || *value > 650)
    throw UsageError{Cli::tr("--gray takes a number from -650 to 650, not \"%1\"").arg(p.value(opt("gray")))};
  return *value;
}

// The defaults arrive as text and only fill the help; the values really used are in storeSettings
// and runPictureParams, and the two must agree.
void offsetOptions(QCommandLineParser& p, const char* x, const char* y) {
  p.addOption({opt("x"), Cli::tr("Horizontal offset 0..860 (\"水平偏移\"). Default %1.").arg(QLatin1String(x)), QStringLiteral("N")});
  p.addOption({opt("y"), Cli::tr("Vertical offset 0..620. Default %1.").arg(QLatin1String(y)), QStringLiteral("N")});
}

// Separate from storeOptions because qr has no style options: only logo and picture-params call
// this.
void styleOptions(QCommandLineParser& p, const char* brightness, const char* background) {
  p.addOption({opt("brightness"), Cli::tr("Brightness index 0..4 (\"⒈字符最亮\" .. \"⒌黑色字符\"). Default %1.").arg(QLatin1String(brightness)), QStringLiteral("I")});
  p.addOption({opt("background"), Cli::tr("Background index 0..7 (\"⒈灰透明背景A\" .. \"⒏背景白色\"). Default %1.").arg(QLatin1String(background)), QStringLiteral("I")});
}

// The options both sends of the store share: picture, place and timing.
void storeOptions(QCommandLineParser& p) {
  p.addOption({opt("height"), Cli::tr("Requested picture height 1..310 (\"图片高度\"). Default 96."), QStringLiteral("H")});
  p.addOption({opt("gray"), Cli::tr("Gray setting -650..650 (\"灰度阀值\"): higher makes more pixels ink. Default 650."), QStringLiteral("G")});
  offsetOptions(p, "720", "470");
  p.addOption({opt("interval"), Cli::tr("Show the QR code every N seconds, 0..65535 (\"隔\"). Default 0."), QStringLiteral("N")});
  p.addOption({opt("show"), Cli::tr("For M seconds each time, 0..65535 (\"秒显示\" .. \"秒二维码\"). Default 20."), QStringLiteral("M")});
  p.addOption({opt("time"), Cli::tr("Display time in seconds 0..60000 (\"显示时间\"). Default 0."), QStringLiteral("SECONDS")});
}

// What both sends of the store take from the options: height, gray, place, timing.
struct StoreSettings {
  int height;
  double gray;
  // storeSettings leaves the style in here untouched; runLogo sets it afterwards, runQr does not.
  PictureShow show;
  LogoTiming timing;
};
// Reads and checks height, gray, x, y, time, interval and show in that order, so with several bad
// values the first of them is the one reported. The braces guarantee the order for height and
// gray.
StoreSettings storeSettings(const QCommandLineParser& p) {
  StoreSettings settings{intOption(p, opt("height"), 1, 310, 96), grayOption(p), {}, {}};
  settings.show.x = static_cast<quint16>(intOption(p, opt("x"), 0, 860, 720));
  settings.show.y = static_cast<quint16>(intOption(p, opt("y"), 0, 620, 470));
  settings.show.displaySeconds = static_cast<quint16>(intOption(p, opt("time"), 0, 60000, 0));
  // 65535 is the largest quint16, so the casts lose nothing. With --interval 30 --show 5, pause is
  // 30 and showTime is 5.
  settings.timing.pause = static_cast<quint16>(intOption(p, opt("interval"), 0, 65535, 0));
  settings.timing.showTime = static_cast<quint16>(intOption(p, opt("show"), 0, 65535, 20));
  return settings;
}

// ---- qr ----

void qrOptions(QCommandLineParser& p) {
  p.addOption({opt("caption"), Cli::tr("Caption above the symbol (\"二维码图片上方添加的文字\"); a line feed breaks the line; "
                                       "empty for none. Default \"扫描服务指南\"."), QStringLiteral("TEXT")});
  p.addOption({opt("caption-font"), Cli::tr("Caption font family, one of the installed fonts. Default: the first of the font list."), QStringLiteral("FAMILY")});
  p.addOption({opt("caption-size"), Cli::tr("Caption size in pixels 1..650 (\"文字大小\"). Default 16."), QStringLiteral("S")});
  storeOptions(p);
  p.addPositionalArgument(QStringLiteral("TEXT"), Cli::tr("The text or web address the QR code holds (its UTF-8 bytes)."));
}

// Gathers the text, store settings, caption and font, then sends once; a bad option throws before
// that.
int runQr(CliSession& s, const QCommandLineParser& p) {
  QrCodeRequest request;
  request.delivery = s.delivery;
  request.text = onlyArgument(p, "qr", "TEXT");
  const StoreSettings settings = storeSettings(p);
  request.height = settings.height;
  request.gray = settings.gray;
  request.show = settings.show;
  request.timing = settings.timing;
  QString caption = QrPanel().Text26;  // the panel's own caption unless --caption is given
  if (p.isSet(opt("caption"))) {
    // An empty value is accepted and means no caption, so it does not fall back to the panel's
    // text. Line breaks of a given caption are brought to CR LF as in text-picture, folding first
    // so that none gets a second CR.
    caption = p.value(opt("caption"));
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    caption.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  }
  // lineCount is set only for a caption with text; for an empty one it keeps the value the request
  // was created with.
  request.caption.text = caption;
  // Without a box to wrap in, the caption's lines break only where the text breaks them.
  if (!caption.isEmpty()) request.caption.lineCount = DisplayLineCount(WrapBox{caption, 0, QFont()});
  request.caption.size = intOption(p, opt("caption-size"), 1, 650, 16);
  // The name stays empty when no font is installed, and then any --caption-font is refused, as
  // there is nothing to match.
  const QStringList fonts = installedFontList();
  request.caption.fontName = fonts.isEmpty() ? QString() : fonts.first();
  if (p.isSet(opt("caption-font"))) {
    const QString family = p.value(opt("caption-font"));
    // The whole family name has to match apart from case; part of a name is not enough.
    const auto found = std::find_if(fonts.begin(), fonts.end(),
                                    [&](const QString& f) { return f.compare(family, Qt::CaseInsensitive) == 0; });
    if (found == fonts.end()) throw UsageError{Cli::tr("--caption-font: no installed font family \"%1\"").arg(family)};
    request.caption.fontName = *found;
  }
  WorkSurface surface;
  return exitStatus(SendQrCode(s.ctx, surface, request));
}

// ---- logo ----

void logoOptions(QCommandLineParser& p) {
  storeOptions(p);
  styleOptions(p, "4", "7");
  p.addPositionalArgument(QStringLiteral("FILE"), Cli::tr("A BMP, GIF, JPEG, ICO or PNG picture."));
}

int runLogo(CliSession& s, const QCommandLineParser& p) {
  LogoRequest request;
  request.delivery = s.delivery;
  request.path = QFileInfo(onlyArgument(p, "logo", "FILE")).absoluteFilePath();
  const StoreSettings settings = storeSettings(p);
  request.height = settings.height;
  request.gray = settings.gray;
  request.show = settings.show;
  // The style has to be set after show is copied from the settings; the other way round, the copy
  // would overwrite it.
  request.show.style = StyleByte(static_cast<quint8>(intOption(p, opt("brightness"), 0, 4, 4)),
                                 static_cast<quint8>(intOption(p, opt("background"), 0, 7, 7)));
  request.timing = settings.timing;
  WorkSurface surface;
  return exitStatus(SendLogo(s.ctx, surface, request));
}

// ---- picture-params ----

void pictureParamsOptions(QCommandLineParser& p) {
  p.addOption({opt("store"), Cli::tr("The picture: 0 the logo or QR code (default), 1 the temporary picture, 2 the power-on picture."), QStringLiteral("K")});
  // Whole phrases are passed here, since the defaults depend on --store; they land in the help
  // text as they stand.
  offsetOptions(p, "720 for store 0, else 1", "470");
  styleOptions(p, "4 for store 0, else 1", "7 for store 0, else 6");
}

// Changes place and style of a stored picture. All four values are put in the request, so an
// option left out is sent as its default and does not mean keeping the present value. With --store
// 1 alone these are x 1, y 470, brightness 1 and background 6.
int runPictureParams(CliSession& s, const QCommandLineParser& p) {
  if (!p.positionalArguments().isEmpty()) throw UsageError{Cli::tr("picture-params takes no argument")};
  const int store = intOption(p, opt("store"), 0, 2, 0);
  // Picks the set of defaults: store 0 shares those of logo, 720, 470, 4 and 7, while stores 1 and
  // 2 share those of the picture and text-picture commands.
  const bool logoOrQr = store == 0;
  PictureParamsRequest request;
  request.target = s.delivery.target;
  // intOption has already limited store to 0..2, so the last branch is reached only by 0.
  request.store = store == 1 ? StoreKind::Temporary : store == 2 ? StoreKind::PowerOn : StoreKind::LogoOrQr;
  request.x = static_cast<quint16>(intOption(p, opt("x"), 0, 860, logoOrQr ? 720 : 1));
  request.y = static_cast<quint16>(intOption(p, opt("y"), 0, 620, 470));
  request.style = StyleByte(static_cast<quint8>(intOption(p, opt("brightness"), 0, 4, logoOrQr ? 4 : 1)),
                            static_cast<quint8>(intOption(p, opt("background"), 0, 7, logoOrQr ? 7 : 6)));
  return exitStatus(MovePicture(s.ctx, request));
}

}  // namespace

// Values stand in CliCommand's field order. Each synopsis is plain text and has to be changed
// along with the option functions.
QList<CliCommand> qrCommands() {
  return {
      CliCommand{QStringLiteral("qr"),
                 QStringLiteral("[--caption TEXT] [--caption-font FAMILY] [--caption-size S] [--height H] [--gray G] [--x N] [--y N] "
                                "[--interval N] [--show M] [--time SECONDS] TEXT"),
                 Cli::tr("Make a QR code of TEXT with a caption and send it to the logo store (\"生成二维码并下载\"); the devices restart."),
                 true, qrOptions, runQr},
      CliCommand{QStringLiteral("logo"),
                 QStringLiteral("[--height H] [--gray G] [--x N] [--y N] [--brightness I] [--background I] [--interval N] [--show M] "
                                "[--time SECONDS] FILE"),
                 Cli::tr("Send a picture file as the station logo (\"台标图片下载\"); the devices restart."), true, logoOptions, runLogo},
      CliCommand{QStringLiteral("picture-params"), QStringLiteral("[--store K] [--x N] [--y N] [--brightness I] [--background I]"),
                 Cli::tr("Move and restyle a stored picture without sending it again (\"修改参数\", \"单独修改以上参数\")."), true,
                 pictureParamsOptions, runPictureParams},
  };
}

}  // namespace caption
