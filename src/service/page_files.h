#pragma once
// The operator's page: its HTML, style sheet and scripts, compiled into the program and answered
// at "/" and beside it without a token (they hold no station data; everything they show comes
// from the API, which asks for the token). They are not API routes and are not in its document.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace caption::service {

struct PageFile {
  QByteArray type;  // the Content-Type
  QByteArray body;
  QByteArray etag;  // quoted, from the bytes
};

// The file served at `path` ("/", "/page.js", ...), or nothing when the page has no such file.
std::optional<PageFile> pageFile(const QString& path);

// The paths the page answers, "/" first.
QList<QString> pagePaths();

// The headers every page file goes out with: the Content-Security-Policy (no inline script or
// style, nothing from another site, no framing), no referrer, and a cache policy that asks again
// each time (an ETag makes that cheap).
QList<QPair<QByteArray, QByteArray>> pageHeaders(const PageFile& file);

}  // namespace caption::service
