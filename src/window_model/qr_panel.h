#pragma once
// The settings of the QR code and logo panel `Frame8` (send mode 6) as its controls hold them:
// the picture parameters `Frame16`, the caption and content `Frame18`, the timing and picture
// settings `Frame17`. Pure data; the sends are in picture/qr_logo_send.h.

#include <QString>
#include <QStringList>
#include <array>

#include "picture/start_values.h"

namespace caption {

struct QrPanel {
  // ---- `Frame18`: the caption above the symbol and the encoded text ----
  QStringList Combo12List;                          // installed font families in font-list order
  int Combo12 = 0;                                  // "字体": caption font, index into Combo12List (-1: none)
  QString Text26 = QStringLiteral("扫描服务指南");  // caption, lines end in CR LF
  int Text26Width = 0;                              // wrap width of `Text26` in pixels; 0: line breaks only
  QString Text7 = QString::number(start::kCaptionSize);  // "文字大小": caption size S in pixels
  QString Text27 = QStringLiteral("http://www.example.com/guide");  // text encoded in the symbol

  // ---- `Frame17`: Text24(0) picture height, (1) gray setting, (2) pause N s, (3) show time M s ----
  // They start as a QR code or logo request does (picture/start_values.h).
  std::array<QString, 4> Text24{QString::number(start::kLogoHeight), QString::number(start::kLogoGray),
                                QString::number(start::kLogoPause), QString::number(start::kLogoShowTime)};
  int Combo10 = start::kLogoBrightness;  // "图片亮度": logo brightness index 0..4 ("⒌黑色字符")
  int Combo11 = start::kLogoBackground;  // "图片背景": logo background index 0..7 ("⒏背景白色")

  // ---- `Frame16`: Text14(0) horizontal offset 0..860, Text14(1) vertical offset 0..620 ----
  std::array<QString, 2> Text14{QString::number(start::kLogoX), QString::number(start::kLogoY)};
};

}  // namespace caption
