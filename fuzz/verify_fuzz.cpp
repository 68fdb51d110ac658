// The delivery check (`TestOK`) reading the devices' answers to the 0xD2 query from the input.
// Input: byte 0 picks the address mode and the number of targets, the next bytes are the target
// addresses; then, for each query in turn, one script entry: a delay in ms, a count n (0..7) and
// n answer bytes placed on the line that long after the query. A query without an entry is
// answered by nothing. The failure list may hold only the queried addresses, each with "," or ", ".

#include "fuzz_support.h"
#include "protocol/bytes.h"
#include "window_sends/requests.h"
#include "send/verify.h"

#include <QRegularExpression>
#include <QSet>

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  const QByteArray input = fuzz::bytesOf(data, size);
  if (input.isEmpty()) return 0;
  fuzz::StationRig rig;
  Station& st = rig.station;
  st.Combo1 = 1;
  st.Check1 = true;

  const auto control = static_cast<quint8>(input[0]);
  const int targets = 1 + (control >> 1) % 8;
  qsizetype pos = 1;
  QSet<QString> asked;
  if (control & 1) {
    st.Option2 = AddressMode::Queue;
    for (int i = 0; i < targets && pos < input.size(); ++i, ++pos) {
      const QString code = QString::number(static_cast<quint8>(input[pos]) % 255);
      st.ListView1.append(DeviceRow{code, QString(), true});
      asked.insert(code);
    }
  } else {
    st.Option2 = AddressMode::Specified;
    const int address = pos < input.size() ? static_cast<quint8>(input[pos++]) : 0;
    st.Text1 = QString::number(address);
    asked.insert(st.Text1);
  }

  rig.line.onWrite = [&](const QByteArray& bytes, qint64 atMs) {
    if (bytes.size() != 4 || static_cast<quint8>(bytes[3]) != 0xD2 || pos + 2 > input.size()) return;
    const qint64 delay = static_cast<quint8>(input[pos]);
    const qsizetype count = static_cast<quint8>(input[pos + 1]) % 8;
    pos += 2;
    rig.line.deliver(input.mid(pos, count), atMs + delay);
    pos += count;
  };

  const QString failures = doneValue(TestOK(rig.ctx));
  static const QRegularExpression entry(QStringLiteral("^(\\d{1,3}),( ?)"));
  QString rest = failures;
  while (!rest.isEmpty()) {
    const auto m = entry.match(rest);
    if (!m.hasMatch() || !asked.contains(m.captured(1))) std::abort();
    rest = rest.mid(m.capturedLength());
  }
  if (rig.line.isOpen()) std::abort();  // the check closes the port it opened
  return 0;
}
