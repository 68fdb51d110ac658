// The schedule file as any text. A file that reads must write back to the same entries, every
// entry must expand without trouble over a few days, and a refusal must name a line of the file.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "schedule/recurrence.h"
#include "schedule/schedule_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption::schedule;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ParsedSchedule parsed = parseSchedule(text);
  if (parsed.problem) {
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    if (parsed.problem->line < 1 || parsed.problem->line > lines || parsed.problem->reason.isEmpty()) std::abort();
    if (!parsed.entries.isEmpty()) std::abort();
    return 0;
  }
  const ParsedSchedule again = parseSchedule(formatSchedule(parsed.entries));
  if (again.problem || again.entries.size() != parsed.entries.size()) std::abort();
  for (qsizetype i = 0; i < parsed.entries.size(); ++i)
    if (!(again.entries[i] == parsed.entries[i])) std::abort();
  const qint64 from = 1765756800;  // 2025-12-15 00:00 UTC
  for (qsizetype i = 0; i < parsed.entries.size() && i < 8; ++i) {
    for (const Occurrence& o : occurrencesBetween(parsed.entries[i], int(i), from, from + 3 * 86400)) {
      if (o.end && *o.end <= o.start) std::abort();
      if (o.start >= from + 3 * 86400) std::abort();
    }
  }
  return 0;
}
