#pragma once
// The requests of the text sends in the devices' built-in fonts: a scrolling message (replace,
// append, or the power-on message) and a static text with its layout row.

#include <QString>

#include "protocol/frames.h"
#include "send/request.h"

namespace caption {

// How a scrolling message goes to the devices.
enum class ScrollWrite {
  Replace,  // in place of the message they show
  Append,   // after it
  PowerOn,  // stored as the message they show when switched on
};

struct ScrollTextRequest {
  Delivery delivery;
  QString text;
  ScrollWrite write = ScrollWrite::Replace;
  bool smallFont = false;         // the small built-in font (send mode 1) instead of the big one
  quint16 autoCloseSeconds = 0;   // 0..60000; 0: the message stays
};

// Where and how a static text shows. A caller that says nothing gets the row a new window
// starts with (the window's selectors and captionctl's defaults are these too).
struct StaticTextLayout {
  static constexpr int kStartSpacing = 5;
  static constexpr quint8 kStartBrightness = 0;
  static constexpr quint8 kStartBackground = 6;

  int spacing = kStartSpacing;  // scan lines between lines, 0..16
  quint16 x = 0;                // horizontal offset 0..860
  quint16 y = 0;                // vertical position 0..620
  quint8 style = StyleByte(kStartBrightness, kStartBackground);  // `StyleByte` of brightness and background
};

struct StaticTextRequest {
  Delivery delivery;
  QString text;                   // as typed; laid out in lines by the send
  bool smallFont = false;         // the small font (send mode 3) instead of the big one (mode 2)
  bool powerOn = false;           // also kept as the power-on text
  StaticTextLayout layout;
  quint16 autoCloseSeconds = 0;
};

}  // namespace caption
