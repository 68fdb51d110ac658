#pragma once
// End-to-end helpers: the real captionctl program (and caption-sim, from the shared support).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "support/simulator_process.h"

namespace caption::testing {

struct CtlResult {
  int exitCode = -1;
  QStringList lines;  // standard output, one entry per line
  QString err;
};

inline CtlResult runCaptionctl(const QStringList& args) {
  QProcess p;
  // The help and usage errors these tests read are the English ones, whatever the locale here.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  p.setProcessEnvironment(env);
  p.setProgram(QStringLiteral(CAPTIONCTL_PATH));
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  EXPECT_TRUE(p.waitForFinished(60000));
  CtlResult r;
  r.exitCode = p.exitCode();
  r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace caption::testing
