// What the HTTP API adds to a send: the same scrolling-text request, N times, called on the line's
// worker directly and posted to the service on loopback (keep-alive, one at a time). The line is
// the built-in simulated one on virtual time, so that the operation's mandated pauses cost
// nothing and what is left is the work of each path. Prints the median and the 90th percentile
// of each side by side, and the difference of the medians.
//
// Usage: http_overhead [N]   (default 300)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "lines/simulated_line.h"
#include "service/screen_shadow.h"
#include "service/station_service.h"
#include "service/tokens.h"
#include "text/scroll_send.h"
#include "worker/line_worker.h"

using namespace caption;

namespace {

struct Figures {
  double medianMs;
  double p90Ms;
};

Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return Figures{ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
  QTemporaryDir dir;
  VirtualClock clock;
  SimulatedLine line({1, 2, 3}, clock);
  LineWorker worker(line, clock, LineWorker::Mode::OwnThread);
  service::TokenStore tokens(dir.filePath(QStringLiteral("tokens.json")));
  QString secret;
  if (tokens.load() || tokens.add(QStringLiteral("bench"), &secret)) return 1;
  service::ScreenShadow shadow;
  service::ServiceConfig config;
  config.programDir = dir.path();
  service::StationService http(worker, tokens, shadow, config);
  const quint16 port = http.listenPlain(QHostAddress::LocalHost, 0);

  ScrollTextRequest request;
  request.text = QStringLiteral("早餐 7:30-9:30");
  request.delivery = Delivery{TargetChoice::queueOf(QByteArray("\x01\x02", 2)), true};

  service::RequestOperator op(false);
  std::vector<double> direct, posted;
  QElapsedTimer t;
  for (int i = 0; i < n; ++i) {
    t.start();
    worker.call<Result>(op, dir.path(), [&](const SendContext& ctx) { return SendScrollMessage(ctx, request); });
    direct.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }

  QNetworkAccessManager net;
  QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/scroll").arg(port)));
  r.setRawHeader("Authorization", "Bearer " + secret.toUtf8());
  r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  const QByteArray body = R"({"text":"早餐 7:30-9:30","target":{"queue":[1,2]}})";
  int failures = 0;
  for (int i = 0; i < n + 10; ++i) {  // the first ten open the connection and warm up
    t.start();
    QNetworkReply* reply = net.post(r, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) ++failures;
    reply->deleteLater();
    if (i >= 10) posted.push_back(ms);
  }
  const Figures d = figures(direct);
  const Figures p = figures(posted);
  std::printf("scroll send, %d times each (simulated line, virtual time)\n", n);
  std::printf("%-28s %12s %12s\n", "", "median ms", "p90 ms");
  std::printf("%-28s %12.3f %12.3f\n", "called on the worker", d.medianMs, d.p90Ms);
  std::printf("%-28s %12.3f %12.3f\n", "POST /api/v1/scroll", p.medianMs, p.p90Ms);
  std::printf("%-28s %12.3f\n", "added by HTTP (median)", p.medianMs - d.medianMs);
  if (failures > 0) std::printf("%d posts failed\n", failures);
  return failures > 0 ? 1 : 0;
}
