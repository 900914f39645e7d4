// Without a Secret Service the credential store fails: it never keeps secrets anywhere else
// (QtKeychain's plain-text fallback would write them into a settings file).

#include "keychain_secure_store.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::host;
using platform::PlatformError;

class TestKeychainNoFallback : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        // No session bus to reach, and a home of its own in which a fallback file would show.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test-bus");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
    }

    void failsInsteadOfStoringInClear() {
        KeychainSecureStore store;
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(store.write("auth_jwt_token", "secret-token")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(store.read("auth_jwt_token")));

        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("secret-token"), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeychainNoFallback)
#include "test_keychain_no_fallback.moc"
