/*
 * Turns the message editor and its layout boxes into a scrolling or static text request, sends it,
 * and records on the station what came of it. `SendTextMessage` makes the common checks and
 * branches on the send mode. Drafts are kept and layout values saved only after the send returned.
 * `FinishTextSend` is a separate step that closes the text after its seconds and starts the
 * countdown.
 */
#include "window_sends/text_sends.h"

#include <algorithm>

#include "window_sends/picture_sends.h"
#include "window_sends/requests.h"
#include "protocol/frames.h"
#include "window_model/numbers.h"
#include "window_model/picture_panel.h"
#include "window_model/static_params.h"
#include "window_model/validation.h"
#include "window_model/auto_close_countdown.h"
#include "text/auto_close.h"
#include "text/scroll_send.h"
#include "text/static_send.h"

namespace caption {

namespace {

// `count` must be at least 1, as std::clamp needs ordered bounds. With 4 entries, index -1 gives 0
// and index 7 gives 3.
quint8 indexIn(int index, int count) { return static_cast<quint8>(std::clamp(index, 0, count - 1)); }

// An empty position box gets the fallback text of its check before a send.
void fillEmptyBox(QString& text, Box box) {
  if (text.isEmpty()) text = ruleOf(box).notNumberReset.toString();
}

// `mode` indexes both arrays directly, so it must have a slot there. The scrolling send passes
// modes below 2, the static one 2 or 3.
void keepDraft(Station& station, int mode) {
  station.EditorDraft[static_cast<size_t>(mode)] = station.RichTextBox1;
  station.DraftSent[static_cast<size_t>(mode)] = true;
}

// What the window keeps after the auto-close step was reached: the countdown belongs to `Text18`.
void keepTextResult(Station& station, const Result& result, bool autoCloseReached) {
  if (autoCloseReached && secondsIn(station.Text18) > 0) station.countdown.CountdownOnPicture = false;
  keepResult(station, result, false);
}

}  // namespace

ScrollTextRequest scrollTextRequestOf(const Station& station, int index) {
  ScrollTextRequest r;
  r.delivery = deliveryOf(station);
  r.text = station.RichTextBox1;
  // Appending wins over `Check5`: index 1 appends even while the box is ticked, and only otherwise
  // does the box choose between power-on and replace.
  r.write = index == 1 ? ScrollWrite::Append : (station.Check5 ? ScrollWrite::PowerOn : ScrollWrite::Replace);
  r.smallFont = station.SendMode() == 1;
  r.autoCloseSeconds = secondsIn(station.Text18);
  return r;
}

StaticTextRequest staticTextRequestOf(const Station& station) {
  StaticTextRequest r;
  r.delivery = deliveryOf(station);
  r.text = station.RichTextBox1;
  r.smallFont = station.SendMode() == 3;
  r.powerOn = station.Check5;
  r.layout.spacing = indexIn(station.Combo5, static_cast<int>(lineSpacingEntries().size()));
  r.layout.x = static_cast<quint16>(boxValue(station.Text4, 860));
  r.layout.y = static_cast<quint16>(boxValue(station.Text21, 620));
  r.layout.style = StyleByte(indexIn(station.Combo26, static_cast<int>(brightnessEntries().size())),
                             indexIn(station.Combo21, static_cast<int>(backgroundEntries().size())));
  r.autoCloseSeconds = secondsIn(station.Text18);
  return r;
}

Task<Result> SendTextMessage(Context& ctx, int index) {
  Station& st = ctx.station;
  if (st.Combo1 == 0)
    co_return refuse(ctx.op, Icon::Error, QStringLiteral("错误"), QStringLiteral("串口关闭，先选择串口"));
  if (isBlankMessage(st.RichTextBox1)) co_return refuseBlank(ctx.op);
  if (st.Text18.isEmpty()) st.Text18 = QStringLiteral("0");
  // Modes above 3 also leave here; the static branch returns Stopped for them, so no scrolling
  // text goes out.
  if (st.SendMode() >= 2) {
    Task<Result> staticSend = SendStaticTextMessage(ctx);
    co_return co_await staticSend;
  }

  const ScrollTextRequest request = scrollTextRequestOf(st, index);
  Task<Result> sent = onLine(ctx, [request](const SendContext& line) { return SendScrollMessage(line, request); });
  const Result result = co_await sent;
  const bool accepted = scrollTextAccepted(st.RichTextBox1);
  // Passing the text check is enough here, even when the link failed; the static branch waits for
  // `written` instead.
  if (accepted) keepDraft(st, st.SendMode());
  // A failed link counts as not having reached the auto-close step, so the countdown flag stays as
  // it is.
  keepTextResult(st, result, accepted && result.outcome != Outcome::LinkFailed);
  co_return result;
}

Task<Result> SendStaticTextMessage(Context& ctx) {
  Station& st = ctx.station;
  const int mode = st.SendMode();
  if (mode != 2 && mode != 3) co_return Result{Outcome::Stopped};
  // A text with something unsendable leaves empty position boxes empty. Otherwise they are filled
  // now, before the request reads them.
  if (unsendableMessage(st.RichTextBox1).isEmpty()) {
    fillEmptyBox(st.Text4, Box::Text4);
    fillEmptyBox(st.Text21, Box::Text21);
  }
  const StaticTextRequest request = staticTextRequestOf(st);
  Task<Result> sent = onLine(ctx, [request](const SendContext& line) { return SendStaticMessage(line, request); });
  const Result result = co_await sent;
  if (result.written) {
    keepDraft(st, mode);
    SaveStaticParams(ctx, mode);
  }
  keepTextResult(st, result, result.written && result.outcome != Outcome::LinkFailed);
  co_return result;
}

Task<void> FinishTextSend(Context& ctx) {
  Station& st = ctx.station;
  const quint16 seconds = secondsIn(st.Text18);
  // 0 seconds means no auto-close: nothing is sent and the countdown flag keeps its value.
  if (seconds == 0) co_return;
  st.countdown.CountdownOnPicture = false;
  // Target, seconds and scrolling are copied out here, so the job on the line reads nothing from
  // the station.
  const TargetChoice target = targetChoiceOf(st);
  const bool scrolling = st.SendMode() <= 1;
  Task<bool> closing = onLine(
      ctx, [target, seconds, scrolling](const SendContext& line) { return autoCloseText(line, target, seconds, scrolling); });
  const bool closed = co_await closing;
  // The mode is read again after the wait, and no countdown starts when the closing step did not
  // succeed.
  if (closed && st.SendMode() < 4) startCountdown(st, false);
}

}  // namespace caption
