// ctest-resource-lock: port8765
// The browser sign-in end to end: the stand-in service's start address redirects a fake browser
// to the loopback callback on the fixed port 8765, so these tests never run beside another one
// that binds it.

#include "services/auth_service.h"
#include "services/desktop_google_sign_in.h"

#include "core/async/async.h"
#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "support/run_task.h"
#include "support/fake_browser.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <qcoro/qcoroabstractsocket.h>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

// The port is also spelled out in the expected addresses and log lines below, so a change here has
// to be made there too.
constexpr quint16 kPort = 8765;

// Turns the outcome of a sign-in into one string, so a table row can state it as plain text.
// Success and unexpected exceptions get a marker in angle brackets, which keeps them from passing
// for an expected message. The HttpError handler must stay first, since handlers are tried in
// order.
QString failureOf(QCoro::Task<DesktopOAuthResult> task) {
    try {
        runTask(std::move(task));
        return QStringLiteral("<succeeded>");
    } catch (const HttpError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("<other> ") + QString::fromUtf8(e.what());
    }
}

// Works on its own copy of the address, so the caller's URL keeps its path; scheme, host and port
// stay the same.
QUrl withPath(QUrl url, const QString& path) {
    url.setPath(path);
    return url;
}

} // namespace

// init() and cleanup() rebuild these members around each test and each data row, so scripted
// replies, sessions and log lines do not carry over.
class TestDesktopGoogleSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    // Plays the account service: it serves the start address that the browser opens and the
    // exchange route that the app calls.
    std::unique_ptr<StandInServer> m_server;
    std::shared_ptr<AccountRoutes> m_routes;
    // Shared with the platform services, which hold it as their URL launcher while a test runs.
    std::shared_ptr<FakeBrowser> m_browser;

    // The log must never show a session token (they all start like a JWT header).
    void verifyNoTokenLogged() {
        // Looks at the entries of every tag, not just the sign-in's. A failure here returns from
        // this helper only; the calling test runs on but is recorded as failed.
        for (const LogEntry& entry : m_log->entries()) QVERIFY2(!entry.message.contains("eyJ"), qPrintable(entry.message));
    }

private slots:
    // The order matters: the fake platform must be in place before its launcher is replaced, and
    // the server must be listening before its origin is used.
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_log = std::make_unique<LogCapture>();
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        m_routes = AccountRoutes::install(*m_server);
        // Needed by the account client test, which passes no origin. The other tests hand the
        // origin to the sign-in's constructor.
        ServiceConfig::setServiceOrigin(m_server->origin());
        m_browser = std::make_shared<FakeBrowser>();
        platform::services().urlLauncher = m_browser;
    }

    // After every outcome the port is free again.
    void cleanup() {
        // The fake browser may still be reading its page when the test ends, so it is given time
        // to finish before its objects go. If it was never launched, or refused to open, there is
        // nothing to wait for.
        if (m_browser->answer && !m_browser->launched.isEmpty()) QTRY_VERIFY(m_browser->finished());
        QTcpServer probe;
        // Binding the port is the proof: if the attempt had left its listener open, this would
        // fail and the test with it.
        QVERIFY2(probe.listen(QHostAddress::LocalHost, kPort), qPrintable(probe.errorString()));
        probe.close();
        m_platform.reset(); // puts the previous launcher back before the browser goes
        m_browser.reset();
        m_routes.reset();
        m_server.reset();
        m_log.reset();
    }

    // Follows one sign-in from the start address through callback and exchange to the result, then
    // checks what the browser showed and what was logged. Port and timeout are the defaults, which
    // the log gives as 8765 and 180s.
    void signInSucceeds() {
        DesktopGoogleSignIn attempt(m_server->origin());
        const DesktopOAuthResult result = runTask(attempt.signIn());

        QVERIFY(m_routes->sessions().contains(result.token));
        QCOMPARE(result.refreshToken, m_routes->sessions().value(result.token).refreshToken);
        QCOMPARE(result.displayName, std::optional<QString>("Browser Angler"));

        // The start address carries the callback form-encoded, ":" and "/" included.
        QCOMPARE(m_browser->launched.size(), 1);
        const QUrl start = m_browser->launched.first();
        QCOMPARE(start.path(), QStringLiteral("/api/auth/desktop/start"));
        const QString callback = attempt._callbackUrl();
        // The path is 32 hexadecimal digits and the host is the numeric loopback address, not the
        // name localhost.
        QVERIFY2(QRegularExpression("^http://127\\.0\\.0\\.1:8765/[0-9a-f]{32}$").match(callback).hasMatch(), qPrintable(callback));
        QCOMPARE(start.query(QUrl::FullyEncoded),
                 QStringLiteral("callback=http%3A%2F%2F127.0.0.1%3A8765%2F") + callback.section('/', 3));

        const auto exchanges = m_server->requests("POST", "/api/auth/desktop/exchange");
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(exchanges.first().header("Content-Type"), QByteArray("application/json"));
        // The pattern is anchored at both ends, so the body may hold the exchange code and nothing
        // else.
        QVERIFY(QRegularExpression(R"(^\{"exchange":"[0-9a-f]+"\}$)").match(QString::fromUtf8(exchanges.first().body)).hasMatch());
        QVERIFY(m_routes->pendingExchangeCodes().isEmpty());

        // signIn() can return before the browser has received its page, so this keeps the event
        // loop running until the page arrives.
        QTRY_COMPARE(m_browser->pages.size(), 1);
        const BrowserPage page = m_browser->pages.first();
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<title>Signed in</title>"));
        QVERIFY(page.body.contains("<h1>You're signed in</h1>"));
        QVERIFY(page.body.contains("You can close this tab and return to the app."));

        const QString origin = m_server->origin().toString();
        // The complete list in order: the port is bound before the browser opens, and the listener
        // closes last. The token shows up only as a length and the callback path only as
        // <redacted>.
        QCOMPARE(m_log->messages("DesktopOAuth"),
                 QStringList({"Starting backend-mediated OAuth via " + origin + " (callback=http://127.0.0.1:8765/<redacted>, timeout=180s)",
                              "Loopback server bound on 127.0.0.1:8765, opening browser",
                              "Launching browser for backend OAuth entrypoint (host=127.0.0.1)",
                              "Received callback: GET /<redacted>",
                              "Redeeming exchange code at " + origin + "/api/auth/desktop/exchange",
                              "Sign-in complete (token=" + QString::number(result.token.size()) +
                                  " chars, displayName=Browser Angler)",
                              "Loopback server closed"}));
        verifyNoTokenLogged();
        // The callback path is a secret: no log line may carry it.
        const QString secret = callback.section('/', 3);
        for (const LogEntry& entry : m_log->entries()) QVERIFY2(!entry.message.contains(secret), qPrintable(entry.message));
    }

    // A row says what the browser and the exchange route do, then what must come out of it: the
    // exception's message, the page in the browser and the log warning. An empty warning means
    // none is looked for.
    void outcomes_data() {
        QTest::addColumn<QString>("redirectQuery"); // "<code>": a real exchange code
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<bool>("browserCallsBack");
        QTest::addColumn<int>("timeoutSeconds");
        QTest::addColumn<int>("exchangeStatus"); // 0: the stand-in's own exchange route
        QTest::addColumn<QByteArray>("exchangeBody");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pageStatus"); // 0: no callback page
        QTest::addColumn<QByteArray>("pageShows");
        QTest::addColumn<QString>("warning");

        // Longer than the 300 characters a refusal may quote, so that the cut can be seen.
        const QByteArray x1000(1000, 'x');
        QTest::newRow("error") << "error=access_denied" << true << true << 180 << 0 << QByteArray()
            << "Sign-in failed: access_denied" << 400 << QByteArray("<p>Reason: <code>access_denied</code></p>")
            << "Backend reported OAuth error=\"access_denied\"";
        // In a form-encoded query "+" stands for a blank, so message, page and log must all show
        // "user cancelled".
        QTest::newRow("error, form-encoded blank") << "error=user+cancelled" << true << true << 180 << 0 << QByteArray()
            << "Sign-in failed: user cancelled" << 400 << QByteArray("<code>user cancelled</code>")
            << "Backend reported OAuth error=\"user cancelled\"";
        // An error ends the attempt even when an exchange code comes with it; the code "abc" is
        // not tried.
        QTest::newRow("both: error wins") << "error=server_error&exchange=abc" << true << true << 180 << 0 << QByteArray()
            << "Sign-in failed: server_error" << 400 << QByteArray("<code>server_error</code>")
            << "Backend reported OAuth error=\"server_error\"";
        // The warning stops at "(uri=" because only the start of the line is compared. An empty
        // exchange value, in the next row, must be treated the same as a missing one.
        QTest::newRow("neither") << "" << true << true << 180 << 0 << QByteArray()
            << "Backend redirect was missing the exchange parameter." << 400
            << QByteArray("<code>missing_exchange</code>") << "OAuth callback arrived without an exchange parameter (uri=";
        QTest::newRow("empty exchange") << "exchange=" << true << true << 180 << 0 << QByteArray()
            << "Backend redirect was missing the exchange parameter." << 400
            << QByteArray("<code>missing_exchange</code>") << "OAuth callback arrived without an exchange parameter (uri=";
        // The reason comes from the query, so the page must show it as text: "<" becomes "&lt;"
        // and the final "%26" becomes "&amp;". The exception and the log are not HTML and keep the
        // plain characters.
        QTest::newRow("markup in the reason is escaped")
            << "error=%3Cimg%20src%3Dx%20onerror%3D%22alert('1')%22%3E%26" << true << true << 180 << 0 << QByteArray()
            << "Sign-in failed: <img src=x onerror=\"alert('1')\">&" << 400
            << QByteArray("<code>&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;&amp;</code>")
            << "Backend reported OAuth error=\"<img src=x onerror=\"alert('1')\">&\"";
        // The browser gets its answer before the code is redeemed, so the page says "You're signed
        // in" with status 200 although the app then reports a failure.
        QTest::newRow("exchange refused after the success page") << "<code>" << true << true << 180 << 400
            << QByteArray(R"({"message":"expired"})") << "Exchange code redemption failed: HTTP 400 {\"message\":\"expired\"}"
            << 200 << QByteArray("You're signed in") << "Exchange code redemption failed: HTTP 400 — body={\"message\":\"expired\"}";
        // Of the 1000 characters in the reply, both the exception and the warning quote the first
        // 300.
        QTest::newRow("exchange refusal quoted to 300 characters") << "<code>" << true << true << 180 << 502 << x1000
            << "Exchange code redemption failed: HTTP 502 " + QString(300, 'x') << 200 << QByteArray("You're signed in")
            << "Exchange code redemption failed: HTTP 502 — body=" + QString(300, 'x');
        QTest::newRow("exchange without token") << "<code>" << true << true << 180 << 200
            << QByteArray(R"({"displayName":"Ann"})") << "Exchange response did not include a token." << 200
            << QByteArray("You're signed in") << "";
        // An empty token counts as no token, so the message is the same as in the row before.
        QTest::newRow("exchange with empty token") << "<code>" << true << true << 180 << 200
            << QByteArray(R"({"token":"","displayName":"Ann"})") << "Exchange response did not include a token." << 200
            << QByteArray("You're signed in") << "";
        // The launcher reports failure, so the attempt ends at once instead of waiting out its 180
        // seconds.
        QTest::newRow("no browser") << "<code>" << false << false << 180 << 0 << QByteArray()
            << "Could not open the system browser for sign-in." << 0 << QByteArray() << "";
        // The browser opens but never calls back. A timeout of one second keeps the row short, and
        // the warning names that value.
        QTest::newRow("no callback in time") << "<code>" << true << false << 1 << 0 << QByteArray()
            << "Sign-in timed out — no callback received from the browser." << 0 << QByteArray()
            << "No OAuth callback received after 1s — browser may have failed to redirect or user closed the tab";
    }

    void outcomes() {
        QFETCH(QString, redirectQuery);
        QFETCH(bool, browserOpens);
        QFETCH(bool, browserCallsBack);
        QFETCH(int, timeoutSeconds);
        QFETCH(int, exchangeStatus);
        QFETCH(QByteArray, exchangeBody);
        QFETCH(QString, message);
        QFETCH(int, pageStatus);
        QFETCH(QByteArray, pageShows);
        QFETCH(QString, warning);

        // For "<code>" the route keeps its own redirect, which carries a real exchange code.
        if (redirectQuery != "<code>") m_routes->setStartRedirectQuery(redirectQuery);
        if (exchangeStatus != 0)
            m_server->script("POST", "/api/auth/desktop/exchange", StandInReply::json(exchangeStatus, exchangeBody));
        m_browser->answer = browserOpens;
        m_browser->followRedirect = browserCallsBack;

        DesktopGoogleSignIn attempt(m_server->origin(), kPort, std::chrono::seconds(timeoutSeconds));
        QCOMPARE(failureOf(attempt.signIn()), message);

        // The server is closed before the failure comes back.
        QCOMPARE(m_log->messages("DesktopOAuth").last(), QStringLiteral("Loopback server closed"));
        if (!warning.isEmpty()) {
            // Matched by its beginning and expected exactly once, so a failure that is logged
            // twice is noticed as well.
            const auto warnings = m_log->startingWith("DesktopOAuth", warning);
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(warnings.first().level, 900);
        }
        // Without a callback there was no request to answer, so the browser must not have received
        // a page.
        if (pageStatus == 0) {
            QVERIFY(m_browser->pages.isEmpty());
        } else {
            QTRY_COMPARE(m_browser->pages.size(), 1);
            const BrowserPage page = m_browser->pages.first();
            QCOMPARE(page.status, pageStatus);
            QVERIFY2(page.body.contains(pageShows), page.body.constData());
            if (pageStatus == 400) {
                QVERIFY(page.body.contains("<title>Sign-in failed</title>"));
                QVERIFY(page.body.contains("<p>Return to the app for details.</p>"));
                // Holds for each failure page, but it is the row with markup in the reason that
                // puts it to the test.
                QVERIFY(!page.body.contains("<img"));
            }
        }
        verifyNoTokenLogged();
        // Of most weight for the rows with a missing exchange, whose warning quotes the callback
        // address: the secret path must not be in it.
        const QString secret = attempt._callbackUrl().section('/', 3);
        for (const LogEntry& entry : m_log->entries()) QVERIFY2(!entry.message.contains(secret), qPrintable(entry.message));
    }

    void portAlreadyTaken() {
        // Holds the port for the length of this test and releases it on return, before cleanup()
        // tries to bind it.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, kPort));

        DesktopGoogleSignIn attempt(m_server->origin());
        QCOMPARE(failureOf(attempt.signIn()),
                 QStringLiteral("Could not start OAuth callback listener on port 8765. Another process may be using it. "
                                "(Address already in use)"));
        // The port is bound before the browser is opened, so the user does not see a sign-in page
        // whose callback could never arrive.
        QVERIFY(m_browser->launched.isEmpty());
        const auto errors = m_log->startingWith("DesktopOAuth", "Failed to bind loopback server on 127.0.0.1:8765 — ");
        QCOMPARE(errors.size(), 1);
        // Logged at level 1000, above the 900 that outcomes() expects for its warnings, and with
        // the error attached.
        QCOMPARE(errors.first().level, 1000);
        QVERIFY(errors.first().error.has_value());
    }

    // Only this attempt's redirect ends the wait: another path, method or Host is refused and the
    // attempt goes on to the real callback.
    void strayRequestsDoNotEndTheWait() {
        QList<BrowserPage> strays;
        // Runs while the attempt is already waiting and before the browser makes the real
        // callback, so a stray request that was accepted would end the attempt too early.
        m_browser->beforeCallback = [&strays](const QUrl& callback) -> QCoro::Task<void> {
            const QByteArray host = "127.0.0.1:8765";
            // The five requests each get something wrong: the path in the first two, the method in
            // the third and only the Host header in the last two.
            strays.append(co_await FakeBrowser::rawRequest("GET", withPath(callback, "/favicon.ico"), host));
            strays.append(co_await FakeBrowser::rawRequest("GET", withPath(callback, "/"), host));
            strays.append(co_await FakeBrowser::rawRequest("POST", callback, host));
            // Even "localhost:8765" is refused, although it means the same machine: the Host must
            // be the one in the callback address.
            strays.append(co_await FakeBrowser::rawRequest("GET", callback, "localhost:8765"));
            strays.append(co_await FakeBrowser::rawRequest("GET", callback, "attacker.example"));
        };

        DesktopGoogleSignIn attempt(m_server->origin());
        const DesktopOAuthResult result = runTask(attempt.signIn());
        QVERIFY(m_routes->sessions().contains(result.token));

        QCOMPARE(strays.size(), 5);
        for (const BrowserPage& stray : strays) QCOMPARE(stray.status, 404);
        QTRY_COMPARE(m_browser->pages.size(), 1);
        QCOMPARE(m_browser->pages.first().status, 200);
        // The strays are not logged as callbacks; of six requests only the real one counts.
        QCOMPARE(m_log->startingWith("DesktopOAuth", "Received callback: ").size(), 1);
    }

    // Another local process may open connections and never finish a request: the listener keeps
    // only a few open and closes idle ones, and the browser's callback still gets through.
    void halfSentRequestsDoNotStarveTheCallback_data() {
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("mustBeDropped");
        QTest::addColumn<QByteArray>("sent");
        // The empty line that ends the headers is missing, so the listener can never treat this as
        // a complete request.
        const QByteArray halfSent = "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n";
        // The idle limit of 60 seconds is far beyond the 5 seconds the test waits, so only the cap
        // on open connections can close these. What must be dropped is 200 less that cap.
        QTest::newRow("200 connections: all beyond the cap pushed out")
            << 200 << 60000 << 200 - DesktopGoogleSignIn::kMaxOpenConnections << halfSent;
        // Three connections get an idle limit of 200 ms and must all be closed within the wait.
        QTest::newRow("a few connections: closed when idle") << 3 << 200 << 3 << halfSent;
        // Announces 100000000 bytes and sends 1 MiB of them. The long idle limit again rules out
        // idleness as the cause of the closing.
        QTest::newRow("a body without end: closed") << 1 << 60000 << 1
            << "POST /x HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nContent-Length: 100000000\r\n\r\n" + QByteArray(1024 * 1024, 'x');
    }
    void halfSentRequestsDoNotStarveTheCallback() {
        QFETCH(int, connections);
        QFETCH(int, idleMs);
        QFETCH(int, mustBeDropped);
        QFETCH(QByteArray, sent);
        // Kept outside the coroutine so that the sockets stay open on this side during the whole
        // sign-in. A socket found closed was therefore closed by the listener.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        int dropped = 0;
        m_browser->beforeCallback = [&](const QUrl&) -> QCoro::Task<void> {
            for (int i = 0; i < connections; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                socket->connectToHost(QHostAddress::LocalHost, kPort);
                // Taken before the move, because the local pointer is empty afterwards. The socket
                // itself stays where it is when the vector grows.
                QTcpSocket* raw = socket.get();
                held.push_back(std::move(socket));
                co_await qCoro(raw).waitForConnected(std::chrono::milliseconds(2000));
                raw->write(sent); // never finished
            }
            QElapsedTimer waited;
            waited.start();
            // A socket returns to the unconnected state once the other end has closed the
            // connection.
            const auto countDropped = [&held] {
                return int(std::count_if(held.begin(), held.end(), [](const auto& s) {
                    return s->state() == QAbstractSocket::UnconnectedState;
                }));
            };
            // Polls until enough connections are gone or 5 seconds have passed. Awaiting the pause
            // hands control back to the event loop, without which no socket would change its
            // state.
            while ((dropped = countDropped()) < mustBeDropped && waited.elapsed() < 5000)
                co_await sleepFor(std::chrono::milliseconds(20));
        };

        DesktopGoogleSignIn attempt(m_server->origin());
        // Has to be set before signIn() starts, so that the limit applies from the first
        // connection on.
        attempt._setIdleConnectionLimit(std::chrono::milliseconds(idleMs));
        const DesktopOAuthResult result = runTask(attempt.signIn());
        QVERIFY(m_routes->sessions().contains(result.token));
        // An exact match: dropping more than required would fail as well as dropping fewer.
        QCOMPARE(dropped, mustBeDropped);
        QTRY_COMPARE(m_browser->pages.size(), 1);
        QCOMPARE(m_browser->pages.first().status, 200);
    }

    // An origin that would carry the sign-in unencrypted to another host is refused with a
    // StateError, before any browser opens.
    void refusesPlainHttpOrigin() {
        DesktopGoogleSignIn attempt(QUrl("http://api.example.com"));
        try {
            runTask(attempt.signIn());
            QFAIL("signed in over plain http");
        } catch (const StateError&) {
        }
        QVERIFY(m_browser->launched.isEmpty());
    }

    // The account client stores a browser sign-in like any other, under the same rules.
    void accountClientStoresBrowserSignIn_data() {
        QTest::addColumn<bool>("withDisplayName");
        QTest::newRow("with display name") << true;
        QTest::newRow("without display name") << false;
    }

    void accountClientStoresBrowserSignIn() {
        QFETCH(bool, withDisplayName);
        if (!withDisplayName) m_routes->setBrowserDisplayName(std::nullopt);
        AuthService auth;
        try {
            const AuthStatePtr state = runTask(auth.signInWithGoogle());
            // Fails the row without a display name if it gets this far; the handler below makes
            // the opposite check.
            QVERIFY(withDisplayName);
            QCOMPARE(state->displayName, std::optional<QString>("Browser Angler"));
            // The pointer is tested first, so an absent token fails the check instead of being
            // dereferenced.
            QVERIFY(state->token && m_routes->sessions().contains(*state->token));
            const auto& stored = m_platform->secureStore->values;
            QCOMPARE(stored.value("auth_jwt_token"), *state->token);
            QCOMPARE(stored.value("auth_refresh_token"), m_routes->sessions().value(*state->token).refreshToken);
            QCOMPARE(stored.value("auth_display_name"), QStringLiteral("Browser Angler"));
        } catch (const HttpError& e) {
            QVERIFY(!withDisplayName);
            QCOMPARE(e.message(), QStringLiteral("Invalid auth response: missing displayName"));
            // Nothing may be stored in part: a rejected sign-in leaves neither a token in the
            // secure store nor one in the client.
            QVERIFY(m_platform->secureStore->values.isEmpty());
            QCOMPARE(auth.token(), std::nullopt);
        }
        // Stands after both branches, so the desktop flow is confirmed for the rejected sign-in as
        // well.
        QVERIFY(m_log->contains("AuthService", "Using desktop backend-mediated OAuth flow"));
        verifyNoTokenLogged();
    }
};

// No GUI is needed, since the browser is a fake; the sockets and coroutines need only the core
// event loop.
QTEST_GUILESS_MAIN(TestDesktopGoogleSignIn)
#include "test_desktop_google_sign_in.moc"
