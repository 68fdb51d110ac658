// The checks of the numeric entry boxes with any text (the input as UTF-8, and as UTF-16 code
// units so that lone surrogates and odd characters reach them too). For every box: a refused
// text comes with a message and a fallback, and the fallback itself passes the same check.

#include "fuzz_support.h"
#include "window_model/validation.h"

CAPTION_FUZZ_CORE_APP()

namespace {

void checkAllBoxes(const QString& text) {
  using namespace caption;
  for (int b = static_cast<int>(Box::Text1); b <= static_cast<int>(Box::Form2Text1); ++b) {
    const auto box = static_cast<Box>(b);
    if (ruleOf(box).box != box) std::abort();
    const CheckResult result = checkBox(box, text);
    if (!result.ok && (result.message.isEmpty() || !checkBox(box, result.reset).ok)) std::abort();

    fuzz::NullOperator op;
    QString edited = text;
    const bool accepted = validateBox(op, box, edited);
    if (accepted != result.ok || (accepted ? edited != text : edited != result.reset)) std::abort();
    if (op.boxes != (accepted ? 0 : 1)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = caption::fuzz::bytesOf(data, size);
  checkAllBoxes(QString::fromUtf8(input));
  checkAllBoxes(QString(reinterpret_cast<const QChar*>(input.constData()), input.size() / 2));
  return 0;
}
