#pragma once
// The station's HTTP API under /api/v1: content sends, devices, the schedule, jobs, the event
// stream and the live view, each a thin layer over the operations the window and captionctl use.
// Every request names a bearer token; every operation is one request on the line's worker, in
// order with the schedule's and with at most `maxQueued` waiting. Replies are JSON; refusals
// carry a stable code and the system's own Chinese message.
//
// Lives on one thread with an event loop (the service's main thread); the worker runs the line
// on its own. Writes its replies itself, so that a reply can come when the line is done.

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <memory>

#include "link/line_monitor.h"
#include "protocol/address_target.h"
#include "protocol/target_choice.h"
#include "schedule/run_log.h"
#include "service/connection_guard.h"
#include "service/request_operator.h"
#include "service/screen_shadow.h"
#include "service/tokens.h"
#include "worker/line_worker.h"
#include "worker/task.h"

class QTcpSocket;

namespace caption::service {

struct ServiceConfig {
  QString programDir;
  // Who a notification goes to ("notify" route): all devices unless configured.
  TargetChoice notifyTarget = TargetChoice::everybody();
  // Origins allowed to call from a browser page of another site; none unless configured.
  QStringList corsOrigins;
  int maxQueued = 32;
  // The wall clock (UTC milliseconds), for presence times and the log.
  std::function<qint64()> wallMs;
};

// One route of the API, for the document's test: method and path as the OpenAPI document
// writes them ("/api/v1/screens/{address}.png").
struct RouteInfo {
  QString method;
  QString path;
};

class StationService final : public QAbstractHttpServer {
  Q_OBJECT
 public:
  StationService(LineWorker& line, TokenStore& tokens, ScreenShadow& shadow, ServiceConfig config,
                 QObject* parent = nullptr);
  ~StationService() override;

  // Listens on `address`:`port` (0: any free port), plain or with TLS; returns the port, 0 when
  // it could not listen.
  quint16 listenPlain(const QHostAddress& address, quint16 port);
  quint16 listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls);

  static QList<RouteInfo> routes();

  // The line monitor's rows and the schedule's records, for the event stream (this thread).
  void publishLineRows(const QList<LineRow>& rows);
  void publishRunRecord(const schedule::RunRecord& record);
  // An operation of someone else on the line (the schedule) finished: the live view may have
  // changed.
  void lineChanged();

  // Each log line, with the request id at its start (standard error in captionctl serve).
  std::function<void(const QString&)> log;

  int queued() const { return queued_; }
  int streamClients() const { return static_cast<int>(streams_.size()); }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 public:
  struct Incoming;
  using Handler = void (StationService::*)(Incoming& in, const QStringList& params);

  // The routes (each takes the request and the path's parameters; the route table names them).
  void getOpenApi(Incoming& in, const QStringList&);
  void postScroll(Incoming& in, const QStringList&);
  void postStatic(Incoming& in, const QStringList&);
  void postTextPicture(Incoming& in, const QStringList&);
  void postPicture(Incoming& in, const QStringList&);
  void postLogo(Incoming& in, const QStringList&);
  void postQr(Incoming& in, const QStringList&);
  void postCaptions(Incoming& in, const QStringList&);
  void postDisplayFunction(Incoming& in, const QStringList&);
  void postScrollParams(Incoming& in, const QStringList&);
  void postNotify(Incoming& in, const QStringList&);
  void getDevices(Incoming& in, const QStringList&);
  void postScan(Incoming& in, const QStringList&);
  void getStatus(Incoming& in, const QStringList& params);
  void postIdentity(Incoming& in, const QStringList&);
  void postFontDownload(Incoming& in, const QStringList&);
  void getSchedule(Incoming& in, const QStringList&);
  void postScheduleEntry(Incoming& in, const QStringList&);
  void getScheduleEntry(Incoming& in, const QStringList& params);
  void putScheduleEntry(Incoming& in, const QStringList& params);
  void deleteScheduleEntry(Incoming& in, const QStringList& params);
  void postScheduleRun(Incoming& in, const QStringList& params);
  void getScheduleLog(Incoming& in, const QStringList&);
  void getScheduleTimeline(Incoming& in, const QStringList&);
  void postInputCheck(Incoming& in, const QStringList&);
  void getJob(Incoming& in, const QStringList& params);
  void deleteJob(Incoming& in, const QStringList& params);
  void getEvents(Incoming& in, const QStringList&);
  void getScreen(Incoming& in, const QStringList& params);


 private:
  struct Job;
  struct Presence {
    bool present = false;
    qint64 atMs = 0;
  };

  // Replies.
  void reply(Incoming& in, int status, const QByteArray& type, const QByteArray& body,
             const QList<QPair<QByteArray, QByteArray>>& extra = {});
  void replyJson(Incoming& in, int status, const QJsonObject& body,
                 const QList<QPair<QByteArray, QByteArray>>& extra = {});
  void replyError(Incoming& in, int status, const QString& code, const QString& message, QJsonObject more = {});
  bool authorized(Incoming& in);
  // The operator's page: its files, answered without a token. True when `in` asked for one.
  bool servePage(Incoming& in);
  // The checks of a send alone ("dry_run"): `job` runs here, at once, on a line that leads
  // nowhere and in virtual time, so that every check the send makes is made and nothing is sent.
  void checkOnly(Incoming& in, const QString& operation, const std::function<Result(const SendContext&)>& job);
  void refuseLogin(Incoming& in);

  // Runs `job` on the line for request `in`, then `done` with its value (this thread). Refuses
  // with 503 when `maxQueued` requests wait already. `asJob`: replies 202 at once with a job id.
  template <class R>
  void onLine(std::shared_ptr<Incoming> in, const QString& operation, bool confirm,
              std::function<R(const SendContext&)> job,
              std::function<QJsonObject(const R&, const RequestOperator&, int& status)> done, bool asJob = false);
  template <class R>
  Task<void> runOnLine(std::shared_ptr<Incoming> in, quint64 key, QString operation, bool confirm,
                       std::function<R(const SendContext&)> job,
                       std::function<QJsonObject(const R&, const RequestOperator&, int& status)> done,
                       std::shared_ptr<Job> asJob);
  void sendResult(Incoming& in, const QString& operation, const Result& r, const RequestOperator& op,
                  const std::function<void(QJsonObject&)>& more = {});

  // Events.
  void publish(const QByteArray& event, const QJsonObject& data);
  void notePresence(int address, bool present);
  void noteDelivery(const TargetChoice& target, const Result& r);
  void publishScreens();

  // The schedule file.
  QByteArray scheduleEtag() const;
  bool scheduleMatches(Incoming& in);

  LineWorker& line_;
  TokenStore& tokens_;
  ScreenShadow& shadow_;
  ServiceConfig config_;
  ConnectionGuard guard_;
  int queued_ = 0;
  quint64 nextKey_ = 0;
  std::map<quint64, Task<void>> running_;
  QHash<QString, std::shared_ptr<Job>> jobs_;
  QList<QString> jobOrder_;
  QHash<int, Presence> presence_;
  QList<DeviceRow> deviceRows_;  // data.txt as last read
  QElapsedTimer deviceRowsRead_;
  struct Failures {
    int count = 0;
    qint64 lastMs = 0;
  };
  QHash<QString, Failures> failures_;  // failed logins by peer address
  struct Stream {
    QPointer<QTcpSocket> socket;
    QString id;
  };
  std::vector<Stream> streams_;
  QTimer heartbeat_;
  QTimer usage_;
  QDateTime tokensModified_;  // the token file as last read
  qint64 tokensSize_ = -1;
  quint64 requestCount_ = 0;
  QByteArray idPrefix_;
};

}  // namespace caption::service
