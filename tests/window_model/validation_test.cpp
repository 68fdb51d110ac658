// The entry boxes' checks: every box, its accept and refuse edges, messages and fallbacks.
#include <gtest/gtest.h>

#include "window_model/validation.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// One row of the table: a text typed into a box and the verdict checkBox must give. Accepted rows
// leave message and reset as "" because the table test compares those two only for refused rows.
struct Case {
  Box box;
  const char* text;
  bool ok;
  const char* message;  // expected when refused
  // The text the box takes after a refusal. For Text23, Text7 and Text24_1 the "" is a real
  // expectation: a refused text leaves those boxes empty.
  const char* reset;
};

// This list is kept by hand and nothing ties it to kCases. A box left out here would miss the
// empty-text check and the check of its rule's fallbacks, so a new box needs an entry here as well
// as rows in the table.
const Box kAllBoxes[] = {Box::Text1,    Box::Text8_0,  Box::Text4,    Box::Text21,  Box::Text18,
                         Box::Text16,   Box::Text17,   Box::Text12,   Box::Text22,  Box::Text9,
                         Box::Text5,    Box::Text23,   Box::Text15,   Box::Text14_0, Box::Text14_1,
                         Box::Text7,    Box::Text24_0, Box::Text24_1, Box::Form2Text1};

// Two names of equal length keep the verdict column of the table aligned.
constexpr bool OK = true;
constexpr bool NO = false;

// clang-format off
const Case kCases[] = {
    // Text1: the specified address 0..255.
    {Box::Text1, "0", OK, "", ""},
    {Box::Text1, "255", OK, "", ""},
    {Box::Text1, " 12 ", OK, "", ""},
    {Box::Text1, "254.5", OK, "", ""},  // half to even: 254
    {Box::Text1, "256", NO, "地址码不能大于255", "0"},
    {Box::Text1, "255.5", NO, "地址码不能大于255", "0"},  // half to even: 256
    {Box::Text1, "99999999999", NO, "地址码不能大于255", "0"},
    {Box::Text1, "1E400", NO, "地址码不能大于255", "0"},
    {Box::Text1, "-1", NO, "地址码必须为0-255的十进制数", "0"},
    {Box::Text1, "-0.4", NO, "地址码必须为0-255的十进制数", "0"},
    {Box::Text1, "-99999999999", NO, "地址码必须为0-255的十进制数", "0"},
    {Box::Text1, "abc", NO, "地址码必须为0-255的十进制数", "0"},
    {Box::Text1, "1 2", NO, "地址码必须为0-255的十进制数", "0"},
    // Text8(0): the list's code box accepts 255 (adding refuses it later).
    {Box::Text8_0, "255", OK, "", ""},
    {Box::Text8_0, "256", NO, "地址码不能大于255", "0"},
    {Box::Text8_0, "-1", NO, "地址码必须为0-254的十进制数", "0"},
    {Box::Text8_0, "1a", NO, "地址码必须为0-254的十进制数", "0"},
    // Position boxes: upper limits, and a value below 0 refused with the not-a-number text.
    {Box::Text4, "860", OK, "", ""},
    {Box::Text4, "861", NO, "超过极限值", "800"},
    {Box::Text4, "x", NO, "输入应为数字", "3"},
    {Box::Text4, "-1", NO, "输入应为数字", "3"},
    {Box::Text21, "620", OK, "", ""},
    {Box::Text21, "621", NO, "Pal制式时，垂直位置的取值范围最大值为620，Ntsc制式时，取值范围最大值为520", "70"},
    {Box::Text21, "-5", NO, "输入应为数字", "70"},
    {Box::Text21, "..", NO, "输入应为数字", "70"},
    {Box::Text16, "590", OK, "", ""},
    {Box::Text16, "591", NO, "Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490", "70"},
    {Box::Text16, "-1", NO, "输入应为数字", "70"},
    {Box::Text22, "860", OK, "", ""},
    {Box::Text22, "861", NO, "超过极限值", "800"},
    {Box::Text22, "-1", NO, "输入应为数字", "3"},
    {Box::Text9, "620", OK, "", ""},
    {Box::Text9, "621", NO, "Pal制式取值范围最大值为620，Ntsc制式取值范围最大值为520", "70"},
    {Box::Text9, "q", NO, "输入应为数字", "70"},
    {Box::Text14_0, "860", OK, "", ""},
    {Box::Text14_0, "861", NO, "超过极限值", "800"},
    {Box::Text14_0, "-1", NO, "输入应为数字", "3"},
    {Box::Text14_1, "620", OK, "", ""},
    {Box::Text14_1, "621", NO, "超过极限值", "500"},
    {Box::Text14_1, "x", NO, "输入应为数字", "100"},
    // Times: 0..60000; beyond 32 bits is above the limit; below 0 is refused.
    {Box::Text18, "60000", OK, "", ""},
    {Box::Text18, "60001", NO, "定时时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text18, "99999999999", NO, "定时时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text18, "2147483648", NO, "定时时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text18, "ten", NO, "定时时间必须为十进制数", "0"},
    {Box::Text18, "-1", NO, "定时时间必须为十进制数", "0"},
    {Box::Text15, "60000", OK, "", ""},
    {Box::Text15, "60001", NO, "定时时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text15, "99999999999", NO, "定时时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text15, "5s", NO, "定时时间必须为十进制数", "0"},
    {Box::Text17, "60000", OK, "", ""},
    {Box::Text17, "60000.5", OK, "", ""},  // half to even: 60000
    {Box::Text17, "60001", NO, "循环间隔时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text17, "99999999999", NO, "循环间隔时间不能大于60000秒(16.6小时)", "0"},
    {Box::Text17, "x", NO, "循环间隔时间必须为0-60000的十进制数", "0"},
    {Box::Text17, "-30", NO, "循环间隔时间必须为0-60000的十进制数", "0"},
    // Squared boxes: the square of the whole value, without overflow.
    {Box::Text12, "514", OK, "", ""},        // 264196
    {Box::Text12, "514.5", OK, "", ""},      // half to even: 514
    {Box::Text12, "515", NO, "字符原形最大点阵不能超过512*512，最大像素不能超过265216", "32"},  // 265225
    {Box::Text12, "99999999999", NO, "字符原形最大点阵不能超过512*512，最大像素不能超过265216", "32"},
    {Box::Text12, "3037000500", NO, "字符原形最大点阵不能超过512*512，最大像素不能超过265216", "32"},
    {Box::Text12, "-514", NO, "输入应为数字", "32"},
    {Box::Text12, "abc", NO, "输入应为数字", "32"},
    {Box::Text5, "310", OK, "", ""},         // 96100
    {Box::Text5, "311", NO, "字符原形最大点阵不能超过310*310，最大像素不能超过96256", "32"},  // 96721
    {Box::Text5, "65536", NO, "字符原形最大点阵不能超过310*310，最大像素不能超过96256", "32"},
    {Box::Text5, "abc", NO, "输入应为数字", "32"},
    {Box::Text5, "-1", NO, "输入应为数字", "32"},
    {Box::Text24_0, "310", OK, "", ""},
    {Box::Text24_0, "311", NO, "字符原形最大点阵不能超过310*310，最大像素不能超过96256", "32"},
    {Box::Text24_0, "-310", NO, "输入应为数字", "32"},
    // Signed boxes: real value -650..650, a sign may be typed first.
    {Box::Text23, "-", OK, "", ""},
    {Box::Text23, "+", OK, "", ""},
    {Box::Text23, "-650", OK, "", ""},
    {Box::Text23, "650", OK, "", ""},
    {Box::Text23, "- 5", OK, "", ""},  // not a number, but what follows the sign is
    {Box::Text23, "--5", OK, "", ""},  // likewise let through: the rule looks only past the first
    {Box::Text23, "-651", NO, "数值应在-650～650之间", ""},
    {Box::Text23, "650.5", NO, "数值应在-650～650之间", ""},  // the real value, not rounded
    {Box::Text23, "1E999", NO, "数值应在-650～650之间", ""},
    {Box::Text23, "1a", NO, "输入应为-650～650之间的十进制数字", ""},
    {Box::Text23, "a", NO, "输入应为-650～650之间的十进制数字", ""},
    {Box::Text23, "-x", NO, "输入应为-650～650之间的十进制数字", ""},
    {Box::Text23, " -", NO, "输入应为-650～650之间的十进制数字", ""},
    {Box::Text23, "-.", NO, "输入应为-650～650之间的十进制数字", ""},
    {Box::Text7, "+", OK, "", ""},
    {Box::Text7, "-12.5", OK, "", ""},
    {Box::Text7, "651", NO, "数值应在-650～650之间", ""},
    {Box::Text7, "x1", NO, "输入应为-650～650之间的十进制数字", ""},
    {Box::Text24_1, "-650.0", OK, "", ""},
    {Box::Text24_1, "-650.1", NO, "数值应在-650～650之间", ""},
    {Box::Text24_1, "5x", NO, "输入应为-650～650之间的十进制数字", ""},
    // Form2's address box: 0..62, an empty box refused too.
    {Box::Form2Text1, "0", OK, "", ""},
    {Box::Form2Text1, "62", OK, "", ""},
    {Box::Form2Text1, "63", NO, "数值不能大于62", "0"},
    {Box::Form2Text1, "62.5", OK, "", ""},  // half to even: 62
    {Box::Form2Text1, "63.5", NO, "数值不能大于62", "0"},
    {Box::Form2Text1, "-1", NO, "数值必须为0-62的十进制数", "0"},
    {Box::Form2Text1, "", NO, "数值必须为0-62的十进制数", "0"},
    {Box::Form2Text1, "x", NO, "数值必须为0-62的十进制数", "0"},
};
// clang-format on

QString label(Box box, const QString& text) {
  // Names the box and its text in failure output. The quotes make an empty text, or one with
  // blanks such as " 12 ", visible.
  return ruleOf(box).name.toString() + QStringLiteral(" \"") + text + QStringLiteral("\"");
}

}  // namespace

// Runs the whole table through checkBox, then tries an empty text on the main window's boxes,
// which the table has no rows for.
TEST(Validation, EveryBoxAcceptsAndRefusesAtItsEdges) {
  for (const Case& c : kCases) {
    // The literals are decoded as UTF-8 on both sides of the comparison, since the expected
    // messages are Chinese and another decoding would make them differ.
    const QString text = QString::fromUtf8(c.text);
    const CheckResult r = checkBox(c.box, text);
    // The trace lasts to the end of the loop body, so it has to stand before the expectations for
    // a failure to name its row.
    SCOPED_TRACE(label(c.box, text).toStdString());
    EXPECT_EQ(r.ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.message, QString::fromUtf8(c.message));
      EXPECT_EQ(r.reset, QString::fromUtf8(c.reset));
    }
  }
  // An emptied box of the main window is accepted silently.
  for (const Box box : kAllBoxes) {
    // Form2Text1 is the exception: it refuses an empty text, which its "" row in the table covers.
    if (box == Box::Form2Text1) continue;
    EXPECT_TRUE(checkBox(box, QString()).ok) << label(box, QString()).toStdString();
  }
}

// A fallback that its own box refused would only bring up the next error. For example, Text4
// refuses "861" and falls back to "800", which lies under its limit of 860.
TEST(Validation, EveryFallbackPassesItsOwnCheck) {
  for (const Case& c : kCases) {
    const CheckResult r = checkBox(c.box, QString::fromUtf8(c.text));
    if (!r.ok) {
      EXPECT_TRUE(checkBox(c.box, r.reset).ok) << label(c.box, r.reset).toStdString();
    }
  }
  // The first loop sees only the fallbacks that some row triggers. This one reads both from the
  // rule itself, so it covers every listed box whatever rows the table has.
  for (const Box box : kAllBoxes) {
    const BoxRule& rule = ruleOf(box);
    // If the lookup returned another box's rule, the two checks below would test the wrong
    // fallbacks, so the rule must carry the box that was asked for.
    EXPECT_EQ(rule.box, box);
    // An empty fallback passes in the signed boxes because they accept an empty text. Form2Text1
    // refuses one, so its fallback has to be a number, "0".
    EXPECT_TRUE(checkBox(box, rule.notNumberReset.toString()).ok) << label(box, rule.notNumberReset.toString()).toStdString();
    // The two fallbacks can differ, so each is checked: Text14_1 takes "500" above its limit but
    // "100" for a text that is not a number.
    EXPECT_TRUE(checkBox(box, rule.rangeReset.toString()).ok) << label(box, rule.rangeReset.toString()).toStdString();
  }
}

// Covers validateBox, which acts on the verdict: it shows the message through the operator and
// overwrites the caller's text. One operator serves all the steps, so its message count grows from
// step to step.
TEST(Validation, ARefusedTextShowsTheErrorBoxAndTakesTheFallback) {
  RecordingOperator op;
  QString text = QStringLiteral("abc");
  EXPECT_FALSE(validateBox(op, Box::Text5, text));
  EXPECT_EQ(text, QStringLiteral("32"));
  // An ASSERT, because the next line indexes the list and must not run on an empty one.
  ASSERT_EQ(op.messages.size(), 1);
  // Compared whole once, to pin the icon, title and buttons too. The later steps compare only the
  // text.
  EXPECT_EQ(op.messages[0].message,
            (Message{Icon::Error, QStringLiteral("错误"), QStringLiteral("输入应为数字"), Buttons::Ok, Answer::Ok}));

  // One below the lower limit of -650, so the range message is expected and the box is left empty.
  text = QStringLiteral("-651");
  EXPECT_FALSE(validateBox(op, Box::Text23, text));
  EXPECT_EQ(text, QString());
  ASSERT_EQ(op.messages.size(), 2);
  EXPECT_EQ(op.messages[1].message.text, QStringLiteral("数值应在-650～650之间"));

  // A lone sign must stay as typed, or a negative number could not be entered one character at a
  // time.
  text = QStringLiteral("-");
  EXPECT_TRUE(validateBox(op, Box::Text23, text));
  EXPECT_EQ(text, QStringLiteral("-"));
  // An empty text in a main window box is accepted and stays empty; no "0" is filled in.
  text = QString();
  EXPECT_TRUE(validateBox(op, Box::Text18, text));
  EXPECT_EQ(text, QString());
  EXPECT_EQ(op.messages.size(), 2);  // accepted texts show nothing

  // The same empty text in Form2Text1 is refused with the not-a-number message and replaced by
  // "0".
  text = QString();
  EXPECT_FALSE(validateBox(op, Box::Form2Text1, text));
  EXPECT_EQ(text, QStringLiteral("0"));
  ASSERT_EQ(op.messages.size(), 3);
  EXPECT_EQ(op.messages[2].message.text, QStringLiteral("数值必须为0-62的十进制数"));
}
