#pragma once
// Decides, at a given moment, what the service must do: send the content that now holds the
// line (again, when it was covered or after a restart), close a window that ended, run the
// sends and actions that came due, and name the ones missed by more than the grace period.
// It keeps no clock of its own: every call is given the time (UTC seconds).

#include <QList>
#include <optional>

#include "schedule/timeline.h"

namespace caption::schedule {

enum class StepKind {
  Send,       // content or an action at its start
  SendAgain,  // content that holds the line again: a covering window ended, or a restart
  Close,      // take down what an ended (or outranked) window put up
  Missed,     // a start missed by more than the grace period: logged, not sent
};

struct Step {
  StepKind kind = StepKind::Send;
  int entry = -1;
  qint64 due = 0;  // the start (or end) the step belongs to
  Occurrence occurrence;  // the occurrence it belongs to
  Content content;  // for Send with a window the devices can close: closeAfterSeconds set
  Target target;
  bool verify = false;
  int retries = 0;
  // How long to wait before this step: a close that shares its timer went out just before, and
  // must have taken effect on the devices, or it would take down this content too.
  qint64 settleMs = 0;
};

// The devices' close: they are told one second, and it takes effect within this time.
inline constexpr qint64 kCloseSettleMs = 1500;

class Planner {
 public:
  explicit Planner(QList<Entry> entries, qint64 graceSeconds = 300);

  // What to do at `now`, in order. The first call after construction or restart() sends what
  // holds the line now (a window open now is sent again) and the sends at a moment of the last
  // grace period; later calls send those that came due since the previous call when at most
  // the grace period late, and name the others Missed.
  QList<Step> step(qint64 now);
  // The next time after `now` at which step() may have something to do.
  qint64 nextWake(qint64 now);
  // Forget what was sent: the next step() starts over (after a clock jump).
  void restart();
  // Forget only what holds the line: the next step() sends it again, and still names the
  // sends passed over since the last step (after a forward jump of the clock).
  void forgetLine();

  // Carries on from another planner's last step at `t` (its schedule was replaced): sends at
  // a moment up to `t` are not run again, and what holds the line is sent again.
  void resumeAfter(qint64 t);
  std::optional<qint64> lastStep() const { return lastStep_; }
  // The Close step for what was last sent to hold the line, unless the devices close it
  // themselves; std::nullopt when nothing is on the line.
  std::optional<Step> closeOfCurrent() const;

  // Takes over from `old` (the schedule was edited) what it last sent to hold the line, when an
  // entry of this schedule holds the line now with the same content, target and times: the
  // screens stay as they are. True when taken over.
  bool adoptLine(const Planner& old, qint64 now);

  // True when `step` (a Send or SendAgain of content that holds the line) is still what holds
  // the line at `t`: a send of it that failed is worth trying again.
  bool stillHolds(const Step& step, qint64 t);

  // What holds the line at `t`.
  std::optional<Occurrence> chosenAt(qint64 t);

  const QList<Entry>& entries() const { return entries_; }
  // The span expanded last (empty before the first call that needs one).
  const Expansion& expansion() const { return expansion_; }

  static constexpr qint64 kHorizonSeconds = 8 * 86400;

 private:
  void cover(qint64 now);
  Step stepFor(StepKind kind, const Occurrence& o, qint64 due) const;
  void addPoints(qint64 after, qint64 now, QList<Step>& out) const;
  void addChoice(qint64 now, QList<Step>& out);
  bool devicesMayClose(const Occurrence& o, ContentKind kind, qint64 now) const;

  QList<Entry> entries_;
  qint64 grace_;
  Expansion expansion_;
  bool expanded_ = false;
  std::optional<qint64> lastStep_;
  bool lookBackAtStart_ = true;
  std::optional<Occurrence> current_;  // what was last sent to hold the line
  bool currentClosesItself_ = false;   // it was sent with the devices' own close at its end
};

}  // namespace caption::schedule
