// The application frame's choices: the cold-start report, the root gate's screen for each
// settings state, the sign-in gate on a fresh container, and the navigator without a host.

#include "core/state/app_container.h"
#include "screens/app_frame.h"
#include "ui/app_navigator.h"

#include "core/state/provider_container.h"
#include "platform/platform.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>

#include "providers/settings_provider.h"

using namespace tarnwick;

namespace {

// Keeps log lines in memory so the tests can count the cold-start reports. Together with the two
// in-memory stores it is installed before each test; the tests then either call the frame's
// functions directly or build a ProviderContainer, publish it with setAppContainer() and wait for
// the gate models to follow. The container pointer, the stopwatch and the services are shared by
// the whole process, so cleanup() has to reset all three.
class RecordingDeveloperLog : public platform::DeveloperLog {
public:
    void log(const QString& message, const QString& name, int, const std::optional<QString>&,
             const std::optional<QString>&) override {
        entries.append({name, message});
    }
    QList<std::pair<QString, QString>> entries;

    // Returns the messages logged under exactly this name, in the order they arrived.
    QStringList messagesOf(const QString& tag) const {
        QStringList out;
        for (const auto& [name, message] : entries)
            if (name == tag) out << message;
        return out;
    }
};

// An in-memory preference store.
class MemoryPreferences : public platform::Preferences {
public:
    // A missing key gives nullopt, which keeps it apart from a stored empty string.
    std::optional<QString> getString(const QString& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    // Booleans share the text map with the strings. Only "true" reads as true; any other stored
    // text reads as false, and a missing key gives nullopt.
    std::optional<bool> getBool(const QString& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second == QLatin1String("true");
    }
    bool containsKey(const QString& key) const override { return values.count(key) > 0; }
    // Nothing is awaited, so the value is in the map by the time the call returns. The co_return
    // is what makes the body a coroutine.
    QCoro::Task<void> setString(const QString& key, const QString& value) override {
        values[key] = value;
        co_return;
    }
    QCoro::Task<void> setBool(const QString& key, bool value) override {
        values[key] = value ? QStringLiteral("true") : QStringLiteral("false");
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override {
        values.erase(key);
        co_return;
    }
    std::map<QString, QString> values;
};

// Every obtain() hands out the same object, so a value written through one handle is seen through
// the others.
class MemoryPreferenceStore : public platform::PreferenceStore {
public:
    QCoro::Task<std::shared_ptr<platform::Preferences>> obtain() override { co_return prefs; }
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
};

// Has its own map, so a token stored here does not show up among the preferences.
class MemorySecureStore : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override {
        auto it = values.find(key);
        if (it == values.end()) co_return std::nullopt;
        co_return it->second;
    }
    QCoro::Task<void> write(const QString& key, const QString& value) override {
        values[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override {
        values.erase(key);
        co_return;
    }
    // Public so that a test can put a token in place before the container exists.
    std::map<QString, QString> values;
};

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingDeveloperLog> m_log;
    std::shared_ptr<MemoryPreferenceStore> m_prefs;
    std::shared_ptr<MemorySecureStore> m_secure;

private Q_SLOTS:
    // The fakes are set before installDefaults(), and the tests count on them still being in use
    // afterwards: m_log is read back directly.
    void init() {
        m_log = std::make_shared<RecordingDeveloperLog>();
        m_prefs = std::make_shared<MemoryPreferenceStore>();
        m_secure = std::make_shared<MemorySecureStore>();
        platform::PlatformServices services;
        services.developerLog = m_log;
        services.preferences = m_prefs;
        services.secureStore = m_secure;
        platform::setServices(services);
        platform::installDefaults();
    }
    void cleanup() {
        // The containers are locals of the test functions and are already destroyed at this point,
        // so the pointer to them must not stay published.
        setAppContainer(nullptr);
        coldStartStopwatch().reset();
        platform::setServices({});
    }

    // The first report uses up the stopwatch, so the second call finds none and returns false
    // without logging.
    void coldStartIsReportedOnce() {
        startColdStartStopwatch();
        QVERIFY(reportColdStart());
        QVERIFY(!reportColdStart());
        QVERIFY(!coldStartStopwatch().has_value());

        const QStringList lines = m_log->messagesOf(QStringLiteral("ColdStart"));
        QCOMPARE(lines.size(), 1);
        // Anchored at both ends, so nothing may follow the "ms". Any whole number of milliseconds
        // is accepted.
        static const QRegularExpression form(QStringLiteral("^First useful frame reached in \\d+ms$"));
        QVERIFY2(form.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    }

    void noStopwatchLogsNothing() {
        coldStartStopwatch().reset();
        QVERIFY(!reportColdStart());
        // A stopwatch that exists but does not run counts as none.
        coldStartStopwatch().emplace();
        QVERIFY(!reportColdStart());
        QVERIFY(m_log->messagesOf(QStringLiteral("ColdStart")).isEmpty());
    }

    // While settings are loading the other two flags do not matter. Once loaded, the trouble flag
    // separates a folder that is kept but not open from no folder at all; both have hasLibrary
    // false.
    void rootGateChoice_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("hasLibrary");
        QTest::addColumn<bool>("inTrouble");
        QTest::addColumn<int>("screen");
        // Screens are passed as int, so the enum needs no metatype of its own.
        QTest::newRow("loading, no folder") << false << false << false << int(RootGateModel::Loading);
        QTest::newRow("loading, folder") << false << true << false << int(RootGateModel::Loading);
        QTest::newRow("loaded, no folder") << true << false << false << int(RootGateModel::Setup);
        QTest::newRow("loaded, folder") << true << true << false << int(RootGateModel::SignInGate);
        // A stored folder kept though it could not be opened: never the wizard over it.
        QTest::newRow("loaded, kept folder not open") << true << false << true << int(RootGateModel::LibraryTrouble);
        QTest::newRow("loading, kept folder not open") << false << false << true << int(RootGateModel::Loading);
    }
    void rootGateChoice() {
        QFETCH(bool, loaded);
        QFETCH(bool, hasLibrary);
        QFETCH(bool, inTrouble);
        QFETCH(int, screen);
        QCOMPARE(int(RootGateModel::screenFor(loaded, hasLibrary, inTrouble)), screen);
    }

    void modelsWithoutContainerStayInert() {
        // The stopwatch runs, so the missing report below comes from the settings not being loaded
        // and not from a missing stopwatch.
        startColdStartStopwatch();
        RootGateModel root;
        AuthGateModel auth;
        TarnwickAppModel app;
        QCOMPARE(root.screen(), RootGateModel::Loading);
        QVERIFY(!auth.signedIn());
        QCOMPARE(app.themeMode(), QStringLiteral("system"));
        // Nothing was built with loaded settings, so nothing is reported.
        QVERIFY(m_log->messagesOf(QStringLiteral("ColdStart")).isEmpty());
    }

    // The restored session reaches the gate once the holder has published it.
    void storedTokenOpensTheShell() {
        // Stored before the container is built, so the token is there whenever the session is
        // restored.
        m_secure->values[QStringLiteral("auth_jwt_token")] = QStringLiteral("header.payload.signature");
        ProviderContainer container;
        setAppContainer(&container);
        // Declared after the container, so the model is destroyed first and never outlives it.
        AuthGateModel auth;
        // The session arrives asynchronously, so this keeps the event loop running until the gate
        // opens or the wait times out.
        QTRY_VERIFY(auth.signedIn());
    }

    // A first start: the loading page, then the setup wizard, and one cold-start line however
    // often the gate is built again.
    void firstStartShowsSetupAndReportsOnce() {
        startColdStartStopwatch();
        ProviderContainer container;
        setAppContainer(&container);
        // The preferences are empty, so the gate moves from Loading to Setup once they have been
        // read.
        RootGateModel root;
        QTRY_COMPARE(root.screen(), RootGateModel::Setup);
        RootGateModel again;
        // Checked without waiting: the settings are already loaded in the container, so a second
        // gate has to start on Setup at once.
        QCOMPARE(again.screen(), RootGateModel::Setup);
        QCOMPARE(m_log->messagesOf(QStringLiteral("ColdStart")).size(), 1);
    }

    void navigatorWithoutHostRefuses() {
        auto* navigator = AppNavigator::instance();
        // The navigator is one shared instance, so the host is cleared explicitly. Both push() and
        // pop() must then return false.
        navigator->setHost(nullptr);
        QVERIFY(!navigator->push(QStringLiteral("qrc:/Tarnwick/screens/AboutScreen.qml")));
        QVERIFY(!navigator->pop());
    }
};

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
