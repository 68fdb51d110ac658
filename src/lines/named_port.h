#pragma once
// A port whose backend follows its name: each new name makes its port through the port table
// (the former one is closed). Naming the same simulated line again keeps its devices' state.
//
// It also keeps track of whether the line is there, for the station's status:
// - a device that opened before under a stable name (a symbolic link to the device node, as
//   the /dev/serial/by-id/ names are) and is now missing (an unplugged USB adapter) fails open()
//   with 8106 instead of 8002, so the choice of port stays; it is opened again as soon as it is
//   back. A plain device path that vanishes stays 8002: nothing says it will come back as the
//   same device;
// - lineState() tells whether the last open or the line itself failed, and onLineState runs
//   whenever that changes.

#include <QList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "lines/port_table.h"
#include "lines/simulated_line.h"

namespace caption {

class NamedPort final : public SerialPort {
 public:
  explicit NamedPort(Clock& clock);

  // `name` is a resolved name (resolvePortName): a device path, sim: or a network name.
  // Naming a port again (even by the same name) starts its unplug tracking afresh.
  void setPortName(const QString& name) override;
  QString portName() const override { return port_->portName(); }
  void setBaudRate(qint32 rate) override;
  qint32 baudRate() const override { return port_->baudRate(); }
  int open() override;
  void close() override;
  bool isOpen() const override { return port_->isOpen(); }
  int write(const QByteArray& bytes) override;
  qint64 bytesToWrite() override { return port_->bytesToWrite(); }
  qint64 bytesAvailable() override;
  QByteArray takeAll() override;
  void discardInput() override;
  int fault() const override;
  bool changesRate() const override { return port_->changesRate(); }
  bool changesRateWhileOpen() const override { return port_->changesRateWhileOpen(); }
  QString takeRemark() override { return port_->takeRemark(); }
  QString faultDetail() const override { return port_->faultDetail(); }

  // The connect timeout of network names without their own, in milliseconds (0 or less: the
  // backend's default).
  void setConnectTimeoutMs(int ms) override;

  // 0 while the line works (or was never tried), else the error that last broke or refused it:
  // 8106 unplugged, 8101 lost while open, 8102..8105 for a network line, ...
  int lineState() const { return lineState_; }
  std::function<void(int state)> onLineState;

  // The simulated line in use, or nullptr when a real port is named. Only on the thread that
  // uses the port (the line's worker), or while it is idle.
  // (Kept as a pointer, not asked of the port by a cast: the network port comes from a module
  // of its own, which shares no type information with this program.)
  const SimulatedLine* simulated() const { return sim_; }

  // What the virtual devices of a simulated line show, copied: safe from any thread while the
  // line's worker uses the port (the preview reads it on the window's thread).
  struct SimulatedScreens {
    QString portName;
    QList<int> addresses;
    QList<sim::DeviceState> states;  // in the order of `addresses`
  };
  std::optional<SimulatedScreens> simulatedScreens() const;

 private:
  void setLineState(int state) const;  // fault() notices a broken line too

  Clock& clock_;
  // Held while the port is replaced and while a simulated line's devices take or give bytes.
  mutable std::mutex simMutex_;
  std::unique_ptr<SerialPort> port_;
  SimulatedLine* sim_ = nullptr;  // port_, when it is the simulated line
  qint32 baud_ = 115200;
  int connectTimeoutMs_ = 0;  // 0: the backend's default
  bool stableOpened_ = false;  // opened before under a stable name
  mutable int lineState_ = 0;
};

}  // namespace caption
