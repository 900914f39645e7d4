/*
 * Plays the account side of a web service from memory. handle() picks a route by method and exact
 * path and gives none for anything else. Login, registration and the browser sign-in all end in
 * issue(), which stores a session under its token, where deleteMe() later looks it up. The browser
 * sign-in takes two requests: desktopStart() redirects to the callback with a one-time code, and
 * desktopExchange() trades that code for a session.
 */
#include "support/standin/account_routes.h"

#include <QRandomGenerator>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace tarnwick {

namespace {

using Json = nlohmann::ordered_json;

StandInReply jsonReply(int status, const Json& body) {
    return StandInReply::json(status, QByteArray::fromStdString(body.dump()));
}

StandInReply message(int status, const char* text) {
    return jsonReply(status, Json{{"message", text}});
}

// The text value of a key of a JSON object body, or none.
std::optional<QString> textField(const Json& body, const char* key) {
    // The order matters: reading a missing key of a const object is undefined, and get() throws on
    // a value that is not text. A body that failed to parse is not an object, so it ends here too.
    // An empty text still counts as a value, and callers that mind must check for it.
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
    return QString::fromStdString(body[key].get<std::string>());
}

Json parseBody(const QByteArray& body) {
    // With exceptions off, broken JSON gives a discarded value instead of throwing, and
    // textField() then finds no fields in it.
    return Json::parse(body.toStdString(), nullptr, /*allow_exceptions=*/false);
}

// Each word is 32 random bits written as eight digits, so randomHex(4) is 32 characters long. The
// padding keeps that length when a number is small: 0x1a2b becomes "00001a2b".
QString randomHex(int words) {
    QString out;
    for (int i = 0; i < words; ++i)
        out += QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return out;
}

// A callback the stand-in may redirect a browser to: plain http on the loopback address only.
bool isLoopbackCallback(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
           url.port() > 0;
}

} // namespace

std::shared_ptr<AccountRoutes> AccountRoutes::install(StandInServer& server) {
    auto routes = std::make_shared<AccountRoutes>();
    // The handler holds its own share of the routes, so they outlive the caller's pointer for as
    // long as the handler exists.
    server.addRouteHandler([routes](const StandInRequest& request) { return routes->handle(request); });
    return routes;
}

// Has the three dotted parts of a JWT, but the last is fixed text, not a computed signature.
// Nothing in it is random or timed, so one subject gets the same token each time, and the payload
// names no expiry.
QString AccountRoutes::makeToken(const QString& subject) {
    const auto part = [](const Json& value) {
        return QString::fromLatin1(QByteArray::fromStdString(value.dump())
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(Json{{"alg", "HS256"}, {"typ", "JWT"}}) + QLatin1Char('.') +
           part(Json{{"sub", subject.toStdString()}}) + QStringLiteral(".standin");
}

std::optional<StandInReply> AccountRoutes::handle(const StandInRequest& request) {
    const QString& path = request.path;
    if (request.method == "POST" && path == QLatin1String("/api/auth/login")) return login(request);
    if (request.method == "POST" && path == QLatin1String("/api/auth/register")) return registerAccount(request);
    // The body is not read; the answer is the same whether or not the account exists.
    if (request.method == "POST" && path == QLatin1String("/api/auth/forgot-password"))
        return jsonReply(200, Json{{"message", "If the account exists, a reset link is on its way."}});
    if (request.method == "DELETE" && path == QLatin1String("/api/users/me")) return deleteMe(request);
    if (request.method == "GET" && path == QLatin1String("/api/auth/desktop/start")) return desktopStart(request);
    if (request.method == "POST" && path == QLatin1String("/api/auth/desktop/exchange")) return desktopExchange(request);
    return std::nullopt;
}

// The session is stored under its access token; the refresh token is random, so it differs between
// logins of one subject.
AccountRoutes::Session AccountRoutes::issue(const QString& subject, const QString& displayName) {
    Session session{makeToken(subject), QStringLiteral("refresh-") + randomHex(4), displayName};
    m_sessions.insert(session.token, session);
    return session;
}

std::optional<StandInReply> AccountRoutes::login(const StandInRequest& request) {
    const Json body = parseBody(request.body);
    const auto email = textField(body, "email");
    const auto password = textField(body, "password");
    // Any non-empty pair is accepted: the password is compared with nothing, and the account need
    // not have been registered.
    if (!email || email->isEmpty() || !password || password->isEmpty())
        return message(400, "E-mail and password are required");
    // Without a registered name, the part before the "@" serves: "jo@lake" is shown as "jo". An
    // e-mail without "@" is used whole.
    const QString name = m_displayNames.value(*email, email->section(QLatin1Char('@'), 0, 0));
    const Session s = issue(*email, name);
    return jsonReply(200, Json{{"token", s.token.toStdString()},
                               {"refreshToken", s.refreshToken.toStdString()},
                               {"displayName", s.displayName.toStdString()}});
}

std::optional<StandInReply> AccountRoutes::registerAccount(const StandInRequest& request) {
    const Json body = parseBody(request.body);
    const auto email = textField(body, "email");
    const auto password = textField(body, "password");
    const auto displayName = textField(body, "displayName");
    // The display name has to be present but may be empty, unlike the other two.
    if (!email || email->isEmpty() || !password || password->isEmpty() || !displayName)
        return message(400, "E-mail, password and display name are required");
    // Remembered by e-mail so that a later login() answers with the same name.
    m_displayNames.insert(*email, *displayName);
    const Session s = issue(*email, *displayName);
    return jsonReply(201, Json{{"token", s.token.toStdString()},
                               {"refreshToken", s.refreshToken.toStdString()},
                               {"displayName", s.displayName.toStdString()}});
}

std::optional<StandInReply> AccountRoutes::deleteMe(const StandInRequest& request) {
    const QByteArray auth = request.header("Authorization");
    // Without the "Bearer " prefix the token is empty, and issue() never stores a session under an
    // empty token, so the request ends in the 401 below.
    const QString token = QString::fromUtf8(auth.startsWith("Bearer ") ? auth.mid(7) : QByteArray());
    // Removing is also the check: it succeeds only for a stored session, and repeating the request
    // gets a 401 unless the token has been issued again.
    if (!m_sessions.remove(token)) return jsonReply(401, Json{{"error", "Unauthorized"}});
    return StandInReply{204, {}, {}};
}

std::optional<StandInReply> AccountRoutes::desktopStart(const StandInRequest& request) {
    // A missing callback parameter becomes an empty address, which is not valid and gets the 400.
    const QUrl callback(request.queryValue(QStringLiteral("callback")).value_or(QString()), QUrl::StrictMode);
    if (!isLoopbackCallback(callback)) return message(400, "callback must be an http address on 127.0.0.1");

    QString query;
    // A set m_startQuery goes into the redirect as it stands, and no code is stored for it. If it
    // is empty, the callback is sent back without added parameters.
    if (m_startQuery) {
        query = *m_startQuery;
    } else {
        const QString code = randomHex(4);
        m_codes.insert(code, true);
        query = QStringLiteral("exchange=") + code;
    }
    // The callback carries no query of its own, so the parameters start one.
    QString location = callback.toString(QUrl::FullyEncoded);
    if (!query.isEmpty()) location += (callback.hasQuery() ? QLatin1Char('&') : QLatin1Char('?')) + query;
    return StandInReply{302, {{"Location", location.toUtf8()}, {"Content-Length", "0"}}, {}};
}

std::optional<StandInReply> AccountRoutes::desktopExchange(const StandInRequest& request) {
    const auto code = textField(parseBody(request.body), "exchange");
    // Taking the code out of m_codes both checks and spends it, so a second exchange of the same
    // code gets the 400.
    if (!code || !m_codes.remove(*code)) return message(400, "Invalid or expired exchange code");
    // The code is part of the subject, so each browser sign-in gets a token of its own.
    const Session s = issue(QStringLiteral("google-") + *code, m_browserDisplayName.value_or(QString()));
    Json reply{{"token", s.token.toStdString()}, {"refreshToken", s.refreshToken.toStdString()}};
    // With no name set, the key is left out of the reply altogether rather than sent empty,
    // although the session itself holds an empty name.
    if (m_browserDisplayName) reply["displayName"] = m_browserDisplayName->toStdString();
    return jsonReply(200, reply);
}

} // namespace tarnwick
