#pragma once
// Settings stored in the devices themselves: the line's baud rate, the address of a single
// connected device, and the factory-reset options. All go to address 255 and wait for no reply.
// What the window keeps of them (the rate selector, BTL.TXT, the address box) is the caller's.

#include <QString>
#include <functional>

#include "device/device_requests.h"
#include "link/baud_rates.h"
#include "send/send_steps.h"

namespace caption {

// The two warnings of the item "⒉ 修改波特率" (Yes/No, No by default); true when both got Yes.
bool ConfirmBaudChange(Operator& op);
inline bool ConfirmBaudChange(const SendContext& ctx) { return ConfirmBaudChange(ctx.op); }

// The rate change of the request (index 0..7; another sends nothing, Stopped): the
// `BaudChangeFrame` once at the link's current rate, "操作完成" for 1000 ms, the link closed and
// moved to the new rate. A port that could not be opened (LinkFailed, nothing written) or that
// broke during the write (LinkFailed, written; the link closed, then its error shown) leaves the
// link at its rate. On a line that cannot change its rate (SerialPort::changesRate: a raw
// network line) nothing is sent: the refusal says why and suggests rfc2217:// (Stopped).
Result ChangeBaud(const SendContext& ctx, const BaudChangeRequest& request);

// The note of the address dialog.
QString addressDialogNote();
// The address write of the request (0..62; another sends nothing, Stopped): asks whether only
// one device is connected; on Yes writes the `AddressWriteFrame` and waits until it left. A No
// is Stopped with nothing shown; a port that could not be opened or broke is LinkFailed.
Result WriteAddress(const SendContext& ctx, const AddressWriteRequest& request);

enum class FactoryResult {
  NothingChosen,  // neither box ticked: the message shown, the dialog stays open
  Declined,       // No to the warning: the dialog stays open, nothing sent
  Applied,        // done: the dialog closes
  LinkFailed,     // the port could not be opened (its error shown): the dialog closes
};
// The label beside the dialog's baud list: " " + rate + "BPS".
QString factoryBaudLabel(int index);
// The factory options: the warning, "正在修改…", the eight `BaudChangeFrame` writes each at its
// own rate from 1200 up (100 ms after each), 2000 ms, `baudChanged` with the chosen index (for
// the caller's rate selector and BTL.TXT), the link at the chosen rate; "正在删除…" and 1000 ms;
// the `FactoryClearFrame` when chosen. The notice is hidden and the link closed at the end.
FactoryResult ApplyFactory(const SendContext& ctx, const FactoryOptions& options,
                           const std::function<void(int rateIndex)>& baudChanged = {});

}  // namespace caption
