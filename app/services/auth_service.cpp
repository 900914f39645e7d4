/*
 * Turns account requests into HTTP calls and their replies into a session held in three member
 * fields and three entries of the platform's secure store. E-mail login, registration and browser
 * sign-in all end in _saveAuthResponse, which checks the reply, writes the store and only then
 * changes the fields. init fills the fields from the store, while signOut clears the fields before
 * the store. deleteAccount runs signOut once the server has confirmed the deletion. The helpers
 * that read error texts and token claims answer with none instead of throwing, so an odd reply
 * body does not replace the error being reported.
 */
#include "services/auth_service.h"

#include "core/async/async.h"
#include "core/http/service_config.h"
#include "core/json/json.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "services/desktop_google_sign_in.h"
#include "utils/log.h"

#include <QStringDecoder>

#include <vector>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("AuthService");
// Fifteen seconds for login, registration and password reset; deleteAccount passes no limit.
constexpr std::chrono::milliseconds kRequestTimeout{15000};
const QByteArray kPost = QByteArrayLiteral("POST");
const QByteArray kDelete = QByteArrayLiteral("DELETE");

// For requests made without a session; deleteAccount sends authHeaders() instead.
const HttpHeaders& jsonHeaders() {
    static const HttpHeaders headers{{"Content-Type", "application/json"}};
    return headers;
}

// An account endpoint of the web service. ServiceConfig refuses a non-loopback origin that is not
// https, so passwords and tokens never travel in clear.
QUrl endpoint(const QString& path) { return ServiceConfig::serviceUrl(path); }

// Looked up afresh on each call. _read, _write and _delete call it inside their own coroutine
// bodies, so the StateError is kept in their task and reaches whoever awaits it.
platform::SecureStore& secureStore() {
    const auto& store = platform::services().secureStore;
    if (!store) throw StateError(QStringLiteral("No secure credential store is available"));
    return *store;
}

// A JSON object of text fields, keys in the order given.
QByteArray jsonBody(const QList<QPair<QString, QString>>& fields) {
    // Going through the JSON type leaves the escaping of quotes and backslashes, as a password may
    // hold, to the writer.
    json::Json object = json::Json::object();
    for (const auto& [key, value] : fields) object[json::toStd(key)] = json::toStd(value);
    return json::dump(object);
}

} // namespace

// Each call returns the same pointer. AuthService::authState() builds a new object even when
// signed out, so compare the fields and not the pointers to tell whether someone is signed in.
const std::shared_ptr<const AuthState>& AuthState::empty() {
    static const auto signedOut = std::make_shared<const AuthState>();
    return signedOut;
}

AuthService& AuthService::_instance() {
    static AuthService instance;
    return instance;
}

QCoro::Task<void> AuthService::init() {
    if (m_initialized) co_return;
    // Set before the first suspension, so a call made while the reads still run starts no second
    // round. Such a call returns at once and does not wait for the fields to be filled.
    m_initialized = true;
    // The indices 0, 1 and 2 below follow the order of these pushes, so a new key must be added at
    // the end or the indices moved with it.
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    reads.push_back(_read(QString::fromLatin1(kTokenKey)));
    reads.push_back(_read(QString::fromLatin1(kRefreshTokenKey)));
    reads.push_back(_read(QString::fromLatin1(kDisplayNameKey)));
    const QList<std::optional<QString>> values = co_await whenAll(std::move(reads));
    m_token = values.at(0);
    m_refreshToken = values.at(1);
    m_displayName = values.at(2);
    if (m_token) _setCrashReporterUser(_extractJwtSubject(*m_token));
    Log::info(kTag, QStringLiteral("Initialized, loggedIn=") + (m_token ? QStringLiteral("true") : QStringLiteral("false")));
}

// A snapshot: a later sign-in or sign-out does not alter a state already handed out. The refresh
// token is left out of it.
AuthStatePtr AuthService::authState() const {
    return std::make_shared<const AuthState>(AuthState{m_token, m_displayName});
}

HttpHeaders AuthService::authHeaders() const {
    HttpHeaders headers;
    if (m_token) headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + m_token->toUtf8()));
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return headers;
}

// The texts are taken by value because the coroutine frame must keep them alive across its
// suspensions.
QCoro::Task<AuthStatePtr> AuthService::loginWithEmailPassword(QString email, QString password) {
    const QUrl url = endpoint(QStringLiteral("/api/auth/login"));
    const QByteArray body = jsonBody({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    const HttpResponse response = co_await HttpClient::send(kPost, url, jsonHeaders(), body, kRequestTimeout);
    // The server's own text wins over the general one: a 401 whose body has no readable message
    // gives "Login failed (401)". The session held before is untouched, as nothing has been saved
    // yet.
    if (response.status != 200) {
        throw HttpError(_extractError(response.body)
                            .value_or(QStringLiteral("Login failed (") + QString::number(response.status) + QStringLiteral(")")));
    }
    co_return co_await _saveAuthResponse(response.body);
}

QCoro::Task<AuthStatePtr> AuthService::registerWithEmailPassword(QString email, QString password, QString displayName) {
    const QUrl url = endpoint(QStringLiteral("/api/auth/register"));
    const QByteArray body = jsonBody({{QStringLiteral("email"), email},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("displayName"), displayName}});
    const HttpResponse response = co_await HttpClient::send(kPost, url, jsonHeaders(), body, kRequestTimeout);
    // A newly created account may be answered with 201 as well as 200, and both carry the session
    // to save.
    if (response.status != 200 && response.status != 201) {
        throw HttpError(_extractError(response.body)
                            .value_or(QStringLiteral("Registration failed (") + QString::number(response.status) +
                                      QStringLiteral(")")));
    }
    co_return co_await _saveAuthResponse(response.body);
}

QCoro::Task<void> AuthService::requestPasswordReset(QString email) {
    const QUrl url = endpoint(QStringLiteral("/api/auth/forgot-password"));
    const QByteArray body = jsonBody({{QStringLiteral("email"), email}});
    const HttpResponse response = co_await HttpClient::send(kPost, url, jsonHeaders(), body, kRequestTimeout);
    // The reply body is never read: a refusal always reads the same.
    if (response.status != 200) {
        throw HttpError(QStringLiteral("Request failed (") + QString::number(response.status) + QStringLiteral(")"));
    }
}

QCoro::Task<AuthStatePtr> AuthService::signInWithGoogle() {
    Log::info(kTag, QStringLiteral("Using desktop backend-mediated OAuth flow"));
    // Lives in the coroutine frame, so the attempt exists until signIn has finished.
    DesktopGoogleSignIn attempt(ServiceConfig::serviceOrigin(), DesktopGoogleSignIn::kDefaultPort,
                                DesktopGoogleSignIn::kDefaultTimeout);
    const DesktopOAuthResult result = co_await attempt.signIn();
    // The result is rebuilt as a reply body so that the browser sign-in passes the same checks and
    // store writes as a password login.
    json::Json object = json::Json::object();
    object["token"] = json::toStd(result.token);
    object["refreshToken"] = json::toJson(result.refreshToken);
    object["displayName"] = json::toJson(result.displayName);
    co_return co_await _saveAuthResponse(json::dump(object));
}

QCoro::Task<void> AuthService::signOut() {
    m_token.reset();
    m_refreshToken.reset();
    m_displayName.reset();
    // Called directly because _setCrashReporterUser ignores an absent subject and so cannot clear
    // the user.
    if (const auto& reporter = platform::services().crashReporter) reporter->setUser(std::nullopt);
    // A removal that fails keeps its exception in its own task, so the remaining ones are still
    // started before whenAll is awaited.
    std::vector<QCoro::Task<void>> removals;
    removals.push_back(_delete(QString::fromLatin1(kTokenKey)));
    removals.push_back(_delete(QString::fromLatin1(kRefreshTokenKey)));
    removals.push_back(_delete(QString::fromLatin1(kDisplayNameKey)));
    co_await whenAll(std::move(removals));
    Log::info(kTag, QStringLiteral("Signed out"));
}

QCoro::Task<void> AuthService::deleteAccount() {
    if (!m_token) throw HttpError(QStringLiteral("Not signed in"));
    const QUrl url = endpoint(QStringLiteral("/api/users/me"));
    // Built while the token is still held; signOut below clears it.
    const HttpHeaders headers = authHeaders();
    // No time-out: the service may take its time to remove everything.
    const HttpResponse response = co_await HttpClient::send(kDelete, url, headers, QByteArray(), std::nullopt);
    // A refusal throws here, before signOut, so the user stays signed in when the account was not
    // deleted.
    if (response.status != 200 && response.status != 204) {
        throw HttpError(_extractError(response.body)
                            .value_or(QStringLiteral("Account deletion failed (") + QString::number(response.status) +
                                      QStringLiteral(")")));
    }
    // The account is gone on the server: a store that cannot forget the session does not make
    // the deletion a failure (signOut has forgotten it in memory already).
    std::exception_ptr removal;
    try {
        co_await signOut();
    } catch (...) {
        removal = std::current_exception();
    }
    if (removal) Log::warn(kTag, QStringLiteral("Account deleted; the stored session could not be removed"), removal);
}

// The key is a by-value parameter so that it stays alive in this frame until the store has
// answered; _write and _delete do the same.
QCoro::Task<std::optional<QString>> AuthService::_read(QString key) {
    co_return co_await secureStore().read(key);
}

QCoro::Task<void> AuthService::_write(QString key, QString value) {
    co_await secureStore().write(key, value);
}

QCoro::Task<void> AuthService::_delete(QString key) {
    co_await secureStore().remove(key);
}

QCoro::Task<AuthStatePtr> AuthService::_saveAuthResponse(QByteArray body) {
    const json::Json reply = json::parse(body);
    if (!reply.is_object()) throw FormatError(QStringLiteral("Auth response is not a JSON object"));
    const std::optional<QString> token = json::optString(reply, "token");
    const std::optional<QString> refreshToken = json::optString(reply, "refreshToken");
    const std::optional<QString> displayName = json::optString(reply, "displayName");
    // Both fields are required, and the token is named first when both are absent. A reply with
    // only a token gives "Invalid auth response: missing displayName".
    if (!token || !displayName) {
        throw HttpError(QStringLiteral("Invalid auth response: missing ") +
                        (!token ? QStringLiteral("token") : QStringLiteral("displayName")));
    }

    // The store is written before the fields change: when a write fails, the exception leaves from
    // the whenAll below and the fields still describe the previous session.
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(_write(QString::fromLatin1(kTokenKey), *token));
    writes.push_back(_write(QString::fromLatin1(kDisplayNameKey), *displayName));
    // A reply without a refresh token keeps the one stored before.
    if (refreshToken && !refreshToken->isEmpty()) writes.push_back(_write(QString::fromLatin1(kRefreshTokenKey), *refreshToken));
    co_await whenAll(std::move(writes));

    m_token = token;
    m_displayName = displayName;
    if (refreshToken) m_refreshToken = refreshToken;
    _setCrashReporterUser(_extractJwtSubject(*token));
    Log::info(kTag, QStringLiteral("Authenticated as ") + *displayName);
    co_return std::make_shared<const AuthState>(AuthState{m_token, m_displayName});
}

std::optional<QString> AuthService::_extractError(const QByteArray& body) {
    // A body such as an HTML error page fails to parse and ends as none, which lets the caller
    // fall back to its text with the status code.
    try {
        const json::Json reply = json::parse(body);
        if (!reply.is_object()) return std::nullopt;
        if (auto message = json::optString(reply, "message")) return message;
        return json::optString(reply, "error");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The signature is not checked here. The result names the user to the crash reporter and is not
// meant for deciding access.
std::optional<QString> AuthService::_extractJwtSubject(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    try {
        // JWT parts leave out the base64 padding, so it is put back up to a multiple of four: a
        // payload of 10 characters gets two "=" and becomes 12.
        QByteArray payload = parts.at(1).toLatin1();
        while (payload.size() % 4 != 0) payload.append('=');
        const auto decoded = QByteArray::fromBase64Encoding(
            payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        // The conversion runs when the result is assigned to the QString, so hasError() has to be
        // asked after that line. Bytes that are not valid UTF-8 give none rather than replacement
        // characters.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(*decoded);
        if (utf8.hasError()) return std::nullopt;
        const json::Json claims = json::parse(text);
        if (!claims.is_object()) return std::nullopt;
        return json::optString(claims, "sub");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AuthService::_setCrashReporterUser(const std::optional<QString>& subject) {
    // Without a usable subject the reporter keeps the user it had; clearing is left to signOut.
    if (!subject || subject->isEmpty()) return;
    if (const auto& reporter = platform::services().crashReporter) reporter->setUser(subject);
}

} // namespace tarnwick
