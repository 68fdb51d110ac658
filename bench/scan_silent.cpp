// The scan over silent addresses on a real port and the real clock: a pseudo-terminal is the far
// end, and nothing answers. Each silent address costs the query, 301 ms of silence and the 51 ms
// pause: 352 ms. Prints, per run, the time from one query's arrival at the far end to the next
// (the cost of one silent address: the median and the largest), and the whole scan divided by
// the addresses (which also carries the port's opening and its closing pauses), each beside
// 352 ms.
//
//   scan_silent [RUNS] [ADDRESSES]   (default 3 runs over 20 addresses)
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "device/readback.h"
#include "link/clock.h"
#include "link/device_link.h"
#include "link/pseudo_terminal.h"
#include "link/qt_serial_port.h"
#include "support/recording_operator.h"

using namespace caption;

namespace {

constexpr double kMandatedMsPerSilentAddress = 352.0;

// Reads and drops what the station writes, as a line with no device on it does, and notes when
// each query arrives (reads more than 100 ms apart belong to different queries).
class Drain {
 public:
  explicit Drain(PseudoTerminal& pty)
      : thread_([this, &pty] {
          double last = -1e9;
          while (!stop_) {
            if (!pty.waitReadable(5)) continue;
            const double at = msSince(origin_);
            const qsizetype got = pty.readAvailable().size();
            if (got == 0) continue;
            bytes_ += got;
            if (at - last > 100) {
              const std::lock_guard<std::mutex> lock(mutex_);
              arrivals_.push_back(at);
            }
            last = at;
          }
        }) {}
  ~Drain() {
    stop_ = true;
    thread_.join();
  }
  qint64 bytes() const { return bytes_; }
  // The arrivals noted so far, which are then forgotten.
  std::vector<double> takeArrivals() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(arrivals_, {});
  }

 private:
  static double msSince(std::chrono::steady_clock::time_point origin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
  }
  const std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
  std::atomic<bool> stop_{false};
  std::atomic<qint64> bytes_{0};
  std::mutex mutex_;
  std::vector<double> arrivals_;
  std::thread thread_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int count = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 255) : 20;
  QByteArray addresses;
  for (int a = 1; a <= count; ++a) addresses.append(static_cast<char>(a));

  PseudoTerminal pty;
  if (!pty.open()) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(pty.errorString()));
    return 1;
  }
  QtSerialPort port;
  port.setPortName(pty.slavePath());
  RealClock clock;
  testing::RecordingOperator op{&clock};
  DeviceLink link{port, clock, op};
  link.setEntryName(QStringLiteral("COM1"));
  Drain drain(pty);

  std::printf("scan of %d silent addresses on a pseudo-terminal, %d runs (mandated: %.0f ms per address)\n", count,
              runs, kMandatedMsPerSilentAddress);
  std::vector<double> cycles;  // the median cycle of each run
  std::vector<double> wholes;  // the whole scan over the addresses, each run
  for (int run = 0; run < runs; ++run) {
    (void)drain.takeArrivals();
    const auto start = std::chrono::steady_clock::now();
    const ScanReport scan = ScanAddresses(SendContext{link, op, QString()}, ScanRequest{addresses});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!scan.result.sent() || scan.silent.size() != count) {
      std::fprintf(stderr, "the scan did not run through: %d silent of %d\n", static_cast<int>(scan.silent.size()), count);
      return 1;
    }
    const std::vector<double> arrivals = drain.takeArrivals();
    std::vector<double> gaps;
    for (std::size_t i = 1; i < arrivals.size(); ++i) gaps.push_back(arrivals[i] - arrivals[i - 1]);
    if (static_cast<int>(arrivals.size()) != count) {
      std::fprintf(stderr, "the far end saw %d queries, not %d\n", static_cast<int>(arrivals.size()), count);
      return 1;
    }
    const double whole = ms / count;
    wholes.push_back(whole);
    if (gaps.empty()) {
      std::printf("  run %d: whole scan %.2f ms per address (%.4f x)\n", run + 1, whole, whole / kMandatedMsPerSilentAddress);
      continue;
    }
    const double cycle = median(gaps);
    cycles.push_back(cycle);
    std::printf("  run %d: query to query %.2f ms median (%.4f x), %.2f ms largest; whole scan %.2f ms per address (%.4f x)\n",
                run + 1, cycle, cycle / kMandatedMsPerSilentAddress, *std::max_element(gaps.begin(), gaps.end()), whole,
                whole / kMandatedMsPerSilentAddress);
  }
  if (!cycles.empty()) {
    const double cycle = median(cycles);
    std::printf("median over the runs: %.2f ms per silent address, %.4f x mandated (goal <= 1.02)\n", cycle,
                cycle / kMandatedMsPerSilentAddress);
  }
  const double whole = median(wholes);
  std::printf("whole scan with opening and closing: %.2f ms per address, %.4f x mandated; %lld bytes written\n", whole,
              whole / kMandatedMsPerSilentAddress, static_cast<long long>(drain.bytes()));
  return 0;
}
