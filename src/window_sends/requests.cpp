/*
 * Copies the panels' boxes and selections into the requests that the picture sends work from.
 * Texts become numbers and list indexes are clamped here, so the requests hold plain values and no
 * reference to the station. The QR code and the logo share one panel and with it their position,
 * height, gray and timing. The delivery check at the window's request also runs from here, on the
 * same target and check setting as the sends.
 */
#include "window_sends/requests.h"

#include "picture/vertical_text.h"
#include "protocol/frames.h"
#include "send/verify.h"
#include "window_model/numbers.h"

namespace caption {

namespace {

// `max` must not exceed 65535, because the cast wraps beyond that: 65536 would become 0.
quint16 boxNumber(const QString& text, qint64 max) { return static_cast<quint16>(boxValue(text, max)); }

// A gray setting; an empty box or a lone sign (accepted while typing) counts as 0.
double graySetting(const QString& text) { return parseNumber(text).value_or(0.0); }

// A requested picture height; an empty or unreadable box is 0 (refused).
int heightIn(const QString& text) { return static_cast<int>(boxValue(text, 32767)); }

quint8 styleOf(int brightness, int background) {
  return StyleByte(static_cast<quint8>(std::clamp(brightness, 0, 4)), static_cast<quint8>(std::clamp(background, 0, 7)));
}

// The display time comes from the same `Text15` that the static picture uses; the style is the
// caller's, because just the logo takes it from the panel's lists.
PictureShow logoShowOf(const Station& station, quint8 style) {
  const QrPanel& p = station.Frame8;
  return PictureShow{boxNumber(p.Text14[0], 860), boxNumber(p.Text14[1], 620), style, boxNumber(station.Text15, 60000)};
}

LogoTiming logoTimingOf(const QrPanel& p) { return LogoTiming{boxNumber(p.Text24[2], 65535), boxNumber(p.Text24[3], 65535)}; }

}  // namespace

QrCaption qrCaptionOf(const QrPanel& panel, const QFont& boxFont) {
  QrCaption caption;
  caption.text = panel.Text26;
  // Wrapping depends on the box width and on `boxFont`, so another font can give another line
  // count. Without a text the count keeps its default.
  if (!caption.text.isEmpty()) caption.lineCount = DisplayLineCount(WrapBox{panel.Text26, panel.Text26Width, boxFont});
  // An index outside the list, such as -1 for no selection, gives an empty font name instead of an
  // invalid access.
  caption.fontName = (panel.Combo12 >= 0 && panel.Combo12 < panel.Combo12List.size()) ? panel.Combo12List[panel.Combo12] : QString();
  // The size is raised to at least 1 here, so a caller that must tell a 0 apart has to read the
  // box itself, as qrCodeRequestOf does.
  caption.size = std::max(1, static_cast<int>(boxValue(panel.Text7, 650)));
  return caption;
}

Delivery deliveryOf(const Station& station) { return Delivery{targetChoiceOf(station), station.Check1}; }

Task<QString> TestOK(Context& ctx, bool* linkFailed) {
  const Delivery delivery = deliveryOf(ctx.station);
  Task<DeliveryCheck> checking = onLine(ctx, [delivery](const SendContext& line) { return checkDelivery(line, delivery); });
  const DeliveryCheck check = co_await checking;
  // Written after the wait, so a non-null pointer must stay valid until the task has finished.
  if (linkFailed) *linkFailed = check.linkFailed;
  co_return check.failures;
}

PictureShow staticPictureShowOf(const Station& station) {
  const PicturePanel& p = station.Frame12;
  return PictureShow{boxNumber(p.Text22, 860), boxNumber(p.Text9, 620), styleOf(p.Combo27, p.Combo13),
                     boxNumber(station.Text15, 60000)};
}

PictureFileRequest pictureFileRequestOf(const Station& station, const QString& path) {
  PictureFileRequest r;
  r.delivery = deliveryOf(station);
  r.path = path;
  r.height = heightIn(station.Frame12.Text5);
  r.gray = graySetting(station.Frame12.Text23);
  r.show = staticPictureShowOf(station);
  // Send mode 5 marks the picture as a power-on one; text pictures follow the same rule.
  r.powerOn = station.SendMode() == 5;
  return r;
}

TextPictureRequest textPictureRequestOf(const Station& station) {
  const PicturePanel& p = station.Frame12;
  TextPictureRequest r;
  r.delivery = deliveryOf(station);
  r.text.text = station.Text13;
  r.text.fontName = fontNameOf(p);
  r.text.size = static_cast<int>(boxValue(p.Text12, 514));
  r.text.extraRows = std::clamp(p.Combo17, 0, 60);
  // The list index is limited to 0..120 before it is converted to an offset.
  r.text.verticalOffset = verticalOffsetOf(std::clamp(p.Combo15, 0, 120));
  r.text.lineSpacing = std::clamp(p.Combo4, 0, 16);
  r.text.bold = p.Check4;
  r.show = staticPictureShowOf(station);
  r.powerOn = station.SendMode() == 5;
  return r;
}

QrCodeRequest qrCodeRequestOf(const Station& station, const QFont& captionFont) {
  const QrPanel& p = station.Frame8;
  QrCodeRequest r;
  r.delivery = deliveryOf(station);
  r.text = p.Text27;
  r.caption = qrCaptionOf(p, captionFont);
  // Reads the box again because the caption's size was already raised: with "0" it is 1 by now,
  // and this test turns it back to 0.
  const auto size = wholeValue(p.Text7);
  if (!size || *size < 1) r.caption.size = 0;  // refused by the send
  r.height = heightIn(p.Text24[0]);
  r.gray = graySetting(p.Text24[1]);
  // The QR code has a fixed style, so the panel's brightness and background lists affect the logo
  // but not the code.
  r.show = logoShowOf(station, kQrStyleByte);
  r.timing = logoTimingOf(p);
  return r;
}

LogoRequest logoRequestOf(const Station& station, const QString& path) {
  const QrPanel& p = station.Frame8;
  LogoRequest r;
  r.delivery = deliveryOf(station);
  r.path = path;
  r.height = heightIn(p.Text24[0]);
  r.gray = graySetting(p.Text24[1]);
  r.show = logoShowOf(station, styleOf(p.Combo10, p.Combo11));
  r.timing = logoTimingOf(p);
  return r;
}

}  // namespace caption
