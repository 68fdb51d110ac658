// The schedule service's memory over busy virtual days: the real service and the station's
// operations against virtual caption machines on the in-memory line, on a virtual clock, with
// the resident size (VmRSS) and the heap in use (mallinfo2) printed after every virtual hour.
//
//   build/release/bench/schedule_memory [DAYS]     (3 days unless given)
//
// Exits with 1 only when something really failed: no run log written, or a day on which
// nothing ran.
#include <malloc.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "lines/simulated_line.h"
#include "runner/operation_executor.h"
#include "schedule/service.h"
#include "tools/console_operator.h"

namespace {

using namespace caption;
using namespace caption::schedule;

const char* const kZone = "Asia/Shanghai";

Entry entry(const QString& name, Priority p, QTime start, ContentKind kind, const QString& rrule) {
  Entry e;
  e.name = name;
  e.priority = p;
  e.startDate = QDate(2026, 12, 1);
  e.startTime = start;
  e.rrule = rrule;
  e.timeZone = QString::fromLatin1(kZone);
  e.content.kind = kind;
  e.content.text = name + QStringLiteral(" 今日通知");
  if (kind == ContentKind::QrCode) e.content.qrData = QStringLiteral("https://example.invalid/") + name;
  e.verify = false;
  return e;
}

// About three hundred entries on twenty devices (1..20) and one address nobody answers (99):
// scrolls every minute, hourly sends at every minute of the hour (some to a queue with the
// silent address, verified and retried), daily windows the devices close themselves, long
// nightly windows closed by the station, interrupts covering them, presence checks.
QList<Entry> busyDay() {
  QList<Entry> out;
  out << entry(QStringLiteral("大堂"), Priority::Default, QTime(0, 0), ContentKind::ScrollReplace, QStringLiteral("FREQ=DAILY"));
  for (int i = 0; i < 3; ++i) {
    Entry e = entry(QStringLiteral("滚动%1").arg(i), Priority::Window, QTime(0, i * 7 % 60),
                    i == 0 ? ContentKind::ScrollAppend : ContentKind::ScrollReplace, QStringLiteral("FREQ=MINUTELY"));
    e.target = Target{TargetKind::Address, i + 1, {}};
    out << e;
  }
  for (int m = 0; m < 240; ++m) {
    const ContentKind kinds[] = {ContentKind::ScrollReplace, ContentKind::StaticText, ContentKind::ScrollAppend};
    Entry e = entry(QStringLiteral("整点%1").arg(m), Priority::Window, QTime(0, m % 60, (m / 60) * 15), kinds[m % 3],
                    QStringLiteral("FREQ=HOURLY"));
    if (m % 4 == 0) {
      e.target = Target{TargetKind::Queue, 0, {1 + m % 20, 99}};
      e.verify = true;
      e.retries = 2;
    } else if (m % 4 == 1) {
      e.target = Target{TargetKind::Address, 1 + m % 20, {}};
    }
    out << e;
  }
  for (int h = 0; h < 24; ++h) {
    Entry w = entry(QStringLiteral("时段%1").arg(h), Priority::Window, QTime(h, 20), ContentKind::StaticText,
                    QStringLiteral("FREQ=DAILY"));
    w.end = WindowEnd{0, QTime(h, 50)};
    if (h % 3 == 0) w.target = Target{TargetKind::Queue, 0, {3, 4, 99}};
    out << w;
    Entry check = entry(QStringLiteral("巡检%1").arg(h), Priority::Window, QTime(h, 5), ContentKind::PresenceCheck,
                        QStringLiteral("FREQ=DAILY"));
    check.content.addresses = {1, 2, 3, 20, 99, 100 + h % 3};
    out << check;
  }
  Entry night = entry(QStringLiteral("夜间"), Priority::Window, QTime(19, 0), ContentKind::ScrollReplace,
                      QStringLiteral("FREQ=DAILY"));
  night.end = WindowEnd{1, QTime(14, 0)};  // longer than the devices can time: the station closes it
  out << night;
  for (int h = 1; h < 24; h += 4) {
    Entry alert = entry(QStringLiteral("插播%1").arg(h), Priority::Interrupt, QTime(h, 30), ContentKind::QrCode,
                        QStringLiteral("FREQ=DAILY"));
    alert.end = WindowEnd{0, QTime(h, 40)};
    out << alert;
  }
  return out;
}

struct Memory {
  long rssKb = 0;
  long heapKb = 0;
};

Memory memoryNow() {
  Memory m;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) m.rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  // Large blocks (the planner's expansion) come from mmap until the allocator raises its mmap
  // threshold; counting both keeps the figure from jumping when a block changes sides.
  const struct mallinfo2 info = mallinfo2();
  m.heapKb = long((info.uordblks + info.hblkhd) / 1024);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // The texts are drawn with the station's fonts, as captionctl does: no screen needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  FILE* devNull = std::fopen("/dev/null", "w");
  if (!devNull) return 1;

  QList<int> addresses;
  for (int a = 1; a <= 20; ++a) addresses << a;
  VirtualClock clock;
  SimulatedLine line{addresses, clock};
  ConsoleOperator op{devNull, nullptr, true, false};
  DeviceLink link{line, clock, op};
  OperationExecutor operations{SendContext{link, op, dir.path()}};
  RunLog log{dir.filePath(QString::fromLatin1(kRunLogFileName))};

  const QList<Entry> entries = busyDay();
  const qint64 baseMs = QDateTime(QDate(2026, 12, 15), QTime(0, 0), QTimeZone(kZone)).toMSecsSinceEpoch();
  const auto wallMs = [&] { return baseMs + clock.nowMs(); };
  ScheduleService service(entries, operations, clock, wallMs, log);
  qint64 records = 0;
  qint64 recordsToday = 0;
  bool idleDay = false;
  service.onRecord = [&](const RunRecord&) {
    ++records;
    ++recordsToday;
  };
  std::printf("%d entries, %d virtual days; hour, VmRSS kB, heap in use kB, log records, occurrences and segments held\n", int(entries.size()), days);
  Memory first;
  Memory last;
  Memory peak;
  int hour = 0;
  const qint64 endMs = baseMs + qint64(days) * 86400 * 1000;
  service.run([&] {
    const qint64 now = wallMs();
    while (now >= baseMs + qint64(hour + 1) * 3600 * 1000 && hour < days * 24) {
      ++hour;
      const Memory m = memoryNow();
      if (hour == 1) first = m;
      last = m;
      peak.rssKb = std::max(peak.rssKb, m.rssKb);
      peak.heapKb = std::max(peak.heapKb, m.heapKb);
      const ServiceFootprint f = service.footprint();
      std::printf("day %d %02d:00  %7ld  %7ld  %8lld  %7lld  %6lld\n", hour / 24 + 1, hour % 24, m.rssKb, m.heapKb,
                  static_cast<long long>(records), static_cast<long long>(f.occurrences),
                  static_cast<long long>(f.segments));
      std::fflush(stdout);
      if (hour % 24 == 0) {
        if (recordsToday == 0) idleDay = true;
        recordsToday = 0;
      }
    }
    return now >= endMs;
  });
  std::printf("first hour: VmRSS %ld kB, heap %ld kB\n", first.rssKb, first.heapKb);
  std::printf("last hour:  VmRSS %ld kB, heap %ld kB\n", last.rssKb, last.heapKb);
  std::printf("peak:       VmRSS %ld kB, heap %ld kB\n", peak.rssKb, peak.heapKb);
  std::printf("log records: %lld\n", static_cast<long long>(records));
  std::fclose(devNull);
  if (QFileInfo(log.path()).size() == 0) {
    std::fprintf(stderr, "the run log was not written: %s\n", qPrintable(log.path()));
    return 1;
  }
  if (idleDay) {
    std::fprintf(stderr, "a day passed with no run\n");
    return 1;
  }
  return 0;
}
