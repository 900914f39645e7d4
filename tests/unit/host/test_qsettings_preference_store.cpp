// The preference store on QSettings' JSON format: values keep their type in the file, a value of
// another type is refused, and a file that cannot be read fails the store without being replaced.

#include "qsettings_preference_store.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::host;
using platform::PlatformError;
using platform::PreferenceTypeError;

namespace {
// A file that cannot be opened reads as empty, so callers that expect content fail on their
// comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// Creates missing parent folders and replaces earlier content. It has to return void because a
// failing QVERIFY leaves with a plain return. The file closes on the way out, so the bytes are
// there for the store to read.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

// m_config stands in for the user's config folder for the whole run. Tests that name their own
// file use a separate temporary folder, so they don't touch the shared one.
class TestQSettingsPreferenceStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    // Qt Test calls this once before the first test, so the variable is set before any store
    // exists.
    void initTestCase() {
        // QSettings takes the user folder once, on first use.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void userFileLivesUnderTheConfigFolder() {
        QSettingsPreferenceStore store;
        auto prefs = runTask(store.obtain());
        runTask(prefs->setBool("map_tiles_enabled", false));
        const QString file = m_config.filePath("Tarnwick/Tarnwick.json");
        QVERIFY(QFile::exists(file));
        // The comparison is by JSON type as well as value: a string "false" or a missing key would
        // not equal the boolean.
        QCOMPARE(QJsonDocument::fromJson(readAll(file)).object().value("map_tiles_enabled"), QJsonValue(false));
        // Every handle sees the same data.
        QCOMPARE(runTask(store.obtain())->getBool("map_tiles_enabled"), std::optional<bool>(false));
    }

    void writesKeepTheirTypeInTheFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.json");
        QSettingsPreferenceStore store(file);
        auto prefs = runTask(store.obtain());
        runTask(prefs->setBool("has_seen_photo_swipe_hint", true));
        runTask(prefs->setString("unit_system", "imperial"));
        runTask(prefs->setString("library_root_path", "/data/my fish/"));
        // Removed after having been written, so the key must disappear from the file as well as
        // from the handle.
        runTask(prefs->remove("library_root_path"));

        const QJsonObject written = QJsonDocument::fromJson(readAll(file)).object();
        QCOMPARE(written.value("has_seen_photo_swipe_hint"), QJsonValue(true));
        QCOMPARE(written.value("unit_system"), QJsonValue("imperial"));
        QVERIFY(!written.contains("library_root_path"));
        QVERIFY(!prefs->containsKey("library_root_path"));
    }

    void readsTypedValuesFromAFileOfAnotherRun() {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.json");
        // Covers a boolean, a string and a number. The number has no matching getter in this test,
        // so it shows a key that is present yet refused.
        writeAll(file, R"({"has_seen_photo_swipe_hint": true, "home_country": "IE", "count": 3})");
        QSettingsPreferenceStore store(file);
        auto prefs = runTask(store.obtain());

        QCOMPARE(prefs->getBool("has_seen_photo_swipe_hint"), std::optional<bool>(true));
        QCOMPARE(prefs->getString("home_country"), std::optional<QString>("IE"));
        QVERIFY(prefs->containsKey("count"));
        // An absent key gives nullopt from either getter; only a present value of another type
        // throws.
        QCOMPARE(prefs->getString("theme_mode"), std::nullopt);
        QCOMPARE(prefs->getBool("theme_mode"), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, prefs->getString("has_seen_photo_swipe_hint"));
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, prefs->getBool("home_country"));
        // The number 3 is not turned into true, although a QVariant holding it would convert.
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, prefs->getBool("count"));
    }

    void unreadableFileFailsTheStoreAndStaysAsItIs() {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.json");
        const QByteArray broken = "{\"unit_system\": \"metr"; // cut off mid-write
        writeAll(file, broken);
        QSettingsPreferenceStore store(file);
        // The failure comes from obtain(), not from the constructor, which runs outside the
        // expected throw.
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(store.obtain()));
        QCOMPARE(readAll(file), broken);
    }
};

QTEST_GUILESS_MAIN(TestQSettingsPreferenceStore)
#include "test_qsettings_preference_store.moc"
