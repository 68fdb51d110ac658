#pragma once
// Operations on an in-memory line in virtual time, with scripted device answers to the
// delivery query and a recording operator.

#include <gtest/gtest.h>

#include <QMap>

#include "window_sends/text_sends.h"
#include "protocol/bytes.h"
#include "send/send_steps.h"
#include "support/window_side.h"

namespace caption::testing {

struct TextFixture : ::testing::Test, WindowSide {
  // The answer of each address to the delivery query; an address not listed stays silent.
  QMap<int, QByteArray> answers;

  TextFixture() {
    station.Combo1 = 1;
    line.onWrite = [this](const QByteArray& bytes, qint64 atMs) {
      if (bytes.size() == 4 && bytes.startsWith("\x5A\x5B") && static_cast<quint8>(bytes[3]) == 0xD2) {
        const int address = static_cast<quint8>(bytes[2]);
        if (answers.contains(address)) line.deliver(answers[address], atMs + 3);
      }
    };
  }

  void checkRows(std::initializer_list<std::pair<int, bool>> rows) {
    station.ListView1.clear();
    for (auto [address, checked] : rows) station.ListView1.append(DeviceRow{QString::number(address), QString(), checked});
  }

  // Each write as upper-case hex, in order.
  QStringList writtenHex() const {
    QStringList out;
    for (const auto& w : line.writes()) out.append(HexReply(w.bytes));
    return out;
  }
  // The bytes of each SendBytes call: its 64-byte pieces follow each other 2 ms apart, while
  // separate calls are at least 4 ms apart (2 ms after one call, 2 ms before the next).
  QStringList sentHex() const {
    QStringList out;
    qint64 last = -100;
    for (const auto& w : line.writes()) {
      const bool joined = !out.isEmpty() && w.atMs - last == 2;
      if (joined) out.last() += HexReply(w.bytes);
      else out.append(HexReply(w.bytes));
      last = w.atMs;
    }
    return out;
  }
};

}  // namespace caption::testing
