#include "protocol/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "protocol/gbk_system.h"

namespace caption {

namespace {

// Visits each character of `text` (a surrogate pair counts as one character).
template <typename F>
void forEachCharacter(const QString& text, F&& visit) {
  // A high surrogate at the very end of the text is passed on alone. The view given to `visit`
  // points into `text` and must not outlive it.
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    visit(QStringView(text).mid(i, len));
    i += len;
  }
}

}  // namespace

QByteArray gbkCodeOf(QStringView ch) {
  if (ch.size() == 1 && ch[0].unicode() < 0x80) return QByteArray(1, static_cast<char>(ch[0].unicode()));
  // The system's code, where it has one, is ICU's; ICU (below) is asked for the rest.
  if (std::optional<QByteArray> code = gbk_system::encode(ch); code && !code->isEmpty()) return *code;
  QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
  QByteArray bytes = encoder.encode(ch);
  if (encoder.hasError() || bytes.isEmpty()) return {};
  // An encoder may substitute an unknown character; accept only codes that decode back to it.
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  const QString back = decoder.decode(bytes);
  if (decoder.hasError() || back != ch) return {};
  return bytes;
}

std::optional<QByteArray> toGbk(const QString& text) {
  if (std::optional<QByteArray> whole = gbk_system::encode(text)) return whole;
  QByteArray out;
  bool ok = true;
  forEachCharacter(text, [&](QStringView ch) {
    const QByteArray code = gbkCodeOf(ch);
    if (code.isEmpty()) ok = false;
    out += code;
  });
  if (!ok) return std::nullopt;
  return out;
}

QString fromGbk(const QByteArray& bytes) {
  if (std::optional<QString> text = gbk_system::decode(bytes)) return *text;
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

QByteArray toGbkReplacing(const QString& text) {
  if (std::optional<QByteArray> whole = gbk_system::encode(text)) return *whole;
  QStringEncoder encoder("GBK");
  return encoder.encode(text);
}

std::optional<BadCharacter> findUnsendable(const QString& text) {
  std::optional<BadCharacter> bad;
  qsizetype position = 0;
  forEachCharacter(text, [&](QStringView ch) {
    // Only the first bad character is kept, while the loop still runs to the end.
    if (!bad) {
      const char16_t u = ch[0].unicode();
      const bool control = ch.size() == 1 && u < 17 && u != 13 && u != 10;
      // A single-byte code of 0x80 or more (the euro sign's 0x80) has no A3 row form in the
      // devices' fonts.
      const QByteArray code = gbkCodeOf(ch);
      const bool highSingleByte = code.size() == 1 && static_cast<quint8>(code[0]) >= 0x80;
      if (control || code.isEmpty() || highSingleByte) bad = BadCharacter{position, ch.toString()};
    }
    ++position;
  });
  return bad;
}

QByteArray EncodeScrollText(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\r' || text[end - 1] == u'\n')) --end;
  // When trimming would leave nothing, the original text is used, so three spaces still give six
  // bytes of A1.
  const QString body = end == 0 ? text : text.left(end);

  QByteArray codes;
  forEachCharacter(body, [&](QStringView ch) {
    const QByteArray code = gbkCodeOf(ch);
    // "A 中" becomes A3 C1, A1 A1, D6 D0: six bytes, three full-width cells. A CR LF pair gives A1
    // A1, the same as one space. Control codes below 17 other than CR and LF add nothing, and
    // neither does a character without a code.
    if (code.size() == 1) {
      const auto c = static_cast<quint8>(code[0]);
      if (c == 32) codes += "\xA1\xA1";
      else if (c == 13 || c == 10) codes += '\xA1';
      else if (c >= 17) {
        codes += '\xA3';
        codes += static_cast<char>(c + 0x80);
      }
    } else {
      codes += code;
    }
  });
  return codes;
}

}  // namespace caption
