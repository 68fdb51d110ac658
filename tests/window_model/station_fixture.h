#pragma once
// A station on an in-memory line in virtual time, with a temporary program directory.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/window_side.h"

namespace caption::testing {

struct StationFixture : ::testing::Test, WindowSide {
  StationFixture() { ctx.portDevice = [](int i) { return QStringLiteral("/dev/ttyS%1").arg(i - 1); }; }

  // Writes raw bytes to a file of savefiles (or of the program directory).
  void putSaved(const QString& name, const QByteArray& bytes, bool programDir = false) {
    ASSERT_TRUE(files.ensureSavefiles());
    QFile f(QDir(programDir ? files.programDir() : files.savefilesDir()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The raw bytes of a file of savefiles; "<missing>" when it does not exist.
  QByteArray saved(const QString& name) {
    QFile f(SaveFiles::matchName(files.savefilesDir(), name));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
  }
};

}  // namespace caption::testing
