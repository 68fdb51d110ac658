#pragma once
// Static (non-scrolling) texts in the devices' built-in fonts: send modes 2 (big font) and 3
// (small font). The text is laid out in lines, checked against the screen's 480 scan lines and
// the devices' 33152-byte dot buffer, and sent with command 0x23 and the layout row `Frame7`.

#include <QByteArray>
#include <QString>

#include "send/send_steps.h"
#include "text/text_requests.h"

namespace caption {

// The screen's scan lines and the devices' buffer for a static text's dot data, in bytes.
inline constexpr int kScreenScanLines = 480;
inline constexpr int kDotBufferBytes = 33152;

// A built-in font's character cell as the layout check counts it.
struct StaticFont {
  int perLine;     // characters per line: 16 big, 24 small
  int cellHeight;  // dots: 48 big, 32 small
  int cellBytes;   // bytes of a cell's dots: 288 big, 128 small
  int rowBytes;    // bytes of one dot row of a cell: 6 big, 4 small
};
// The font of send mode 3 is the small one; every other mode gets the big one.
StaticFont staticFontOf(int mode);

// A text laid out in lines, with its measures.
struct StaticLayout {
  QString text;      // the lines, CR LF between them
  int lines = 0;     // line breaks + 1
  int width = 0;     // the longest line, in characters
  qint64 scanLines = 0;  // lines × cell height + spacing × line breaks
  qint64 dotBytes = 0;   // lines × cell bytes × width + width × spacing × row bytes × line breaks
};

// The layout alone, no messages: one trailing CR LF dropped (texts longer than one
// character), runs of empty lines collapsed (CR LF CR LF → CR LF, twice over), then lines
// wrapped after `font.perLine` characters, each character counting one. A CR starts a new
// line (the LF after it belongs to it). `spacing` is in scan lines, 0..16.
StaticLayout layoutStatic(const QString& text, const StaticFont& font, int spacing);

// `LayoutStaticText`: lays the text out in `font` with `spacing`. Over 480 scan lines: a warning
// box (error icon, empty title) and the layout goes on. Over the 33152-byte buffer: an error box
// and the empty text.
QString LayoutStaticText(const SendContext& ctx, const QString& text, const StaticFont& font, int spacing);

// `EncodeStaticText`: the device codes of a laid-out text: as `EncodeScrollText` (trailing
// blanks dropped, two bytes per character), except that each line break and each typed ㄅ
// (both the code A8 C5) is the single byte FF. Precondition: findUnsendable(text) is empty.
QByteArray EncodeStaticText(const QString& text);

// `SendStaticText`: the 0x23 frame with the request's layout row, power-on flag and auto-close
// seconds, 5 ms, the text block; then "操作完成" for 2000 ms with the window disabled, and the link
// closed. LinkFailed when the port cannot be opened or breaks (its message was shown).
Outcome SendStaticText(const SendContext& ctx, const AddressTarget& target, const QString& laidOut,
                       const StaticTextRequest& request);

// A static text: an empty text or a character the devices cannot receive is refused; the
// target resolved, the link opened, the text laid out (a refusal closes the link and sends
// nothing), sent; then the delivery check and the auto-close step. `Result::written` tells
// whether the text went out.
Result SendStaticMessage(const SendContext& ctx, const StaticTextRequest& request);

}  // namespace caption
