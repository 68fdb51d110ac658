#pragma once
// A virtual caption machine: keeps the state that the station's frames set and answers the
// queries addressed to it.

#include <QByteArray>
#include <QString>
#include <optional>

#include "sim/frame_reader.h"

namespace caption::sim {

struct DeviceState {
  QByteArray scrollCodes;  // the scrolling message as received (GB2312 codes)
  quint8 scrollFont = 0;   // 0 big, 1 small
  QByteArray powerOnCodes;
  quint8 powerOnFont = 0;
  quint16 autoCloseSeconds = 0;
  bool autoCloseScrolling = false;
  // Whether the last content arrived whole with correct check bytes (asked by 0xD2).
  bool lastContentOk = false;
  int contentCount = 0;  // contents received (correct or not)
};

class VirtualDevice {
 public:
  explicit VirtualDevice(quint8 address) : address_(address) {}

  quint8 address() const { return address_; }
  const DeviceState& state() const { return state_; }

  // Whether a message with this address byte and queue reaches this device.
  bool addressedBy(const Message& m) const;
  // Applies a message meant for this device; returns the reply bytes (empty: no reply).
  QByteArray handle(const Message& m);

 private:
  void takeScroll(const Message& m);
  void takePowerOn(const Message& m);
  void takeAutoClose(const Message& m);

  quint8 address_;
  DeviceState state_;
};

// A message as one readable log line ("0x22 scroll to 255 queue [3,12] replace big: 中A 1").
QString describe(const Message& m);

// The text of GB2312 device codes as the station encoded it (A1 A1 a space, A3 xx a character
// of the full-width ASCII block shown as its ASCII form).
QString decodeDeviceText(const QByteArray& codes);

}  // namespace caption::sim
