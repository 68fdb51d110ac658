/*
 * Converts between UTC and a zone's wall clock using a list of periods, each with one fixed
 * offset. UTC to wall is a single lookup. The way back is harder, because the offset depends on
 * the UTC time being sought: `kindOf` and `toUtc` guess a period, then test its neighbours. The
 * periods do not change after construction, so a shared clock can be read without a lock.
 */
#include "schedule/zone_clock.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <mutex>

namespace caption::schedule {

namespace {

// The span whose changes are read; the first and last offsets hold before and after it.
const QDateTime kTableFrom(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
const QDateTime kTableTo(QDate(2100, 1, 1), QTime(0, 0), QTimeZone::utc());

}  // namespace

// The lock is held while a clock is built, so each zone is read once. Clocks stay in the map, so
// the one for an empty id keeps the system zone found at first use.
std::shared_ptr<const ZoneClock> ZoneClock::of(const QByteArray& zoneId) {
  static std::mutex lock;
  static QHash<QByteArray, std::shared_ptr<const ZoneClock>> clocks;
  const std::lock_guard<std::mutex> hold(lock);
  auto& slot = clocks[zoneId];
  if (!slot) slot = std::make_shared<const ZoneClock>(zoneId);
  return slot;
}

ZoneClock::ZoneClock(const QByteArray& zoneId) {
  const QTimeZone zone = zoneId.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneId);
  known_ = zone.isValid() && (zoneId.isEmpty() || QTimeZone::isTimeZoneIdAvailable(zoneId));
  periods_ << Period{std::numeric_limits<qint64>::min(), zone.offsetFromUtc(kTableFrom)};
  for (const QTimeZone::OffsetData& change : zone.transitions(kTableFrom, kTableTo)) {
    // Changes that leave the total offset as it was are dropped, so neighbouring periods always
    // differ in offset.
    if (change.offsetFromUtc == periods_.back().offset) continue;
    periods_ << Period{change.atUtc.toSecsSinceEpoch(), change.offsetFromUtc};
  }
}

// Never -1: the first period starts at the smallest qint64, so no time lies before it.
int ZoneClock::periodOf(qint64 utc) const {
  auto it = std::upper_bound(periods_.begin(), periods_.end(), utc, [](qint64 v, const Period& p) { return v < p.from; });
  return int(it - periods_.begin()) - 1;
}

qint64 ZoneClock::toWall(qint64 utc) const {
  return utc + periods_[periodOf(utc)].offset;
}

ZoneClock::WallKind ZoneClock::kindOf(qint64 wall) const {
  const int n = int(periods_.size());
  // Treats the wall time as UTC to pick an offset, then looks up again with it. Near a change this
  // can miss by a period, hence the scan of two on either side.
  const int guess = periodOf(wall - periods_[periodOf(wall)].offset);
  int found = 0;
  for (int k = std::max(0, guess - 2); k <= std::min(n - 1, guess + 2); ++k) {
    const qint64 utc = wall - periods_[k].offset;
    // Going from offset 7200 to 3600 at UTC 1000000, wall 1005000 gives 997800 in the old period
    // and 1001400 in the new; both fit, so it is repeated.
    if (utc >= periods_[k].from && (k + 1 >= n || utc < periods_[k + 1].from)) ++found;
  }
  if (found == 0) return WallKind::Skipped;
  return found > 1 ? WallKind::Repeated : WallKind::Once;
}

qint64 ZoneClock::toUtc(qint64 wall) const {
  const int n = int(periods_.size());
  const int guess = periodOf(wall - periods_[periodOf(wall)].offset);
  auto valid = [&](int k, qint64 utc) { return utc >= periods_[k].from && (k + 1 >= n || utc < periods_[k + 1].from); };
  // The earliest period in which the wall time exists.
  for (int k = std::max(0, guess - 2); k <= std::min(n - 1, guess + 2); ++k) {
    const qint64 utc = wall - periods_[k].offset;
    if (valid(k, utc)) return utc;
  }
  // In a gap: the offset before the change that skipped it.
  for (int k = std::max(0, guess - 2); k + 1 < n && k <= guess + 2; ++k) {
    // Going from 3600 to 7200 at UTC 1000000, wall 1005000 gives `before` 1001400 and `after`
    // 997800, neither in its own period. Returning 1001400 reads as 1008600 on the new clock, one
    // hour on.
    const qint64 before = wall - periods_[k].offset;
    const qint64 after = wall - periods_[k + 1].offset;
    if (before >= periods_[k + 1].from && after < periods_[k + 1].from) return before;
  }
  return wall - periods_[guess].offset;
}

}  // namespace caption::schedule
