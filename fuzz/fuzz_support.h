#pragma once
// What the fuzz targets share: an operator that answers every box with its default, the Qt
// application object, the splitting of one input into parts, and a station on an in-memory
// line in virtual time with its own temporary program directory.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "link/device_link.h"
#include "link/memory_line.h"
#include "send/send_steps.h"
#include "window_model/context.h"

namespace caption::fuzz {

// Answers every message box with its default button and forgets everything it is shown.
class NullOperator final : public Operator {
 public:
  Answer ask(const Message& message) override {
    ++boxes;
    return message.buttons == Buttons::Ok ? Answer::Ok : message.defaultAnswer;
  }
  void showNotice(const QString&) override {}
  void hideNotice() override {}
  void beep() override {}
  long boxes = 0;
};

// The Qt application object, created once (argc/argv must outlive it).
template <typename App = QCoreApplication>
void startQt() {
  static int argc = 1;
  static char name[] = "caption_fuzz";
  static char* argv[] = {name, nullptr};
  static App app(argc, argv);
}

// The libFuzzer start-up hook of a target that needs only a QCoreApplication.
#define CAPTION_FUZZ_CORE_APP()                          \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    caption::fuzz::startQt();                            \
    return 0;                                            \
  }

// The input as a byte array (a copy: libFuzzer owns the input buffer).
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at every `separator` byte; n separators give n + 1 parts.
inline QList<QByteArray> splitAt(const QByteArray& input, char separator) { return input.split(separator); }

// A station on an in-memory line in virtual time, with a fresh program directory per input.
struct StationRig {
  VirtualClock clock;
  MemoryLine line{clock};
  NullOperator op;
  LineWorker worker{line, clock, LineWorker::Mode::Inline, &op};
  DeviceLink& link = worker.link();
  QTemporaryDir dir;
  SaveFiles files{dir.path()};
  Station station;
  Context ctx{station, worker, op, files, [](int i) { return QStringLiteral("/dev/ttyS%1").arg(i - 1); }};

  StationRig() {
    if (!dir.isValid() || !files.ensureSavefiles()) std::abort();
  }
  // Writes raw bytes as a file of savefiles (or of the program directory).
  void put(const QString& name, const QByteArray& bytes, bool programDir = false) {
    QFile f(QDir(programDir ? files.programDir() : files.savefilesDir()).filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
  }
};

}  // namespace caption::fuzz
