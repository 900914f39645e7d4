// The account client against the stand-in web service: what each reply of the account endpoints
// turns into (a session, an HTTP error with its exact text, or another failure passed through),
// what is sent, and what the secure store holds afterwards.

#include "services/auth_service.h"

#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "support/run_task.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

namespace {

// Sends the account client's calls to a local server with scripted replies, and checks the
// outcome, the request, the session in memory, the secure store and the log. Each table row
// describes one call: accountReplies seeds the store if the row starts signed in, lets the client
// restore that session, scripts the reply, makes the call and compares. The fake platform's store
// is the meeting point, filled and read by the test and used by the client. A second test covers
// repeated initialization. The server's origin must be set before a call is made, which init does
// for every row.
const QString kNone = QStringLiteral("<none>");
// The id inside the token matters: the client reports it to the log as the current user when it
// restores this session.
const QString kOldToken = AccountRoutes::makeToken(QStringLiteral("user-old"));

QString shown(const std::optional<QString>& value) { return value ? *value : kNone; }

// The failure kind and text of a failed operation; "ok" when it succeeded.
template <typename T>
QPair<QString, QString> outcomeOf(QCoro::Task<T> task) {
    // Handlers are tried from top to bottom, so the general std::exception has to stay last. The
    // task's own result is dropped, because callers inspect the service afterwards.
    try {
        runTask(std::move(task));
        return {QStringLiteral("ok"), QString()};
    } catch (const HttpError& e) {
        return {QStringLiteral("HttpError"), e.message()};
    } catch (const FormatError& e) {
        return {QStringLiteral("FormatError"), e.message()};
    } catch (const std::exception& e) {
        return {QStringLiteral("other"), QString::fromUtf8(e.what())};
    }
}

} // namespace

// Platform, log and server are made anew around every data row, so no stored key, log entry or
// recorded request carries over from one row to the next.
class TestAuthService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<StandInServer> m_server;

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_log = std::make_unique<LogCapture>();
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        // These are the default routes; a row's scripted reply answers in their place for the
        // endpoint it names.
        AccountRoutes::install(*m_server);
        ServiceConfig::setServiceOrigin(m_server->origin());
    }

    void cleanup() {
        m_server.reset();
        m_log.reset();
        m_platform.reset();
    }

    void accountReplies_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("signedIn"); // a stored session restored before the call
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refreshInMemory");
        QTest::addColumn<QString>("refreshStored");

        // The id user-42 differs from the old session's user-old, so the log check can tell which
        // token the user was taken from.
        const QByteArray t = AccountRoutes::makeToken(QStringLiteral("user-42")).toUtf8();
        const QString ok = QStringLiteral("ok"), http = QStringLiteral("HttpError"), format = QStringLiteral("FormatError");
        // Must equal the refresh token that accountReplies puts into the store for signed-in rows.
        const QString old = QStringLiteral("old-refresh");

        QTest::newRow("login, every field") << "login" << true << 200
            << QByteArray(R"({"token":")" + t + R"(","refreshToken":"r-1","displayName":"Ann"})") << ok << "" << "r-1" << "r-1";
        QTest::newRow("login, no refresh token keeps the old one") << "login" << true << 200
            << QByteArray(R"({"token":")" + t + R"(","displayName":"Ann"})") << ok << "" << old << old;
        // The one case where memory and store part: the empty token replaces the one in memory,
        // but the stored "old-refresh" stays.
        QTest::newRow("login, empty refresh token is not stored") << "login" << true << 200
            << QByteArray(R"({"token":")" + t + R"(","refreshToken":"","displayName":"Ann"})") << ok << "" << "" << old;
        QTest::newRow("login, signed out, no refresh token") << "login" << false << 200
            << QByteArray(R"({"token":")" + t + R"(","displayName":"Ann"})") << ok << "" << kNone << kNone;
        // A field counts as missing only when it is absent; an empty name still completes the
        // sign-in.
        QTest::newRow("login, empty display name counts") << "login" << false << 200
            << QByteArray(R"({"token":")" + t + R"(","displayName":""})") << ok << "" << kNone << kNone;
        // A 200 reply that lacks a required field is reported as an HttpError, and the old session
        // stays as it was.
        QTest::newRow("login, no token") << "login" << true << 200 << QByteArray(R"({"displayName":"Ann"})")
            << http << "Invalid auth response: missing token" << old << old;
        QTest::newRow("login, no display name") << "login" << true << 200 << QByteArray(R"({"token":")" + t + R"("})")
            << http << "Invalid auth response: missing displayName" << old << old;
        QTest::newRow("login, neither: token named first") << "login" << true << 200 << QByteArray("{}")
            << http << "Invalid auth response: missing token" << old << old;
        QTest::newRow("login, 200 not JSON") << "login" << true << 200 << QByteArray("<html>ok</html>")
            << format << "" << old << old;
        // Valid JSON is not enough: the top level has to be an object.
        QTest::newRow("login, 200 JSON array") << "login" << true << 200 << QByteArray("[1]") << format << "" << old << old;
        QTest::newRow("login, token of wrong type") << "login" << true << 200
            << QByteArray(R"({"token":7,"displayName":"Ann"})") << format << "" << old << old;
        // Hostile replies: one that never ends and one nested past any sane depth.
        QTest::newRow("login, display name of 1 MB") << "login" << true << 200
            << QByteArray(R"({"token":")" + t + R"(","displayName":")" + QByteArray(1024 * 1024, 'a') + R"("})")
            << "other" << "The reply is larger than 256 KiB" << old << old;
        // At 120,000 bytes this stays below the size limit, so the failure must come from handling
        // the content and not from the length.
        QTest::newRow("login, 60,000 levels deep") << "login" << true << 200
            << QByteArray(60000, '[') + QByteArray(60000, ']') << format << "" << old << old;
        // On an error status the body only supplies the text. One that cannot be parsed leads to
        // the fallback with the status code, not to a FormatError.
        QTest::newRow("login, 401 with a deep error body") << "login" << true << 401
            << QByteArray(60000, '{') << http << "Login failed (401)" << old << old;
        // When both fields hold text, "message" wins over "error".
        QTest::newRow("login, 401 message") << "login" << true << 401
            << QByteArray(R"({"message":"Wrong e-mail or password","error":"Unauthorized"})") << http
            << "Wrong e-mail or password" << old << old;
        QTest::newRow("login, 401 error") << "login" << true << 401 << QByteArray(R"({"error":"Unauthorized"})") << http
            << "Unauthorized" << old << old;
        // A "message" that is not text does not give way to "error"; the fallback text is used
        // instead.
        QTest::newRow("login, 401 message not text") << "login" << true << 401
            << QByteArray(R"({"message":42,"error":"Unauthorized"})") << http << "Login failed (401)" << old << old;
        QTest::newRow("login, 500 not JSON") << "login" << true << 500 << QByteArray("Bad gateway") << http
            << "Login failed (500)" << old << old;
        QTest::newRow("register, 201") << "register" << false << 201
            << QByteArray(R"({"token":")" + t + R"(","refreshToken":"r-2","displayName":"Ann"})") << ok << "" << "r-2" << "r-2";
        QTest::newRow("register, 409 message") << "register" << false << 409
            << QByteArray(R"({"message":"Email already registered"})") << http << "Email already registered" << kNone << kNone;
        QTest::newRow("register, 400 not JSON") << "register" << false << 400 << QByteArray("nope") << http
            << "Registration failed (400)" << kNone << kNone;
        QTest::newRow("reset, 200") << "reset" << false << 200 << QByteArray("{}") << ok << "" << kNone << kNone;
        // Unlike the other operations, a failed reset keeps its fixed text even if the reply
        // carries a message.
        QTest::newRow("reset, 404 message never read") << "reset" << false << 404
            << QByteArray(R"({"message":"No such account"})") << http << "Request failed (404)" << kNone << kNone;
        // The empty body of a 204 must not be treated as broken JSON; 200 and 204 both end the
        // session.
        QTest::newRow("delete, 204") << "delete" << true << 204 << QByteArray() << ok << "" << kNone << kNone;
        QTest::newRow("delete, 200") << "delete" << true << 200 << QByteArray("{}") << ok << "" << kNone << kNone;
        QTest::newRow("delete, 500 error") << "delete" << true << 500 << QByteArray(R"({"error":"Database down"})")
            << http << "Database down" << old << old;
        QTest::newRow("delete, 403 not JSON") << "delete" << true << 403 << QByteArray("forbidden") << http
            << "Account deletion failed (403)" << old << old;
        // Without a session the client refuses by itself, before anything goes out.
        QTest::newRow("delete, signed out: nothing sent") << "delete" << false << 0 << QByteArray() << http
            << "Not signed in" << kNone << kNone;
    }

    void accountReplies() {
        QFETCH(QString, operation);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, refreshInMemory);
        QFETCH(QString, refreshStored);

        auto& store = *m_platform->secureStore;
        if (signedIn) {
            store.values = {{"auth_jwt_token", kOldToken}, {"auth_refresh_token", "old-refresh"}, {"auth_display_name", "Old Name"}};
        }
        AuthService auth;
        runTask(auth.init());
        // Taken after init, so the later comparison shows only what the call itself changed.
        const auto storedBefore = store.values;

        const QMap<QString, QPair<QByteArray, QString>> routes = {
            {"login", {"POST", "/api/auth/login"}},
            {"register", {"POST", "/api/auth/register"}},
            {"reset", {"POST", "/api/auth/forgot-password"}},
            {"delete", {"DELETE", "/api/users/me"}}};
        const auto [method, path] = routes.value(operation);
        // Scripted by method and path, so a request to another endpoint would not get this reply.
        if (status != 0) m_server->script(method, path, StandInReply::text(status, body, "application/json"));

        // The outer spaces are deliberate: the expected bodies below contain them, so a client
        // that trimmed the password would fail.
        const QString password = QStringLiteral(" s3cret pw ");
        QPair<QString, QString> outcome;
        // An operation name that matches none of these leaves the outcome empty, and the
        // comparison of kinds then fails.
        if (operation == "login") outcome = outcomeOf(auth.loginWithEmailPassword("ann@example.com", password));
        if (operation == "register") outcome = outcomeOf(auth.registerWithEmailPassword("ann@example.com", password, "Ann"));
        if (operation == "reset") outcome = outcomeOf(auth.requestPasswordReset("ann@example.com"));
        if (operation == "delete") outcome = outcomeOf(auth.deleteAccount());
        QCOMPARE(outcome.first, kind);
        if (kind != "FormatError") QCOMPARE(outcome.second, message);

        // What went over the wire: one request with the body keys in order, or none at all.
        const QList<StandInRequest> sent = m_server->requests();
        // Exactly one request also rules out a silent retry after an error status.
        QCOMPARE(sent.size(), status == 0 ? 0 : 1);
        if (status != 0) {
            const StandInRequest& request = sent.first();
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            // Compared as raw bytes and not as parsed JSON, which would hide a change in key order
            // or spacing. The delete request has an empty body yet still carries the Content-Type
            // checked above.
            const QMap<QString, QByteArray> bodies = {
                {"login", R"({"email":"ann@example.com","password":" s3cret pw "})"},
                {"register", R"({"email":"ann@example.com","password":" s3cret pw ","displayName":"Ann"})"},
                {"reset", R"({"email":"ann@example.com"})"},
                {"delete", ""}};
            QCOMPARE(request.body, bodies.value(operation));
            if (operation == "delete") QCOMPARE(request.header("Authorization"), "Bearer " + kOldToken.toUtf8());
        }

        // The session afterwards, in memory and in the store.
        const bool signsIn = kind == "ok" && (operation == "login" || operation == "register");
        // A successful reset falls under neither flag, so like a failure it must leave the session
        // untouched.
        const bool signsOut = kind == "ok" && operation == "delete";
        if (signsIn) {
            // The expected values come from the scripted body itself, so the table need not repeat
            // them.
            const auto json = QJsonDocument::fromJson(body).object();
            const QString token = json.value("token").toString();
            const QString name = json.value("displayName").toString();
            QCOMPARE(shown(auth.token()), token);
            QCOMPARE(shown(auth.displayName()), name);
            QCOMPARE(store.values.value("auth_jwt_token"), token);
            QCOMPARE(store.values.value("auth_display_name"), name);
            const AuthStatePtr state = auth.authState();
            QCOMPARE(shown(state->token), token);
            QCOMPARE(shown(state->displayName), name);
            // The last entry is the one to check, because a row that starts signed in has already
            // logged user-old during init.
            QCOMPARE(m_log->users().last(), std::optional<QString>("user-42"));
            QVERIFY(m_log->contains("AuthService", "Authenticated as " + name));
        } else if (signsOut) {
            // The keys have to be gone, not merely blank, so that a later start finds no session.
            QVERIFY(store.values.isEmpty());
            QCOMPARE(auth.token(), std::nullopt);
            QCOMPARE(auth.displayName(), std::nullopt);
            QCOMPARE(m_log->users().last(), std::nullopt);
        } else {
            // Comparing the whole map also catches a key that was added or removed, not just a
            // changed value.
            QCOMPARE(store.values, storedBefore);
            QCOMPARE(shown(auth.token()), signedIn ? kOldToken : kNone);
            QCOMPARE(shown(auth.displayName()), signedIn ? QStringLiteral("Old Name") : kNone);
        }
        QCOMPARE(shown(auth.refreshToken()), refreshInMemory);
        // Asks for the key first, because value() returns an empty string both for a missing key
        // and for a stored empty one.
        QCOMPARE(store.values.contains("auth_refresh_token") ? store.values.value("auth_refresh_token") : kNone, refreshStored);

        // The headers form an ordered list: Authorization comes first and only with a token, while
        // Content-Type is present even when signed out.
        HttpHeaders expectedHeaders;
        if (auth.token()) expectedHeaders.append(qMakePair(QByteArray("Authorization"), "Bearer " + auth.token()->toUtf8()));
        expectedHeaders.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        QCOMPARE(auth.authHeaders(), expectedHeaders);

        // Neither the password nor any token reaches the log.
        for (const LogEntry& entry : m_log->entries()) {
            // Message and error text are joined so that one search covers both parts of an entry.
            const QString line = entry.message + entry.error.value_or(QString());
            // Searching for the trimmed password finds it in a log line with or without its outer
            // spaces.
            QVERIFY2(!line.contains(password.trimmed()), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("eyJ")), qPrintable(line));
        }
    }

    // The seeded session has no refresh token, which must come back as no value and must not
    // prevent the restore.
    void initTwiceReadsOnce() {
        auto& store = *m_platform->secureStore;
        store.values = {{"auth_jwt_token", kOldToken}, {"auth_display_name", "Old Name"}};
        AuthService auth;
        runTask(auth.init());
        store.values.clear(); // a second read would now find nothing
        runTask(auth.init());

        QVERIFY(auth.initialized());
        // The exact list of calls shows that the first init reads three keys in this order, that
        // the second reads none, and that neither writes.
        QCOMPARE(store.calls, QStringList({"read auth_jwt_token", "read auth_refresh_token", "read auth_display_name"}));
        QCOMPARE(shown(auth.token()), kOldToken);
        QCOMPARE(auth.refreshToken(), std::nullopt);
        QCOMPARE(shown(auth.authState()->displayName), QStringLiteral("Old Name"));
        QCOMPARE(m_log->count("AuthService", "Initialized, loggedIn=true"), 1);
        // One entry only: the second init must not report the user again.
        QCOMPARE(m_log->users(), QList<std::optional<QString>>({QStringLiteral("user-old")}));
    }
};

// No window is needed, but the network replies and coroutines rely on the event loop that the core
// application provides.
QTEST_GUILESS_MAIN(TestAuthService)
#include "test_auth_service.moc"
