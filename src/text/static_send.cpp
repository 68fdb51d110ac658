#include "text/static_send.h"

#include <algorithm>

#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "station/numbers.h"
#include "station/picture_panel.h"
#include "station/static_params.h"
#include "station/validation.h"
#include "text/auto_close.h"
#include "send/verify.h"

namespace caption {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Step 3 of the layout: a CR (with the LF after it) starts a new line; any other character
// counts one, and a line already holding `perLine` characters is broken before it.
QString wrapLines(const QString& text, int perLine) {
  QString out;
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == QLatin1Char('\r')) {
      out += kCrLf;
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;  // a lone CR keeps what follows
      count = 0;
      continue;
    }
    if (++count > perLine) {
      out += kCrLf;
      count = 1;
    }
    out += ch;
  }
  return out;
}

// Ends the writes of a send: the link's fault if one broke the port, else the notice.
Outcome finishStaticWrites(Context& ctx) {
  if (const int fault = ctx.link.fault(); fault != 0) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    ctx.link.ReportLinkError(fault);
    return Outcome::LinkFailed;
  }
  ctx.op.setMainWindowEnabled(false);
  ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
  ctx.op.setMainWindowEnabled(true);
  ctx.link.CloseLink();
  return Outcome::Done;
}

// An empty position box gets the fallback text of its check before a send.
void fillEmptyBox(QString& text, Box box) {
  if (text.isEmpty()) text = ruleOf(box).notNumberReset.toString();
}

quint8 indexIn(int index, int count) { return static_cast<quint8>(std::clamp(index, 0, count - 1)); }

}  // namespace

StaticFont staticFontOf(int mode) {
  if (mode == 3) return StaticFont{24, 32, 128, 4};
  return StaticFont{16, 48, 288, 6};
}

StaticLayout layoutStatic(const QString& text, const StaticFont& font, int spacing) {
  QString t = text;
  if (t.size() > 1 && t.endsWith(kCrLf)) t.chop(2);
  const QString twoBreaks = kCrLf + kCrLf;
  t.replace(twoBreaks, kCrLf);
  t.replace(twoBreaks, kCrLf);

  StaticLayout layout;
  layout.text = wrapLines(t, font.perLine);
  const QStringList lines = layout.text.split(kCrLf);
  layout.lines = static_cast<int>(lines.size());
  for (const QString& line : lines) layout.width = std::max(layout.width, static_cast<int>(line.size()));
  const qint64 breaks = layout.lines - 1;
  layout.scanLines = qint64{layout.lines} * font.cellHeight + qint64{spacing} * breaks;
  layout.dotBytes = qint64{layout.lines} * font.cellBytes * layout.width +
                    qint64{layout.width} * spacing * font.rowBytes * breaks;
  return layout;
}

QString LayoutStaticText(Context& ctx, const QString& text) {
  const Station& st = ctx.station;
  const StaticLayout layout =
      layoutStatic(text, staticFontOf(st.SendMode()), indexIn(st.Combo5, static_cast<int>(lineSpacingEntries().size())));
  if (layout.scanLines > kScreenScanLines)
    showError(ctx, QString(), QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距"));
  if (layout.dotBytes > kDotBufferBytes) {
    showError(ctx, QString(), QStringLiteral("输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距"));
    return {};
  }
  return layout.text;
}

QByteArray EncodeStaticText(const QString& text) {
  QString t = text;
  t.replace(kCrLf, QString(QChar(0x3105)));  // ㄅ, code A8 C5
  qsizetype end = t.size();
  while (end > 0 && (t[end - 1] == QLatin1Char(' ') || t[end - 1] == QLatin1Char('\r') || t[end - 1] == QLatin1Char('\n')))
    --end;
  if (end == 0) end = t.size();  // a text made only of blanks is kept whole

  QByteArray codes;
  for (qsizetype i = 0; i < end; ++i) {
    const qsizetype units = (t[i].isHighSurrogate() && i + 1 < end) ? 2 : 1;
    const QByteArray one = EncodeScrollText(t.mid(i, units));
    codes += one == QByteArray("\xA8\xC5") ? QByteArray(1, '\xFF') : one;
    i += units - 1;
  }
  return codes;
}

Outcome SendStaticText(Context& ctx, const AddressTarget& target, const QString& laidOut, bool powerOn) {
  const Station& st = ctx.station;
  const QByteArray codes = EncodeStaticText(laidOut);
  StaticTextFields fields;
  fields.font = st.SendMode() == 3 ? 1 : 0;
  fields.lineSpacing = indexIn(st.Combo5, static_cast<int>(lineSpacingEntries().size()));
  fields.horizontalOffset = static_cast<quint16>(boxValue(st.Text4, 860));
  fields.verticalPosition = static_cast<quint16>(boxValue(st.Text21, 620));
  fields.style = StyleByte(indexIn(st.Combo26, static_cast<int>(brightnessEntries().size())),
                           indexIn(st.Combo21, static_cast<int>(backgroundEntries().size())));
  fields.codeBytes = static_cast<quint16>(codes.size());  // at most a few thousand: the buffer check
  fields.powerOn = powerOn;
  fields.autoCloseSeconds = secondsIn(st.Text18);

  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  ctx.link.SendBytes(StaticTextFrame(target, fields));
  ctx.clock().sleepMs(5);
  ctx.link.SendBytes(StaticTextBlock(codes));
  return finishStaticWrites(ctx);
}

Outcome SendStaticTextMessage(Context& ctx) {
  Station& st = ctx.station;
  const int mode = st.SendMode();
  if (mode != 2 && mode != 3) return Outcome::Stopped;
  if (!checkSendable(ctx, st.RichTextBox1)) return Outcome::Stopped;
  fillEmptyBox(st.Text4, Box::Text4);
  fillEmptyBox(st.Text21, Box::Text21);

  if (!ResolveAddressTarget(ctx)) {
    ctx.op.hideNotice();
    return Outcome::Stopped;
  }
  if (!ctx.link.OpenLink()) {
    ctx.op.hideNotice();
    return Outcome::LinkFailed;
  }
  const QString laidOut = LayoutStaticText(ctx, st.RichTextBox1);
  if (laidOut.isEmpty()) {
    ctx.op.hideNotice();
    ctx.link.CloseLink();
    return Outcome::Stopped;
  }
  ShowBusyNotice(ctx, QStringLiteral("正在发送 …"));
  const Outcome sent = SendStaticText(ctx, st.target, laidOut, st.Check5);

  st.EditorDraft[static_cast<size_t>(mode)] = st.RichTextBox1;
  SaveStaticParams(ctx, mode);
  st.DraftSent[static_cast<size_t>(mode)] = true;
  if (sent == Outcome::LinkFailed) return sent;
  bool linkFailed = false;
  TestOK(ctx, &linkFailed);
  if (linkFailed) return Outcome::LinkFailed;  // no auto-close on a line that is gone
  FinishTextSend(ctx);
  return sent;
}

}  // namespace caption
