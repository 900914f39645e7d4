#pragma once
// The one HTTP client of the web service: a request on the process's HTTP transport (see
// HttpTransfer), awaited with QCoro, with a deadline on the whole request; redirects are followed
// on the same origin only. Every request says who sends it ("Tarnwick/<version>").

#include "core/http/http_transport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tarnwick {

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

class HttpClient {
public:
    // The largest reply body read when a request names no limit of its own: every reply of the
    // web service but the venue lists is a small JSON object.
    static constexpr qint64 kDefaultMaxBodyBytes = 256 * 1024;
    // Replies that carry many venues with their outlines: the popular venues and the venue lists.
    static constexpr qint64 kVenueListMaxBodyBytes = 16 * 1024 * 1024;

    // Any method; no limit when `timeout` is none (a stalled connection still ends, see
    // HttpTransport::setStallLimit). Every HTTP status is a response (no throw); throws
    // TimeoutError past the limit and NetworkError when no status arrived. A body (as decoded)
    // beyond `maxBodyBytes` is not read on: the request is aborted with a NetworkError.
    static QCoro::Task<HttpResponse> send(const QByteArray& method, const QUrl& url,
                                          const HttpHeaders& headers = {}, const QByteArray& body = {},
                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                          qint64 maxBodyBytes = kDefaultMaxBodyBytes);

    // "Tarnwick/" and the program's version: the User-Agent of every request.
    static QByteArray userAgent();
};

} // namespace tarnwick
