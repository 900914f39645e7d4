// The catch and pending-photo holders over a real journal database in a temporary library:
// the duplicate test, database-first publishing, reloading when another folder is set, and that a
// change published while an operation waits on the database survives it.

#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/journal_step_gate.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "venues/services/venue_storage_service.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

namespace {

// Leaves the id empty, so a filled id later shows that a save took place. The fixed position and
// date pass the save's validation; a test wanting a rejected catch overrides one field.
CatchPtr makeCatch(const QString& title, const QStringList& paths) {
    auto c = std::make_shared<Catch>();
    c->title = title;
    c->imagePaths = paths;
    c->latitude = 53.3;
    c->longitude = -6.2;
    c->date = DateTime::local(2024, 3, 5, 10, 30);
    return c;
}

// Reduces a list to its titles in list order, so one comparison checks content and order together.
QStringList titles(const QList<CatchPtr>& catches) {
    QStringList out;
    for (const auto& c : catches) out.append(c->title);
    return out;
}

// Stores records straight into a library's journal, as an earlier run of the program would have.
void seedLibrary(const QString& root, const QString& catchTitle, const QString& pendingPath) {
    // DatabaseService is a single shared instance, so this switches it to the given root and
    // leaves it there after the function returns.
    runTask(DatabaseService::instance().configure(root));
    runTask(DatabaseService::instance().saveCatch(makeCatch(catchTitle, {"photos/2024/03/" + catchTitle + ".jpg"})));
    auto photo = std::make_shared<PendingPhoto>();
    photo->imagePath = pendingPath;
    runTask(DatabaseService::instance().savePendingPhoto(photo));
    auto trip = std::make_shared<FishingTrip>();
    trip->date = DateTime::local(2024, 3, 5);
    // Derived from the catch title, so "First" gives "First lake" and a test can tell which
    // library a trip was loaded from.
    trip->venueName = catchTitle + " lake";
    runTask(DatabaseService::instance().saveTrip(trip));
}

// Runs the task on and sets `done` when it has finished.
QCoro::Task<void> markWhenDone(QCoro::Task<void> task, bool& done) {
    // The task is taken by value, so this coroutine owns it while it waits. The flag is a
    // reference and must outlive the wait; if the task throws, the flag stays false.
    co_await std::move(task);
    done = true;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each starts
// with an empty library of its own, while the service singletons live on across them.
class TestCatchProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;

    // The container's settings loaded and, when the library is stored, the three holders loaded.
    void waitUntilLoaded(ProviderContainer& container) {
        // Runs the event loop until the settings report loaded or the wait times out. Only the
        // settings are awaited here, so callers poll the lists themselves with QTRY_COMPARE.
        QTRY_VERIFY(container.read(settingsProvider)->isLoaded);
    }

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
        // Points the shared database at this test's library, so tests that set no library path in
        // the settings still save into the temporary folder.
        runTask(DatabaseService::instance().configure(m_library->root()));
    }
    void cleanup() {
        m_library.reset();
        m_platform.reset();
        // These services are singletons that outlive the test, so they are reset here rather than
        // by destroying a member.
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
    }

    void addCatchSkipsDuplicates_data() {
        QTest::addColumn<QStringList>("listedPaths");
        QTest::addColumn<QStringList>("newPaths");
        QTest::addColumn<bool>("saved");
        QTest::newRow("only path already listed") << QStringList{"photos/2024/03/a.jpg", "photos/2024/03/b.jpg"}
                                                  << QStringList{"photos/2024/03/b.jpg"} << false;
        // One shared path is enough to make a duplicate: a.jpg is listed, so the whole catch is
        // refused although c.jpg is new.
        QTest::newRow("one of two paths listed") << QStringList{"photos/2024/03/a.jpg"}
                                                 << QStringList{"photos/2024/03/c.jpg", "photos/2024/03/a.jpg"} << false;
        QTest::newRow("new paths") << QStringList{"photos/2024/03/a.jpg"} << QStringList{"photos/2024/03/c.jpg"} << true;
        // Paths are compared case-sensitively, so A.jpg and a.jpg count as two photos.
        QTest::newRow("a path differing only in case") << QStringList{"photos/2024/03/a.jpg"}
                                                       << QStringList{"photos/2024/03/A.jpg"} << true;
        // Two empty lists are equal but share no path, so a duplicate test that compared whole
        // lists would fail this row.
        QTest::newRow("no photos is never a duplicate") << QStringList{} << QStringList{} << true;
    }
    void addCatchSkipsDuplicates() {
        QFETCH(QStringList, listedPaths);
        QFETCH(QStringList, newPaths);
        QFETCH(bool, saved);
        ProviderContainer container;
        auto& catches = container.notifier(catchProvider);
        runTask(catches.addCatch(makeCatch("Listed", listedPaths)));
        // Keeps the published list itself for the later comparison. The log capture starts after
        // this first add, so its "Added catch" message is not among the captured ones.
        const CatchList before = container.read(catchProvider);
        LogCapture log;

        // The candidate is held by shared pointer, so the id assigned during the save can be read
        // from this same object afterwards.
        const CatchPtr candidate = makeCatch("Candidate", newPaths);
        runTask(catches.addCatch(candidate));

        const auto stored = runTask(DatabaseService::instance().getAllCatches());
        QCOMPARE(stored.size(), saved ? 2 : 1);
        if (saved) {
            QVERIFY(!candidate->id.isEmpty());
            QCOMPARE(titles(*container.read(catchProvider)), (QStringList{"Listed", "Candidate"}));
            QVERIFY(log.contains("CatchProvider", "Added catch: Candidate (id=" + candidate->id + ")"));
        } else {
            QVERIFY(candidate->id.isEmpty());
            QCOMPARE(container.read(catchProvider), before); // not even republished
            // The message names the new catch's first path, not the one that matched: in the
            // second row it says c.jpg although a.jpg is the shared path.
            QCOMPARE(log.messages("CatchProvider"), QStringList{"Duplicate catch skipped: " + newPaths.first()});
        }
    }

    void aFailedSaveReachesTheCallerAndKeepsTheList() {
        ProviderContainer container;
        auto& catches = container.notifier(catchProvider);
        runTask(catches.addCatch(makeCatch("Good", {"photos/2024/03/g.jpg"})));
        const CatchList before = container.read(catchProvider);
        auto invalid = makeCatch("Bad", {"photos/2024/03/x.jpg"});
        // Latitude ends at 90 degrees, so 123 fails validation while all the other fields stay
        // valid.
        invalid->latitude = 123;
        QVERIFY_THROWS_EXCEPTION(ValidationException, runTask(catches.addCatch(invalid)));
        QVERIFY_THROWS_EXCEPTION(ValidationException, runTask(catches.updateCatch(invalid)));
        // Both failed calls must leave the very same list published. Publishing before the
        // database step succeeded would break this.
        QCOMPARE(container.read(catchProvider), before);
    }

    void updateAndRemoveKeepOrderAndIgnoreUnknownIds() {
        ProviderContainer container;
        auto& catches = container.notifier(catchProvider);
        for (const char* t : {"A", "B", "C"}) runTask(catches.addCatch(makeCatch(t, {QString("photos/%1.jpg").arg(t)})));
        const auto list = container.read(catchProvider);
        auto edited = makeCatch("B2", list->at(1)->imagePaths);
        // The edited catch is a different object carrying the same id, so the holder has to find
        // the entry by id and replace it in place, keeping B2 between A and C.
        edited->id = list->at(1)->id;
        runTask(catches.updateCatch(edited));
        QCOMPARE(titles(*container.read(catchProvider)), (QStringList{"A", "B2", "C"}));

        auto stranger = makeCatch("Z", {});
        stranger->id = "not-listed";
        // Changes only the published list, without a database step. An id that is not listed must
        // be ignored, not appended.
        catches.updateCatchInState(stranger);
        QCOMPARE(titles(*container.read(catchProvider)), (QStringList{"A", "B2", "C"}));

        LogCapture log;
        // Removing an unknown id does not throw and is still logged as a removal, but the list
        // keeps its three entries.
        runTask(catches.removeCatch("not-listed"));
        QCOMPARE(container.read(catchProvider)->size(), 3);
        QVERIFY(log.contains("CatchProvider", "Removed catch: not-listed"));
        runTask(catches.removeCatch(list->at(0)->id));
        QCOMPARE(titles(*container.read(catchProvider)), (QStringList{"B2", "C"}));
        // Three catches were stored and A was deleted, which leaves two. The stranger was only
        // offered to the list, so it adds no row.
        QCOMPARE(runTask(DatabaseService::instance().getAllCatches()).size(), 2);
    }

    void aChangePublishedWhileASaveIsPendingSurvivesIt() {
        ProviderContainer container;
        auto& catches = container.notifier(catchProvider);
        auto& pending = container.notifier(pendingPhotoProvider);
        JournalStepGate steps;

        bool firstDone = false;
        // Must come before the call it is meant to stop. It holds a single step, so the "Quick"
        // save below can pass while "Slow" waits.
        steps.holdOne();
        auto first = markWhenDone(catches.addCatch(makeCatch("Slow", {"photos/slow.jpg"})), firstDone);
        // Proves that the save really is waiting. Without this check the test could pass with no
        // overlap between the two saves.
        QCOMPARE(steps.held, 1);
        QVERIFY(!firstDone);

        // Meanwhile another change is published.
        runTask(catches.addCatch(makeCatch("Quick", {"photos/quick.jpg"})));
        // "Slow" is not listed yet, because a catch is published only once its database step has
        // finished.
        QCOMPARE(titles(*container.read(catchProvider)), QStringList{"Quick"});

        // The held save completes later and builds on the list current then.
        steps.gate.open();
        QTRY_VERIFY(firstDone);
        // The order is that of completion, not of the calls. Had the first save copied the empty
        // list before waiting, it would now publish only "Slow" and lose "Quick".
        QCOMPARE(titles(*container.read(catchProvider)), (QStringList{"Quick", "Slow"}));

        // The same holds for a removal of a pending photo.
        auto photo = [](const QString& path) {
            auto p = std::make_shared<PendingPhoto>();
            p->imagePath = path;
            return p;
        };
        runTask(pending.addPendingPhoto(photo("photos/pending/a.jpg")));
        const QString firstId = container.read(pendingPhotoProvider)->first()->id;
        bool removed = false;
        steps.holdOne();
        auto removal = markWhenDone(pending.removePendingPhoto(firstId), removed);
        QCOMPARE(steps.held, 1);
        runTask(pending.addPendingPhoto(photo("photos/pending/b.jpg")));
        steps.gate.open();
        QTRY_VERIFY(removed);
        // The list was [a] when the removal began and [a, b] when it resumed, so removing a leaves
        // [b]. Working from the earlier copy would leave it empty.
        QCOMPARE(container.read(pendingPhotoProvider)->size(), 1);
        QCOMPARE(container.read(pendingPhotoProvider)->first()->imagePath, QStringLiteral("photos/pending/b.jpg"));
    }

    void pendingPhotosAndTheirCount() {
        ProviderContainer container;
        QCOMPARE(container.read(pendingPhotoCountProvider), 0);
        auto& pending = container.notifier(pendingPhotoProvider);
        LogCapture log;
        auto p = std::make_shared<PendingPhoto>();
        p->imagePath = "photos/pending/x.png";
        runTask(pending.addPendingPhoto(p));
        QVERIFY(!p->id.isEmpty());
        // No duplicate test for pending photos.
        auto again = std::make_shared<PendingPhoto>();
        again->imagePath = "photos/pending/x.png";
        runTask(pending.addPendingPhoto(again));
        QCOMPARE(container.read(pendingPhotoCountProvider), 2);
        // Both photos have the same path, so removal must go by id: 2 - 1 leaves 1, whereas
        // matching by path would leave 0.
        runTask(pending.removePendingPhoto(p->id));
        QCOMPARE(container.read(pendingPhotoCountProvider), 1);
        QCOMPARE(log.messages("PendingPhotoProvider"),
                 (QStringList{"Added pending photo: photos/pending/x.png", "Added pending photo: photos/pending/x.png",
                              "Removed pending photo: " + p->id}));
    }

    void holdersLoadWithTheFolderAndReloadWhenAnotherIsSet() {
        TempLibrary other;
        seedLibrary(m_library->root(), "First", "photos/pending/1.jpg");
        // Seeding the second library last leaves the database on that folder, so finding "First"
        // below shows that loading the settings switched it back.
        seedLibrary(other.root(), "Second", "photos/pending/2.jpg");
        // Written before the container exists, so the path is already stored when the settings are
        // loaded.
        m_platform->preferences->data().values.insert("library_root_path", m_library->root());

        ProviderContainer container;
        // Read before the settings are loaded: empty, and the count is 0.
        QVERIFY(container.read(catchProvider)->isEmpty());
        QCOMPARE(container.read(pendingPhotoCountProvider), 0);
        QVERIFY(container.read(fishingTripProvider)->isEmpty());
        waitUntilLoaded(container);
        QTRY_COMPARE(titles(*container.read(catchProvider)), QStringList{"First"});
        QTRY_COMPARE(container.read(pendingPhotoCountProvider), 1);
        QTRY_COMPARE(container.read(fishingTripProvider)->size(), 1);
        QCOMPARE(container.read(fishingTripProvider)->first()->venueName, std::optional<QString>("First lake"));

        LogCapture log;
        auto& settings = container.notifier(settingsProvider);
        // The same folder again loads nothing.
        runTask(settings.setLibraryRootPath(m_library->root()));
        // Gives a queued reload the chance to run, so that the missing "Loaded" message means
        // something.
        QCoreApplication::processEvents();
        QVERIFY(log.startingWith("CatchProvider", "Loaded ").isEmpty());
        // Another setting changing loads nothing either.
        runTask(settings.setHomeCountry("GB"));
        QCoreApplication::processEvents();
        QVERIFY(log.startingWith("CatchProvider", "Loaded ").isEmpty());

        // Another folder reloads all three.
        runTask(settings.setLibraryRootPath(other.root()));
        QTRY_COMPARE(titles(*container.read(catchProvider)), QStringList{"Second"});
        // Reads the first entry at each poll, so the list must not be empty while the reload is
        // under way.
        QTRY_COMPARE(container.read(pendingPhotoProvider)->first()->imagePath, QStringLiteral("photos/pending/2.jpg"));
        QTRY_COMPARE(container.read(fishingTripProvider)->first()->venueName, std::optional<QString>("Second lake"));
        // The capture began after the initial load, so exactly one message means that one folder
        // change caused one load.
        QCOMPARE(log.count("CatchProvider", "Loaded 1 catches"), 1);
        QCOMPARE(log.count("PendingPhotoProvider", "Loaded 1 pending photos"), 1);
        QCOMPARE(log.count("TripProvider", "Loaded 1 trips"), 1);
    }

    void anInvalidatedHolderStartsEmptyAndLoadsAgain() {
        seedLibrary(m_library->root(), "Kept", "photos/pending/k.jpg");
        m_platform->preferences->data().values.insert("library_root_path", m_library->root());
        ProviderContainer container;
        waitUntilLoaded(container);
        QTRY_COMPARE(container.read(catchProvider)->size(), 1);
        runTask(container.notifier(catchProvider).addCatch(makeCatch("Extra", {"photos/extra.jpg"})));
        container.invalidate(catchProvider);
        // Reading builds the holder anew, and its load has not finished yet. No event loop runs
        // between the invalidation and this line.
        QVERIFY(container.read(catchProvider)->isEmpty());
        // "Extra" was added through the discarded holder, so it can only come back from the
        // journal. The folder is unchanged, yet a new holder still loads.
        QTRY_COMPARE(titles(*container.read(catchProvider)), (QStringList{"Kept", "Extra"}));
    }
};

// Runs with a QCoreApplication and no GUI, which supplies the event loop that the QTRY macros and
// processEvents() depend on.
QTEST_GUILESS_MAIN(TestCatchProvider)
#include "test_catch_provider.moc"
