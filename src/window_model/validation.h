#pragma once
// The checks of the numeric entry boxes: one rule per box, run on every change of its text
// (typed, pasted, deleted, or filled from a settings file). A refused text gets an error box
// and the box's fallback text, which passes the same check, so a box that readers see holds
// either an accepted text or its fallback.

#include <QString>
#include <QStringView>

#include "link/operator.h"

namespace caption {

// The checked boxes. `Form2Text1` is the address box of the secondary window; `Text24(2)` and
// `Text24(3)` have no check and are not listed. `Text8_0` is checked when `Text8(0)` or
// `Text8(1)` changes.
enum class Box {
  Text1, Text8_0, Text4, Text21, Text18, Text16, Text17, Text12, Text22, Text9, Text5, Text23,
  Text15, Text14_0, Text14_1, Text7, Text24_0, Text24_1, Form2Text1
};

// How a box's number is tested.
enum class RuleKind {
  Whole,   // whole value (half to even) in 0..limit
  Square,  // square of the whole value in 0..limit (computed in 64 bits, never overflows)
  Signed,  // real value in -limit..limit; a sign typed before the digits is let through
};

// One row of the rule table. Texts are the messages and fallbacks shown to the operator.
struct BoxRule {
  Box box;
  QStringView name;              // "Text1", "Text8(0)", "Form2.Text1"
  RuleKind kind;
  QStringView notNumberMessage;  // not a number, or (Whole/Square) a value below 0
  QStringView notNumberReset;
  qint64 limit;                  // upper limit of the whole value, of its square, or |real value|
  QStringView rangeMessage;
  QStringView rangeReset;
  bool refuseEmpty;              // only Form2's address box refuses an empty text
};

// The rule of one box (every Box has exactly one).
const BoxRule& ruleOf(Box box);

struct CheckResult {
  bool ok = true;
  QString message;  // the error box's text when !ok
  QString reset;    // the fallback text the box takes when !ok
};

// Pure check of `text` as the content of `box`. Whole and Square boxes refuse a number whose
// real value is below 0 with their not-a-number message; a value too large for 32 bits counts
// as above every limit.
CheckResult checkBox(Box box, const QString& text);

// The change handler's work: checks `text`; when refused, shows the message (error icon,
// title "错误", OK button) and replaces `text` by the fallback. True when `text` was accepted
// as it was.
bool validateBox(Operator& op, Box box, QString& text);

}  // namespace caption
