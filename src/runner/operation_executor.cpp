/*
 * Sends a schedule entry by turning its content and target into the request of the matching
 * operation. run() wraps send(), which fixes the delivery once and branches on the content kind.
 * Texts pass on to closeLater() for their timed close, pictures and QR codes carry the display
 * time inside their request, and close() drives the link itself. The outcomes end up as a
 * RunResult, to which run() adds the error wording and the cancelled mark.
 */
#include "runner/operation_executor.h"

#include <QDateTime>

#include "device/control.h"
#include "link/link_errors.h"
#include "send/countdown.h"
#include "send/send_steps.h"
#include "device/device_requests.h"
#include "device/readback.h"
#include "picture/picture_requests.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "protocol/frames.h"
#include "text/scroll_send.h"
#include "text/static_send.h"
#include "text/auto_close.h"
#include "text/text_requests.h"

namespace caption {

using schedule::Content;
using schedule::ContentKind;
using schedule::RunResult;
using schedule::Target;
using schedule::TargetKind;

namespace {


// Values outside 0..254 are dropped while order and repeats stay, so 3, 300, 12 becomes the two
// bytes 3 and 12.
QByteArray addressBytes(const QList<int>& addresses) {
  QByteArray bytes;
  for (const int a : addresses)
    if (a >= 0 && a <= 254) bytes.append(static_cast<char>(a));
  return bytes;
}

QList<int> addressList(const QByteArray& bytes) {
  QList<int> list;
  // Plain char may be signed: without the cast, address 200 would come back as -56.
  for (const char b : bytes) list.append(static_cast<quint8>(b));
  return list;
}

RunResult runResultOf(const Result& r) {
  RunResult out;
  out.sent = r.sent();
  // A finished operation reports which deliveries failed; one that did not finish reports why.
  out.message = r.outcome == Outcome::Done ? r.failures : r.message;
  out.failedAddresses = addressList(r.failedAddresses);
  out.linkError = r.linkError;
  return out;
}

bool isScrolling(ContentKind kind) {
  return kind == ContentKind::ScrollReplace || kind == ContentKind::ScrollAppend;
}

// The caption under a QR code as the panel takes it: lines ended by CR LF, at most two shown.
QrCaption qrCaptionOf(const QString& text) {
  QrCaption caption;
  if (text.isEmpty()) return caption;
  QString lines = text;
  // CR LF is folded to LF first; otherwise an existing CR LF would turn into CR CR LF.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  caption.text = lines;
  // Counting LF in the original text works for both line endings. Three lines hold two LFs, giving
  // 3, which is capped to 2.
  caption.lineCount = qMin(2, static_cast<int>(text.count(QLatin1Char('\n'))) + 1);
  return caption;
}

}  // namespace

TargetChoice targetChoiceOf(const Target& target) {
  switch (target.kind) {
    case TargetKind::All:
      return TargetChoice::everybody();
    case TargetKind::Address:
      // Checked before the cast, because 256 would wrap to address 0 and name a different device.
      // The choice is left without an address instead.
      if (target.address < 0 || target.address > 254) return TargetChoice::one(std::nullopt);
      return TargetChoice::one(static_cast<quint8>(target.address));
    case TargetKind::Queue:
      return TargetChoice::queueOf(addressBytes(target.queue));
  }
  return TargetChoice::everybody();
}

OperationExecutor::OperationExecutor(SendContext ctx, std::function<qint64()> wallMs)
    : ctx_(std::move(ctx)), wallMs_(std::move(wallMs)) {
  // Calling an empty std::function throws, so the computer's clock stands in when no clock is
  // given.
  if (!wallMs_) wallMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Works out the seconds told to the devices, where 0 stands for no timed close. `laterMs` is how
// long after this call the frame goes out. With the end at 1000 s, the clock at 990.2 s and 100 ms
// of delay, 9700 ms are left, which gives 10.
quint16 OperationExecutor::secondsToClose(const Content& c, qint64 laterMs) const {
  if (c.closeAfterSeconds <= 0) return 0;
  qint64 seconds = c.closeAfterSeconds;
  if (c.closeAt > 0) {
    // Rounded up: the devices close at the planned end, never before it.
    const qint64 leftMs = c.closeAt * 1000 - (wallMs_() + laterMs);
    // An end already passed still gives 1, since 0 would mean no close at all.
    seconds = std::max<qint64>(1, (leftMs + 999) / 1000);
  }
  // The limit of 60000 fits in 16 bits, so the cast cannot wrap.
  return static_cast<quint16>(std::min<qint64>(seconds, schedule::kDeviceAutoCloseLimit));
}

// The words for a link error beside its number, for the run log.
RunResult OperationExecutor::run(const Content& content, const Target& target, bool verify) {
  RunResult r = send(content, target, verify);
  // The operation's own message wins; the general wording only fills an empty one, as after a link
  // failure in close().
  if (r.linkError != 0 && r.message.isEmpty()) {
    const QString port = ctx_.link.entryName().isEmpty() ? ctx_.link.port().portName() : ctx_.link.entryName();
    r.message = linkErrorText(r.linkError, port);
  }
  // A stop request arrives as a link error number, so it is translated here into the flag callers
  // read.
  if (r.linkError == kCancelled) r.cancelled = true;
  return r;
}

RunResult OperationExecutor::send(const Content& content, const Target& target, bool verify) {
  // The delivery check is dropped when the target is all devices, whatever the caller asked for.
  const Delivery delivery{targetChoiceOf(target), verify && target.kind != TargetKind::All};
  switch (content.kind) {
    case ContentKind::ScrollReplace:
    case ContentKind::ScrollAppend: {
      ScrollTextRequest r;
      r.delivery = delivery;
      r.text = content.text;
      r.write = content.kind == ContentKind::ScrollAppend ? ScrollWrite::Append : ScrollWrite::Replace;
      return closeLater(content, delivery, runResultOf(SendScrollMessage(ctx_, r)));
    }
    case ContentKind::StaticText: {
      StaticTextRequest r;
      r.delivery = delivery;
      r.text = content.text;
      return closeLater(content, delivery, runResultOf(SendStaticMessage(ctx_, r)));
    }
    case ContentKind::TextPicture: {
      TextPictureRequest r;
      r.delivery = delivery;
      r.text.text = content.text;
      // The display time travels within the request, so no closeLater() step follows a picture.
      r.show.displaySeconds = secondsToClose(content);
      return runResultOf(SendTextPicture(ctx_, surface_, r));
    }
    case ContentKind::PictureFile: {
      PictureFileRequest r;
      r.delivery = delivery;
      r.path = content.file;
      r.show.displaySeconds = secondsToClose(content);
      return runResultOf(SendPictureFile(ctx_, surface_, r));
    }
    case ContentKind::QrCode: {
      QrCodeRequest r;
      r.delivery = delivery;
      r.text = content.qrData;
      r.caption = qrCaptionOf(content.text);
      // The planner sets no closing time for a QR code, because closesItself() is false for it.
      // This gives 0 unless the content brings a time of its own.
      r.show.displaySeconds = secondsToClose(content);
      return runResultOf(SendQrCode(ctx_, surface_, r));
    }
    case ContentKind::CaptionsOn:
    case ContentKind::CaptionsOff:
      return runResultOf(SwitchCaptions(ctx_, {delivery.target, content.kind == ContentKind::CaptionsOn}));
    case ContentKind::PresenceCheck: {
      // The addresses asked come from the content; the entry's target and `verify` play no part in
      // this check.
      const QByteArray addresses = addressBytes(content.addresses);
      const ScanReport report = ScanAddresses(ctx_, ScanRequest{addresses});
      RunResult out = runResultOf(report.result);
      out.sent = report.result.sent();
      out.failedAddresses = addressList(report.silent);
      if (ctx_.link.cancelled()) {
        out.cancelled = true;
        // Progress counts the addresses settled either way: 5 answered and 2 silent out of 20
        // reads 7/20.
        out.message = QStringLiteral("已检查 %1/%2 个地址")
                          .arg(report.answered.size() + report.silent.size())
                          .arg(addresses.size());
      }
      return out;
    }
    case ContentKind::Close:
      return close(content, target);
  }
  return RunResult{false, QStringLiteral("未知内容"), {}, 0};
}

// The auto-close step after a text send, as the send itself would end (100 ms, then the frame),
// with the seconds left until the planned close at the moment the frame goes out.
RunResult OperationExecutor::closeLater(const Content& content, const Delivery& delivery, RunResult sent) {
  // Without a completed send, a working line and a planned close there is nothing to time, so the
  // result passes through unchanged.
  if (!sent.sent || sent.linkError != 0 || content.closeAfterSeconds <= 0 || ctx_.link.cancelled()) return sent;
  constexpr qint64 kPauseMs = 100;
  // The pause is counted in: with 5050 ms to go, 4950 ms remain when the frame leaves, giving 5
  // seconds rather than 6.
  autoCloseText(ctx_, delivery.target, secondsToClose(content, kPauseMs), isScrolling(content.kind));
  // `sent` stays true here: the text went out, and only the closing step met the line fault.
  if (const int fault = ctx_.link.fault(); fault != 0) sent.linkError = fault;
  return sent;
}

// Takes down what a window put up: the devices are told to close it after one second (the
// auto-close frame, for the scrolling text or the static content).
RunResult OperationExecutor::close(const Content& content, const Target& target) {
  // The target is resolved before the link is opened, so a bad address returns without touching
  // the line.
  const TargetResolution resolved = resolveChoice(targetChoiceOf(target));
  if (!resolved.ok()) return RunResult{false, QStringLiteral("目标地址有误"), {}, 0};
  DeviceLink& link = ctx_.link;
  if (!link.OpenLink()) return RunResult{false, {}, {}, link.lastError()};
  // The kind to take down is in `closes`; `kind` itself is Close here and would not tell the two
  // timers apart.
  const bool scrolling = isScrolling(content.closes);
  link.SendBytes(AutoCloseFrame(resolved.target, 1, scrolling));
  // The fault is read while the link is open and reported after it is closed, so success and
  // failure both leave the link closed.
  const int fault = link.fault();
  link.CloseLink();
  if (fault != 0) {
    link.ReportLinkError(fault);
    return RunResult{false, {}, {}, fault};
  }
  return RunResult{true, {}, {}, 0};
}

}  // namespace caption
