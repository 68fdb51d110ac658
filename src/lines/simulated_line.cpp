#include "lines/simulated_line.h"

namespace caption {

SimulatedLine::SimulatedLine(const QList<int>& addresses, Clock& clock) : line_(clock), devices_(addresses) {
  line_.keepRecord = false;
  // The devices' close timers run on the station's clock (a virtual one in tests).
  devices_.setClock([&clock] { return clock.nowMs(); });
  line_.onWrite = [this](const QByteArray& bytes, qint64) {
    // Devices at another rate than the line's do not hear the bytes.
    line_.deliverNow(devices_.receive(bytes, line_.baudRate()));
    line_.deliverAfterTake(devices_.takeHeld());
  };
}

}  // namespace caption
