#include "core/http/http_client.h"

#include "core/http/http_exchange.h"
#include "exceptions/exceptions.h"

#include <QDeadlineTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>

namespace tarnwick {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

namespace {

// As many as a browser follows.
constexpr int kMaxRedirects = 20;

QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    if (bytes >= 1024 && bytes % 1024 == 0) return QString::number(bytes / 1024) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                                           const QByteArray& body, std::optional<std::chrono::milliseconds> timeout,
                                           qint64 maxBodyBytes) {
    const QDeadlineTimer deadline = timeout ? QDeadlineTimer(*timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    QByteArray hopMethod = method;
    QByteArray hopBody = body;
    QUrl hopUrl = url;
    for (int hop = 0;; ++hop) {
        // Deleted once control is back in the event loop: this may resume inside its signal.
        std::unique_ptr<HttpExchange, void (*)(HttpExchange*)> exchange(new HttpExchange,
                                                                        [](HttpExchange* e) { e->deleteLater(); });
        // The body is read as it arrives and refused past the cap before it is held in memory.
        exchange->start(hopMethod, hopUrl, headers, hopBody, maxBodyBytes);
        if (timeout) {
            const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
            const auto done = co_await qCoro(exchange.get(), &HttpExchange::finished, left);
            if (!done && !exchange->isFinished()) {
                exchange->abort(QStringLiteral("Timed out"));
                throw TimeoutError(QStringLiteral("No answer within %1 ms").arg(timeout->count()));
            }
        } else if (!exchange->isFinished()) {
            co_await qCoro(exchange.get(), &HttpExchange::finished);
        }

        const HttpExchange::Result& result = exchange->result();
        if (result.tooLarge) throw NetworkError(QStringLiteral("The reply is larger than ") + sizeText(maxBodyBytes));
        if (!result.error.isEmpty()) throw NetworkError(result.error);

        // Redirects stay on the same origin, so a bearer token is never handed to another host;
        // one that would leave it is answered as it came.
        const QUrl next = redirectTarget(hopUrl, result, RedirectRule::SameOrigin);
        if (!next.isEmpty()) {
            if (hop >= kMaxRedirects) throw NetworkError(QStringLiteral("Too many redirects"));
            const bool asGet = (result.status == 303 && hopMethod != "HEAD") ||
                               ((result.status == 301 || result.status == 302) && hopMethod == "POST");
            if (asGet) {
                hopMethod = "GET";
                hopBody.clear();
            }
            hopUrl = next;
            continue;
        }
        HttpResponse response;
        response.status = result.status;
        response.body = result.body;
        response.headers = result.headers;
        co_return response;
    }
}

} // namespace tarnwick
