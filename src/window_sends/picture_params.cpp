/*
 * Builds a request to move and restyle a stored picture from one of two panels, and sends it on
 * the line. Each click handler first reads the station into a request and passes it by value, so
 * edits made while the send waits do not change what goes out. Both end in the same send, which
 * returns the outcome.
 */
#include "window_sends/picture_params.h"

#include <algorithm>

#include "window_model/numbers.h"

namespace caption {

namespace {

// Clamping comes before the narrowing: an index of -1 becomes 0, where the bare cast would make it
// 255.
quint8 styleOf(int brightness, int background) {
  return StyleByte(static_cast<quint8>(std::clamp(brightness, 0, 4)), static_cast<quint8>(std::clamp(background, 0, 7)));
}

PictureParamsRequest requestOf(const Station& station, const QString& x, const QString& y, quint8 style) {
  return PictureParamsRequest{targetChoiceOf(station), static_cast<quint16>(boxValue(x, 860)),
                              static_cast<quint16>(boxValue(y, 620)), style, storeOfSendMode(station.SendMode())};
}

}  // namespace

PictureParamsRequest staticPictureParamsRequestOf(const Station& station) {
  const PicturePanel& p = station.Frame12;
  return requestOf(station, p.Text22, p.Text9, styleOf(p.Combo27, p.Combo13));
}

PictureParamsRequest qrPictureParamsRequestOf(const Station& station) {
  const QrPanel& p = station.Frame8;
  return requestOf(station, p.Text14[0], p.Text14[1], styleOf(p.Combo10, p.Combo11));
}

Task<Outcome> SendPictureParams(Context& ctx, PictureParamsRequest request) {
  Task<Result> sent = onLine(ctx, [request](const SendContext& line) { return MovePicture(line, request); });
  const Result result = co_await sent;
  // Kept whatever the outcome; a result without a target leaves the former one in place.
  if (result.target) ctx.station.target = *result.target;
  co_return result.outcome;
}

Task<Outcome> ChangeStaticPictureParams(Context& ctx) { return SendPictureParams(ctx, staticPictureParamsRequestOf(ctx.station)); }

Task<Outcome> ChangeQrPictureParams(Context& ctx) { return SendPictureParams(ctx, qrPictureParamsRequestOf(ctx.station)); }

}  // namespace caption
