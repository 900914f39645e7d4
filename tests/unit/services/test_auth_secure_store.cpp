// The account client's session in the real platform keyring: QtKeychain against a
// gnome-keyring daemon that this test starts, unlocked, on a session bus of its own (so it never
// touches a developer's keyring and needs no desktop session).

#include "services/auth_service.h"

#include "core/http/service_config.h"
#include "keychain_secure_store.h"
#include "platform/platform.h"
#include "support/run_task.h"
#include "support/fake_platform.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarnwick;

class TestAuthSecureStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<StandInServer> m_server;

    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    }

private slots:
    void initTestCase() {
        const QString busDaemon = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyringDaemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed (scripts/install-deps adds them)");
        QVERIFY(m_home.isValid());

        // A private session bus; its address becomes this process's session bus before anything
        // (QtDBus, libsecret) first connects to one.
        m_bus.start(busDaemon, {"--session", "--nofork", "--print-address=1"});
        QVERIFY2(m_bus.waitForStarted(5000), qPrintable(m_bus.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 5000);
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(address.startsWith("unix:"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // The keyring daemon keeps its files under the temporary home; --unlock creates the
        // login keyring with the password given on stdin and leaves it unlocked.
        const QString runtime = m_home.filePath("run");
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(keyringDaemon, {"--unlock", "--components=secrets", "--foreground"});
        QVERIFY2(m_keyring.waitForStarted(5000), qPrintable(m_keyring.errorString()));
        m_keyring.write("tarnwick-test");
        m_keyring.closeWriteChannel();

        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered("org.freedesktop.secrets").value(), 10000);
    }

    void cleanupTestCase() {
        stop(m_keyring);
        stop(m_bus);
    }

    void init() {
        m_platform = std::make_unique<FakePlatform>();
        platform::services().secureStore = std::make_shared<host::KeychainSecureStore>(QStringLiteral("TarnwickTest"));
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        AccountRoutes::install(*m_server);
        ServiceConfig::setServiceOrigin(m_server->origin());
    }

    void cleanup() {
        m_server.reset();
        m_platform.reset();
    }

    // A session saved by one client is read back by the next start's client and is gone from
    // the keyring after signing out; a missing key reads as none and removes without failing.
    void sessionSurvivesInTheKeyring() {
        auto& store = *platform::services().secureStore;
        {
            AuthService fresh;
            runTask(fresh.init());
            QCOMPARE(fresh.token(), std::nullopt);
            runTask(store.remove(QStringLiteral("auth_refresh_token"))); // absent already: succeeds
        }

        AuthService first;
        runTask(first.init());
        const AuthStatePtr state = runTask(first.registerWithEmailPassword("ann@example.com", "pw", "Ann Angler"));
        QVERIFY(state->token.has_value());

        AuthService restarted;
        runTask(restarted.init());
        QCOMPARE(restarted.token(), state->token);
        QCOMPARE(restarted.refreshToken(), first.refreshToken());
        QVERIFY(restarted.refreshToken().has_value());
        QCOMPARE(restarted.displayName(), std::optional<QString>("Ann Angler"));

        runTask(restarted.signOut());
        for (const char* key : {"auth_jwt_token", "auth_refresh_token", "auth_display_name"})
            QCOMPARE(runTask(store.read(QString::fromLatin1(key))), std::nullopt);
        AuthService afterSignOut;
        runTask(afterSignOut.init());
        QCOMPARE(afterSignOut.token(), std::nullopt);
        QCOMPARE(afterSignOut.displayName(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAuthSecureStore)
#include "test_auth_secure_store.moc"
