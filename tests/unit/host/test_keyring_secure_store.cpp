// The secure credential store against a real Secret Service (a private keyring started by
// scripts/with-keyring for this test).

#include "keychain_secure_store.h"
#include "support/run_task.h"

#include <QUuid>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::host;

class TestKeyringSecureStore : public QObject {
    Q_OBJECT
private slots:
    void storesReadsAndRemoves() {
        // A service of its own per run, so nothing else in the keyring is touched.
        KeychainSecureStore store(QStringLiteral("Tarnwick test ") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(runTask(store.read("auth_jwt_token")), std::nullopt);
        runTask(store.remove("auth_jwt_token")); // removing what is not there succeeds

        runTask(store.write("auth_jwt_token", "header.payload.signature"));
        runTask(store.write("auth_display_name", QString::fromUtf8("Seán Ó Súilleabháin")));
        QCOMPARE(runTask(store.read("auth_jwt_token")), std::optional<QString>("header.payload.signature"));
        QCOMPARE(runTask(store.read("auth_display_name")), std::optional<QString>(QString::fromUtf8("Seán Ó Súilleabháin")));

        runTask(store.write("auth_jwt_token", "second"));
        QCOMPARE(runTask(store.read("auth_jwt_token")), std::optional<QString>("second"));

        runTask(store.remove("auth_jwt_token"));
        QCOMPARE(runTask(store.read("auth_jwt_token")), std::nullopt);
        runTask(store.remove("auth_display_name"));
    }
};

QTEST_GUILESS_MAIN(TestKeyringSecureStore)
#include "test_keyring_secure_store.moc"
