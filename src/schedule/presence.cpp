#include "schedule/presence.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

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

// The silent addresses of `line` when it is a completed check of `entry`. Fields of a log line:
// time, entry, targets, result and, when some did not answer, "无应答: " with their addresses
// (RunLog::lineOf).
std::optional<QSet<int>> checkIn(const QString& line, const QString& entry) {
  const QStringList fields = line.split(QLatin1Char('\t'));
  if (fields.size() < 4 || fields[1] != entry || !isCompletedCheck(fields[3])) return std::nullopt;
  const QString prefix = QStringLiteral("无应答: ");
  QSet<int> silent;
  if (fields.size() > 4 && fields[4].startsWith(prefix)) {
    // A line damaged by hand is passed over: comparing with it would report false changes.
    const auto list = addressListFromText(fields[4].mid(prefix.size()));
    if (!list) return std::nullopt;
    silent = QSet<int>(list->begin(), list->end());
  }
  return silent;
}

// The file is read from its end in blocks: the service looks at every check, and the last one
// of an entry is usually among the last lines of a log that may hold a megabyte.
std::optional<QSet<int>> lastIn(const QString& path, const QString& entry) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  constexpr qint64 kBlock = 64 * 1024;
  qint64 pos = f.size();
  QByteArray rest;  // the end of a line whose start is in an earlier block
  while (pos > 0) {
    const qint64 from = std::max<qint64>(0, pos - kBlock);
    if (!f.seek(from)) return std::nullopt;
    QByteArray text = f.read(pos - from);
    if (text.size() != pos - from) return std::nullopt;
    text += rest;
    pos = from;
    // Unless the block begins the file, its first line may be cut: it is kept for the next.
    qsizetype first = 0;
    if (pos > 0) {
      const qsizetype cut = text.indexOf('\n');
      if (cut < 0) {
        rest = text;
        continue;
      }
      rest = text.left(cut);
      first = cut + 1;
    } else {
      rest.clear();
    }
    const QStringList lines = QString::fromUtf8(text.mid(first)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
      if (auto found = checkIn(lines[i], entry)) return found;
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
