// captionctl serve as a user runs it: a token made with `token add`, the service on loopback over
// the built-in simulated line, a Home Assistant notification replayed with curl, and a stop by
// SIGTERM. Also what it refuses to start on.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "e2e_support.h"

namespace caption::testing {
namespace {

// Returns the first match in the command's output lines, or an empty string when there is none.
// The lines are joined with newlines, which the pattern does not accept, so a token cannot run
// over from one line into the next.
QString madeToken(const CtlResult& r) {
  static const QRegularExpression token(QStringLiteral("cs_[A-Za-z0-9_-]{20,}"));
  const QRegularExpressionMatch m = token.match(r.lines.join(QLatin1Char('\n')));
  return m.hasMatch() ? m.captured(0) : QString();
}

// The service's process; stopped with SIGTERM (then killed, if it must be) when the test ends.
class ServeProcess {
 public:
  // start() returns before the service is up; waitForPort() does the waiting. With the null device
  // as its input the service cannot wait on the terminal of the test run.
  explicit ServeProcess(const QStringList& args) {
    p_.setProgram(QStringLiteral(CAPTIONCTL_PATH));
    p_.setArguments(args);
    p_.setStandardInputFile(QProcess::nullDevice());
    p_.start();
  }
  // Does nothing after a completed stop(). When an ASSERT leaves the test early, the service is
  // killed here and waited for, so it does not outlive the test.
  ~ServeProcess() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished(5000);
    }
  }
  // The port from the start line, 0 when it did not start within 20 s.
  int waitForPort() {
    // The test listens on port 0, so the system picks the port and the printed address is where
    // the test learns it.
    static const QRegularExpression started(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/api/v1"));
    for (int i = 0; i < 200; ++i) {
      // Output is collected, not replaced, because the start line may arrive in pieces; the match
      // runs over all that has come so far.
      out_ += QString::fromUtf8(p_.readAllStandardOutput());
      const auto m = started.match(out_);
      if (m.hasMatch()) return m.captured(1).toInt();
      // Looked at after the match, so a service that ended early is reported at once instead of
      // after the full 200 rounds of 100 ms.
      if (p_.state() == QProcess::NotRunning) return 0;
      p_.waitForReadyRead(100);
    }
    return 0;
  }
  // Called once waitForPort() has given a port, because the signal needs the id of a running
  // process. A service that dies of the signal instead of handling it gives -1, which the test
  // tells apart from a clean exit with 0.
  int stop() {
    ::kill(static_cast<pid_t>(p_.processId()), SIGTERM);
    EXPECT_TRUE(p_.waitForFinished(20000));
    // The last words of the service, such as its stop message, are still in the pipe buffer when
    // it ends; output() needs them.
    out_ += QString::fromUtf8(p_.readAllStandardOutput());
    return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
  }
  QString output() {
    out_ += QString::fromUtf8(p_.readAllStandardOutput());
    return out_;
  }
  // Unlike output(), this keeps nothing: a second call returns just what was written since the
  // first.
  QString errors() { return QString::fromUtf8(p_.readAllStandardError()); }
  QProcess& process() { return p_; }

 private:
  QProcess p_;
  QString out_;
};

struct Curl {
  int exitCode = -1;
  QByteArray out;
};

// curl's own limit of 30 s lies below the 40 s wait, so a hanging request ends with curl's exit
// code. An HTTP error status still exits with 0 here, which is why callers print the status with
// -w and compare it.
Curl curl(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("curl"), QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("30")} + args);
  EXPECT_TRUE(p.waitForFinished(40000));
  return Curl{p.exitCode(), p.readAllStandardOutput()};
}

TEST(ServeE2E, AHomeAssistantNotificationScrollsAndSigtermStopsTheService) {
  QTemporaryDir dir;
  const QString programDir = dir.path();
  // The token is made before the service starts, in the program directory that both commands are
  // given.
  const CtlResult added = runCaptionctl({QStringLiteral("--program-dir"), programDir, QStringLiteral("token"),
                                         QStringLiteral("add"), QStringLiteral("home-assistant")});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  const QString token = madeToken(added);
  ASSERT_FALSE(token.isEmpty()) << added.lines.join(QLatin1Char('\n')).toStdString();

  ServeProcess serve({QStringLiteral("--program-dir"), programDir, QStringLiteral("--port"), QStringLiteral("sim:1,2,3"),
                      QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--notify-target"), QStringLiteral("queue 1,2")});
  const int port = serve.waitForPort();
  ASSERT_NE(port, 0) << serve.output().toStdString() << serve.errors().toStdString();
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

  // What Home Assistant's RESTful notify platform sends with a bearer header configured.
  const Curl notified =
      curl({QStringLiteral("-w"), QStringLiteral("\n%{http_code}"), QStringLiteral("-X"), QStringLiteral("POST"),
            QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"), QStringLiteral("-H"),
            QStringLiteral("Authorization: Bearer ") + token, QStringLiteral("-H"),
            QStringLiteral("User-Agent: HomeAssistant/2024.12.0 aiohttp/3.11.9 Python/3.12"), QStringLiteral("--data"),
            QStringLiteral(R"({"message": "洗衣机已完成", "title": "提醒"})"), base + QStringLiteral("/api/v1/notify")});
  ASSERT_EQ(notified.exitCode, 0);
  // -w adds a newline and the status after the body, as in {...} then 200. Two parts therefore
  // also mean that the JSON body has no newline of its own.
  const QList<QByteArray> parts = notified.out.split('\n');
  ASSERT_EQ(parts.size(), 2) << notified.out.constData();
  EXPECT_EQ(parts[1], "200");
  const QJsonObject result = QJsonDocument::fromJson(parts[0]).object();
  EXPECT_TRUE(result.value(QStringLiteral("sent")).toBool()) << parts[0].constData();
  EXPECT_EQ(result.value(QStringLiteral("operation")).toString(), QStringLiteral("notify"));

  // Without the token: 401.
  const Curl refused = curl({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                             QStringLiteral("%{http_code}"), base + QStringLiteral("/api/v1/devices")});
  // The body goes to /dev/null, so the output is the bare status. Without a connection curl prints
  // 000, which fails here too.
  EXPECT_EQ(refused.out, "401");

  EXPECT_EQ(serve.stop(), 0);
  const QString out = serve.output();
  EXPECT_TRUE(out.contains(QStringLiteral("服务已停止"))) << out.toStdString();
}

TEST(ServeE2E, RefusesAnUnsafeStart) {
  QTemporaryDir dir;
  const QString programDir = dir.path();
  // With a token in place, neither refusal below can come from an empty token list.
  ASSERT_EQ(runCaptionctl({QStringLiteral("--program-dir"), programDir, QStringLiteral("token"), QStringLiteral("add"),
                           QStringLiteral("a")})
                .exitCode,
            0);
  // Plain HTTP away from loopback.
  const CtlResult open = runCaptionctl({QStringLiteral("--program-dir"), programDir, QStringLiteral("--port"),
                                        QStringLiteral("sim:1"), QStringLiteral("serve"), QStringLiteral("--listen"),
                                        QStringLiteral("0.0.0.0:0"), QStringLiteral("--no-schedule")});
  EXPECT_EQ(open.exitCode, 1);
  EXPECT_TRUE(open.lines.join(QLatin1Char('\n')).contains(QStringLiteral("--insecure-http")));
  // A token file others can read.
  const QString tokens = QDir(programDir).filePath(QStringLiteral("service/tokens.json"));
  ASSERT_TRUE(QFile::exists(tokens));
  // setPermissions replaces the whole set, so the file ends up as 0644: the group and others may
  // read it.
  ASSERT_TRUE(QFile::setPermissions(tokens, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  const CtlResult readable = runCaptionctl({QStringLiteral("--program-dir"), programDir, QStringLiteral("--port"),
                                            QStringLiteral("sim:1"), QStringLiteral("serve"), QStringLiteral("--listen"),
                                            QStringLiteral("127.0.0.1:0"), QStringLiteral("--no-schedule")});
  // This start uses loopback, so the listening address cannot be the reason for the refusal; the
  // message has to name the token file by its path.
  EXPECT_EQ(readable.exitCode, 1);
  EXPECT_TRUE(readable.lines.join(QLatin1Char('\n')).contains(tokens)) << readable.lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace caption::testing
