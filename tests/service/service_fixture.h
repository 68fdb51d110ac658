/*
 * Carries a test's HTTP request all the way to the simulated line and back within one process.
 * SetUp() stores a token, starts the service on a free port and hangs the taps on the link.
 * request() then spins the event loop until the reply is in and copies it into an HttpReply.
 * Writes collect in the recorder until takeWrites() empties it, so a test calls it before the step
 * it measures and again after it. The worker's thread owns the link, so the tap is set and removed
 * inside worker calls.
 */
#pragma once
// The HTTP service on loopback over the built-in simulated line (virtual devices 1, 2, 3 and
// virtual time on the line's own worker thread), a token store with one token, and a client on
// the test's thread. Every write the line saw is recorded.

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "lines/simulated_line.h"
#include "link/line_monitor.h"
#include "service/screen_shadow.h"
#include "service/station_service.h"
#include "service/tokens.h"
#include "support/event_loop.h"
#include "worker/line_worker.h"

namespace caption::testing {

// A request that timed out leaves status at 0, and a body that is not a JSON object leaves json
// empty.
struct HttpReply {
  int status = 0;
  QByteArray body;
  QJsonObject json;
  QList<QNetworkReply::RawHeaderPair> headers;
  // Names are compared without regard to case, as HTTP requires. A missing header gives an empty
  // value, the same as an empty one.
  QByteArray header(const QByteArray& name) const {
    for (const auto& [n, v] : headers)
      if (n.toLower() == name.toLower()) return v;
    return {};
  }
};

// Both taps at once: the live view's devices and the recorder of the test.
class BothTaps final : public LineTap {
 public:
  BothTaps(LineTap& a, LineTap& b) : a_(a), b_(b) {}
  void record(const LineEvent& e) override {
    // The live view gets the event first, so a write found in the recorder has already been passed
    // to it.
    a_.record(e);
    b_.record(e);
  }

 private:
  LineTap& a_;
  LineTap& b_;
};

class ServiceFixture : public ::testing::Test {
 protected:
  explicit ServiceFixture(QList<int> addresses = {1, 2, 3})
      : line_(addresses, clock_), worker_(line_, clock_, LineWorker::Mode::OwnThread),
        tokens_(dir_.filePath(QStringLiteral("tokens.json"))), tap_(shadow_, recorder_) {}

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // No token file exists yet in the new folder; loading must accept that. A value returned here
    // is an error.
    ASSERT_FALSE(tokens_.load().has_value());
    QString secret;
    ASSERT_FALSE(tokens_.add(QStringLiteral("tester"), &secret).has_value());
    token_ = secret.toUtf8();
    service::ServiceConfig config;
    config.programDir = dir_.path();
    // Runs after the folder is set and before the service is built, so an override can change any
    // setting.
    configure(config);
    service_ = std::make_unique<service::StationService>(worker_, tokens_, shadow_, config);
    service_->log = [this](const QString& line) { log_.append(line); };
    // Port 0 lets the system pick a free one; the real port comes back, and 0 means that listening
    // failed.
    port_ = service_->listenPlain(QHostAddress::LocalHost, 0);
    ASSERT_NE(port_, 0);
    worker_.call<int>(quiet_, dir_.path(), [this](const SendContext& ctx) {
      ctx.link.setTap(&tap_);
      return 0;
    });
  }
  void TearDown() override {
    // The service goes first, so no request is served while the tap is taken off. The tap is
    // destroyed before the worker and must be off the link by then.
    service_.reset();
    worker_.call<int>(quiet_, dir_.path(), [](const SendContext& ctx) {
      ctx.link.setTap(nullptr);
      return 0;
    });
  }
  virtual void configure(service::ServiceConfig&) {}

  QUrl url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
  }

  HttpReply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    QList<QPair<QByteArray, QByteArray>> headers = {}, bool withToken = true) {
    QNetworkRequest r(url(path));
    if (withToken) r.setRawHeader("Authorization", "Bearer " + token_);
    if (!body.isEmpty()) r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Set last, so a header given by the test replaces one of the same name set above.
    for (const auto& [name, value] : headers) r.setRawHeader(name, value);
    QNetworkReply* reply = net_.sendCustomRequest(r, method, body);
    const bool finished = spinUntil([reply] { return reply->isFinished(); }, 30000);
    HttpReply out;
    if (!finished) {
      reply->abort();
      reply->deleteLater();
      ADD_FAILURE() << "no reply to " << method.constData() << ' ' << path.toStdString();
      return out;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    out.json = QJsonDocument::fromJson(out.body).object();
    reply->deleteLater();
    return out;
  }
  HttpReply post(const QString& path, const QByteArray& body) { return request("POST", path, body); }
  HttpReply get(const QString& path) { return request("GET", path); }

  // The bytes of every write the line saw since the last call.
  QList<QByteArray> takeWrites() {
    QList<QByteArray> writes;
    for (const LineEvent& e : recorder_.takeAll())
      if (e.kind == LineEvent::Kind::Write) writes.append(e.bytes);
    return writes;
  }

  // Answers at once and declines yes/no questions, so the set-up calls can never wait for a
  // person.
  class Quiet final : public Operator {
   public:
    Answer ask(const Message& m) override { return m.buttons == Buttons::YesNo ? Answer::No : Answer::Ok; }
    void showNotice(const QString&) override {}
    void hideNotice() override {}
    void beep() override {}
  };

  // The order matters: members are built top down, and the line, worker and tap take references to
  // those above them. Destruction runs the other way.
  QTemporaryDir dir_;
  VirtualClock clock_;
  SimulatedLine line_;
  LineWorker worker_;
  service::TokenStore tokens_;
  service::ScreenShadow shadow_;
  LineRecorder recorder_;
  BothTaps tap_;
  Quiet quiet_;
  std::unique_ptr<service::StationService> service_;
  quint16 port_ = 0;
  QByteArray token_;
  QStringList log_;
  QNetworkAccessManager net_;
};

}  // namespace caption::testing
