#pragma once
// The set-up every test of the whole station window shares: a program directory of its own,
// virtual time, the station on it, and a record of every message box. Yes/No boxes are
// answered from `answers` in order, then with `unansweredYesNo`.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>

#include "app/main/station_app.h"
#include "sim/virtual_device.h"

namespace caption::app::testing {

struct StationWindowTest : ::testing::Test {
  QTemporaryDir dir;
  VirtualClock clock;
  std::unique_ptr<StationApp> app;
  QList<Message> boxes;
  std::deque<Answer> answers;
  Answer unansweredYesNo = Answer::Yes;

  // Writes a file of the program directory, making its folder.
  void put(const QString& relativePath, const QByteArray& bytes) {
    QDir(dir.path()).mkpath(QFileInfo(relativePath).path());
    QFile f(QDir(dir.path()).filePath(relativePath));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file of the program directory, or "<missing>".
  QByteArray file(const QString& relativePath) {
    QFile f(QDir(dir.path()).filePath(relativePath));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // COM1 of the port map as the built-in simulated line with devices at `devices` ("1,2").
  void simulatedCom1(const QByteArray& devices) { put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:" + devices + "\r\n"); }

  // Makes the station on the program directory, records its boxes, and runs `beforeStart`
  // (a file dialog to stand in, say) before its start-up.
  void startStation(const std::function<void()>& beforeStart = {}) {
    // Virtual time: the line's requests run on the test's thread, as they come.
    app = std::make_unique<StationApp>(dir.path(), clock, LineWorker::Mode::Inline);
    app->op().answerer = [this](const Message& m) {
      boxes.append(m);
      if (m.buttons != Buttons::YesNo) return Answer::Ok;
      if (answers.empty()) return unansweredYesNo;
      const Answer a = answers.front();
      answers.pop_front();
      return a;
    };
    if (beforeStart) beforeStart();
    app->start();
  }

  MainWindow& w() { return app->window(); }
  Form2& f2() { return app->form2(); }
  const sim::SimLine& simLine() { return app->port().simulated()->line(); }
  const sim::DeviceState& device(quint8 address) { return simLine().device(address)->state(); }
  // Picks entry `index` of a list as the operator does.
  void pick(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Replaces a box's text by typing.
  void type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
  }
};

}  // namespace caption::app::testing
