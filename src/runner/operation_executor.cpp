#include "runner/operation_executor.h"

#include "device/control.h"
#include "device/device_requests.h"
#include "device/readback.h"
#include "picture/picture_requests.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "protocol/frames.h"
#include "text/scroll_send.h"
#include "text/static_send.h"
#include "text/text_requests.h"

namespace caption {

using schedule::Content;
using schedule::ContentKind;
using schedule::RunResult;
using schedule::Target;
using schedule::TargetKind;

namespace {


QByteArray addressBytes(const QList<int>& addresses) {
  QByteArray bytes;
  for (const int a : addresses)
    if (a >= 0 && a <= 254) bytes.append(static_cast<char>(a));
  return bytes;
}

QList<int> addressList(const QByteArray& bytes) {
  QList<int> list;
  for (const char b : bytes) list.append(static_cast<quint8>(b));
  return list;
}

RunResult runResultOf(const Result& r) {
  RunResult out;
  out.sent = r.sent();
  out.message = r.outcome == Outcome::Done ? r.failures : r.message;
  out.failedAddresses = addressList(r.failedAddresses);
  out.linkError = r.linkError;
  return out;
}

quint16 closeSeconds(const Content& c) {
  return static_cast<quint16>(qBound(0, c.closeAfterSeconds, schedule::kDeviceAutoCloseLimit));
}

// The caption under a QR code as the panel takes it: lines ended by CR LF, at most two shown.
QrCaption qrCaptionOf(const QString& text) {
  QrCaption caption;
  if (text.isEmpty()) return caption;
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  caption.text = lines;
  caption.lineCount = qMin(2, static_cast<int>(text.count(QLatin1Char('\n'))) + 1);
  return caption;
}

}  // namespace

TargetChoice targetChoiceOf(const Target& target) {
  switch (target.kind) {
    case TargetKind::All:
      return TargetChoice::everybody();
    case TargetKind::Address:
      if (target.address < 0 || target.address > 254) return TargetChoice::one(std::nullopt);
      return TargetChoice::one(static_cast<quint8>(target.address));
    case TargetKind::Queue:
      return TargetChoice::queueOf(addressBytes(target.queue));
  }
  return TargetChoice::everybody();
}

RunResult OperationExecutor::run(const Content& content, const Target& target, bool verify) {
  const Delivery delivery{targetChoiceOf(target), verify && target.kind != TargetKind::All};
  switch (content.kind) {
    case ContentKind::ScrollReplace:
    case ContentKind::ScrollAppend: {
      ScrollTextRequest r;
      r.delivery = delivery;
      r.text = content.text;
      r.write = content.kind == ContentKind::ScrollAppend ? ScrollWrite::Append : ScrollWrite::Replace;
      r.autoCloseSeconds = closeSeconds(content);
      return runResultOf(SendScrollMessage(ctx_, r));
    }
    case ContentKind::StaticText: {
      StaticTextRequest r;
      r.delivery = delivery;
      r.text = content.text;
      r.autoCloseSeconds = closeSeconds(content);
      return runResultOf(SendStaticMessage(ctx_, r));
    }
    case ContentKind::TextPicture: {
      TextPictureRequest r;
      r.delivery = delivery;
      r.text.text = content.text;
      r.show.displaySeconds = closeSeconds(content);
      return runResultOf(SendTextPicture(ctx_, surface_, r));
    }
    case ContentKind::PictureFile: {
      PictureFileRequest r;
      r.delivery = delivery;
      r.path = content.file;
      r.show.displaySeconds = closeSeconds(content);
      return runResultOf(SendPictureFile(ctx_, surface_, r));
    }
    case ContentKind::QrCode: {
      QrCodeRequest r;
      r.delivery = delivery;
      r.text = content.qrData;
      r.caption = qrCaptionOf(content.text);
      r.show.displaySeconds = closeSeconds(content);
      return runResultOf(SendQrCode(ctx_, surface_, r));
    }
    case ContentKind::CaptionsOn:
    case ContentKind::CaptionsOff:
      return runResultOf(SwitchCaptions(ctx_, {delivery.target, content.kind == ContentKind::CaptionsOn}));
    case ContentKind::PresenceCheck: {
      const QByteArray addresses = addressBytes(content.addresses);
      const ScanReport report = ScanAddresses(ctx_, ScanRequest{addresses});
      RunResult out = runResultOf(report.result);
      out.sent = report.result.sent();
      out.failedAddresses = addressList(report.silent);
      if (ctx_.link.cancelled()) {
        out.cancelled = true;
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

// Takes down what a window put up: the devices are told to close it after one second (the
// auto-close frame, for the scrolling text or the static content).
RunResult OperationExecutor::close(const Content& content, const Target& target) {
  const TargetResolution resolved = resolveChoice(targetChoiceOf(target));
  if (!resolved.ok()) return RunResult{false, QStringLiteral("目标地址有误"), {}, 0};
  DeviceLink& link = ctx_.link;
  if (!link.OpenLink()) return RunResult{false, {}, {}, link.lastError()};
  const bool scrolling =
      content.closes == ContentKind::ScrollReplace || content.closes == ContentKind::ScrollAppend;
  link.SendBytes(AutoCloseFrame(resolved.target, 1, scrolling));
  const int fault = link.fault();
  link.CloseLink();
  if (fault != 0) {
    link.ReportLinkError(fault);
    return RunResult{false, {}, {}, fault};
  }
  return RunResult{true, {}, {}, 0};
}

}  // namespace caption
