#pragma once
// The font library download (51 acknowledged blocks of 4096 bytes) and the service read-back.

#include <QString>
#include <functional>

#include "device/device_requests.h"
#include "send/send_steps.h"

namespace caption {

struct FontProgress {
  int block = 0;             // blocks acknowledged so far, 0..51
  int total = 51;
  qint64 remainingMs = -1;   // estimate from the blocks so far; -1 before the first one
};

// The font library to download: the file, chosen before the download runs.
struct FontDownloadRequest {
  QString path;
};

// The font library download for the file of the request (empty: nothing happens). Reads the
// file (an unreadable file or one shorter than 51 × 4096 bytes is refused with a message; bytes
// past 208,896 are not sent), then sends block
// i as its header, `WaitSent`, its 4096 bytes and waits up to 5500 ms for 0x55. Each device on
// the line acknowledges: the bytes are taken until 100 ms of silence, and a reply made only of
// 0x55 bytes is an acknowledgement. A missing or other reply closes the link and shows
// "返回错误2  " + i; the end shows "下载完成" (with how many devices acknowledged every block,
// when more than one did).
// `progress` runs before the first block and after each acknowledged one.
Result DownloadFont(const SendContext& ctx, const FontDownloadRequest& request,
                    const std::function<void(const FontProgress&)>& progress = {});
// The progress line the operator sees: "正在下载字库：第 i/51 块，约剩 N 秒", N the estimate
// rounded up to whole seconds; before the first block (no estimate yet) the ending
// "，约剩 N 秒" is left out.
QString fontProgressText(const FontProgress& progress);

// The service read-back of the request's kind 0..4: the `ServiceReadFrame` and a counted reply of
// 11, 6, 4096, 4096 or 1 bytes within 250 ms; the report's reply is its `HexReply` or "Err". A
// kind outside 0..4 sends nothing; a port that cannot be opened shows its error (LinkFailed);
// both give "Err" with `result.written` false. A port that broke during the exchange is shown
// with the link's message after the port closed.
ServiceReadReport ServiceRead(const SendContext& ctx, const ServiceReadRequest& request);

}  // namespace caption
