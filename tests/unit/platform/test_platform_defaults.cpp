// App's own halves fill only the empty slots, and without the host's stores nothing falls back to
// storing preferences or credentials somewhere else.

#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/run_task.h"

#include <QStandardPaths>
#include <QtTest>

using namespace tarnwick;
using platform::PlatformError;

// The services are shared by the whole process, so each test first empties every slot; otherwise
// the result would depend on which test ran before.
class TestPlatformDefaults : public QObject {
    Q_OBJECT
private slots:
    void withoutTheHostTheStoresFail() {
        platform::setServices({});
        platform::installDefaults();
        auto& s = platform::services();
        // Every slot is filled even without a host, so callers get an error from the call instead
        // of meeting a null pointer.
        QVERIFY(s.preferences && s.secureStore && s.folderPicker && s.imagePicker && s.urlLauncher);
        QVERIFY(s.documentsFolder && s.developerLog && s.crashReporter);

        try {
            runTask(s.secureStore->read("auth_jwt_token"));
            // `QFAIL` records the failure and returns from the test; it throws nothing here that
            // the handler below could take for the expected error.
            QFAIL("a missing credential store must fail");
        } catch (const PlatformError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("No secure credential store"));
        }
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(s.secureStore->write("auth_jwt_token", "t")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(s.preferences->obtain()));
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(s.folderPicker->pickFolder("Library")));
        // Launching differs from the stores: it reports false and does not throw.
        QCOMPARE(runTask(s.urlLauncher->launch(QUrl("https://example.org/"))), false);
        QCOMPARE(s.documentsFolder->documentsPath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // The crash reporter is never started: calls are taken and dropped.
        s.crashReporter->addBreadcrumb({});
        s.crashReporter->setUser(QStringLiteral("u"));
    }

    void keepsWhatTheHostRegistered() {
        platform::setServices({});
        // The fakes must be registered after the reset and before the defaults, or their slots
        // would be emptied or already taken.
        FakePlatform fakes;
        platform::installDefaults();
        // Comparing pointers shows that the very same object stayed in the slot.
        QCOMPARE(platform::services().secureStore.get(), fakes.secureStore.get());
        QCOMPARE(platform::services().preferences.get(), fakes.preferences.get());
        QCOMPARE(platform::services().urlLauncher.get(), fakes.urlLauncher.get());
    }
};

QTEST_GUILESS_MAIN(TestPlatformDefaults)
#include "test_platform_defaults.moc"
