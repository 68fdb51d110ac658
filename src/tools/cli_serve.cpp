// captionctl serve: the station as a service on the network. One process runs the schedule (as
// `schedule run` does) and the HTTP API, on one line worker: the API's requests and the
// schedule's runs take turns on the line, in the order they came.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <csignal>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runner/operation_executor.h"
#include "schedule/port_lock.h"
#include "service/screen_shadow.h"
#include "service/station_service.h"
#include "service/tokens.h"
#include "tools/cli_schedule_commands.h"

namespace caption {

namespace {

volatile std::sig_atomic_t serveStop = 0;
LineWorker* serveLine = nullptr;

extern "C" void onServeSignal(int) {
  serveStop = 1;
  if (serveLine != nullptr) serveLine->stopFromSignal();
}

// The line's events go to the live view's virtual devices, to the event stream's monitor rows,
// and to the --trace/--line-log rows when those are asked for.
class FanTap final : public LineTap {
 public:
  explicit FanTap(QList<LineTap*> taps) : taps_(std::move(taps)) {}
  void record(const LineEvent& event) override {
    for (LineTap* tap : taps_) tap->record(event);
  }

 private:
  QList<LineTap*> taps_;
};

void serveOptions(QCommandLineParser& p) {
  p.addOption({QStringLiteral("listen"),
               Cli::tr("Address and port to listen on. Default: 127.0.0.1:8080. An address other than "
                              "loopback needs --tls-cert and --tls-key, or --insecure-http."),
               QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8080")});
  p.addOption({QStringLiteral("tls-cert"), Cli::tr("PEM certificate (chain) for HTTPS."), QStringLiteral("FILE")});
  p.addOption({QStringLiteral("tls-key"), Cli::tr("PEM private key for HTTPS."), QStringLiteral("FILE")});
  p.addOption({QStringLiteral("insecure-http"),
               Cli::tr("Allow plain HTTP on an address other than loopback (tokens then cross the network "
                              "readable). Warns at start.")});
  p.addOption({QStringLiteral("tokens"),
               Cli::tr("The token file. Default: service/tokens.json of the program directory."),
               QStringLiteral("FILE")});
  p.addOption({QStringLiteral("cors-origin"),
               Cli::tr("Allow browser pages of this origin (https://host:port) to call the API; may be "
                              "repeated. Default: none."),
               QStringLiteral("ORIGIN")});
  p.addOption({QStringLiteral("notify-target"),
               Cli::tr("Who the notify route's messages go to: all, \"address N\" or \"queue A,B,...\". "
                              "Default: all."),
               QStringLiteral("TARGET"), QStringLiteral("all")});
  p.addOption({QStringLiteral("grace"),
               Cli::tr("The schedule's grace period, as for schedule run (seconds 0..86400, default 300)."),
               QStringLiteral("SECONDS")});
  p.addOption({QStringLiteral("no-schedule"), Cli::tr("Serve the API only; do not run the schedule.")});
}

struct Listen {
  QHostAddress address;
  quint16 port = 0;
};

Listen parseListen(const QString& text) {
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  bool ok = false;
  const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
  QString host = colon > 0 ? text.left(colon) : QString();
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  QHostAddress address;
  if (host == QStringLiteral("localhost")) address = QHostAddress::LocalHost;
  else if (!address.setAddress(host)) address = QHostAddress();
  if (!ok || port < 0 || port > 65535 || address.isNull())
    throw UsageError{Cli::tr("--listen takes HOST:PORT with a numeric address, not \"%1\"").arg(text)};
  return Listen{address, static_cast<quint16>(port)};
}

int runServe(CliSession& s, const QCommandLineParser& p) {
  if (!p.positionalArguments().isEmpty()) throw UsageError{Cli::tr("serve takes no argument")};
  // The lock files name the program that holds a port: a window refused the port names the service.
  QCoreApplication::setApplicationName(QStringLiteral("captionctl serve"));
  const Listen listen = parseListen(p.value(QStringLiteral("listen")));
  const bool tls = p.isSet(QStringLiteral("tls-cert")) || p.isSet(QStringLiteral("tls-key"));
  if (tls && !(p.isSet(QStringLiteral("tls-cert")) && p.isSet(QStringLiteral("tls-key"))))
    throw UsageError{Cli::tr("--tls-cert and --tls-key go together")};
  const auto notifyTarget = schedule::targetFromText(p.value(QStringLiteral("notify-target")).trimmed());
  if (!notifyTarget)
    throw UsageError{Cli::tr("--notify-target takes all, \"address N\" or \"queue A,B,...\"")};
  const int grace = intOption(p, QStringLiteral("grace"), 0, 86400, 300);
  const bool runSchedule = !p.isSet(QStringLiteral("no-schedule"));
#if defined(__GLIBC__)
  // The service runs for months. The large buffers of an answer (a screen's picture and its
  // PNG) are mapped for it and given back when freed; by default the allocator would raise its
  // mapping threshold after the first such free and keep the next ones in the heap, resident at
  // the size of the largest answers served so far.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

  if (!listen.address.isLoopback() && !tls && !p.isSet(QStringLiteral("insecure-http"))) {
    s.print(QStringLiteral("拒绝启动：在 %1 上监听需要 HTTPS（--tls-cert 与 --tls-key），或明确给出 --insecure-http")
                .arg(listen.address.toString()));
    return 1;
  }
  if (!listen.address.isLoopback() && !tls)
    std::fputs(QStringLiteral("警告：以明文 HTTP 在 %1 上提供服务，令牌会以明文经过网络\n")
                   .arg(listen.address.toString())
                   .toUtf8()
                   .constData(),
               stderr);

  QSslConfiguration tlsConfig;
  if (tls) {
    QFile certFile(p.value(QStringLiteral("tls-cert")));
    QFile keyFile(p.value(QStringLiteral("tls-key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
      s.print(QStringLiteral("无法读取证书或私钥文件"));
      return 1;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
      keyFile.seek(0);
      key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    }
    if (chain.isEmpty() || key.isNull()) {
      s.print(QStringLiteral("证书或私钥无效（应为 PEM 格式）"));
      return 1;
    }
    tlsConfig = QSslConfiguration::defaultConfiguration();
    tlsConfig.setLocalCertificateChain(chain);
    tlsConfig.setPrivateKey(key);
    tlsConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    tlsConfig.setProtocol(QSsl::TlsV1_2OrLater);
  }

  const QString tokenPath = p.isSet(QStringLiteral("tokens")) ? p.value(QStringLiteral("tokens"))
                                                              : service::defaultTokensPath(s.files.programDir());
  service::TokenStore tokens(tokenPath);
  if (const auto problem = tokens.load()) {
    s.print(*problem);
    return 1;
  }
  if (tokens.list().isEmpty())
    std::fputs(QStringLiteral("提示：还没有访问令牌，请先用 captionctl token add 名称 创建\n").toUtf8().constData(), stderr);

  std::optional<QList<schedule::Entry>> entries;
  if (runSchedule) {
    entries = loadScheduleOrSay(s);
    if (!entries) return 1;
  }
  // One service per line, as for schedule run; each request then claims the line itself, so
  // that the station window can use it between requests.
  schedule::PortLock lock(s.port.portName(), {}, QStringLiteral("schedule"));
  if (!lock.tryLock()) {
    s.print(lock.refusal());
    return 1;
  }

  service::ScreenShadow shadow;
  LineRecorder events;
  QList<LineTap*> taps{&shadow, &events};
  if (s.trace) taps.append(&s.recorder);
  FanTap tap(taps);
  // Set and taken away on the worker's thread, waiting for it: no event reaches a tap that is gone.
  auto setTap = [&s](LineTap* t) {
    s.line.call<int>(s.op, s.files.programDir(), [t](const SendContext& ctx) {
      ctx.link.setTap(t);
      return 0;
    });
  };
  setTap(&tap);

  service::ServiceConfig config;
  config.programDir = s.files.programDir();
  config.notifyTarget = targetChoiceOf(*notifyTarget);
  config.corsOrigins = p.values(QStringLiteral("cors-origin"));
  service::StationService http(s.line, tokens, shadow, config);
  http.log = [](const QString& line) {
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line;
    std::fputs((stamped + QLatin1Char('\n')).toUtf8().constData(), stderr);
  };
  const quint16 port = tls ? http.listenTls(listen.address, listen.port, tlsConfig)
                           : http.listenPlain(listen.address, listen.port);
  if (port == 0) {
    s.print(QStringLiteral("无法在 %1:%2 上监听").arg(listen.address.toString()).arg(listen.port));
    return 1;
  }

  // The monitor's rows, made on this thread from what the tap recorded, worded as the window's
  // monitor words them (the page is read beside the window; --trace stays as it is).
  LineRowMaker rows(QDateTime::currentMSecsSinceEpoch() - s.clock.nowMs(), QTimeZone::systemTimeZone(),
                    Wording::Chinese);
  QTimer drain;
  QObject::connect(&drain, &QTimer::timeout, &http, [&] {
    QList<LineRow> made;
    for (const LineEvent& e : events.takeAll()) made.append(rows.make(e));
    if (!made.isEmpty()) http.publishLineRows(made);
    if (serveStop != 0) QCoreApplication::quit();
  });
  drain.start(100);

  serveStop = 0;
  serveLine = &s.line;
  std::signal(SIGTERM, onServeSignal);
  std::signal(SIGINT, onServeSignal);

  std::unique_ptr<QThread> scheduleThread;
  if (runSchedule) {
    scheduleThread.reset(QThread::create([&] {
      runScheduleLoop(
          s, *entries, grace, [] { return serveStop != 0; },
          [&http](const schedule::RunRecord& r) {
            QMetaObject::invokeMethod(&http, [&http, r] {
              http.publishRunRecord(r);
              http.lineChanged();
            });
          });
    }));
    scheduleThread->setObjectName(QStringLiteral("schedule"));
    scheduleThread->start();
  }
  if (runSchedule)
    s.print(QStringLiteral("定时服务已启动：%1 个条目，端口 %2").arg(entries->size()).arg(s.port.portName()));
  s.print(QStringLiteral("HTTP 服务已启动：%1://%2:%3/api/v1，端口 %4")
              .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), listen.address.toString())
              .arg(port)
              .arg(s.port.portName()));
  QCoreApplication::exec();
  if (scheduleThread) scheduleThread->wait();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  serveLine = nullptr;
  setTap(nullptr);
  // The schedule logged (and printed) its own stop.
  s.print(QStringLiteral("HTTP 服务已停止"));
  return 0;
}

}  // namespace

QList<CliCommand> serveCommands() {
  CliCommand serve{QStringLiteral("serve"),
                   QStringLiteral("[--listen HOST:PORT] [--tls-cert FILE --tls-key FILE] [--insecure-http] [--tokens FILE] "
                                  "[--cors-origin ORIGIN] [--notify-target TARGET] [--no-schedule]"),
                   Cli::tr("Run the schedule and the HTTP API (/api/v1) on the line until SIGTERM or SIGINT."),
                   true, serveOptions, runServe};
  serve.ownLineThread = true;
  return {serve};
}

}  // namespace caption
