/*
 * Counts seconds in one of two text fields; startCountdown reads the total once, because each
 * CountdownTick then overwrites that field.
 */
#include "window_model/auto_close_countdown.h"

#include "window_model/numbers.h"

namespace caption {

quint16 secondsIn(const QString& field) { return static_cast<quint16>(boxValue(field, 60000)); }

void startCountdown(Station& station, bool onPicture) {
  AutoCloseCountdown& c = station.countdown;
  c.CountdownOnPicture = onPicture;
  c.CountdownElapsed = 0;
  c.CountdownTotal = secondsIn(onPicture ? station.Text15 : station.Text18);
  c.running = true;
}

bool CountdownTick(Station& station) {
  AutoCloseCountdown& c = station.countdown;
  if (!c.running) return false;
  QString& field = c.CountdownOnPicture ? station.Text15 : station.Text18;
  ++c.CountdownElapsed;
  // A total of 3 gives 2, then 1, then 0, which the end branch replaces with 3 in the same tick. A
  // total of 0 skips this subtraction and ends at once.
  if (c.CountdownElapsed <= c.CountdownTotal) field = QString::number(c.CountdownTotal - c.CountdownElapsed);
  if (c.CountdownElapsed >= c.CountdownTotal) {
    c.running = false;
    field = QString::number(c.CountdownTotal);
    c.CountdownOnPicture = false;
  }
  return c.running;
}

}  // namespace caption
