#pragma once
// The steps the content sends and device commands share: notices, the target resolution, the
// sendability check, opening the link for a target and ending a command's writes. The
// delivery check (verify.h), the auto-close countdown (countdown.h) and the restart after a
// logo or QR code (restart.h) sit beside them.

#include <optional>

#include "station/context.h"

namespace caption {

// How an operation ended: ran to its end (also when the delivery check listed failures),
// stopped at an error message, or stopped because the port could not be opened or broke (the
// link's message was shown; the steps that would talk to the devices again are skipped).
enum class Outcome { Done, Stopped, LinkFailed };

// `ShowNotice`: the notice box with `text`, events run, a beep, `ms` of pause, then hidden.
void ShowNotice(Context& ctx, const QString& text, qint64 ms);
// `ShowBusyNotice`: the notice box with `text` until a later notice or a failure hides it.
void ShowBusyNotice(Context& ctx, const QString& text);
// A message box with the error icon and one OK button.
void showError(Context& ctx, const QString& title, const QString& text);

// The message of an address queue with no checked row.
QString queueMessage();

// The specified address: the whole value of `Text1` (its validation accepts "7.0" or "7E0"
// as 7), when it is 0..255.
std::optional<quint8> specifiedAddress(const Station& station);

// `ResolveAddressTarget`: fills `station.target` from the address-mode options. False when the
// queue mode has nothing to send to (the queue message was shown, the target left as it was),
// when the queue is longer than 255, or when the specified address is not a number 0..255.
bool ResolveAddressTarget(Context& ctx);

// Refuses a text that holds a character the devices cannot receive (no GBK code, or a control
// code below 17 other than CR and LF) with an error box; true when the text can be sent.
bool checkSendable(Context& ctx, const QString& text);

// Resolves the target and opens the link; false (nothing to write) when either fails.
bool openForTarget(Context& ctx);

// Ends a command's writes: the link is closed and a port that broke meanwhile is reported.
void closeAfterWrites(Context& ctx);

}  // namespace caption
