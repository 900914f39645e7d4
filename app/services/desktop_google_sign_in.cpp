#include "services/desktop_google_sign_in.h"

#include "core/async/async.h"
#include "core/async/signal_wait.h"
#include "core/http/http_client.h"
#include "core/http/service_config.h"
#include "core/json/json.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "utils/log.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("DesktopOAuth");
constexpr std::chrono::seconds kPageFlushLimit{5};
// The callback path is this attempt's secret: whoever reads the log must not be able to call back.
const QString kRedactedPath = QStringLiteral("/<redacted>");

// application/x-www-form-urlencoded: letters, digits and -._~ stay, a blank is "+", everything
// else is %XX of its UTF-8. QUrlQuery would leave ":" and "/" as they are.
QString formEncode(const QString& value) {
    QString out;
    for (const unsigned char c : value.toUtf8()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += QLatin1Char(static_cast<char>(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

// The value of a form-encoded query parameter (first occurrence; "+" is a blank), or none.
std::optional<QString> queryParameter(const QByteArray& rawQuery, const QByteArray& name) {
    for (const QByteArray& pair : rawQuery.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        key.replace('+', ' ');
        if (QByteArray::fromPercentEncoding(key) != name) continue;
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        value.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    return std::nullopt;
}

QString methodName(QHttpServerRequest::Method method) {
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

// The origin with the given path (the origin has none of its own).
QUrl originUrl(const QUrl& origin, const QString& path) {
    QUrl url = origin;
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// Binds a listening IPv4 socket on 127.0.0.1:port; throws std::system_error with the OS's reason.
// Done by hand so the failure carries the system's own message ("Address already in use").
int bindLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    // Lets a new attempt bind while connections of the previous one linger in TIME_WAIT; it does
    // not let a second listener share the port.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        const int code = errno;
        ::close(fd);
        throw std::system_error(code, std::generic_category(), "bind 127.0.0.1:" + std::to_string(port));
    }
    return fd;
}

// The listener of the loopback server. Any local process can connect to it, so it keeps at most
// `maxOpen` connections (a new one pushes out the oldest that has nothing left to send) and closes
// each one after `idleLimit` without traffic either way, or once it has sent more than any
// request of the browser would.
class GuardedTcpServer : public QTcpServer {
public:
    // The browser's callback is a short GET; no honest request comes near this.
    static constexpr qint64 kMaxRequestBytes = 64 * 1024;

    GuardedTcpServer(int maxOpen, std::chrono::milliseconds idleLimit, QObject* parent)
        : QTcpServer(parent), m_maxOpen(maxOpen), m_idleLimit(idleLimit) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(static_cast<int>(descriptor));
            return;
        }
        m_open.removeIf([](const QPointer<QTcpSocket>& s) { return !s || s->state() != QAbstractSocket::ConnectedState; });
        while (m_open.size() >= m_maxOpen) {
            const auto idle = std::find_if(m_open.begin(), m_open.end(),
                                           [](const QPointer<QTcpSocket>& s) { return s->bytesToWrite() == 0; });
            const QPointer<QTcpSocket> evicted = idle != m_open.end() ? *idle : m_open.first();
            m_open.removeOne(evicted);
            evicted->abort();
        }
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        timer->setInterval(m_idleLimit);
        connect(timer, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QIODevice::readyRead, timer, qOverload<>(&QTimer::start));
        // Runs before the HTTP server reads, so what is available is what arrived since: a
        // connection that keeps sending (a body without end) is closed before it fills memory.
        auto received = std::make_shared<qint64>(0);
        connect(socket, &QIODevice::readyRead, socket, [socket, received] {
            *received += socket->bytesAvailable();
            if (*received > kMaxRequestBytes) socket->abort();
        });
        connect(socket, &QIODevice::bytesWritten, timer, qOverload<>(&QTimer::start));
        timer->start();
        m_open.append(socket);
        addPendingConnection(socket);
    }

private:
    int m_maxOpen;
    std::chrono::milliseconds m_idleLimit;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace

struct CallbackOutcome {
    std::optional<QString> code;
    std::exception_ptr error;
};

// The loopback server of one attempt. The browser's callback is handled (logged, answered and its
// outcome kept) the moment it arrives, so a callback that comes while the browser is still being
// opened is not lost; the attempt picks the outcome up afterwards.
class CallbackServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Outcome = CallbackOutcome;
    // Answers the callback request and gives its outcome.
    using Handler = std::function<Outcome(const QHttpServerRequest&, QHttpServerResponder&)>;

    CallbackServer(QString path, QByteArray host, Handler handler)
        : m_path(std::move(path)), m_host(std::move(host)), m_handler(std::move(handler)) {
        m_timer.setSingleShot(true);
        m_timer.setParent(this);
    }

    void attach(QTcpServer* tcp) {
        bind(tcp);
        connect(tcp, &QTcpServer::acceptError, this, [this, tcp] {
            if (tcp->isListening() || m_outcome) return;
            Log::warn(kTag, QStringLiteral("Loopback server closed before any callback arrived"));
            settle({std::nullopt, std::make_exception_ptr(HttpError(QStringLiteral("OAuth callback listener closed unexpectedly.")))});
        });
    }

    // Starts the limit on the wait; past it the outcome is the given failure.
    void arm(std::chrono::milliseconds limit, std::function<Outcome()> onTimeout) {
        connect(&m_timer, &QTimer::timeout, this, [this, onTimeout = std::move(onTimeout)] {
            if (!m_outcome) settle(onTimeout());
        });
        m_timer.start(limit);
    }

    const std::optional<Outcome>& outcome() const { return m_outcome; }
    QTcpSocket* answeredSocket() const { return m_answered.data(); }

    // Stops listening and drops every open connection; the object goes on the next turn.
    void closeNow() {
        m_timer.stop();
        stopListening();
        for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
        deleteLater();
    }

Q_SIGNALS:
    void settled();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        if (m_outcome || !isCallback(request)) {
            // Not this attempt's browser redirect: refused, and the wait goes on.
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return true;
        }
        m_answered = socket;
        Outcome outcome = m_handler(request, responder);
        // Resumes the attempt from the event loop, not from inside the server's request handling.
        m_outcome = std::move(outcome);
        m_timer.stop();
        stopListening();
        QMetaObject::invokeMethod(this, &CallbackServer::settled, Qt::QueuedConnection);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    bool isCallback(const QHttpServerRequest& request) const {
        if (request.method() != QHttpServerRequest::Method::Get) return false;
        if (request.url().path() != m_path) return false;
        int hosts = 0;
        bool hostMatches = false;
        for (const auto& [name, value] : request.headers()) {
            if (name.compare("host", Qt::CaseInsensitive) != 0) continue;
            ++hosts;
            hostMatches = value.trimmed() == m_host;
        }
        return hosts == 1 && hostMatches;
    }

    void stopListening() {
        for (QTcpServer* tcp : servers()) tcp->close();
    }

    void settle(Outcome outcome) {
        m_outcome = std::move(outcome);
        m_timer.stop();
        stopListening();
        Q_EMIT settled();
    }

    QString m_path;
    QByteArray m_host;
    Handler m_handler;
    QTimer m_timer;
    std::optional<Outcome> m_outcome;
    QPointer<QTcpSocket> m_answered;
};

DesktopGoogleSignIn::DesktopGoogleSignIn(QUrl origin, int port, std::chrono::seconds timeout)
    : m_origin(std::move(origin)), m_port(port), m_timeout(timeout) {
    // A fresh unguessable path per attempt: only this attempt's redirect knows where to call back.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray random;
    for (const quint32 w : words) random += QByteArray::number(w, 16).rightJustified(8, '0');
    m_callbackPath = QLatin1Char('/') + QString::fromLatin1(random);
}

DesktopGoogleSignIn::~DesktopGoogleSignIn() = default;

QString DesktopGoogleSignIn::_callbackUrl() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + m_callbackPath;
}

QCoro::Task<DesktopOAuthResult> DesktopGoogleSignIn::signIn() {
    if (!ServiceConfig::isAllowedOrigin(m_origin)) {
        throw StateError(QStringLiteral("The web service origin must use https: ") + m_origin.toString());
    }
    Log::info(kTag, QStringLiteral("Starting backend-mediated OAuth via ") + m_origin.toString() +
                        QStringLiteral(" (callback=http://127.0.0.1:") + QString::number(m_port) + kRedactedPath +
                        QStringLiteral(", timeout=") +
                        QString::number(m_timeout.count()) + QStringLiteral("s)"));

    int fd = -1;
    try {
        fd = bindLoopback(m_port);
    } catch (const std::system_error& error) {
        Log::error(kTag, QStringLiteral("Failed to bind loopback server on 127.0.0.1:") + QString::number(m_port) +
                             QStringLiteral(" — ") + QString::fromLocal8Bit(error.what()),
                   error);
        QString reason = QString::fromLocal8Bit(error.code().message().c_str());
        if (reason.isEmpty()) reason = QString::fromLocal8Bit(error.what());
        throw HttpError(QStringLiteral("Could not start OAuth callback listener on port ") + QString::number(m_port) +
                        QStringLiteral(". Another process may be using it. (") + reason + QStringLiteral(")"));
    }

    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(m_port);
    std::unique_ptr<CallbackServer, void (*)(CallbackServer*)> server(
        new CallbackServer(m_callbackPath, expectedHost,
                           [](const QHttpServerRequest& request, QHttpServerResponder& responder) {
                               return _handleCallback(request, responder);
                           }),
        [](CallbackServer* s) { s->closeNow(); });
    auto* tcp = new GuardedTcpServer(kMaxOpenConnections, m_idleLimit, server.get());
    if (!tcp->setSocketDescriptor(fd)) {
        ::close(fd);
        throw NetworkError(QStringLiteral("Could not listen on 127.0.0.1:") + QString::number(m_port) +
                           QStringLiteral(": ") + tcp->errorString());
    }
    server->attach(tcp);
    Log::info(kTag, QStringLiteral("Loopback server bound on 127.0.0.1:") + QString::number(tcp->serverPort()) +
                        QStringLiteral(", opening browser"));

    // Armed before the browser opens, so the limit counts from here and an early callback is kept.
    const auto seconds = m_timeout.count();
    server->arm(m_timeout, [seconds] {
        Log::warn(kTag, QStringLiteral("No OAuth callback received after ") + QString::number(seconds) +
                            QStringLiteral("s — browser may have failed to redirect or user closed the tab"));
        return CallbackOutcome{
            std::nullopt,
            std::make_exception_ptr(HttpError(QStringLiteral("Sign-in timed out — no callback received from the browser.")))};
    });

    std::optional<DesktopOAuthResult> result;
    std::exception_ptr failure;
    try {
        co_await _launchBackendOAuthEntrypoint();
        const QString code = co_await _waitForExchangeCode(*server);
        result = co_await _redeemExchangeCode(code);
        Log::info(kTag, QStringLiteral("Sign-in complete (token=") + QString::number(result->token.size()) +
                            QStringLiteral(" chars, displayName=") + result->displayName.value_or(QStringLiteral("null")) +
                            QStringLiteral(")"));
    } catch (...) {
        failure = std::current_exception();
    }
    server.reset();
    Log::info(kTag, QStringLiteral("Loopback server closed"));
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
}

QCoro::Task<void> DesktopGoogleSignIn::_launchBackendOAuthEntrypoint() {
    QUrl url = originUrl(m_origin, QStringLiteral("/api/auth/desktop/start"));
    url.setQuery(QStringLiteral("callback=") + formEncode(_callbackUrl()), QUrl::StrictMode);
    Log::info(kTag, QStringLiteral("Launching browser for backend OAuth entrypoint (host=") + url.host() +
                        QStringLiteral(")"));
    const auto launcher = platform::services().urlLauncher;
    bool opened = false;
    if (launcher) opened = co_await launcher->launch(url);
    if (!opened) {
        Log::warn(kTag, QStringLiteral("The system reports that no browser was opened for sign-in"));
        throw HttpError(QStringLiteral("Could not open the system browser for sign-in."));
    }
}

CallbackOutcome DesktopGoogleSignIn::_handleCallback(const QHttpServerRequest& request,
                                                            QHttpServerResponder& responder) {
    const QUrl url = request.url();
    Log::info(kTag, QStringLiteral("Received callback: ") + methodName(request.method()) + QLatin1Char(' ') + kRedactedPath);
    const QByteArray rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    const std::optional<QString> error = queryParameter(rawQuery, "error");
    const std::optional<QString> exchange = queryParameter(rawQuery, "exchange");

    if (error && !error->isEmpty()) {
        _writeResponse(responder, _errorHtml(*error), 400);
        Log::warn(kTag, QStringLiteral("Backend reported OAuth error=\"") + *error + QStringLiteral("\""));
        return {std::nullopt, std::make_exception_ptr(HttpError(QStringLiteral("Sign-in failed: ") + *error))};
    }
    if (exchange && !exchange->isEmpty()) {
        _writeResponse(responder, _successHtml(), 200);
        return {*exchange, nullptr};
    }
    _writeResponse(responder, _errorHtml(QStringLiteral("missing_exchange")), 400);
    // Only the attempt's own path reaches here, and it is plain hex: the same in every encoding.
    const QString shown = url.toString().replace(url.path(), kRedactedPath);
    Log::warn(kTag, QStringLiteral("OAuth callback arrived without an exchange parameter (uri=") + shown +
                        QStringLiteral(")"));
    return {std::nullopt,
            std::make_exception_ptr(HttpError(QStringLiteral("Backend redirect was missing the exchange parameter.")))};
}

void DesktopGoogleSignIn::_writeResponse(QHttpServerResponder& responder, const QString& page, int status) {
    responder.write(page.toUtf8(), "text/html; charset=utf-8",
                    static_cast<QHttpServerResponder::StatusCode>(status));
}

QCoro::Task<QString> DesktopGoogleSignIn::_waitForExchangeCode(CallbackServer& server) {
    if (!server.outcome()) co_await waitForSignal(&server, &CallbackServer::settled);
    // The page must reach the browser before the server is closed.
    QPointer<QTcpSocket> socket = server.answeredSocket();
    QElapsedTimer flushing;
    flushing.start();
    while (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
        const auto left = std::chrono::milliseconds(kPageFlushLimit) - std::chrono::milliseconds(flushing.elapsed());
        if (left.count() <= 0) break;
        co_await waitForSignal(socket.data(), &QTcpSocket::bytesWritten, left);
    }
    // Leave the socket's own signal handling before anything closes it.
    co_await sleepFor(std::chrono::milliseconds(0));
    const CallbackOutcome& outcome = *server.outcome();
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return *outcome.code;
}

QCoro::Task<DesktopOAuthResult> DesktopGoogleSignIn::_redeemExchangeCode(QString code) {
    const QUrl url = originUrl(m_origin, QStringLiteral("/api/auth/desktop/exchange"));
    Log::info(kTag, QStringLiteral("Redeeming exchange code at ") + url.toString());
    json::Json body = json::Json::object();
    body["exchange"] = json::toStd(code);
    const HttpHeaders headers{qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))};
    const QByteArray payload = json::dump(body);
    const QByteArray method = QByteArrayLiteral("POST");
    const std::chrono::milliseconds limit = kExchangeTimeout;
    const HttpResponse response = co_await HttpClient::send(method, url, headers, payload, limit);
    if (response.status != 200) {
        const QString quoted = quoteBody(response.body);
        Log::warn(kTag, QStringLiteral("Exchange code redemption failed: HTTP ") + QString::number(response.status) +
                            QStringLiteral(" — body=") + quoted);
        throw HttpError(QStringLiteral("Exchange code redemption failed: HTTP ") + QString::number(response.status) +
                        QLatin1Char(' ') + quoted);
    }
    const json::Json reply = json::parse(response.body);
    if (!reply.is_object()) throw FormatError(QStringLiteral("Exchange response is not a JSON object"));
    const std::optional<QString> token = json::optString(reply, "token");
    if (!token || token->isEmpty()) throw HttpError(QStringLiteral("Exchange response did not include a token."));
    co_return DesktopOAuthResult{*token, json::optString(reply, "refreshToken"), json::optString(reply, "displayName")};
}

QString DesktopGoogleSignIn::htmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString DesktopGoogleSignIn::quoteBody(const QByteArray& body) {
    constexpr qsizetype kLimit = 300;
    const QString text = QString::fromUtf8(body);
    if (text.size() <= kLimit) return text;
    // Never cut a surrogate pair in two.
    const qsizetype cut = text.at(kLimit - 1).isHighSurrogate() ? kLimit - 1 : kLimit;
    return text.left(cut);
}

QString DesktopGoogleSignIn::_successHtml() {
    return QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Signed in</title>\n<style>\n"
        "body { font-family: -apple-system, Segoe UI, Roboto, sans-serif; background: #1B3A57; color: #fff; "
        "display: flex; align-items: center; justify-content: center; height: 100vh; margin: 0; }\n"
        ".card { text-align: center; padding: 32px 48px; }\n"
        "h1 { margin: 0 0 12px; font-weight: 500; }\n"
        "p { margin: 0; opacity: 0.85; }\n"
        "</style>\n</head>\n<body>\n<div class=\"card\">\n"
        "<h1>You're signed in</h1>\n<p>You can close this tab and return to the app.</p>\n"
        "</div>\n</body>\n</html>\n");
}

QString DesktopGoogleSignIn::_errorHtml(const QString& reason) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Sign-in failed</title>\n<style>\n"
               "body { font-family: -apple-system, Segoe UI, Roboto, sans-serif; background: #5A1A1A; color: #fff; "
               "display: flex; align-items: center; justify-content: center; height: 100vh; margin: 0; }\n"
               ".card { text-align: center; padding: 32px 48px; }\n"
               "code { background: rgba(0,0,0,0.3); padding: 2px 6px; border-radius: 4px; }\n"
               "</style>\n</head>\n<body>\n<div class=\"card\">\n"
               "<h1>Sign-in failed</h1>\n<p>Reason: <code>") +
           htmlEscape(reason) +
           QStringLiteral("</code></p>\n<p>Return to the app for details.</p>\n</div>\n</body>\n</html>\n");
}

} // namespace tarnwick

#include "desktop_google_sign_in.moc"
