#include "utils/log.h"

#include "core/time/date_time.h"
#include "exceptions/exceptions.h"
#include "platform/developer_log_default.h"
#include "platform/platform.h"

#include "support/run_task.h"

#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace tarnwick;

namespace {

// Error and stack stay optional, so a test can tell a missing error from one with no text.
struct Entry {
    QString message, name;
    int level;
    std::optional<QString> error, stack;
};

class RecordingDeveloperLog : public platform::DeveloperLog {
public:
    void log(const QString& message, const QString& name, int level, const std::optional<QString>& error,
             const std::optional<QString>& stack) override {
        entries.append({message, name, level, error, stack});
    }
    QList<Entry> entries;
};

struct Capture {
    QString errorText, stack;
    QVariantMap hint;
};

// Keeps breadcrumbs and captures in separate lists, because every log call tested here leaves a
// breadcrumb but only some lead to a capture. User changes are ignored, as no test looks at them.
class RecordingCrashReporter : public platform::CrashReporter {
public:
    void addBreadcrumb(const platform::Breadcrumb& crumb) override { crumbs.append(crumb); }
    void captureException(const QString& errorText, const QString& stack, const QVariantMap& hint) override {
        captures.append({errorText, stack, hint});
    }
    void setUser(const std::optional<QString>&) override {}
    QList<platform::Breadcrumb> crumbs;
    QList<Capture> captures;
};


} // namespace

class TestLog : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingDeveloperLog> m_log;
    // Shared with the platform services: Log writes through them while the test reads the same
    // object here.
    std::shared_ptr<RecordingCrashReporter> m_reporter;

private slots:
    // Runs before every test function and data row. New recorders make each test count from zero,
    // and the fixed clock makes breadcrumb times predictable.
    void init() {
        m_log = std::make_shared<RecordingDeveloperLog>();
        m_reporter = std::make_shared<RecordingCrashReporter>();
        platform::PlatformServices services;
        services.developerLog = m_log;
        services.crashReporter = m_reporter;
        platform::setServices(services);
        Clock::setNowForTesting([] { return DateTime::utc(2024, 5, 17, 6, 30); });
        Log::setLibraryRoot(std::nullopt);
    }
    void cleanup() {
        platform::setServices({});
        Clock::reset();
        Log::setLibraryRoot(std::nullopt);
    }

    void levelsAndBreadcrumbs() {
        Log::info("Settings", "Settings loaded");
        Log::warn("WeatherService", "No weather");
        // Passes the exception itself, where other tests pass an exception_ptr. The text logged
        // for it gains the prefix "TimeoutException: ", which isn't part of the message given
        // here.
        Log::warn("WeatherService", "Weather failed", TimeoutError("No answer within 15000 ms"));
        Log::error("SyncProvider", "Sync failed");

        QCOMPARE(m_log->entries.size(), 4);
        QCOMPARE(m_log->entries[0].message, QStringLiteral("Settings loaded"));
        QCOMPARE(m_log->entries[0].name, QStringLiteral("Settings"));
        QCOMPARE(m_log->entries[0].level, 800);
        QCOMPARE(m_log->entries[1].level, 900);
        QVERIFY(!m_log->entries[1].error);
        QCOMPARE(m_log->entries[2].error, std::optional<QString>("TimeoutException: No answer within 15000 ms"));
        QCOMPARE(m_log->entries[3].level, 1000);

        QCOMPARE(m_reporter->crumbs.size(), 4);
        const auto& info = m_reporter->crumbs[0];
        QCOMPARE(info.category, QStringLiteral("Settings"));
        QCOMPARE(info.message, QStringLiteral("Settings loaded"));
        QCOMPARE(info.level, platform::BreadcrumbLevel::Info);
        QVERIFY(!info.data);
        // Matches the fixed time set in init(), in milliseconds.
        QCOMPARE(info.timestampUtcMs, DateTime::utc(2024, 5, 17, 6, 30).millisecondsSinceEpoch());
        QCOMPARE(m_reporter->crumbs[1].level, platform::BreadcrumbLevel::Warning);
        QVERIFY(!m_reporter->crumbs[1].data); // a warning without an error has no data
        QCOMPARE(m_reporter->crumbs[2].data,
                 std::optional<QVariantMap>(QVariantMap{{"error", "TimeoutException: No answer within 15000 ms"}}));
        QCOMPARE(m_reporter->crumbs[3].level, platform::BreadcrumbLevel::Error);
        QVERIFY(!m_reporter->crumbs[3].data);
        // An error without an error object reports nothing.
        QVERIFY(m_reporter->captures.isEmpty());
    }

    // One call must reach all three places with the same error text. The tag and message travel
    // with the capture as its hint, since the error text alone doesn't say where it happened.
    void errorWithObjectIsReported() {
        Log::error("DatabaseService", "Import failed", std::make_exception_ptr(StateError("Not configured")),
                   QStringLiteral("#0 somewhere"));
        QCOMPARE(m_log->entries.size(), 1);
        QCOMPARE(m_log->entries[0].error, std::optional<QString>("Bad state: Not configured"));
        QCOMPARE(m_log->entries[0].stack, std::optional<QString>("#0 somewhere"));
        QCOMPARE(m_reporter->crumbs[0].data, std::optional<QVariantMap>(QVariantMap{{"error", "Bad state: Not configured"}}));
        QCOMPARE(m_reporter->captures.size(), 1);
        QCOMPARE(m_reporter->captures[0].errorText, QStringLiteral("Bad state: Not configured"));
        QCOMPARE(m_reporter->captures[0].stack, QStringLiteral("#0 somewhere"));
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the comma between the braces.
        QCOMPARE(m_reporter->captures[0].hint,
                 (QVariantMap{{"logger", "DatabaseService"}, {"message", "Import failed"}}));
    }

    void errorData() {
        QVERIFY(!Log::_errorData(nullptr));
        // The text comes from the error type: HttpError gives its message bare, while StateError
        // puts "Bad state: " in front.
        QCOMPARE(Log::_errorData(std::make_exception_ptr(HttpError("Email taken"))),
                 std::optional<QVariantMap>(QVariantMap{{"error", "Email taken"}}));
    }

    void worksWithoutServices() {
        // Falls back to Qt logging; must not crash without a reporter.
        platform::setServices({});
        Log::info("Fallback", "goes to Qt logging");
        Log::error("Fallback", "with error", std::make_exception_ptr(StateError("x")));
    }

    void defaultLogHasOneCategoryPerTag() {
        platform::DefaultDeveloperLog log;
        const QLoggingCategory& settings = log.category("Settings");
        QCOMPARE(QByteArray(settings.categoryName()), QByteArray("Settings"));
        QCOMPARE(&log.category("Settings"), &settings); // kept, not made again
        QVERIFY(&log.category("SyncProvider") != &settings);
        QCOMPARE(QByteArray(log.category("SyncProvider").categoryName()), QByteArray("SyncProvider"));
        // Read again after a second category was made, because the reference handed out first must
        // stay valid as more are added.
        QCOMPARE(QByteArray(settings.categoryName()), QByteArray("Settings"));
    }

    // Slashes at the end of the root are dropped before matching, and backslashes count as
    // slashes. A path that starts with the root has that part replaced; otherwise just the text
    // after the last slash is kept, so that folder names stay out of the log.
    void redactPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root"); // "<none>" for no root
        QTest::addColumn<QString>("expected");
        // Marks "no root" inside a QString column, so that an empty root can have a row of its
        // own.
        const QString none = "<none>";
        QTest::newRow("under the root") << "/Users/a/Library/photos/x.jpg" << "/Users/a/Library/" << "<library-root>/photos/x.jpg";
        QTest::newRow("the root itself") << "/Users/a/Library" << "/Users/a/Library/" << "<library-root>";
        QTest::newRow("the root with a slash") << "/Users/a/Library/" << "/Users/a/Library" << "<library-root>/";
        // The match is on text, not on whole folder names: after "/Users/a/Library" the rest is
        // "2/x.jpg", and a slash is put before it.
        QTest::newRow("plain text prefix") << "/Users/a/Library2/x.jpg" << "/Users/a/Library/" << "<library-root>/2/x.jpg";
        QTest::newRow("outside the root") << "/tmp/photo.jpg" << "/Users/a/Library" << "photo.jpg";
        QTest::newRow("no root, windows path") << "C:\\Photos\\IMG_1.jpg" << none << "IMG_1.jpg";
        // Nothing follows the last slash, so nothing is left.
        QTest::newRow("ends in a slash") << "/tmp/folder/" << none << "";
        QTest::newRow("no slash at all") << "photo.jpg" << none << "photo.jpg";
        QTest::newRow("empty path") << "" << "/Users/a" << "";
        QTest::newRow("backslash root, slash path") << "C:/Lib/photos/a.jpg" << "C:\\Lib\\" << "<library-root>/photos/a.jpg";
        QTest::newRow("backslash root, backslash path") << "C:\\Lib\\photos\\a.jpg" << "C:\\Lib" << "<library-root>/photos/a.jpg";
        // Without its slashes this root is empty and would be a prefix of every path, so it must
        // count as no match.
        QTest::newRow("slash-only root matches nothing") << "/x/y.jpg" << "///" << "y.jpg";
        QTest::newRow("empty root") << "/x/y.jpg" << "" << "y.jpg";
    }
    void redactPath() {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        const std::optional<QString> r = root == "<none>" ? std::nullopt : std::optional<QString>(root);
        QCOMPARE(Log::redactPath(path, r), expected);
        // The same row is checked a second time through the remembered root, so both ways in must
        // agree.
        Log::setLibraryRoot(r);
        QCOMPARE(Log::path(path), expected);
    }

    void rememberedRoot() {
        // The escapes stand for a root ending in two backslashes. They become slashes and both are
        // cut from the end.
        Log::setLibraryRoot(QStringLiteral("C:\\Users\\a\\Lib\\\\"));
        QCOMPARE(Log::libraryRoot(), std::optional<QString>("C:/Users/a/Lib"));
        Log::setLibraryRoot(QStringLiteral("///"));
        // A root of slashes only is remembered as empty, which is still distinct from having no
        // root.
        QCOMPARE(Log::libraryRoot(), std::optional<QString>(""));
        // A null string forgets the root, so the path below is cut to its file name.
        Log::setLibraryRoot(QString());
        QCOMPARE(Log::libraryRoot(), std::nullopt);
        QCOMPARE(Log::path("/Users/a/Lib/photos/x.jpg"), QStringLiteral("x.jpg"));
    }

    void timeLogsSuccess() {
        const int result = runTask(Log::time<int>("Settings", "DatabaseService.configure",
                                                  []() -> QCoro::Task<int> { co_return 42; }));
        QCOMPARE(result, 42);
        QCOMPARE(m_log->entries.size(), 1);
        QCOMPARE(m_log->entries[0].level, 800);
        QCOMPARE(m_log->entries[0].name, QStringLiteral("Settings"));
        // The time taken varies from run to run, so the pattern accepts any number of
        // milliseconds.
        QVERIFY2(QRegularExpression("^DatabaseService\\.configure completed in \\d+ms$").match(m_log->entries[0].message).hasMatch(),
                 qPrintable(m_log->entries[0].message));
    }

    // Timing must not change what the caller sees: the failure is logged and reported, then thrown
    // on as the same object.
    void timeRethrowsTheSameError() {
        const std::exception_ptr original = std::make_exception_ptr(StateError("configure failed"));
        auto failing = [original]() -> QCoro::Task<void> {
            // Awaiting something makes this lambda a coroutine, so the exception ends up in its
            // task and not in the call that starts it.
            co_await QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }());
            std::rethrow_exception(original);
        };
        std::exception_ptr caught;
        try {
            runTask(Log::time<void>("Settings", "syncPopularVenues", failing));
        } catch (const StateError&) {
            caught = std::current_exception();
        }
        // If nothing was thrown, caught is still null and this fails too.
        QVERIFY(caught == original); // the very same error object, not a copy
        QCOMPARE(m_log->entries.size(), 1);
        QCOMPARE(m_log->entries[0].level, 1000);
        QVERIFY2(QRegularExpression("^syncPopularVenues failed after \\d+ms$").match(m_log->entries[0].message).hasMatch(),
                 qPrintable(m_log->entries[0].message));
        QCOMPARE(m_log->entries[0].error, std::optional<QString>("Bad state: configure failed"));
        QCOMPARE(m_reporter->captures.size(), 1);
        // The report carries the same text as the log entry, including the measured time.
        QCOMPARE(m_reporter->captures[0].hint.value("message").toString(), m_log->entries[0].message);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
