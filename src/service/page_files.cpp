/*
 * Serves a fixed set of page paths from files held in Qt resources. A path is looked up first
 * among the files already loaded, then in the asset list, whose resource is read, hashed for its
 * ETag and kept. pageHeaders puts that ETag among the headers, so it needs a PageFile that
 * pageFile has filled.
 */
#include "service/page_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initPageResources() { Q_INIT_RESOURCE(service); }

namespace caption::service {

namespace {

struct Asset {
  const char* path;
  const char* resource;
  const char* type;
};

constexpr Asset kAssets[] = {
    {"/", ":/service/page/index.html", "text/html; charset=utf-8"},
    {"/index.html", ":/service/page/index.html", "text/html; charset=utf-8"},
    {"/page.css", ":/service/page/page.css", "text/css; charset=utf-8"},
    {"/page.js", ":/service/page/page.js", "text/javascript; charset=utf-8"},
    {"/api.js", ":/service/page/api.js", "text/javascript; charset=utf-8"},
    {"/views.js", ":/service/page/views.js", "text/javascript; charset=utf-8"},
    {"/schedule.js", ":/service/page/schedule.js", "text/javascript; charset=utf-8"},
    {"/favicon.svg", ":/service/page/favicon.svg", "image/svg+xml"},
};

}  // namespace

std::optional<PageFile> pageFile(const QString& path) {
  // The files are compiled in and never change: each is read and hashed once, on first request
  // (the service answers on one thread).
  static QHash<QString, PageFile> loaded;
  // A path without an asset is not stored, so the table holds at most the eight listed paths.
  if (const auto hit = loaded.constFind(path); hit != loaded.cend()) return *hit;
  initPageResources();
  for (const Asset& a : kAssets) {
    if (path != QLatin1String(a.path)) continue;
    QFile file(QString::fromLatin1(a.resource));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    PageFile out;
    out.type = a.type;
    out.body = file.readAll();
    // 24 hex digits keep 96 of the hash's 256 bits; the quotes belong to the value, as HTTP wants
    // an ETag quoted.
    out.etag = '"' + QCryptographicHash::hash(out.body, QCryptographicHash::Sha256).toHex().left(24) + '"';
    return *loaded.insert(path, out);
  }
  return std::nullopt;
}

QList<QString> pagePaths() {
  QList<QString> out;
  for (const Asset& a : kAssets) out.append(QString::fromLatin1(a.path));
  return out;
}

QList<QPair<QByteArray, QByteArray>> pageHeaders(const PageFile& file) {
  return {{"Content-Security-Policy",
           "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; connect-src 'self'; "
           "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
          {"Referrer-Policy", "no-referrer"},
          {"X-Frame-Options", "DENY"},
          {"Cache-Control", "no-cache"},
          {"ETag", file.etag}};
}

}  // namespace caption::service
