// captionctl token add|list|revoke: the bearer tokens of the HTTP service, without touching a port.
#include <QDateTime>

#include "service/tokens.h"
#include "tools/cli_commands.h"

namespace caption {

using service::TokenStore;

namespace {

void tokenOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("ACTION"), Cli::tr("add, list or revoke."));
  p.addPositionalArgument(QStringLiteral("NAME"), Cli::tr("add, revoke: the token's name."));
  p.addOption({QStringLiteral("tokens"),
               Cli::tr("The token file (default: service/tokens.json of the program directory)."),
               QStringLiteral("FILE")});
}

QString localTime(const QDateTime& t) {
  return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Turns a store call's answer into an exit status: no problem gives 0 and prints nothing, a
// problem is printed and gives 1. Callers stop on a nonzero result.
int said(CliSession& s, const std::optional<QString>& problem) {
  if (!problem) return 0;
  s.print(*problem);
  return 1;
}

int runToken(CliSession& s, const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  // value(0) yields an empty string when no argument was given, so a bare "token" ends in the
  // usage error below instead of an out-of-range access.
  const QString action = args.value(0);
  const bool named = action == QLatin1String("add") || action == QLatin1String("revoke");
  if (action != QLatin1String("list") && !named) throw UsageError{Cli::tr("token takes add, list or revoke")};
  // The count includes the action itself, so "add NAME" makes two. The add and revoke branches
  // rely on this check when they index args[1].
  if (named && args.size() != 2) throw UsageError{Cli::tr("token %1 takes the token's NAME").arg(action)};
  if (!named && args.size() != 1) throw UsageError{Cli::tr("token list takes no further argument")};

  TokenStore store(p.isSet(QStringLiteral("tokens")) ? p.value(QStringLiteral("tokens"))
                                                     : service::defaultTokensPath(s.files.programDir()));
  if (action == QLatin1String("add")) {
    QString secret;
    // The secret is printed only after add has reported no problem, so a failed add never shows a
    // token.
    if (said(s, store.add(args[1], &secret)) != 0) return 1;
    s.print(QStringLiteral("令牌已创建：%1（只显示这一次）").arg(secret));
    return 0;
  }
  if (action == QLatin1String("revoke")) {
    if (said(s, store.revoke(args[1])) != 0) return 1;
    s.print(QStringLiteral("令牌 \"%1\" 已吊销").arg(args[1]));
    return 0;
  }
  // A file that fails to load ends the command with status 1 here, so it is not mistaken for an
  // empty list, which is reported below with status 0.
  if (said(s, store.load()) != 0) return 1;
  const QList<service::TokenInfo> tokens = store.list();
  if (tokens.isEmpty()) s.print(QStringLiteral("没有令牌"));
  // The three values go into one arg call, which substitutes them in a single pass: a token name
  // containing "%2" is printed as it stands. An invalid lastUsed is shown as never used.
  for (const service::TokenInfo& t : tokens)
    s.print(QStringLiteral("%1\t创建: %2\t最近使用: %3")
                .arg(t.name, localTime(t.created),
                     t.lastUsed.isValid() ? localTime(t.lastUsed) : QStringLiteral("从未使用")));
  return 0;
}

}  // namespace

QList<CliCommand> tokenCommands() {
  return {CliCommand{QStringLiteral("token"), QStringLiteral("add NAME|list|revoke NAME [--tokens FILE]"),
                     Cli::tr("Manage the bearer tokens of the HTTP service; a new token is shown once."), false,
                     tokenOptions, runToken}};
}

}  // namespace caption
