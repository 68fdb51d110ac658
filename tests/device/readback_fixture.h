#pragma once
// Read-backs on the in-memory line in virtual time: a scripted device answers chosen requests
// (by their exact bytes) with chosen replies after chosen delays, optionally only at one rate.

#include <QMap>
#include <string>

#include "../text/text_fixture.h"

#include "window_sends/device_sends.h"

namespace caption::testing {

struct Readback : TextFixture {
  struct Reply {
    QByteArray bytes;
    qint64 delayMs;  // after the write of the request
  };
  // Request (upper-case hex of one write) -> its replies.
  QMap<QString, QList<Reply>> script;
  // The device answers only while the line runs at this rate (0: at every rate).
  qint32 deviceRate = 0;

  Readback() {
    line.onWrite = [this](const QByteArray& bytes, qint64 atMs) {
      if (deviceRate != 0 && line.baudRate() != deviceRate) return;
      for (const Reply& r : script.value(HexReply(bytes))) line.deliver(r.bytes, atMs + r.delayMs);
    };
  }

  void answer(const QString& requestHex, const QString& replyHex, qint64 delayMs = 3) {
    script[requestHex].append(Reply{parseHex(replyHex), delayMs});
  }
  void answerBytes(const QString& requestHex, const QByteArray& reply, qint64 delayMs) {
    script[requestHex].append(Reply{reply, delayMs});
  }
  // A device that keeps talking: `value` every 10 ms for 60 s after the request.
  void answerForever(const QString& requestHex, char value) {
    for (qint64 t = 3; t < 60000; t += 10) answerBytes(requestHex, QByteArray(1, value), t);
  }

  QList<qint64> writeTimes() const {
    QList<qint64> out;
    for (const auto& w : line.writes()) out.append(w.atMs);
    return out;
  }
  QList<qint32> writeRates() const {
    QList<qint32> out;
    for (const auto& w : line.writes()) out.append(w.baudRate);
    return out;
  }
  QList<qint64> closeTimes() const {
    QList<qint64> out;
    for (const auto& e : line.events())
      if (!e.opened) out.append(e.atMs);
    return out;
  }
};

inline std::string s(const QString& text) { return text.toStdString(); }

}  // namespace caption::testing
