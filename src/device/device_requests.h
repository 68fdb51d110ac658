#pragma once
// The requests of the device commands and what they hand back. Each request says everything
// its command needs (who it is for and the command's own parameters); the window, captionctl,
// tests and schedules build them. The reports carry what a read-back found, for the caller to
// show or keep.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "send/request.h"

namespace caption {

// Captions off (the devices keep their content) or on again.
struct CaptionSwitchRequest {
  TargetChoice target;
  bool on = false;
};

// A display function without new content: codes 8..17 (others send nothing).
struct DisplayFunctionRequest {
  TargetChoice target;
  int code = 0;
};

// The restart of the devices.
struct RestartRequest {
  TargetChoice target;
};

// An entry of the power-on display item list: 0..7 saved in the devices (the mask is the
// entry), 9..16 not saved (the mask is the entry - 9); 8, 17 and others are the "取消退出" entries.
struct DisplayItemsRequest {
  TargetChoice target;
  int entry = 0;
};

// The devices asked whether they are there, in this order (0..254 each, at most 255).
struct ScanRequest {
  QByteArray addresses;
};

// The status of one device.
struct StatusRequest {
  std::optional<quint8> address;  // unset: what was entered is not a number 0..255 (refused)
  QString shownAs;                 // the address as the report names it; empty: its number
};

// What a status read returns: the report text for the window once the read ran to its end.
struct StatusReport {
  Result result;
  QString text;
};

// What a scan found, beside its result.
struct ScanReport {
  Result result;
  QByteArray answered;  // the addresses that answered, in scan order
  QByteArray silent;    // those that did not
  QString text;         // the report the window shows; empty unless the scan ran to its end
};

// The stored static subtitle of one device.
struct StoredSubtitleRequest {
  quint8 address = 0;
};

// What the stored-subtitle read returns: the text the window shows in every case (the failure
// text when the exchange failed; the result then says why).
struct StoredSubtitleReport {
  Result result;
  QString text;
};

// The channels of the single connected device whose rate, address and version are read, in
// this order (0..3 each).
struct ChannelIdentityRequest {
  QList<int> channels;
};

// What the identity read of one channel found.
struct ChannelIdentity {
  int channel = 0;
  // The last address that answered, even when its version query stayed silent afterwards.
  std::optional<quint8> address;
  // Set when both queries answered: the rate index 0..7 the link stays at, and the version.
  std::optional<int> rateIndex;
  quint8 version = 0;
  QString text;          // "成功读出! 版本号V..." or the failure text
  bool portFailed = false;  // the port could not be opened (its error was shown)

  bool found() const { return rateIndex.has_value(); }
};

// What the identity read returns: each channel read, in request order (it stops after a
// channel whose port could not be opened), and the lines of all channels as one text.
struct ChannelIdentityReport {
  Result result;
  QList<ChannelIdentity> channels;
  QString text;
};

// The service read-back of kind 0..4.
struct ServiceReadRequest {
  int kind = 0;
};

// The reply as hex text ("Err" when none came); `result.written` says whether the request
// went out, so that the caller knows whether to show the reply.
struct ServiceReadReport {
  Result result;
  QString reply;
};

// The line's rate changed in the devices: index 0..7.
struct BaudChangeRequest {
  int rateIndex = 0;
};

// The address of the single connected device: 0..62 (its four channels get value × 4 + channel).
struct AddressWriteRequest {
  int value = 0;
};

struct FactoryOptions {
  bool clearPowerOn = false;  // `Check1(0)` "删除所有连接设备的开机字幕"
  bool changeBaud = false;    // `Check1(1)` "修改所有连接设备的通信波特率为："
  int baudIndex = 2;          // `Combo1` of the dialog, 0..7 (outside: nothing sent, Declined)
};

}  // namespace caption
