/*
 * Converts the scroll settings between the panel's boxes, the hexadecimal text of GDCS.txt and a
 * ScrollParams value. Opening runs through readSavedGdcs and readGdcs, after which selectorStart
 * and openedPosition fill in what the file did not give; gdcsText and writeGdcs go the other way.
 * A selector number means the same in Combo7, scrollParamEntries and kScrollParamDefaults. The
 * file stores list indexes, so reordering a list changes what saved files mean, and readGdcs and
 * gdcsText must agree on the place of each byte.
 */
#include "window_model/scroll_params_panel.h"

#include <algorithm>

#include "window_model/numbers.h"
#include "window_model/send_mode.h"
#include "window_model/picture_panel.h"
#include "window_model/validation.h"

namespace caption {

namespace {

const QString kGdcsFile = QStringLiteral("GDCS.txt");
constexpr int kText16Max = 590;
constexpr int kText17Max = 60000;

QStringList numberEntries(int last) {
  QStringList entries;
  // `last` is included: numberEntries(45) has 46 entries, and each index equals the number shown.
  for (int i = 0; i <= last; ++i) entries.append(QString::number(i));
  return entries;
}

QStringList videoEntries() {
  return {QStringLiteral("外部视频输入"), QStringLiteral("内部视频黑屏"), QStringLiteral("内部视频蓝屏"),
          QStringLiteral("内部视频红屏"), QStringLiteral("内部视频紫屏"), QStringLiteral("内部视频绿屏"),
          QStringLiteral("内部视频青屏"), QStringLiteral("内部视频黄屏")};
}

// The byte of the two hexadecimal digits at `pos`, or std::nullopt.
std::optional<int> hexPairAt(const QString& digits, qsizetype pos) {
  // Keeps the reads below inside the text; a single digit left at the end of a cut file gives no
  // value.
  if (pos + 2 > digits.size()) return std::nullopt;
  int value = 0;
  for (qsizetype i = pos; i < pos + 2; ++i) {
    const qsizetype digit = QStringLiteral("0123456789ABCDEF").indexOf(digits[i].toUpper());
    if (digit < 0) return std::nullopt;
    // "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<int>(digit);
  }
  return value;
}

// The mask keeps the low byte, so a 16-bit value can be passed for its lower half: for 590
// (0x24E), `590 >> 8` gives "02" and 590 itself "4E".
QString hexPair(int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

quint8 selectorIndex(const Station& st, int selector) {
  // `selector` must be 0 to 8. Any other has no entries, and clamp would get an upper bound of -1
  // below its lower bound, which is undefined. An index of -1 (nothing selected) becomes 0.
  const int count = static_cast<int>(scrollParamEntries(selector).size());
  return static_cast<quint8>(std::clamp(st.Combo7[static_cast<size_t>(selector)], 0, count - 1));
}

QStringList scrollParamEntries(int selector) {
  switch (selector) {
    case 0: {
      QStringList e;
      for (int i = 1; i <= 20; ++i) e.append(QStringLiteral("%1次").arg(i));
      // From here on the index no longer follows the count: 20 times is index 19, 30 times is 20,
      // 100 times is 23 and endless scrolling is 24.
      for (int i : {30, 40, 50, 100}) e.append(QStringLiteral("%1次").arg(i));
      e.append(QStringLiteral("不停滚动"));
      return e;
    }
    case 1:
      return brightnessEntries();
    case 2:
      return backgroundEntries();
    case 3:
    case 4:
      return numberEntries(45);
    case 5: {
      QStringList e{QStringLiteral("最快")};
      // Index 0 is the fastest and 15 the slowest; between them the index equals the number shown,
      // and the mark on 8 changes only its label.
      for (int i = 1; i <= 14; ++i) e.append(i == 8 ? QStringLiteral("8(默认)") : QString::number(i));
      e.append(QStringLiteral("最慢"));
      return e;
    }
    case 6:
      return numberEntries(63);
    case 7:
      return videoEntries();
    case 8: {
      // Without the external input the colours move down by one: black is index 0 here but 1 in
      // selector 7. Indexes 7 to 18 are the switching times from 5 to 60 seconds.
      QStringList e = videoEntries().mid(1);
      for (int s = 5; s <= 60; s += 5) e.append(QStringLiteral("循环切换%1秒").arg(s));
      return e;
    }
    default:
      return {};
  }
}

QStringList scrollParamCaptions() {
  // The captions follow the panel, not the selector numbers: the second and tenth belong to the
  // text boxes Text16 and Text17, so brightness is caption 2 but selector 1.
  return {QStringLiteral("滚动次数"),       QStringLiteral("滚动垂直位置"),   QStringLiteral("字符亮度"),
          QStringLiteral("背景条效果"),     QStringLiteral("背景条上部高度"), QStringLiteral("背景条下部高度"),
          QStringLiteral("滚动速度"),       QStringLiteral("水平偏移"),       QStringLiteral("视频选择"),
          QStringLiteral("循环间歇时间(秒)"), QStringLiteral("无视频输入自动切换为")};
}

GdcsValues readGdcs(const QString& text) {
  // Line ends between the digits are dropped, so digits spread over several lines read as one run.
  const QString digits = splitLines(text).join(QString());
  GdcsValues v;
  for (int i = 0; i < kScrollSelectorCount; ++i) {
    // Selector 0 has digits 0 and 1, the position takes digits 2 to 5, and the other selectors
    // follow: selector 1 at 6, selector 8 at 20.
    const qsizetype pos = i == 0 ? 0 : 2 * i + 4;
    const auto value = hexPairAt(digits, pos);
    // An unreadable pair or an index past its list stays unset without stopping the others. For
    // selector 3, "2D" (45) is the last accepted value and "2E" is left out.
    if (value && *value < scrollParamEntries(i).size()) v.Combo7[static_cast<size_t>(i)] = *value;
  }
  const auto high = hexPairAt(digits, 2);
  const auto low = hexPairAt(digits, 4);
  if (high && low) {
    const int position = *high * 256 + *low;
    (position <= kText16Max ? v.Text16 : v.Text16AboveRange) = position;
  }
  return v;
}

QString gdcsText(const ScrollParams& p) {
  // Eleven bytes make 22 digits: the count, the position with its high byte first, then the eight
  // indexes in selector order. `save` and `pauseSeconds` are not stored.
  QString text = hexPair(p.scrollCount) + hexPair(p.verticalPosition >> 8) + hexPair(p.verticalPosition);
  for (const quint8 index : {p.brightness, p.barEffect, p.barAbove, p.barBelow, p.speed, p.horizontalOffset, p.videoSource,
                             p.noVideoSwitch})
    text += hexPair(index);
  return text;
}

QString gdcsText(const Station& st) { return gdcsText(scrollParamsOf(st)); }

GdcsValues readSavedGdcs(const SaveFiles& files) {
  const auto text = files.readText(kGdcsFile);
  // Without a readable file all values stay unset, which leads to the defaults in selectorStart.
  return text ? readGdcs(*text) : GdcsValues{};
}

bool writeGdcs(const SaveFiles& files, const ScrollParams& params) { return files.writeText(kGdcsFile, gdcsText(params)); }

QString openedPosition(Operator& op, const GdcsValues& saved, const QString& current) {
  if (saved.Text16) return QString::number(*saved.Text16);
  // The file held no readable position at all, so the box keeps its text.
  if (!saved.Text16AboveRange) return current;
  QString text = QString::number(*saved.Text16AboveRange);  // checked as if typed: the message once, then the fallback
  validateBox(op, Box::Text16, text);
  return text;
}

int selectorStart(const GdcsValues& saved, int selector) {
  const auto i = static_cast<size_t>(selector);
  return saved.Combo7[i].value_or(kScrollParamDefaults[i]);
}

ScrollParams scrollParamsOf(const Station& st) {
  ScrollParams p;
  // selectorIndex brings each index into its list, so a selector with nothing chosen is sent as
  // its first entry.
  p.scrollCount = selectorIndex(st, 0);
  p.verticalPosition = static_cast<quint16>(boxValue(st.Text16, kText16Max));
  p.brightness = selectorIndex(st, 1);
  p.barEffect = selectorIndex(st, 2);
  p.barAbove = selectorIndex(st, 3);
  p.barBelow = selectorIndex(st, 4);
  p.speed = selectorIndex(st, 5);
  p.horizontalOffset = selectorIndex(st, 6);
  p.videoSource = selectorIndex(st, 7);
  p.noVideoSwitch = selectorIndex(st, 8);
  p.save = st.Check6;
  p.pauseSeconds = static_cast<quint16>(boxValue(st.Text17, kText17Max));  // 32768..60000 as unsigned
  return p;
}

ScrollParams openedScrollParams(Operator& op, const SaveFiles& files) {
  // A local station is filled and converted by the same functions as the real one, so the
  // operator's own boxes are not touched.
  Station panel;  // the boxes as the window starts
  const GdcsValues saved = readSavedGdcs(files);
  for (size_t i = 0; i < panel.Combo7.size(); ++i) panel.Combo7[i] = selectorStart(saved, static_cast<int>(i));
  panel.Text16 = openedPosition(op, saved, panel.Text16);
  // scrollParamsOf copies this into `save`, so it must be set before the conversion.
  panel.Check6 = true;
  return scrollParamsOf(panel);
}

void OpenScrollParams(Context& ctx) {
  Station& st = ctx.station;
  st.HelpTopic = 1;
  st.Label12 = scrollParamCaptions();
  PanelState& p = st.panels;
  // Frame15 takes the place of these three panels.
  p.Frame12 = false;
  p.Frame4 = false;
  p.Frame8 = false;
  p.Frame15 = true;
  // The file has neither the pause nor the save mark, so Text17 and Check6 keep what they hold.
  const GdcsValues saved = readSavedGdcs(ctx.files);
  for (size_t i = 0; i < st.Combo7.size(); ++i) st.Combo7[i] = selectorStart(saved, static_cast<int>(i));
  st.Text16 = openedPosition(ctx.op, saved, st.Text16);
}

void CloseScrollParams(Context& ctx) {
  // Cleared first, so that ApplySendMode runs with this panel already closed.
  ctx.station.panels.Frame15 = false;
  ApplySendMode(ctx);
}

}  // namespace caption
