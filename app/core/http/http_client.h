#pragma once
// The one HTTP client of App: QNetworkAccessManager + QCoro, with a deadline on the whole request.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tarnwick {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

class HttpClient {
public:
    // Any method; no limit when `timeout` is none. Every HTTP status is a response (no throw);
    // throws TimeoutError past the limit and NetworkError when no status arrived.
    static QCoro::Task<HttpResponse> send(const QByteArray& method, const QUrl& url,
                                          const HttpHeaders& headers = {}, const QByteArray& body = {},
                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QNetworkAccessManager& manager();
};

} // namespace tarnwick
