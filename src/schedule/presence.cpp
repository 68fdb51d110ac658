#include "schedule/presence.h"

#include <QFile>
#include <QStringList>

#include "schedule/entry.h"

namespace caption::schedule {

PresenceChanges comparePresence(const QList<int>& asked, const QSet<int>& silentBefore, const QSet<int>& silentNow) {
  PresenceChanges c;
  for (int a : asked) {
    if (silentNow.contains(a) && !silentBefore.contains(a)) c.stopped << a;
    if (!silentNow.contains(a) && silentBefore.contains(a)) c.back << a;
  }
  return c;
}

QList<RunRecord> presenceChangeRecords(const PresenceChanges& changes, qint64 time, const QString& entry,
                                       const QString& targets) {
  QList<RunRecord> out;
  if (!changes.stopped.isEmpty())
    out << RunRecord{time, entry, targets, QStringLiteral("!! 停止应答: ") + addressListText(changes.stopped), {}};
  if (!changes.back.isEmpty())
    out << RunRecord{time, entry, targets, QStringLiteral("!! 恢复应答: ") + addressListText(changes.back), {}};
  return out;
}

bool isCompletedCheck(const QString& result) {
  return result == QStringLiteral("已发送") || result == QStringLiteral("立即运行：已发送");
}

namespace {

// Fields of a log line: time, entry, targets, result and, when some did not answer,
// "无应答: " with their addresses (RunLog::lineOf).
std::optional<QSet<int>> lastIn(const QString& path, const QString& entry) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QString prefix = QStringLiteral("无应答: ");
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const QStringList fields = lines[i].split(QLatin1Char('\t'));
    if (fields.size() < 4 || fields[1] != entry || !isCompletedCheck(fields[3])) continue;
    QSet<int> silent;
    if (fields.size() > 4 && fields[4].startsWith(prefix)) {
      // A line damaged by hand is passed over: comparing with it would report false changes.
      const auto list = addressListFromText(fields[4].mid(prefix.size()));
      if (!list) continue;
      silent = QSet<int>(list->begin(), list->end());
    }
    return silent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<QSet<int>> lastPresenceSilent(const QString& logPath, const QString& entry) {
  // The log writes a name on one line.
  const QString name = QString(entry).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (auto found = lastIn(logPath, name)) return found;
  return lastIn(logPath + QStringLiteral(".1"), name);
}

}  // namespace caption::schedule
