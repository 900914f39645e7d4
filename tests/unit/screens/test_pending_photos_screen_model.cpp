// Assigning and deleting pending photos over a real library: a cancel at each step keeps the
// photo and adds nothing; a finished assignment makes one catch whose only photo is the pending
// file and takes the photo off the list; a placement that is not stored (a failed save, a photo a
// catch holds already, a pending row the journal will not delete) says why, keeps the photo and
// stores no catch.

#include "core/sql/sql_database.h"
#include "core/state/app_container.h"
#include "data/journal_database.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "screens/location_picker_model.h"
#include "screens/pending_photos_screen_model.h"
#include "support/fake_platform.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "ui/app_navigator.h"
#include "ui/window_services.h"

#include <QQuickItem>
#include <QtTest>

#include <stdexcept>

using namespace tarnwick;

namespace {

// The page stack: answers the picker page at once, with the scripted point or by leaving.
class PickerHost : public QQuickItem {
    Q_OBJECT
public:
    // Empty means the picker is left without a choice; a value is confirmed as the picked point.
    std::optional<GeoPoint> answer;
    int pushed = 0;
    // Has to stay invokable with this name and these two arguments, as the Qt meta-object system
    // finds it by them. The result object travels in the page properties as a plain QObject
    // pointer, hence the cast back.
    Q_INVOKABLE void pushPage(const QVariant&, const QVariant& properties) {
        ++pushed;
        auto* result = qobject_cast<LocationPickResult*>(properties.toMap().value("result").value<QObject*>());
        // A copy, so that a test changing the script later does not alter an answer already on its
        // way.
        const std::optional<GeoPoint> a = answer;
        // Queued, so the answer comes from the event loop after pushPage has returned and not
        // inside the call. With this object as context, Qt drops the call if the host is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [result, a] { a ? result->confirm(a->latitude, a->longitude) : result->cancel(); }, Qt::QueuedConnection);
    }
    Q_INVOKABLE void popPage() {}
};

// Answers questions and sheets from its fields without waiting for anyone, and records what it was
// shown. Set the answers before running the task that asks.
class ScriptedWindow : public WindowServices {
public:
    // An invalid QVariant stands for leaving the sheet, a map for the filled-in form.
    QVariant sheetAnswer;
    std::optional<bool> confirmAnswer = true;
    QStringList snacks;
    // Stays empty until a sheet is shown, which lets a test prove that none was.
    QVariantMap lastSheet;
    QCoro::Task<std::optional<bool>> confirm(ConfirmRequest) override { co_return confirmAnswer; }
    void showSnackBar(SnackBarRequest request) override { snacks << request.text; }
    void hideSnackBar() override {}
    QCoro::Task<QVariant> showSheet(QVariant, QVariantMap properties, SheetOptions) override {
        lastSheet = properties;
        co_return sheetAnswer;
    }
    QCoro::Task<QVariant> showDialog(QVariant, QVariantMap, DialogOptions) override { co_return QVariant(); }
};

} // namespace

class TestPendingPhotosScreenModel : public QObject {
    Q_OBJECT
    std::unique_ptr<TempLibrary> library;
    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<ScriptedWindow> window;
    std::unique_ptr<PickerHost> host;

    // Goes through the provider's notifier, so the list the screen model shows and the journal
    // both learn of the photo. Only the path is given; no image file is written here.
    void addPending(const QString& id, std::optional<DateTime> date) {
        auto p = std::make_shared<PendingPhoto>();
        p->id = id;
        p->imagePath = "photos/pending/" + id + ".jpg";
        p->date = date;
        runTask(container->notifier(pendingPhotoProvider).addPendingPhoto(p));
    }
    // The cast gives QCOMPARE an int on both sides, as it wants matching types.
    int pendingCount() { return int(container->read(pendingPhotoProvider)->size()); }
    int catchCount() { return int(container->read(catchProvider)->size()); }

private slots:
    void init() {
        library = std::make_unique<TempLibrary>();
        library->ensureAppFolder();
        platform = std::make_unique<FakePlatform>(library->root());
        // Stored before the container exists, so the first read of the settings already finds a
        // library folder.
        platform->preferences->data().values.insert("library_root_path", library->root());
        container = std::make_unique<ProviderContainer>();
        setAppContainer(container.get());
        // Settings load asynchronously; this runs the event loop until they are there, before
        // anything reads the catches or photos.
        QTRY_VERIFY(container->read(settingsProvider)->isLoaded);
        // The values are dropped on purpose: these two reads are made for their effect on the
        // providers, ahead of the first change.
        container->read(catchProvider);
        container->read(pendingPhotoProvider);
        window = std::make_shared<ScriptedWindow>();
        setWindowServices(window);
        host = std::make_unique<PickerHost>();
        AppNavigator::instance()->setHost(host.get());
        // One photo with a date and one without, so that both the card text and the date of a new
        // catch can be tested either way.
        addPending("p1", DateTime::local(2024, 6, 1, 9, 30));
        addPending("p2", std::nullopt);
        QTRY_COMPARE(pendingCount(), 2);
    }
    void cleanup() {
        // The navigator and the app container were given raw pointers, so they are cleared while
        // the objects still live. The old host is destroyed only when the next init replaces it,
        // by which time the navigator no longer points to it.
        AppNavigator::instance()->setHost(nullptr);
        setWindowServices(nullptr);
        setAppContainer(nullptr);
        // Taken down in the reverse order of init: the container uses the platform, and both use
        // the library folder.
        container.reset();
        platform.reset();
        library.reset();
    }

    void cards() {
        // Takes no arguments and finds its photos through the container that init has set.
        PendingPhotosScreenModel model;
        QCOMPARE(model.count(), 2);
        const QModelIndex first = model.photos()->index(0, 0);
        QCOMPARE(model.photos()->data(first, PendingPhotoCards::FileNameRole).toString(), QStringLiteral("p1.jpg"));
        QCOMPARE(model.photos()->data(first, PendingPhotoCards::DateTextRole).toString(), QStringLiteral("Jun 1, 2024"));
        QCOMPARE(model.photos()->data(model.photos()->index(1, 0), PendingPhotoCards::DateTextRole).toString(),
                 QStringLiteral("Unknown date"));
    }

    void cancelAtEachStepKeepsThePhoto() {
        PendingPhotosScreenModel model;
        // Leaving the picker.
        host->answer.reset();
        QVERIFY(!runTask(model.assign("p1")));
        QCOMPARE(host->pushed, 1);
        // No properties were recorded, so leaving the picker ended the assignment before the
        // add-catch sheet.
        QVERIFY(window->lastSheet.isEmpty());
        // A point, then leaving the add-catch sheet.
        host->answer = GeoPoint{53.2, -7.9};
        window->sheetAnswer = QVariant();
        // The same photo again: the first cancel must not have left it blocked.
        QVERIFY(!runTask(model.assign("p1")));
        QCOMPARE(window->lastSheet.value("imagePath").toString(), QStringLiteral("photos/pending/p1.jpg"));
        QCOMPARE(window->lastSheet.value("latitude").toDouble(), 53.2);
        QCOMPARE(pendingCount(), 2);
        QCOMPARE(catchCount(), 0);
        // A cancel is no failure, so nothing is reported.
        QVERIFY(window->snacks.isEmpty());
    }

    void assignmentMakesOneCatch() {
        PendingPhotosScreenModel model;
        host->answer = GeoPoint{53.2, -7.9};
        // The form gives only what the angler types; the image path and the position come from the
        // assignment itself.
        window->sheetAnswer = QVariantMap{{"title", "Dawn pike"}, {"species", "Pike"}, {"weightGrams", 2300.0}};
        // Taken before the assignment, as a lower bound for the date that p2 lacks.
        const DateTime before = DateTime::now();
        QVERIFY(runTask(model.assign("p2")));
        QCOMPARE(catchCount(), 1);
        const CatchPtr made = container->read(catchProvider)->first();
        // The catch takes over the path unchanged, still under photos/pending.
        QCOMPARE(made->imagePaths, QStringList{"photos/pending/p2.jpg"});
        QCOMPARE(made->title, QStringLiteral("Dawn pike"));
        QCOMPARE(made->species.value_or(QString()), QStringLiteral("Pike"));
        QCOMPARE(made->latitude, 53.2);
        // No date on the photo: the moment of the assignment.
        QVERIFY(made->date.microsecondsSinceEpoch() >= before.microsecondsSinceEpoch());
        QCOMPARE(pendingCount(), 1);
        // The model was made while two photos were pending, so a count of 1 shows that it follows
        // the provider.
        QCOMPARE(model.count(), 1);
    }

    void failedSaveSaysWhy() {
        PendingPhotosScreenModel model;
        host->answer = GeoPoint{95.0, -7.9}; // beyond the pole: the catch fails its checks
        window->sheetAnswer = QVariantMap{{"title", "Odd"}};
        QVERIFY(!runTask(model.assign("p1")));
        QCOMPARE(window->snacks.size(), 1);
        QVERIFY(window->snacks.first().startsWith(QStringLiteral("Could not assign location: ")));
        QCOMPARE(pendingCount(), 2);
    }

    void aPlacementNotStoredKeepsItsPhoto_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("snack");
        QTest::newRow("a catch holds the photo") << "held" << "Could not assign location: this photo belongs to a catch already";
        QTest::newRow("the pending row is not deleted") << "row kept" << "Could not assign location: ";
    }
    void aPlacementNotStoredKeepsItsPhoto() {
        QFETCH(QString, fault);
        QFETCH(QString, snack);
        // The catches expected at the end: 1 where the setup adds one itself, otherwise 0.
        int catches = 0;
        if (fault == QLatin1String("held")) {
            // Brought back by an Undo while the photo was pending again.
            auto pike = std::make_shared<Catch>();
            pike->title = QStringLiteral("Pike");
            pike->date = DateTime::local(2024, 6, 1, 9, 30);
            pike->imagePaths = {QStringLiteral("photos/pending/p1.jpg")};
            // From here p1 is in both places, held by this catch and still on the pending list
            // that init filled.
            runTask(container->notifier(catchProvider).addCatch(pike));
            catches = 1;
        } else {
            // A connection of its own to the same journal file. The trigger is stored in the
            // database, so it also acts on deletes made through the app's connection.
            SqlDatabase db(library->appPath(QStringLiteral("journal.db")), JournalDatabase::migration());
            // ABORT backs out the failing DELETE alone and leaves earlier statements of the same
            // transaction in place, so the trigger by itself does not explain the zero catches
            // expected below.
            db.execute(QStringLiteral("CREATE TRIGGER keep_pending BEFORE DELETE ON pending_photos BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        }
        PendingPhotosScreenModel model;
        host->answer = GeoPoint{53.2, -7.9};
        window->sheetAnswer = QVariantMap{{"title", "Perch"}, {"species", "Perch"}};
        QVERIFY(!runTask(model.assign("p1")));
        QCOMPARE(window->snacks.size(), 1);
        // The journal's own reason follows the prefix where the row was kept.
        QVERIFY2(window->snacks.first().startsWith(snack), qPrintable(window->snacks.first()));
        QCOMPARE(pendingCount(), 2);
        QCOMPARE(catchCount(), catches);
        // Asked of the database too, since the providers' lists could look right while the stored
        // rows differ.
        QCOMPARE(runTask(DatabaseService::instance().getAllCatches()).size(), catches);
        QCOMPARE(runTask(DatabaseService::instance().getAllPendingPhotos()).size(), 2);
    }

    void deleteAsksFirst() {
        PendingPhotosScreenModel model;
        window->confirmAnswer = false;
        // A refused question returns false, like a cancelled assignment, and leaves the photo
        // there for the second try below.
        QVERIFY(!runTask(model.remove("p1")));
        QCOMPARE(pendingCount(), 2);
        window->confirmAnswer = true;
        QVERIFY(runTask(model.remove("p1")));
        QCOMPARE(pendingCount(), 1);
    }
};

QTEST_MAIN(TestPendingPhotosScreenModel)
#include "test_pending_photos_screen_model.moc"
