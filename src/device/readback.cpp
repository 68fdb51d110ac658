// Reading devices back. The texts are built in protocol/replies; this file holds the exchanges.
//
// A reply is taken only when exactly its count of bytes has arrived (DeviceLink::ReadReply). So
// a status reply one byte too long that arrives in one burst fails with the second message,
// while an extra byte that arrives after the counted bytes is left unread and dropped when the
// link closes: the report is built from the counted bytes only.
#include "device/readback.h"

#include <algorithm>

#include "protocol/frames.h"
#include "protocol/replies.h"

namespace caption {

namespace {

constexpr quint32 kStatusSilenceMs = 500;
constexpr quint32 kScanSilenceMs = 301;
constexpr qint64 kScanPauseMs = 51;
constexpr quint32 kIdentitySilenceMs = 100;
constexpr qint64 kIdentityPauseMs = 10;
constexpr quint32 kSubtitleSilenceMs = 3000;
constexpr int kBaudCount = 8;

bool validChannel(int channel) { return channel >= 0 && channel <= 3; }

bool timedOut(const QString& hexReply) { return hexReply == QStringLiteral("Err"); }

quint8 firstReplyByte(const DeviceLink& link) {
  return link.LastReply().isEmpty() ? quint8{0} : static_cast<quint8>(link.LastReply()[0]);
}

// A failed status read: the notice hidden, the message (or the error that broke the port)
// shown, the link closed.
StatusReport statusFailed(const SendContext& ctx, const QString& message) {
  const int fault = ctx.link.fault();
  ctx.op.hideNotice();
  StatusReport failed;
  if (fault != 0) {
    ctx.link.ReportLinkError(fault);
    failed.result = linkFailure(ctx);
  } else {
    failed.result = refuse(ctx, Icon::Error, QString(), message);
  }
  ctx.link.CloseLink();
  return failed;
}

QString statusMessage1() {
  return QStringLiteral("指定的设备不存在或没连接，请检查指定地址码是否有误或通信异常，请重试！1");
}
QString statusMessage2() {
  return QStringLiteral("指定的设备不存在或没连接，请检查指定地址码是否有误或通信通信异常，请重试！2");
}

// After a channel: the link closes, except on a line that keeps its connection across rate
// changes, which the read of the next channel goes on using (a server that takes one client at
// a time may still be closing the last connection when the next one comes); the read closes it
// at its end.
void closeUnlessKept(DeviceLink& link) {
  if (!link.port().changesRateWhileOpen()) link.CloseLink();
}

void closeIfKept(DeviceLink& link) {
  if (link.port().isOpen()) link.CloseLink();
}

// The address and version queries of `channel` at the line's own rate only: on a line that
// cannot change its rate (a raw network line) a sweep would ask at one rate eight times, and
// the rate that answered would say nothing. The rate stays undetected.
ChannelIdentity identifyAtLineRate(const SendContext& ctx, quint8 channel, ChannelIdentity found) {
  DeviceLink& link = ctx.link;
  if (link.TryOpenLink() != 0) {
    found.text = identityFailureText();
    found.portFailed = true;
    return found;
  }
  link.SendBytes(ChannelAddressQuery(channel));
  if (!timedOut(link.ReadReply(1, kIdentitySilenceMs))) {
    ctx.clock().sleepMs(kIdentityPauseMs);
    found.address = firstReplyByte(link);
    link.SendBytes(ChannelVersionQuery(channel));
    if (!timedOut(link.ReadReply(1, kIdentitySilenceMs))) {
      found.version = firstReplyByte(link);
      found.text = identityUndetectedRateText(found.version, QString::number(*found.address));
      link.CloseLink();
      return found;
    }
  }
  link.CloseLink();
  found.text = identityFailureText();
  return found;
}

// The address and version queries of `channel` at every rate, 115200 first. A line that keeps
// its connection across rate changes (rfc2217://) is moved to each rate while open.
ChannelIdentity identify(const SendContext& ctx, quint8 channel) {
  DeviceLink& link = ctx.link;
  SerialPort& port = link.port();
  const qint32 former = port.baudRate();
  ChannelIdentity found;
  found.channel = channel;
  if (!port.changesRate()) return identifyAtLineRate(ctx, channel, found);
  const auto portFailed = [&] {
    port.setBaudRate(former);
    found.text = identityFailureText();
    found.portFailed = true;
    return found;
  };
  for (int index = kBaudCount - 1; index >= 0; --index) {
    if (port.isOpen() && !port.changesRateWhileOpen()) port.close();
    port.setBaudRate(baudRateOf(index));
    if (link.TryOpenLink() != 0) return portFailed();
    if (!port.changesRate()) {  // the server just refused or misconfirmed the rate
      link.showRemark();
      port.setBaudRate(former);
      return identifyAtLineRate(ctx, channel, found);
    }
    link.SendBytes(ChannelAddressQuery(channel));
    if (timedOut(link.ReadReply(1, kIdentitySilenceMs))) continue;
    ctx.clock().sleepMs(kIdentityPauseMs);
    found.address = firstReplyByte(link);
    if (link.TryOpenLink() != 0) return portFailed();
    link.SendBytes(ChannelVersionQuery(channel));
    if (timedOut(link.ReadReply(1, kIdentitySilenceMs))) continue;
    // The link closes and stays at the rate that answered.
    found.rateIndex = index;
    found.version = firstReplyByte(link);
    found.text = identitySuccessText(found.version, baudRateOf(index), QString::number(*found.address));
    closeUnlessKept(link);
    return found;
  }
  port.setBaudRate(former);
  closeUnlessKept(link);
  found.text = identityFailureText();
  return found;
}

}  // namespace

StatusReport ReadStatus(const SendContext& ctx, const StatusRequest& request) {
  StatusReport status;
  if (!request.address) {
    status.result = refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("地址码必须为0-255的十进制数"));
    return status;
  }
  const quint8 address = *request.address;
  if (address == kBroadcast) {
    status.result = refuse(ctx, Icon::Error, QString(),
                           QStringLiteral("这个操作不能为广播地址，只能指定特定设备，请修改指定地址码！"));
    return status;
  }
  ShowBusyNotice(ctx, QStringLiteral("正在读取..."));
  DeviceLink& link = ctx.link;
  if (!link.OpenLink()) {
    ctx.op.hideNotice();
    status.result = linkFailure(ctx);
    return status;
  }
  link.SendBytes(StatusRequestFrame(address));
  if (timedOut(link.ReadReply(3, kStatusSilenceMs))) return statusFailed(ctx, statusMessage1());
  const QByteArray header = link.LastReply();
  const quint16 textLength = statusTextLength(header);
  if (!statusReplyReadable(textLength)) {
    link.port().discardInput();  // never read (or allocate) beyond one counted read
    return statusFailed(ctx, statusMessage2());
  }
  const auto count = static_cast<quint16>(textLength + kStatusBlockSize);
  if (timedOut(link.ReadReply(count, kStatusSilenceMs))) return statusFailed(ctx, statusMessage2());
  const QByteArray reply = link.LastReply();
  const QString shownAs = request.shownAs.isEmpty() ? QString::number(address) : request.shownAs;
  status.text = StatusReportText(shownAs, static_cast<quint8>(header[2]), reply.left(textLength), reply.mid(textLength));
  ctx.op.hideNotice();
  link.CloseLink();
  status.result.written = true;
  return status;
}

ScanReport ScanAddresses(const SendContext& ctx, const ScanRequest& request) {
  ScanReport scan;
  const TargetChoice choice = TargetChoice::queueOf(request.addresses);
  const auto target = resolveFor(ctx, choice);
  if (!target) {
    scan.result = targetRefused(choice);
    return scan;
  }
  if (!ctx.link.OpenLink()) {
    scan.result = linkFailure(ctx);
    return scan;
  }
  scan.result.target = target;
  for (const char entry : target->AddressQueue) {
    const auto address = static_cast<quint8>(entry);
    // A late answer of the device before must not count for this one.
    ctx.link.port().discardInput();
    ctx.link.SendBytes(PresenceQueryFrame(address));
    const QString reply = ctx.link.ReadReply(1, kScanSilenceMs);
    if (ctx.link.stopIfCancelled()) break;  // an address whose answer was not waited for is not checked
    if (presenceAnswered(address, reply, ctx.link.LastReply())) scan.answered.append(entry);
    else scan.silent.append(entry);
    // Whoever follows the request (a page, a job) sees how far the scan is.
    ctx.op.progress(QStringLiteral("已扫描 %1/%2 个地址")
                        .arg(scan.answered.size() + scan.silent.size())
                        .arg(target->AddressQueue.size()));
    if (ctx.link.fault() != 0) break;
    ctx.clock().sleepMs(kScanPauseMs);
  }
  if (Result closed = closeWrites(ctx); !closed.sent()) {  // a broken port is not a device that stayed silent
    scan.result = closed;
    return scan;
  }
  scan.result.written = true;
  scan.text = ScanReportText(static_cast<int>(target->AddressQueue.size()), scan.answered, scan.silent);
  return scan;
}

void AnnounceReport(const SendContext& ctx) {
  constexpr qint64 kBeepGapMs = 50;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      ctx.clock().sleepMs(kBeepGapMs);
    }
    ctx.op.beep();
  }
}

ChannelIdentity IdentifyChannel(const SendContext& ctx, int channel) {
  if (!validChannel(channel)) {
    ChannelIdentity none;
    none.channel = channel;
    return none;
  }
  const ChannelIdentity found = identify(ctx, static_cast<quint8>(channel));
  closeIfKept(ctx.link);
  return found;
}

ChannelIdentityReport ReadChannels(const SendContext& ctx, const ChannelIdentityRequest& request,
                                   const std::function<void(const ChannelIdentity&)>& found) {
  ChannelIdentityReport report;
  if (request.channels.isEmpty() || !std::all_of(request.channels.begin(), request.channels.end(), validChannel)) {
    report.result = Result(Outcome::Stopped);
    return report;
  }
  const QString question = QStringLiteral("这个操作将读出设备的波特率、地址码，不能有多台设备连接\r\n\r\n") +
                           QString(25, QLatin1Char(' ')) + QStringLiteral("确认只有单台设备连接吗？");
  if (ctx.op.ask(Message{Icon::None, QString(), question, Buttons::YesNo, Answer::Yes}) != Answer::Yes) {
    report.result = Result(Outcome::Stopped);
    return report;
  }
  ShowBusyNotice(ctx, QStringLiteral("正在读出…"));
  for (const int channel : request.channels) {
    const ChannelIdentity identity = identify(ctx, static_cast<quint8>(channel));
    report.channels.append(identity);
    if (found) found(identity);
    if (identity.portFailed) {  // its error was shown; the other channels would fail alike
      closeIfKept(ctx.link);
      ctx.op.hideNotice();
      report.result = linkFailure(ctx);
      report.text.clear();
      return report;
    }
    report.text += channelLine(channel, identity.text);
  }
  closeIfKept(ctx.link);
  ctx.op.hideNotice();
  tell(ctx.op, Icon::None, QString(), report.text);
  report.result.written = true;
  return report;
}

StoredSubtitleReport FetchStoredSubtitle(const SendContext& ctx, const StoredSubtitleRequest& request) {
  DeviceLink& link = ctx.link;
  const quint8 address = request.address;
  StoredSubtitleReport report;
  // The link closed on every path; a port that broke during the exchange is reported with the
  // link's own message (the text still says the exchange failed).
  const auto finish = [&](const QString& text, bool complete) {
    const int fault = link.fault();
    link.CloseLink();
    report.text = text;
    if (fault != 0) {
      link.ReportLinkError(fault);
      report.result = linkFailure(ctx);
    } else if (!complete) {
      report.result = Result(Outcome::Stopped);
    }
    report.result.written = true;
    return report;
  };
  if (!link.OpenLink()) {
    report.text = storedSubtitleFailure(address);
    report.result = linkFailure(ctx);
    link.CloseLink();
    return report;
  }
  link.SendBytes(StoredSubtitleQuery(address));
  if (timedOut(link.ReadReply(4, kSubtitleSilenceMs))) return finish(storedSubtitleFailure(address), false);
  const StoredSubtitleHeader header = parseStoredSubtitleHeader(link.LastReply());
  if (!storedTextFollows(header)) return finish(StoredSubtitleText(address, header), true);
  if (timedOut(link.ReadReply(header.length, kSubtitleSilenceMs))) return finish(storedSubtitleFailure(address), false);
  return finish(StoredSubtitleText(address, header, link.LastReply()), true);
}

}  // namespace caption
