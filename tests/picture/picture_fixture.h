#pragma once
// Picture sends on an in-memory line in virtual time: scripted answers to the delivery query, a
// recording operator, a file dialog that returns a chosen path, and the work surface.

#include <gtest/gtest.h>

#include <QMap>

#include "window_sends/picture_sends.h"
#include "picture/picture_send.h"
#include "protocol/bytes.h"
#include "send/send_steps.h"
#include "support/window_side.h"

namespace caption::testing {

struct PictureFixture : ::testing::Test, WindowSide {
  WorkSurface surface;
  // What the file dialog returns; each call records its start directory and filter.
  QString chosenFile;
  QStringList dialogCalls;
  int form2Hides = 0;  // the window hides it as a send goes to the line
  PictureContext pctx{ctx, surface,
                      [this](const QString& startDir, const QString& filter) {
                        dialogCalls.append(startDir + QLatin1Char('|') + filter);
                        return chosenFile;
                      },
                      [this] { ++form2Hides; }};
  // The answer of each address to the delivery query; an address not listed stays silent.
  QMap<int, QByteArray> answers;

  PictureFixture() {
    station.Combo1 = 1;
    station.Combo8 = 4;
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
  void toAddress(int address) {
    station.Option2 = AddressMode::Specified;
    station.Text1 = QString::number(address);
  }

  // A picture file in the temporary folder; returns its path.
  QString savePicture(const QImage& picture, const QString& name = QStringLiteral("picture.png")) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
  }

  // The bytes of each SendBytes call (its 64-byte pieces follow each other 2 ms apart).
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
  // The time of the first piece of each SendBytes call.
  QList<qint64> sendTimes() const {
    QList<qint64> out;
    qint64 last = -100;
    for (const auto& w : line.writes()) {
      if (out.isEmpty() || w.atMs - last != 2) out.append(w.atMs);
      last = w.atMs;
    }
    return out;
  }
};

}  // namespace caption::testing
