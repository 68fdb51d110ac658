#pragma once
// The settings of the static picture panel `Frame12` as its controls hold them, and the entries
// of its selectors. Pure data: the operations that use them are in picture/ and
// station/picture_params.h.

#include <QString>
#include <QStringList>

#include "picture/start_values.h"

namespace caption {

struct PicturePanel {
  // ---- the rendering settings `Frame11` ----
  QStringList Combo16List;              // installed font families in font-list order
  int Combo16 = 0;                      // font, index into Combo16List (-1: none selected)
  QString Text12 = QString::number(start::kTextSize);  // "字符点阵": character size S in pixels
  int Combo4 = start::kTextLineSpacing;                // "行距": line spacing L = the index, 0..16
  int Combo15 = (start::kTextVerticalOffset + 120) / 2;  // "字符垂直调整": 0..120, offset V = 2 × index − 120
  int Combo17 = start::kTextExtraRows;                 // "增高": extra rows G = the index, 0..60
  bool Check4 = start::kTextBold;                      // "粗体"
  int Option5 = 0;                      // 0 "文字横排", 1 "文字纵排"
  QString keptText;                     // the editor text kept for the way back from columns
  bool editorLocked = false;            // the editor shows the column arrangement
  int Text13Width = 0;                  // wrap width of `Text13` in pixels; 0 wraps at line breaks only

  // ---- the picture parameters `Frame14` and the download block `Frame10` ----
  // They start as a picture request does (picture/start_values.h).
  QString Text22 = QString::number(start::kPictureX);     // "水平偏移", 0..860
  QString Text9 = QString::number(start::kPictureY);      // "垂直位移", 0..620
  int Combo27 = start::kPictureBrightness;                // "亮度", brightness index 0..4
  int Combo13 = start::kPictureBackground;                // "背景", background index 0..7
  QString Text5 = QString::number(start::kPictureHeight);  // "图片高度": requested picture height, 0..310
  QString Text23 = QString::number(start::kPictureGray);   // "灰度调整": gray setting g, -650..650
};

// "0" .. "16": the line spacings of `Combo4`.
QStringList lineSpacingEntries();
// The 121 entries of `Combo15`: "上移60" .. "上移1", "原形", "下移1" .. "下移60".
QStringList verticalAdjustEntries();
// The 61 entries of `Combo17`: "原形", "+1" .. "+60".
QStringList extraRowEntries();
// The five brightness entries "⒈字符最亮" .. "⒌黑色字符" (`Combo27`, `Combo26`).
QStringList brightnessEntries();
// The eight background entries "⒈灰透明背景A" .. "⒏背景白色" (`Combo13`, `Combo21`).
QStringList backgroundEntries();

// The vertical offset V of a `Combo15` index: 2 × index − 120 pixels.
inline int verticalOffsetOf(int combo15) { return 2 * combo15 - 120; }
// The font family shown in `Combo16`, or the empty text when nothing is selected.
QString fontNameOf(const PicturePanel& panel);

}  // namespace caption
