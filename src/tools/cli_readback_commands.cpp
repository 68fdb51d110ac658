// captionctl commands that read devices back: each prints the text the window would show.
#include "tools/cli_commands.h"

#include "device/readback.h"

namespace caption {

namespace {

// An address 0..255 as the window's `Text1` would hold it.
QString addressArgument(const QCommandLineParser& p, const QString& command) {
  const QString text = onlyArgument(p, command, Cli::tr("the device address 0..255"));
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 0 || value > 255) throw UsageError{command + Cli::tr(" takes an address 0..255, not \"%1\"").arg(text)};
  // Going through int normalises the spelling: "007" comes out as "7".
  return QString::number(value);
}

int printed(CliSession& s, const std::optional<QString>& text) {
  // The optional decides the exit status, not the text: std::nullopt gives 1 and prints nothing
  // here, while an empty string is still printed and gives 0.
  if (!text) return 1;
  s.print(*text);
  return 0;
}

void addressOption(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("ADDRESS"), Cli::tr("The device address 0..254 (255 is refused)."));
}

int runStatus(CliSession& s, const QCommandLineParser& p) {
  // The cast cannot truncate, because addressArgument has already thrown UsageError for everything
  // outside 0..255, the exact range of quint8.
  const auto address = static_cast<quint8>(addressArgument(p, QStringLiteral("status")).toInt());
  const StatusReport status = ReadStatus(s.ctx, StatusRequest{address, QString()});
  return printed(s, status.result.sent() ? std::optional<QString>(status.text) : std::nullopt);
}

void scanOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("A,B,..."), Cli::tr("The addresses to scan, in this order (0..254)."));
}

int runScan(CliSession& s, const QCommandLineParser& p) {
  const QString list = onlyArgument(p, QStringLiteral("scan"), Cli::tr("a comma-separated address list"));
  // split keeps empty parts, so "1,,3" yields an empty middle item that fails toInt below, and an
  // empty list still yields one item to reject. ScanAddresses therefore gets at least one address.
  const QStringList items = list.split(QLatin1Char(','));
  // 255 is the number of distinct addresses in 0..254. Repeats are not removed: "5,5" counts as
  // two items and reaches the request as two bytes.
  if (items.size() > 255) throw UsageError{Cli::tr("scan takes at most 255 addresses")};
  ScanRequest request;
  for (const QString& item : items) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    if (!ok || a < 0 || a > 254) throw UsageError{Cli::tr("scan takes addresses 0..254, not \"%1\"").arg(item)};
    // One byte per address, in list order. Where char is signed, 200 is stored as -56, so a reader
    // of this array must go through an unsigned byte to get 200 back.
    request.addresses.append(static_cast<char>(a));
  }
  // The scan needs no address mode of the window, so its saved choice (Gb_Dl_Dz.TXT) stays.
  const ScanReport scan = ScanAddresses(s.ctx, request);
  return printed(s, scan.result.sent() ? std::optional<QString>(scan.text) : std::nullopt);
}

void noOptions(QCommandLineParser&) {}

int runIdentity(CliSession& s, const QCommandLineParser& p) {
  if (!p.positionalArguments().isEmpty()) throw UsageError{Cli::tr("identity takes no argument")};
  // The four lines are shown as one box (printed by the operator); BTL.TXT follows the rate
  // that answered.
  const ChannelIdentityReport report =
      ReadChannels(s.ctx, ChannelIdentityRequest{{0, 1, 2, 3}}, [&s](const ChannelIdentity& identity) {
        // With no rateIndex nothing is written, so BTL keeps its earlier value.
        if (identity.rateIndex) s.files.WriteSaveFile(QStringLiteral("BTL"), QString::number(*identity.rateIndex));
      });
  if (!report.result.sent()) return 1;
  // A sent request is not yet a successful read, so the exit status hangs on this phrase in the
  // report text; rewording it where the text is built would turn success into 1.
  return report.text.contains(QStringLiteral("成功读出!")) ? 0 : 1;
}

int runStoredSubtitle(CliSession& s, const QCommandLineParser& p) {
  const auto address = static_cast<quint8>(addressArgument(p, QStringLiteral("stored-subtitle")).toInt());
  const StoredSubtitleReport report = FetchStoredSubtitle(s.ctx, StoredSubtitleRequest{address});
  // The text is printed before the status is worked out, so a communication error also reaches the
  // user.
  s.print(report.text);
  return report.text.endsWith(QStringLiteral("通信错误！")) ? 1 : 0;
}

}  // namespace

QList<CliCommand> readbackCommands() {
  return {
      CliCommand{QStringLiteral("status"), QStringLiteral("ADDRESS"),
                 Cli::tr("Read and print the display state of one device."), true, addressOption, runStatus},
      CliCommand{QStringLiteral("scan"), QStringLiteral("A,B,..."),
                 Cli::tr("Ask each listed device for its address and print who answered."), true, scanOptions,
                 runScan},
      CliCommand{QStringLiteral("identity"), QString(),
                 Cli::tr("Find the rate, addresses and version of the single connected device (saves the rate in "
                         "savefiles/BTL.TXT)."),
                 true, noOptions, runIdentity},
      CliCommand{QStringLiteral("stored-subtitle"), QStringLiteral("ADDRESS"),
                 Cli::tr("Print the static subtitle stored in one device."), true, addressOption,
                 runStoredSubtitle},
  };
}

}  // namespace caption
