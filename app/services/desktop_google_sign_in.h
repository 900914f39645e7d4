#pragma once
// One browser sign-in attempt, mediated by the web service: the browser is sent to the service's
// start address, which ends by redirecting it to a callback on 127.0.0.1 carrying a one-time
// exchange code; the code is then traded at the service for the session.

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QHttpServerRequest;
class QHttpServerResponder;

namespace tarnwick {

struct DesktopOAuthResult {
    QString token; // never empty
    std::optional<QString> refreshToken;
    std::optional<QString> displayName;
};

class CallbackServer;
struct CallbackOutcome;

class DesktopGoogleSignIn {
public:
    static constexpr int kDefaultPort = 8765;
    static constexpr std::chrono::seconds kDefaultTimeout{180};
    static constexpr std::chrono::seconds kExchangeTimeout{15};
    // Loopback connections open at once (a new one pushes the oldest idle one out), and how long
    // one may stay without traffic: half-sent requests must not keep the browser's callback out.
    static constexpr int kMaxOpenConnections = 16;
    static constexpr std::chrono::seconds kIdleConnectionLimit{5};

    explicit DesktopGoogleSignIn(QUrl origin, int port = kDefaultPort,
                                 std::chrono::seconds timeout = kDefaultTimeout);
    ~DesktopGoogleSignIn();
    DesktopGoogleSignIn(const DesktopGoogleSignIn&) = delete;
    DesktopGoogleSignIn& operator=(const DesktopGoogleSignIn&) = delete;

    // Runs the whole attempt; one attempt per instance. The loopback server is closed before the
    // result or the failure comes back.
    QCoro::Task<DesktopOAuthResult> signIn();

    const QUrl& origin() const { return m_origin; }
    int port() const { return m_port; }
    std::chrono::seconds timeout() const { return m_timeout; }

    // This attempt's callback address: http://127.0.0.1:<port>/<random segment>. Only a GET to
    // exactly this path, with this Host, is taken as the browser's callback.
    QString _callbackUrl() const;
    // Shortens the idle limit (tests).
    void _setIdleConnectionLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }

    // The two pages the browser is answered with.
    static QString _successHtml();
    static QString _errorHtml(const QString& reason);
    static QString htmlEscape(const QString& text);
    // A service reply body as quoted in a message or log line: its first 300 characters.
    static QString quoteBody(const QByteArray& body);

private:
    QCoro::Task<void> _launchBackendOAuthEntrypoint();
    QCoro::Task<QString> _waitForExchangeCode(CallbackServer& server);
    QCoro::Task<DesktopOAuthResult> _redeemExchangeCode(QString code);
    // Handles the request taken as the callback: logs it, answers the browser, gives the outcome.
    static CallbackOutcome _handleCallback(const QHttpServerRequest& request, QHttpServerResponder& responder);
    static void _writeResponse(QHttpServerResponder& responder, const QString& page, int status);

    QUrl m_origin;
    int m_port;
    std::chrono::seconds m_timeout;
    std::chrono::milliseconds m_idleLimit = kIdleConnectionLimit;
    QString m_callbackPath; // "/<random>", fresh for each instance
};

} // namespace tarnwick
