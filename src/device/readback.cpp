// Reading devices back. The texts are built in protocol/replies; this file holds the exchanges.
//
// A reply is taken only when exactly its count of bytes has arrived (DeviceLink::ReadReply). So
// a status reply one byte too long that arrives in one burst fails with the second message,
// while an extra byte that arrives after the counted bytes is left unread and dropped when the
// link closes: the report is built from the counted bytes only.
#include "device/readback.h"

#include "protocol/frames.h"
#include "protocol/replies.h"
#include "station/device_list.h"
#include "station/port_selection.h"

namespace caption {

namespace {

constexpr quint32 kStatusSilenceMs = 500;
constexpr quint32 kScanSilenceMs = 301;
constexpr qint64 kScanPauseMs = 51;
constexpr quint32 kIdentitySilenceMs = 100;
constexpr qint64 kIdentityPauseMs = 10;
constexpr quint32 kSubtitleSilenceMs = 3000;
constexpr int kBaudCount = 8;

bool timedOut(const QString& hexReply) { return hexReply == QStringLiteral("Err"); }

quint8 firstReplyByte(const DeviceLink& link) {
  return link.LastReply().isEmpty() ? quint8{0} : static_cast<quint8>(link.LastReply()[0]);
}

// `Text1` as an address; its input message (error icon) when it is not a number 0..255.
std::optional<quint8> addressFromText1(Context& ctx) {
  const auto address = specifiedAddress(ctx.station);
  if (!address) showError(ctx, QStringLiteral("错误"), QStringLiteral("地址码必须为0-255的十进制数"));
  return address;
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

// Selects the address-mode option that was selected before the scan (the queue stays when it
// was the queue).
void restoreAddressMode(Context& ctx, AddressMode former) {
  if (former == AddressMode::Broadcast) chooseAddressMode(ctx, 0);
  if (former == AddressMode::Specified) chooseAddressMode(ctx, 1);
}

struct IdentityResult {
  QString text;
  bool portFailed = false;  // the port could not be opened (its error was shown)
};

// Success at rate `index`: the selector, the label and BTL.TXT follow the rate; the link closes
// and stays at that rate.
QString identityFound(Context& ctx, int index, quint8 version) {
  Station& st = ctx.station;
  st.Combo2 = index;
  refreshLinkStatus(st);
  ctx.files.WriteSaveFile(QStringLiteral("BTL"), QString::number(index));
  ctx.link.CloseLink();
  return identitySuccessText(version, baudRateOf(index), st.Text1);
}

// The address and version queries of `channel` at every rate, 115200 first.
IdentityResult identify(Context& ctx, quint8 channel) {
  DeviceLink& link = ctx.link;
  SerialPort& port = link.port();
  const qint32 former = port.baudRate();
  for (int index = kBaudCount - 1; index >= 0; --index) {
    if (port.isOpen()) port.close();
    port.setBaudRate(baudRateOf(index));
    if (link.TryOpenLink() != 0) {
      port.setBaudRate(former);
      return IdentityResult{identityFailureText(), true};
    }
    link.SendBytes(ChannelAddressQuery(channel));
    if (timedOut(link.ReadReply(1, kIdentitySilenceMs))) continue;
    ctx.clock().sleepMs(kIdentityPauseMs);
    ctx.station.Text1 = QString::number(firstReplyByte(link));
    if (link.TryOpenLink() != 0) {
      port.setBaudRate(former);
      return IdentityResult{identityFailureText(), true};
    }
    link.SendBytes(ChannelVersionQuery(channel));
    if (timedOut(link.ReadReply(1, kIdentitySilenceMs))) continue;
    return IdentityResult{identityFound(ctx, index, firstReplyByte(link))};
  }
  link.CloseLink();
  port.setBaudRate(former);
  return IdentityResult{identityFailureText()};
}

bool portChosen(Context& ctx) {
  if (ctx.station.Combo1 != 0) return true;
  showError(ctx, QString(), QStringLiteral("还没选择串口！"));
  return false;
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

std::optional<QString> ReadDeviceStatus(Context& ctx) {
  const StatusReport status = ReadStatus(ctx, StatusRequest{specifiedAddress(ctx.station), ctx.station.Text1});
  if (!status.result.sent()) return std::nullopt;
  return status.text;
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
    if (presenceAnswered(address, reply, ctx.link.LastReply())) scan.answered.append(entry);
    else scan.silent.append(entry);
    if (ctx.link.fault() != 0) break;
    ctx.clock().sleepMs(kScanPauseMs);
  }
  const int fault = ctx.link.fault();
  ctx.link.CloseLink();
  if (fault != 0) {  // a broken port is not a device that stayed silent
    ctx.link.ReportLinkError(fault);
    scan.result = linkFailure(ctx);
    return scan;
  }
  scan.result.written = true;
  scan.text = ScanReportText(static_cast<int>(target->AddressQueue.size()), scan.answered, scan.silent);
  return scan;
}

std::optional<QString> ScanDevices(Context& ctx) {
  Station& st = ctx.station;
  const AddressMode former = st.Option2;
  if (former != AddressMode::Queue) chooseAddressMode(ctx, 2);
  const ScanReport scan = ScanAddresses(ctx, ScanRequest{checkedAddresses(st.ListView1)});
  restoreAddressMode(ctx, former);
  if (scan.result.target) st.target = *scan.result.target;
  if (!scan.result.sent()) return std::nullopt;
  return scan.text;
}

void AnnounceReport(Context& ctx) {
  constexpr qint64 kBeepGapMs = 50;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      ctx.clock().processEvents();
      ctx.clock().sleepMs(kBeepGapMs);
    }
    ctx.op.beep();
  }
  ctx.clock().processEvents();
  ctx.op.setMainWindowEnabled(false);
}

QString ReadChannelIdentity(Context& ctx, int channel) {
  if (!portChosen(ctx)) return {};
  if (channel < 0 || channel > 3) return {};
  return identify(ctx, static_cast<quint8>(channel)).text;
}

std::optional<QString> ReadAllChannels(Context& ctx) {
  if (!portChosen(ctx)) return std::nullopt;
  const QString question = QStringLiteral("这个操作将读出设备的波特率、地址码，不能有多台设备连接\r\n\r\n") +
                           QString(25, QLatin1Char(' ')) + QStringLiteral("确认只有单台设备连接吗？");
  if (ctx.op.ask(Message{Icon::None, QString(), question, Buttons::YesNo, Answer::Yes}) != Answer::Yes)
    return std::nullopt;
  ShowBusyNotice(ctx, QStringLiteral("正在读出…"));
  QString text;
  for (quint8 channel = 0; channel < 4; ++channel) {
    const IdentityResult result = identify(ctx, channel);
    if (result.portFailed) {  // its error was shown; the other channels would fail alike
      ctx.op.hideNotice();
      return std::nullopt;
    }
    text += channelLine(channel, result.text);
  }
  ctx.op.hideNotice();
  tell(ctx.op, Icon::None, QString(), text);
  return text;
}

QString Get_JzZm(Context& ctx, quint8 address) {
  DeviceLink& link = ctx.link;
  // The link closed on every path; a port that broke during the exchange is reported with the
  // link's own message (the text still says the exchange failed).
  const auto finish = [&link](const QString& text) {
    const int fault = link.fault();
    link.CloseLink();
    if (fault != 0) link.ReportLinkError(fault);
    return text;
  };
  if (!link.OpenLink()) return finish(storedSubtitleFailure(address));
  link.SendBytes(StoredSubtitleQuery(address));
  if (timedOut(link.ReadReply(4, kSubtitleSilenceMs))) return finish(storedSubtitleFailure(address));
  const StoredSubtitleHeader header = parseStoredSubtitleHeader(link.LastReply());
  if (!storedTextFollows(header)) return finish(StoredSubtitleText(address, header));
  if (timedOut(link.ReadReply(header.length, kSubtitleSilenceMs))) return finish(storedSubtitleFailure(address));
  return finish(StoredSubtitleText(address, header, link.LastReply()));
}

std::optional<QString> ReadStoredSubtitle(Context& ctx) {
  const auto address = addressFromText1(ctx);
  if (!address) return std::nullopt;
  return Get_JzZm(ctx, *address);
}

}  // namespace caption
