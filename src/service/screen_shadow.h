#pragma once
// The live view: virtual caption machines that hear every frame the station writes on the line,
// whatever the line is (a real port, a network server, the built-in simulated line), drawn by the
// simulator's screen renderer. What a device shows is then what the station told it, at 1:1
// (720 × 576) or scaled, as PNG.
//
// The tap side (`record`) runs on the line's worker; the rest on the service's thread. The
// devices' states are copied under a lock; drawing happens outside it, and a drawn picture is
// kept until its device's state changes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <mutex>
#include <optional>

#include "link/line_tap.h"
#include "sim/sim_line.h"

namespace caption::service {

class ScreenShadow final : public LineTap {
 public:
  ScreenShadow();
  void record(const LineEvent& event) override;

  // The PNG of what `address` (0..254) shows, `scalePercent` 10..200 of 720 × 576; its ETag
  // is the state's fingerprint. Needs a QGuiApplication. std::nullopt for an address out of range.
  struct Picture {
    QByteArray png;
    QByteArray etag;
  };
  std::optional<Picture> png(int address, int scalePercent = 100);
  // The fingerprint of one device's state (cheap; no drawing).
  QByteArray fingerprint(int address);
  // The addresses whose state changed since the last call, in address order.
  QList<int> changedSinceLastLook();

 private:
  std::mutex mutex_;
  sim::SimLine devices_;  // guarded by mutex_
  bool skipFontBlock_ = false;  // a font block header was written: its block follows
  // Drawn pictures by address and scale, with the fingerprint they were drawn from.
  struct Drawn {
    QByteArray fingerprint;
    QByteArray png;
  };
  static constexpr qsizetype kDrawnKept = 24;
  QHash<qint64, Drawn> drawn_;
  QHash<int, QByteArray> looked_;  // fingerprints at the last changedSinceLastLook
};

}  // namespace caption::service
