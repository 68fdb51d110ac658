#pragma once
// The devices an operation is meant for, and the pure rules that turn the address-mode
// options and the checked rows of the device list into an `AddressTarget`.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace caption {

// Address byte 255 reaches every device, and also marks a send to a queue of addresses.
inline constexpr quint8 kBroadcast = 255;

struct AddressTarget {
  quint8 TargetAddress = kBroadcast;  // 0..254 one device; 255 all devices or the queue
  QByteArray AddressQueue;            // device addresses in device-list order
  // Number of queued addresses. The queue never holds more than 255 (see resolveAddressTarget).
  quint8 QueueCount() const { return static_cast<quint8>(AddressQueue.size()); }
  bool operator==(const AddressTarget&) const = default;
};

// The three address modes of the options `Option2(0..2)`.
enum class AddressMode { Broadcast = 0, Specified = 1, Queue = 2 };

// One row of the device list: its address code (decimal text) and its check box.
struct DeviceRow {
  QString address;      // "0".."254", as entered in the list
  QString description;  // free text
  bool checked = false;
  bool operator==(const DeviceRow&) const = default;
};

// The address codes of the checked rows, three decimal digits each, concatenated
// (rows 12, 3 and 200 give "012003200"). A row whose code is not a number 0..255 is skipped.
QString CheckedAddressCodes(const QList<DeviceRow>& rows);

// The addresses of the checked rows, in list order (the queue of `CheckedAddressCodes`).
QByteArray checkedAddresses(const QList<DeviceRow>& rows);

// Why a target could not be resolved.
enum class TargetProblem { None, EmptyQueue, QueueTooLong, NoAddress };

struct TargetResolution {
  AddressTarget target;
  TargetProblem problem = TargetProblem::None;
  bool ok() const { return problem == TargetProblem::None; }
};

// Pure form of `ResolveAddressTarget`: broadcast gives 255 and no queue; a specified address
// gives the number of `specifiedText` (0..255; empty or not a number is NoAddress); the queue
// mode gives 255 with the checked rows, EmptyQueue when none is checked and QueueTooLong above
// 255 rows (the queue count is one byte).
TargetResolution resolveTarget(AddressMode mode, const QString& specifiedText,
                               const QList<DeviceRow>& rows);

// The number in the specified-address box: a whole decimal 0..255, blanks allowed around it.
std::optional<quint8> parseAddress(const QString& text);

}  // namespace caption
