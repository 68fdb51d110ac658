#include "device/font_download.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <optional>

#include "protocol/frames.h"

namespace caption {

namespace {

constexpr qint64 kLibraryBytes = qint64{kFontBlockSize} * kFontBlockCount;  // 208,896
constexpr quint32 kAckTimeoutMs = 5500;
// Several devices on the line each acknowledge a block: their bytes are taken until this much
// silence, and a reply made only of 0x55 bytes counts as acknowledged.
constexpr quint32 kAckQuietMs = 100;
constexpr quint16 kMostAcks = 255;
constexpr qint64 kAfterBlockMs = 20;
constexpr quint8 kFontAck = 0x55;
constexpr quint32 kServiceTimeoutMs = 250;

// At most `maxBytes` of the file at `path`; std::nullopt when it cannot be read (missing, a
// directory, no permission, a read error).
std::optional<QByteArray> readHead(const QString& path, qint64 maxBytes) {
  if (QFileInfo(path).isDir()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.read(maxBytes);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

// The bytes of the library that are sent. An unreadable file or one too short for 51 blocks is
// refused with a message (std::nullopt). At most one byte past the library is read, to know
// that the file is longer, so a huge file costs no memory.
std::optional<QByteArray> loadLibrary(const SendContext& ctx, const QString& path, Result& refused) {
  std::optional<QByteArray> bytes = readHead(path, kLibraryBytes + 1);
  if (!bytes) {
    refused = refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("无法读取字库文件：") + path);
    return std::nullopt;
  }
  if (bytes->size() < kLibraryBytes) {
    refused = refuse(ctx, Icon::Error, QStringLiteral("错误"),
                     QStringLiteral("字库文件长度不足：需要 %1 字节，该文件只有 %2 字节，未下载。")
                         .arg(kLibraryBytes)
                         .arg(bytes->size()));
    return std::nullopt;
  }
  bytes->truncate(kLibraryBytes);
  return bytes;
}

// The progress goes to the caller and, as the busy notice, to the operator.
void report(const SendContext& ctx, const std::function<void(const FontProgress&)>& progress, const FontProgress& p) {
  ShowBusyNotice(ctx, fontProgressText(p));
  if (progress) progress(p);
}

// The mean time of the blocks acknowledged so far times the blocks left, rounded up to a
// whole millisecond.
qint64 estimateRemainingMs(qint64 elapsedMs, int acknowledged, int total) {
  if (acknowledged <= 0) return -1;
  const qint64 left = total - acknowledged;
  return (elapsedMs * left + acknowledged - 1) / acknowledged;
}

// Ends a download early: the link closed, the notice hidden, then the message.
Result stopDownload(const SendContext& ctx, int fault, int block) {
  ctx.link.CloseLink();
  ctx.op.hideNotice();
  if (fault != 0) {
    ctx.link.ReportLinkError(fault);
    return linkFailure(ctx);
  }
  return refuse(ctx, Icon::Error, QStringLiteral("错误"), QStringLiteral("返回错误2  ") + QString::number(block));
}

}  // namespace

QString fontProgressText(const FontProgress& progress) {
  QString text = QStringLiteral("正在下载字库：第 %1/%2 块").arg(progress.block).arg(progress.total);
  if (progress.remainingMs >= 0)
    text += QStringLiteral("，约剩 %1 秒").arg((progress.remainingMs + 999) / 1000);
  return text;
}

Result DownloadFont(const SendContext& ctx, const FontDownloadRequest& request,
                    const std::function<void(const FontProgress&)>& progress) {
  if (request.path.isEmpty()) return Result(Outcome::Stopped);
  Result refused;
  const std::optional<QByteArray> library = loadLibrary(ctx, request.path, refused);
  if (!library) return refused;
  if (!ctx.link.OpenLink()) return linkFailure(ctx);

  FontProgress p;
  p.total = kFontBlockCount;
  report(ctx, progress, p);
  const qint64 start = ctx.clock().nowMs();
  int acknowledging = kMostAcks;  // the fewest devices that acknowledged a block
  for (int i = 0; i < kFontBlockCount; ++i) {
    const auto block = static_cast<quint8>(i);
    ctx.link.SendBytes(FontBlockHeader(block));
    ctx.link.WaitSent();
    ctx.link.SendBytes(FontBlock(*library, block));
    if (ctx.link.fault() != 0) return stopDownload(ctx, ctx.link.fault(), i);
    const QByteArray acks = ctx.link.ReadUntilQuiet(kAckTimeoutMs, kAckQuietMs, kMostAcks);
    if (ctx.link.fault() != 0) return stopDownload(ctx, ctx.link.fault(), i);
    if (acks.isEmpty() || acks.count(char(kFontAck)) != acks.size()) return stopDownload(ctx, 0, i);
    acknowledging = std::min(acknowledging, static_cast<int>(acks.size()));
    ctx.clock().sleepMs(kAfterBlockMs);
    p.block = i + 1;
    p.remainingMs = estimateRemainingMs(ctx.clock().nowMs() - start, p.block, p.total);
    report(ctx, progress, p);
  }
  ctx.link.CloseLink();
  ctx.op.hideNotice();
  QString done = QStringLiteral("下载完成");
  if (acknowledging > 1) done += QStringLiteral("\r\n每一块都有 %1 台设备应答").arg(acknowledging);
  showError(ctx, QStringLiteral("ok"), done);
  Result result;
  result.written = true;
  return result;
}

ServiceReadReport ServiceRead(const SendContext& ctx, const ServiceReadRequest& request) {
  static constexpr std::array<quint16, 5> kReplyBytes{11, 6, 4096, 4096, 1};
  ServiceReadReport report;
  report.reply = QStringLiteral("Err");
  if (request.kind < 0 || request.kind >= static_cast<int>(kReplyBytes.size())) {
    report.result = Result(Outcome::Stopped);
    return report;
  }
  if (ctx.link.TryOpenLink() != 0) {  // the link's message was shown
    report.result = linkFailure(ctx);
    return report;
  }
  ctx.link.SendBytes(ServiceReadFrame(static_cast<quint8>(request.kind)));
  report.reply = ctx.link.ReadReply(kReplyBytes[static_cast<size_t>(request.kind)], kServiceTimeoutMs);
  const int fault = ctx.link.fault();
  ctx.link.port().close();
  report.result.written = true;
  if (fault != 0) {
    ctx.link.ReportLinkError(fault);
    report.result = linkFailure(ctx);
    report.result.written = true;
  }
  return report;
}

}  // namespace caption
