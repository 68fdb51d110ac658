/*
 * Checks the text of the input boxes against one table row per box and puts a fallback text in
 * place of a refused one. `validateBox` is the entry that talks to the operator; it relies on
 * `checkBox`, which finds the row through `ruleOf` and only returns a verdict. Each row carries
 * two messages and two fallbacks, one pair for text that is not an acceptable number and one for a
 * number beyond the limit. Each fallback must itself pass the check, or setting it would raise a
 * new message.
 */
#include "window_model/validation.h"

#include <array>

#include "window_model/numbers.h"

namespace caption {

namespace {

// These messages are shared by several rows of the table; a message used by one row is written in
// that row.
constexpr QStringView kDigits650 = u"输入应为-650～650之间的十进制数字";
constexpr QStringView kRange650 = u"数值应在-650～650之间";
constexpr QStringView kNumberWanted = u"输入应为数字";
constexpr QStringView kBeyondLimit = u"超过极限值";
constexpr QStringView kTimeNumber = u"定时时间必须为十进制数";
constexpr QStringView kTimeRange = u"定时时间不能大于60000秒(16.6小时)";
constexpr QStringView kSquare310 = u"字符原形最大点阵不能超过310*310，最大像素不能超过96256";

using K = RuleKind;

// Box, name, kind, not-a-number message and fallback, limit, out-of-range message and
// fallback, empty refused.
const std::array<BoxRule, 19> kRules{{
    {Box::Text1, u"Text1", K::Whole, u"地址码必须为0-255的十进制数", u"0", 255,
     u"地址码不能大于255", u"0", false},
    {Box::Text8_0, u"Text8(0)", K::Whole, u"地址码必须为0-254的十进制数", u"0", 255,
     u"地址码不能大于255", u"0", false},
    {Box::Text4, u"Text4", K::Whole, kNumberWanted, u"3", 860, kBeyondLimit, u"800", false},
    {Box::Text21, u"Text21", K::Whole, kNumberWanted, u"70", 620,
     u"Pal制式时，垂直位置的取值范围最大值为620，Ntsc制式时，取值范围最大值为520", u"70", false},
    {Box::Text18, u"Text18", K::Whole, kTimeNumber, u"0", 60000, kTimeRange, u"0", false},
    {Box::Text16, u"Text16", K::Whole, kNumberWanted, u"70", 590,
     u"Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490", u"70", false},
    {Box::Text17, u"Text17", K::Whole, u"循环间隔时间必须为0-60000的十进制数", u"0", 60000,
     u"循环间隔时间不能大于60000秒(16.6小时)", u"0", false},
    {Box::Text12, u"Text12", K::Square, kNumberWanted, u"32", 265216,
     u"字符原形最大点阵不能超过512*512，最大像素不能超过265216", u"32", false},
    {Box::Text22, u"Text22", K::Whole, kNumberWanted, u"3", 860, kBeyondLimit, u"800", false},
    {Box::Text9, u"Text9", K::Whole, kNumberWanted, u"70", 620,
     u"Pal制式取值范围最大值为620，Ntsc制式取值范围最大值为520", u"70", false},
    {Box::Text5, u"Text5", K::Square, kNumberWanted, u"32", 96256, kSquare310, u"32", false},
    {Box::Text23, u"Text23", K::Signed, kDigits650, u"", 650, kRange650, u"", false},
    {Box::Text15, u"Text15", K::Whole, kTimeNumber, u"0", 60000, kTimeRange, u"0", false},
    {Box::Text14_0, u"Text14(0)", K::Whole, kNumberWanted, u"3", 860, kBeyondLimit, u"800", false},
    {Box::Text14_1, u"Text14(1)", K::Whole, kNumberWanted, u"100", 620, kBeyondLimit, u"500", false},
    {Box::Text7, u"Text7", K::Signed, kDigits650, u"", 650, kRange650, u"", false},
    {Box::Text24_0, u"Text24(0)", K::Square, kNumberWanted, u"32", 96256, kSquare310, u"32", false},
    {Box::Text24_1, u"Text24(1)", K::Signed, kDigits650, u"", 650, kRange650, u"", false},
    {Box::Form2Text1, u"Form2.Text1", K::Whole, u"数值必须为0-62的十进制数", u"0", 62,
     u"数值不能大于62", u"0", true},
}};

// Copies both views into strings, so the result owns its text.
CheckResult refuse(QStringView message, QStringView reset) {
  return CheckResult{false, message.toString(), reset.toString()};
}

bool isSignOrDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-');
}

// A text that is not a number in a signed box: let through a sign or digit typed first when
// the rest is a number (or there is no rest), so a negative value can be typed.
CheckResult checkSignedTyping(const BoxRule& rule, const QString& text) {
  // `text` must not be empty, as `front()` needs a character; `checkBox` handles the empty text
  // before it calls this. A lone "-" passes, while "5x" is refused because "x" is not a number.
  if (isSignOrDigit(text.front()) && (text.size() == 1 || parseNumber(text.mid(1))))
    return CheckResult{};
  return refuse(rule.notNumberMessage, rule.notNumberReset);
}

}  // namespace

const BoxRule& ruleOf(Box box) {
  for (const BoxRule& rule : kRules)
    if (rule.box == box) return rule;
  return kRules.front();  // unreachable: every Box has a row
}

CheckResult checkBox(Box box, const QString& text) {
  const BoxRule& rule = ruleOf(box);
  // An emptied box is normally accepted, so it can be cleared before new digits are typed. Only
  // the `Form2Text1` row refuses it.
  if (text.isEmpty())
    return rule.refuseEmpty ? refuse(rule.notNumberMessage, rule.notNumberReset) : CheckResult{};

  const auto real = parseNumber(text);
  if (rule.kind == RuleKind::Signed) {
    if (!real) return checkSignedTyping(rule, text);
    const double limit = static_cast<double>(rule.limit);
    // Both ends are allowed, and the value is compared before any rounding: 650 passes, 650.5 does
    // not.
    if (*real < -limit || *real > limit) return refuse(rule.rangeMessage, rule.rangeReset);
    return CheckResult{};
  }

  // A negative number gets the not-a-number message and fallback here, not the range ones: "-1" in
  // `Text4` resets the box to "3".
  if (!real || *real < 0) return refuse(rule.notNumberMessage, rule.notNumberReset);
  const auto whole = wholeValue(text);  // 0 .. 2^31 here: beyond 32 bits is clamped above
  if (!whole) return refuse(rule.notNumberMessage, rule.notNumberReset);
  // For a `Square` box the limit applies to the side multiplied by itself. In `Text5`, 310 gives
  // 96100 and passes the limit of 96256; 311 gives 96721 and is refused.
  const qint64 tested = rule.kind == RuleKind::Square ? *whole * *whole : *whole;
  if (tested > rule.limit) return refuse(rule.rangeMessage, rule.rangeReset);
  return CheckResult{};
}

bool validateBox(Operator& op, Box box, QString& text) {
  // An accepted text is left exactly as typed. In `Text4`, "900" shows the limit message and
  // becomes "800", while "abc" shows the number message and becomes "3".
  const CheckResult result = checkBox(box, text);
  if (result.ok) return true;
  tell(op, Icon::Error, QStringLiteral("错误"), result.message);
  text = result.reset;  // the fallback passes the check again, so setting it shows nothing
  return false;
}

}  // namespace caption
