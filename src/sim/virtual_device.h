#pragma once
// A virtual caption machine: keeps the state that the station's frames set and answers the
// queries addressed to it.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

#include "protocol/frames.h"
#include "sim/fault_mode.h"
#include "sim/frame_reader.h"

namespace caption::sim {

// A static picture as the 0x88 header and its bitmap block set it.
struct StoredPicture {
  int width = 0;          // bytes per row × 8
  int height = 0;
  quint16 x = 0;          // horizontal offset
  quint16 y = 0;          // vertical offset
  quint8 style = 0;       // `StyleByte`
  quint8 store = 0;       // 1 temporary, 2 power-on
  bool powerOn = false;   // byte 14
  quint16 seconds = 0;    // display time
  QByteArray rows;        // height × width / 8 bytes, 1 = ink
};

// The logo or QR code as the 0x89 header and its bitmap block set it.
struct StoredLogo {
  StoredPicture picture;      // store 0; `style` 0x87 for a QR code
  quint16 pauseSeconds = 0;   // N: the symbol shows every N seconds
  quint16 showSeconds = 0;    // M: for M seconds
};

// The last picture parameter change (0x8B).
struct PictureParamChange {
  quint16 x = 0;
  quint16 y = 0;
  quint8 style = 0;
  quint8 store = 0;  // 0 logo or QR code, 1 temporary, 2 power-on
  int count = 0;     // changes received
};

struct DeviceState {
  QByteArray scrollCodes;  // the scrolling message as received (GB2312 codes)
  quint8 scrollFont = 0;   // 0 big, 1 small
  QByteArray powerOnCodes;
  quint8 powerOnFont = 0;
  StoredPicture picture;  // the last static picture received whole with correct check bytes
  StoredLogo logo;        // the last logo or QR code received whole with correct check bytes
  PictureParamChange pictureParams;
  quint16 autoCloseSeconds = 0;
  bool autoCloseScrolling = false;
  // The two close timers the auto-close frame (0x24) starts, one for the scrolling text and one
  // for the static items (static text and picture): the line time in ms they fire at, -1 when
  // idle. A timer takes down whatever its items show when it fires, also content that arrived
  // after it was started; a new 0x24 for its items starts it again, 0 seconds stops it.
  qint64 scrollCloseAtMs = -1;
  qint64 staticCloseAtMs = -1;
  QByteArray staticCodes;          // the static text (0x23) as received, FF a line break
  StaticTextFields staticText;     // and its frame's fields
  ScrollParams scrollParams;       // the scroll parameters of the last correct 0x20 block
  bool scrollParamsSet = false;
  int displayFunction = 0;       // the last display function code (0x13, byte 4 = 0)
  // What the display functions switched, each by its own codes: scrolling (9 off; 10, 16, 17
  // on), the static caption (12 off, 13 on), the logo (14 off, 15 on).
  bool scrollShown = true;
  bool staticShown = true;
  bool logoShown = true;
  quint8 displayItemsMask = 7;   // power-on display items: bit 0 scroll, 1 static, 2 logo
  bool displayItemsSaved = false;
  bool captionsOn = true;        // 0x19
  int restarts = 0;              // 0x15 sub-code 05
  // Whether the last content arrived whole with correct check bytes (asked by 0xD2).
  bool lastContentOk = false;
  int contentCount = 0;  // contents received (correct or not)
  // The stored static subtitle (0x90): 0 none, 1 the static text, 2 the power-on picture.
  quint8 storedStaticKind = 0;
  StoredPicture powerOnPicture;      // the last picture received for store 2
  int powerOnClears = 0;             // 0x15 sub-code 06 received
  QMap<int, QByteArray> fontBlocks;  // font library blocks (0x91) by block number, 4096 bytes each
};

class VirtualDevice {
 public:
  // `channel` 0..3 of a four-channel machine (0 for a one-channel machine); `baud` in bits/s.
  explicit VirtualDevice(quint8 address, quint8 channel = 0, qint32 baud = 115200)
      : address_(address), channel_(channel), baud_(baud) {}

  quint8 address() const { return address_; }
  quint8 channel() const { return channel_; }
  // The rate the device listens and answers at; bytes at another rate are not heard.
  qint32 baudRate() const { return baud_; }
  const DeviceState& state() const { return state_; }
  const Fault& fault() const { return fault_; }
  void setFault(const Fault& fault) { fault_ = fault; }

  // Whether a message with this address byte and queue reaches this device.
  bool addressedBy(const Message& m) const;
  // Applies a message meant for this device; returns the reply bytes (empty: no reply).
  QByteArray handle(const Message& m);
  // Moves the device's time on to `ms` (the line's clock; it never goes back): the close timers
  // due by then fire. Returns a log line for each that fired.
  QStringList advanceTo(qint64 ms);

 private:
  void takeScroll(const Message& m);
  void takePowerOn(const Message& m);
  void takeAutoClose(const Message& m);
  void takePicture(const Message& m);
  void takeLogo(const Message& m);
  // Read-backs and administration (device_answers.cpp).
  QByteArray answerAdmin(const Message& m);
  QByteArray serviceRead(const Message& m) const;
  void noteStoredStatic(const Message& m);
  void clearPowerOn();

  quint8 address_;
  quint8 channel_ = 0;
  qint32 baud_ = 115200;
  qint64 nowMs_ = 0;
  Fault fault_;
  DeviceState state_;
};

// A message as one readable log line ("0x22 scroll to 255 queue [3,12] replace big: 中A 1").
inline QString describe(const Message& m) { return describeMessage(m); }

// The device codes as text (the protocol's decoder, named here for the simulator's users).
using caption::decodeDeviceText;

}  // namespace caption::sim
