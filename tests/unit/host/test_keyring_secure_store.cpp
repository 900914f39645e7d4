// The secure credential store against a real Secret Service: the private keyring that
// scripts/with-keyring --private starts for this test, and never the user's own. What the store
// writes must land in that keyring's files.

#include "keychain_secure_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QUuid>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::host;

namespace {

// The contents of every keyring file in `dir`.
QMap<QString, QByteArray> keyringFiles(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::ReadOnly)) files.insert(name, file.readAll());
    }
    return files;
}

} // namespace

class TestKeyringSecureStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("TARNWICK_KEYRING_DIR"))
            QFAIL("runs only inside scripts/with-keyring --private, so it never writes into the user's keyring");
    }

    void storesReadsAndRemoves() {
        const QString keyringDir = qEnvironmentVariable("TARNWICK_KEYRING_DIR");
        const auto before = keyringFiles(keyringDir);
        // A service of its own per run, so nothing else in the keyring is touched.
        KeychainSecureStore store(QStringLiteral("Tarnwick test ") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(runTask(store.read("auth_jwt_token")), std::nullopt);
        runTask(store.remove("auth_jwt_token")); // removing what is not there succeeds

        runTask(store.write("auth_jwt_token", "header.payload.signature"));
        runTask(store.write("auth_display_name", QString::fromUtf8("Seán Ó Súilleabháin")));
        QVERIFY2(keyringFiles(keyringDir) != before, "the items did not land in the private keyring");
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
