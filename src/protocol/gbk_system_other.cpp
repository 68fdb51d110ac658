#include "protocol/gbk_system.h"

// No system converter is used here: every conversion goes to Qt's own.

namespace caption::gbk_system {

std::optional<QByteArray> encode(QStringView) { return std::nullopt; }

std::optional<QString> decode(QByteArrayView) { return std::nullopt; }

}  // namespace caption::gbk_system
