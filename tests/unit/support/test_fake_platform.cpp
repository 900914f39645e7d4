// The platform fakes stand in for the host's halves in every App test: they must keep the same
// contract (typed values, failures as PlatformError) and restore what they replaced.

#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QtTest>

using namespace tarnwick;
using platform::PlatformError;
using platform::PreferenceTypeError;

class TestFakePlatform : public QObject {
    Q_OBJECT
private slots:
    void heldObtainCompletesOnlyWhenReleased() {
        FakePreferenceStore store;
        // The hold must be in place before obtain() is called, or the request could complete at
        // once.
        store.hold();
        auto pending = store.obtain();
        // Gives the event loop a turn, so that a completion already queued would show up before
        // the check.
        QCoreApplication::processEvents();
        QVERIFY(!pending.isReady());
        store.release();
        auto prefs = runTask(std::move(pending));
        QVERIFY(prefs);
        // Every handle works on the same data.
        runTask(prefs->setBool("map_tiles_enabled", false));
        auto again = runTask(store.obtain());
        QCOMPARE(again->getBool("map_tiles_enabled"), std::optional<bool>(false));
        // Both calls count, the held one and the one that completed directly.
        QCOMPARE(store.obtainCount(), 2);
    }

    void failuresAreThrownAsPlatformErrors() {
        FakePreferenceStore store;
        store.failObtain(QStringLiteral("disk gone"));
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(store.obtain()));
        // An empty value takes the failure away again, so the same store can go on to succeed.
        store.failObtain(std::nullopt);
        auto prefs = runTask(store.obtain());

        // Written straight into the shared data, past the setters, so that the handle finds a bool
        // where it is asked for a string. A wrong type throws, whereas an absent key gives no
        // value.
        store.data().values.insert("unit_system", true);
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, prefs->getString("unit_system"));
        QCOMPARE(prefs->getString("absent"), std::nullopt);

        store.data().writeFailure = QStringLiteral("read-only");
        QVERIFY_THROWS_EXCEPTION(PlatformError, runTask(prefs->setString("unit_system", "metric")));
        // The failed write must leave the old value, still of its old type.
        QCOMPARE(store.data().values.value("unit_system"), QVariant(true));
    }

    void installsAndRestoresServices() {
        auto before = platform::services().secureStore;
        {
            FakePlatform fakes;
            // Made after the fakes, so it is destroyed before them and the two are undone in
            // reverse order.
            LogCapture log;
            QCOMPARE(platform::services().secureStore, std::static_pointer_cast<platform::SecureStore>(fakes.secureStore));
            platform::services().developerLog->log("m", "Tag", 900, QStringLiteral("e"), std::nullopt);
            QCOMPARE(log.count("Tag", "m"), 1);
            QCOMPARE(log.entries("Tag").first().error, std::optional<QString>("e"));

            QCOMPARE(runTask(fakes.secureStore->read("auth_jwt_token")), std::nullopt);
            runTask(fakes.secureStore->remove("auth_jwt_token"));
            // The key was never stored, yet both calls are recorded, in the order they were made.
            QCOMPARE(fakes.secureStore->calls, QStringList({"read auth_jwt_token", "remove auth_jwt_token"}));
        }
        // The inner scope has ended by now, so this compares what the destructor put back.
        QCOMPARE(platform::services().secureStore, before);
    }
};

QTEST_GUILESS_MAIN(TestFakePlatform)
#include "test_fake_platform.moc"
