#pragma once
// The application's one account client: keeps the signed-in session in memory and in the secure
// credential store, signs in (e-mail and password, or the browser), registers, requests a password
// reset, signs out, deletes the account, and supplies the headers the other web clients send.

#include "core/http/http_client.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

// Who is signed in. An immutable value replaced as a whole; no token means signed out.
struct AuthState {
    std::optional<QString> token;
    std::optional<QString> displayName;

    // The one shared signed-out state (both fields none).
    static const std::shared_ptr<const AuthState>& empty();
};
using AuthStatePtr = std::shared_ptr<const AuthState>;

class AuthService {
public:
    // The session store keys.
    static constexpr const char* kTokenKey = "auth_jwt_token";
    static constexpr const char* kRefreshTokenKey = "auth_refresh_token";
    static constexpr const char* kDisplayNameKey = "auth_display_name";

    // The program's one instance, created on first use with every field empty.
    static AuthService& _instance();

    // Public so tests can work on a fresh client; the program uses _instance() only.
    AuthService() = default;
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // Reads the stored session once; a second call returns at once without reading.
    QCoro::Task<void> init();

    // A new state of the current token and display name.
    AuthStatePtr authState() const;
    // "Authorization: Bearer <token>" while a token is held, then always the JSON content type.
    HttpHeaders authHeaders() const;

    QCoro::Task<AuthStatePtr> loginWithEmailPassword(QString email, QString password);
    QCoro::Task<AuthStatePtr> registerWithEmailPassword(QString email, QString password, QString displayName);
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<AuthStatePtr> signInWithGoogle();
    // Forgets the session in memory first; a failing removal from the store reaches the caller
    // after that.
    QCoro::Task<void> signOut();
    QCoro::Task<void> deleteAccount();

    const std::optional<QString>& token() const { return m_token; }
    const std::optional<QString>& refreshToken() const { return m_refreshToken; }
    const std::optional<QString>& displayName() const { return m_displayName; }
    bool initialized() const { return m_initialized; }

    // The reply's "message" text, else its "error" text, else none (also for any unreadable body).
    static std::optional<QString> _extractError(const QByteArray& body);
    // The "sub" claim of a three-part JWT, or none.
    static std::optional<QString> _extractJwtSubject(const QString& token);

private:
    QCoro::Task<std::optional<QString>> _read(QString key);
    QCoro::Task<void> _write(QString key, QString value);
    QCoro::Task<void> _delete(QString key);
    QCoro::Task<AuthStatePtr> _saveAuthResponse(QByteArray body);
    static void _setCrashReporterUser(const std::optional<QString>& subject);

    std::optional<QString> m_token;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_displayName;
    bool m_initialized = false;
};

} // namespace tarnwick
