#include "core/http/http_client.h"

#include "core/async/signal_wait.h"
#include "core/program_version.h"
#include "exceptions/exceptions.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <memory>

namespace tarnwick {

QByteArray HttpResponse::header(const QByteArray& name) const { return findHeader(headers, name).value_or(QByteArray()); }

QByteArray HttpClient::userAgent() { return "Tarnwick/" + ProgramVersion::version().toUtf8(); }

namespace {
// As many as a browser follows.
constexpr int kMaxRedirects = 20;
} // namespace

QCoro::Task<HttpResponse> HttpClient::send(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                                           const QByteArray& body, std::optional<std::chrono::milliseconds> timeout,
                                           qint64 maxBodyBytes) {
    const QDeadlineTimer deadline =
        timeout ? QDeadlineTimer(*timeout, Qt::PreciseTimer) : QDeadlineTimer(QDeadlineTimer::Forever);
    HttpTransfer::Request hop;
    hop.method = method.toUpper();
    hop.url = url;
    hop.headers = headers;
    hop.body = body;
    hop.maxBodyBytes = maxBodyBytes;
    hop.userAgent = userAgent();
    for (int redirects = 0;; ++redirects) {
        // Deleted once control is back in the event loop: this may resume inside its signal.
        std::unique_ptr<HttpTransfer, void (*)(HttpTransfer*)> transfer(new HttpTransfer,
                                                                        [](HttpTransfer* t) { t->deleteLater(); });
        // The body is counted as it arrives (decoded) and refused past the cap.
        transfer->start(hop);
        if (timeout) {
            // The wait's own timer is a coarse one, which fires up to a twentieth early: it is
            // waited on again until the deadline has truly passed.
            while (!transfer->isFinished()) {
                if (deadline.hasExpired()) {
                    transfer->abort(QStringLiteral("Timed out"));
                    throw TimeoutError(QStringLiteral("No answer within %1 ms").arg(timeout->count()));
                }
                const auto left = std::chrono::milliseconds((deadline.remainingTimeNSecs() + 999'999) / 1'000'000);
                co_await waitForSignal(transfer.get(), &HttpTransfer::finished, left);
            }
        } else if (!transfer->isFinished()) {
            co_await waitForSignal(transfer.get(), &HttpTransfer::finished);
        }

        const HttpTransfer::Result& result = transfer->result();
        if (result.failure == HttpTransfer::Failure::Timeout) throw TimeoutError(result.error);
        if (result.failure != HttpTransfer::Failure::None) throw NetworkError(result.error);

        // Redirects stay on the same origin, so a bearer token is never handed to another host;
        // one that would leave it is answered as it came.
        const QUrl next = redirectTarget(hop.url, result.status, result.headers, RedirectRule::SameOrigin);
        if (!next.isEmpty()) {
            if (redirects >= kMaxRedirects) throw NetworkError(QStringLiteral("Too many redirects"));
            const bool asGet = (result.status == 303 && hop.method != "HEAD") ||
                               ((result.status == 301 || result.status == 302) && hop.method == "POST");
            if (asGet) {
                hop.method = "GET";
                hop.body.clear();
            }
            hop.url = next;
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
