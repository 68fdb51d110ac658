#pragma once
// GBK through the operating system's own converter (glibc's iconv), where there is one.
//
// Qt's GBK converter is ICU's: opening it the first time maps ICU's converter code and its
// tables, over 1 MB that every station and service would keep for a few settings files and
// the texts it sends. The system's tables are small and hold a subset of ICU's mapping with
// the same codes (the user-defined areas, U+E000.. and their codes, are ICU's alone). So gbk.cpp
// asks the system first and falls back to ICU whenever the system declines; what comes out is
// ICU's answer either way (tests/protocol/gbk_system_test.cpp holds both to every character).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace caption::gbk_system {

// The GBK bytes of the whole text; std::nullopt when the system has no converter or cannot
// encode every character of it (a lone surrogate, a character outside its table).
std::optional<QByteArray> encode(QStringView text);

// The text of GBK bytes; std::nullopt when the system has no converter or any byte sequence is
// not one of its codes (including a lead byte cut off at the end).
std::optional<QString> decode(QByteArrayView bytes);

}  // namespace caption::gbk_system
