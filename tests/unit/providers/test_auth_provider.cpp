// The sign-in state holder publishes only what the account client settled: a refused log-in
// leaves the screens as they were, and a sign-out always ends at the signed-out state.

#include "providers/auth_provider.h"

#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "platform/platform_services.h"
#include "support/run_task.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

class TestAuthProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<AuthService> m_service;
    std::unique_ptr<ProviderContainer> m_container;
    // The holder under test, made with this test's own account client.
    std::unique_ptr<NotifierProvider<AuthNotifier>> m_provider;

    // A container whose holder restored the stored session (if any) before the test acts.
    void start(bool signedIn) {
        if (signedIn) {
            m_platform->secureStore->values = {{"auth_jwt_token", AccountRoutes::makeToken("user-old")},
                                               {"auth_refresh_token", "old-refresh"},
                                               {"auth_display_name", "Old Name"}};
        }
        runTask(m_service->init());
        m_container = std::make_unique<ProviderContainer>();
        AuthService* service = m_service.get();
        m_provider = std::make_unique<NotifierProvider<AuthNotifier>>(
            [service](Ref& ref) { return AuthNotifier::create(ref, *service); });
        m_container->read(*m_provider);
        // The restore runs unawaited; the restored session is published without any sign-in.
        QTRY_VERIFY(m_container->read(*m_provider)->token.has_value() == signedIn);
        QCOMPARE(m_container->read(*m_provider)->displayName, signedIn ? std::optional<QString>("Old Name") : std::nullopt);
    }

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_log = std::make_unique<LogCapture>();
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        AccountRoutes::install(*m_server);
        ServiceConfig::setServiceOrigin(m_server->origin());
        m_service = std::make_unique<AuthService>();
    }

    void cleanup() {
        m_container.reset();
        m_provider.reset();
        m_service.reset();
        m_server.reset();
        m_log.reset();
        m_platform.reset();
    }

    void failedLoginKeepsPreviousState_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in") << true;
    }

    void failedLoginKeepsPreviousState() {
        QFETCH(bool, signedIn);
        start(signedIn);
        const AuthStatePtr before = m_container->read(*m_provider);
        int published = 0;
        auto subscription = m_container->listen(*m_provider, [&](const AuthStatePtr&, const AuthStatePtr&) { ++published; });

        m_server->enqueue("POST", "/api/auth/login", StandInReply::json(401, R"({"message":"Wrong e-mail or password"})"));
        try {
            runTask(m_container->notifier(*m_provider).login("ann@example.com", "nope"));
            QFAIL("a refused log-in succeeded");
        } catch (const HttpError& e) {
            QCOMPARE(e.message(), QStringLiteral("Wrong e-mail or password"));
        }
        QCOMPARE(published, 0);
        QCOMPARE(m_container->read(*m_provider), before);

        // The next log-in is accepted and published.
        runTask(m_container->notifier(*m_provider).login("ann@example.com", "right"));
        QCOMPARE(published, 1);
        QCOMPARE(m_container->read(*m_provider)->displayName, std::optional<QString>("ann"));
        QCOMPARE(m_container->read(*m_provider)->token, m_service->token());
    }

    // A sign-out ends at the shared signed-out state even when the store cannot remove the
    // session; the failure still reaches the caller. Signing out again still clears the store
    // and notifies nobody.
    void signOutEndsSignedOut_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("removalFails");
        QTest::newRow("signed in") << true << false;
        QTest::newRow("signed in, removal fails") << true << true;
        QTest::newRow("already signed out") << false << false;
    }

    void signOutEndsSignedOut() {
        QFETCH(bool, signedIn);
        QFETCH(bool, removalFails);
        start(signedIn);
        int notified = 0;
        auto subscription = m_container->listen(*m_provider, [&](const AuthStatePtr&, const AuthStatePtr&) { ++notified; });
        auto& store = *m_platform->secureStore;
        if (removalFails) store.removeFailure = QStringLiteral("The keyring is locked");

        const QStringList removals{"remove auth_jwt_token", "remove auth_refresh_token", "remove auth_display_name"};
        for (int round = 1; round <= 2; ++round) {
            store.calls.clear();
            bool failed = false;
            try {
                runTask(m_container->notifier(*m_provider).signOut());
            } catch (const platform::PlatformError& e) {
                failed = true;
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("The keyring is locked"));
            }
            QCOMPARE(failed, removalFails);
            QCOMPARE(m_container->read(*m_provider), AuthState::empty());
            QCOMPARE(notified, 1); // the second round publishes the same state again: nobody is told
            QCOMPARE(m_service->token(), std::nullopt);
            QCOMPARE(m_service->authHeaders().size(), 1); // no bearer token goes out any more
            QCOMPARE(store.calls, removals);
        }
    }
};

QTEST_GUILESS_MAIN(TestAuthProvider)
#include "test_auth_provider.moc"
