#pragma once
// The font library download (51 acknowledged blocks of 4096 bytes) and the service read-back.

#include <QString>
#include <functional>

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
// i as its header, `WaitSent`, its 4096 bytes and waits up to 5500 ms for 0x55. A missing or
// wrong acknowledgement closes the link and shows "返回错误2  " + i; the end shows "下载完成".
// `progress` runs before the first block and after each acknowledged one.
Result DownloadFont(const SendContext& ctx, const FontDownloadRequest& request,
                    const std::function<void(const FontProgress&)>& progress = {});
// `DownloadFontLibrary`: the download for the window; the path goes into the message editor
// first (an empty path: nothing happens).
Result DownloadFontLibrary(Context& ctx, const QString& path,
                           const std::function<void(const FontProgress&)>& progress = {});
// The progress line the operator sees: "正在下载字库：第 i/51 块，约剩 N 秒", N the estimate
// rounded up to whole seconds; before the first block (no estimate yet) the ending
// "，约剩 N 秒" is left out.
QString fontProgressText(const FontProgress& progress);

// `ServiceReadBack` for kind 0..4: the `ServiceReadFrame` and a counted reply of 11, 6, 4096,
// 4096 or 1 bytes within 250 ms. Puts the `HexReply` (or "Err") into the message editor and
// returns it. A kind outside 0..4 sends nothing; a port that cannot be opened shows its error;
// both return "Err" and leave the editor as it was.
QString ServiceReadBack(Context& ctx, int kind);

}  // namespace caption
