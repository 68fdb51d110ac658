#include "protocol/gbk_system.h"

#include <QSysInfo>
#include <cerrno>
#include <iconv.h>

namespace caption::gbk_system {

namespace {

constexpr const char* kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One pair of converters per thread (a converter keeps state while it runs, so threads must not
// share one), opened on first use and closed with the thread.
struct Converters {
  iconv_t toGbk = iconv_open("GBK", kUtf16);
  iconv_t fromGbk = iconv_open(kUtf16, "GBK");
  Converters() = default;
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
  ~Converters() {
    if (toGbk != kNoConverter) iconv_close(toGbk);
    if (fromGbk != kNoConverter) iconv_close(fromGbk);
  }
};

Converters& converters() {
  thread_local Converters perThread;
  return perThread;
}

// Runs `cd` over the whole input into `out` (sized by the caller for the worst case). False when
// the converter stops early: an unknown or cut-off sequence, or a conversion it could not do
// exactly (iconv counts those as irreversible).
bool runWhole(iconv_t cd, const char* in, size_t inBytes, char* out, size_t outBytes, size_t* written) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start
  char* src = const_cast<char*>(in);  // iconv's signature; it does not write the input
  char* dst = out;
  size_t srcLeft = inBytes;
  size_t dstLeft = outBytes;
  const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  if (done != 0 || srcLeft != 0) return false;
  *written = outBytes - dstLeft;
  return true;
}

}  // namespace

std::optional<QByteArray> encode(QStringView text) {
  const iconv_t cd = converters().toGbk;
  if (cd == kNoConverter) return std::nullopt;
  if (text.isEmpty()) return QByteArray();
  // At most two bytes a UTF-16 unit: a character outside the basic plane has no code here.
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  size_t written = 0;
  if (!runWhole(cd, reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2, out.data(),
                static_cast<size_t>(out.size()), &written))
    return std::nullopt;
  out.truncate(static_cast<qsizetype>(written));
  return out;
}

std::optional<QString> decode(QByteArrayView bytes) {
  const iconv_t cd = converters().fromGbk;
  if (cd == kNoConverter) return std::nullopt;
  if (bytes.isEmpty()) return QString();
  // At most one UTF-16 unit a byte.
  QString out(bytes.size(), Qt::Uninitialized);
  size_t written = 0;
  if (!runWhole(cd, bytes.data(), static_cast<size_t>(bytes.size()), reinterpret_cast<char*>(out.data()),
                static_cast<size_t>(out.size()) * 2, &written))
    return std::nullopt;
  out.truncate(static_cast<qsizetype>(written / 2));
  if (out.size() * 2 < bytes.size()) out.squeeze();  // two-byte codes: keep no room for twice the text
  return out;
}

}  // namespace caption::gbk_system
