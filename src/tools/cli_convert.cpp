/*
 * Turns a picture file into a one-bit PBM in a fixed order: arguments are checked, the picture is
 * converted, the bitmap is written and its measures are reported. Bad arguments leave as
 * UsageError before the conversion starts, while a failed conversion or write is told through the
 * Operator and ends with status 1. Height and gray have the same ranges and defaults as in the
 * picture command, 96 and 50.
 */
#include "tools/cli_convert.h"

#include <QFileInfo>
#include <QSaveFile>

#include "picture/picture_convert.h"

namespace caption {

namespace {

QString opt(const char* name) { return QString::fromLatin1(name); }

void convertOptions(QCommandLineParser& p) {
  p.addOption({opt("height"), Cli::tr("Requested picture height 1..310; pictures are only reduced. Default 96."), QStringLiteral("H")});
  p.addOption({opt("gray"), Cli::tr("Gray setting -650..650, as the picture send uses it. Default 50."), QStringLiteral("G")});
  p.addOption({opt("threshold"), Cli::tr("The colour-number threshold itself, 0..0x1000000 (decimal or 0x hex): ink below it. Instead of --gray."), QStringLiteral("T")});
  p.addOption({opt("out"), Cli::tr("The binary PBM (P4) file to write: 1 = ink, rows as the device gets them."), QStringLiteral("OUT.pbm")});
  p.addPositionalArgument(QStringLiteral("FILE"), Cli::tr("A BMP, GIF, JPEG, ICO or PNG picture."));
}

// Either option yields one number for the converter: gray goes through pictureThreshold,
// --threshold is taken as given. Both together are refused, since only one of them can decide.
qint64 thresholdOf(const QCommandLineParser& p) {
  if (p.isSet(opt("threshold")) && p.isSet(opt("gray"))) throw UsageError{Cli::tr("choose one of --gray and --threshold")};
  if (!p.isSet(opt("threshold"))) return pictureThreshold(realOption(p, opt("gray"), -650, 650, 50));
  bool ok = false;
  const QString text = p.value(opt("threshold")).trimmed();
  // The prefix picks the base: 0x100 is read as 256, 100 as one hundred. A bare 0x leaves an empty
  // string, which fails to parse and is refused below.
  const qint64 value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
  if (!ok || value < 0 || value > 0x1000000) throw UsageError{Cli::tr("--threshold takes 0..0x1000000, not \"%1\"").arg(text)};
  return value;
}

}  // namespace

int runConvertCommand(Operator& op, const QCommandLineParser& p) {
  const QString file = QFileInfo(onlyNamedArgument(p, "convert", "FILE")).absoluteFilePath();
  if (!p.isSet(opt("out"))) throw UsageError{Cli::tr("convert needs --out OUT.pbm")};
  const int height = intOption(p, opt("height"), 1, 310, 96);
  const qint64 threshold = thresholdOf(p);
  const Conversion c = convertPictureFile(file, height, threshold);
  // A non-empty message is the sign of failure; overLimit only changes how it is shown, without
  // icon and title, and the status is 1 either way.
  if (!c.message.isEmpty()) {
    tell(op, c.overLimit ? Icon::None : Icon::Error, c.overLimit ? QString() : QStringLiteral("错误"), c.message);
    return 1;
  }
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // an existing output file as it was.
  QSaveFile out(p.value(opt("out")));
  const QByteArray pbm = pbmOf(c.bitmap);
  if (!out.open(QIODevice::WriteOnly) || out.write(pbm) != pbm.size() || !out.commit()) {
    tell(op, Icon::Error, QStringLiteral("错误"), QStringLiteral("不能写入文件 ") + p.value(opt("out")));
    return 1;
  }
  op.showNotice(Cli::tr("width %1, height %2, row bytes %3, check byte %4")
                      .arg(c.bitmap.width)
                      .arg(c.bitmap.height)
                      .arg(c.bitmap.rows.size())
                      .arg(QString::number(c.bitmap.check, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
  return 0;
}

CommandText convertCommandText() {
  return {QStringLiteral("convert"), QStringLiteral("[--height H] [--gray G | --threshold T] --out OUT.pbm FILE"),
          Cli::tr("Convert a picture file as the picture send would, into a PBM file to preview; needs no port."),
          convertOptions};
}

}  // namespace caption
