// The settings page's view-model over the real holders of a root container, a real library in a
// temporary folder and the stand-in web service: what the entries show, the folder change with its
// import offer, clearing the log, the country picker, the legal pages, deleting the account (shown
// as busy while it runs).

#include "core/state/app_container.h"
#include "screens/settings_screen_model.h"

#include "constants/country_config.h"
#include "core/http/service_config.h"
#include "core/state/provider_container.h"
#include "platform/platform.h"
#include "providers/auth_provider.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/poi_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync_provider.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/library_runs.h"
#include "support/exif_photo.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/log_capture.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"
#include "support/temp_library.h"
#include "ui/app_navigator.h"

#include <QDir>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace tarnwick;

namespace {

// The window's page stack as the navigator sees it: it counts the pages popped.
class CountingPages : public QQuickItem {
    Q_OBJECT
public:
    int pops = 0;
    // Q_INVOKABLE lets the host's pages be called by name through the meta-object. Pushes are
    // accepted and left uncounted, because the tests compare pops alone.
    Q_INVOKABLE bool pushPage(const QVariant&, const QVariant&) { return true; }
    // Returning true reports a page as popped, although nothing is shown or removed. The count is
    // the sole effect, so a test can tell one pop from two.
    Q_INVOKABLE bool popPage() {
        ++pops;
        return true;
    }
};

} // namespace

// QtTest calls init and cleanup around each test and each data row, so every run gets its own
// library folder, platform fakes and window. The container is left to startLibrary, which gives a
// test the chance to fill the preferences first. The tests await the model's Task methods with
// runTask and then compare up to three places: the holder in the container, the stored
// preferences, and the questions and snacks the window recorded.
class TestSettingsScreenModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TempLibrary> m_library;
    // Stands in for the preferences, folder picker, link launcher and secure store. Tests script
    // its answers before a call and read what was stored after it.
    std::unique_ptr<FakePlatform> m_platform;
    // Captures log entries by source, for the tests that check what was logged beside what was
    // shown.
    std::unique_ptr<LogCapture> m_log;
    // Shared, because the window services get a share too. The test keeps its own to script
    // answers and read back the questions, dialogs and snacks.
    std::shared_ptr<RecordingWindow> m_window;
    // Null until startLibrary runs, so read and notifier must not be used before it.
    std::unique_ptr<ProviderContainer> m_container;

    // A container whose settings are loaded on the test's library folder.
    void startLibrary() {
        // The root goes into the store before the container exists, so the load awaited below
        // finds it. Any other preference a test wants loaded has to be written before this call as
        // well.
        m_platform->preferences->data().values[QStringLiteral("library_root_path")] = m_library->root();
        m_container = std::make_unique<ProviderContainer>();
        // The model takes no constructor argument, so the container is published here first. It is
        // a plain pointer without ownership, which is why cleanup clears it before the container
        // is destroyed.
        setAppContainer(m_container.get());
        // Loading finishes through the event loop, hence the retrying check. Without the wait a
        // model built next could show values from before the load.
        QTRY_VERIFY(m_container->read(settingsProvider)->isLoaded);
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
    }

    // Makes the folder inside the current library root, so it belongs to the same temporary tree.
    // mkpath also succeeds when the folder exists already.
    QString makeFolder(const QString& name) {
        const QString path = QDir(m_library->root()).filePath(name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    // The registry is one instance for the whole process, so a single load before the first test
    // serves them all. The names compared later, such as Norway and Other, come out of it.
    void initTestCase() { runTask(CountryConfigRegistry::instance().load()); }

    void init() {
        // The folder comes first because the platform fakes are built on its path. If it could not
        // be made, the check below ends init and QtTest does not run the test body.
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
        m_platform = std::make_unique<FakePlatform>(m_library->root());
        m_log = std::make_unique<LogCapture>();
        platform::installDefaults();
        m_window = std::make_shared<RecordingWindow>();
        // Installed before a test builds its model, so that questions and snacks reach the
        // recording window.
        setWindowServices(m_window);
    }
    void cleanup() {
        // Taken down from the users to what they use: first the published pointer, then the
        // container with its holders, then window, log and platform, and the folder last. A holder
        // still alive after the platform or the folder had gone could reach for something
        // destroyed.
        setAppContainer(nullptr);
        m_container.reset();
        setWindowServices(nullptr);
        m_window.reset();
        m_log.reset();
        m_platform.reset();
        m_library.reset();
    }

    void entriesShowTheStoredValues() {
        // Stored as the text and bool values the settings keep, and before startLibrary, so this
        // test covers reading them. The setters further down cover writing.
        m_platform->preferences->data().values[QStringLiteral("unit_system")] = QStringLiteral("imperial");
        m_platform->preferences->data().values[QStringLiteral("theme_mode")] = QStringLiteral("dark");
        m_platform->preferences->data().values[QStringLiteral("map_tiles_enabled")] = false;
        // A built-in code without a configuration reads as the fallback's name.
        m_platform->preferences->data().values[QStringLiteral("home_country")] = QStringLiteral("PL");
        startLibrary();
        SettingsScreenModel model;
        QCOMPARE(model.libraryFolderText(), m_library->root());
        QCOMPARE(model.homeCountryName(), QStringLiteral("Other"));
        QVERIFY(model.imperial());
        QCOMPARE(model.unitsText(), QStringLiteral("Imperial (lb, in)"));
        // The theme is an index on the page and a word in the store: dark reads as 2, and index 0
        // below reads as the system default.
        QCOMPARE(model.themeIndex(), 2);
        QCOMPARE(model.themeText(), QStringLiteral("Dark"));
        QVERIFY(!model.mapTilesEnabled());
        // Signed out: the account entries are empty.
        QVERIFY(!model.signedIn());
        QCOMPARE(model.signOutSubtitle(), QString());

        // A change through the page reaches the store and comes back through the holder.
        QSignalSpy changed(&model, &SettingsScreenModel::settingsChanged);
        // The setter starts the write and returns, so the text is awaited. By the time the holder
        // shows metric the store must hold it too, which is why the next comparison does not
        // retry.
        model.setImperial(false);
        QTRY_COMPARE(model.unitsText(), QStringLiteral("Metric (kg, cm)"));
        QCOMPARE(m_platform->preferences->data().values.value("unit_system"), QVariant(QStringLiteral("metric")));
        model.setThemeIndex(0);
        QTRY_COMPARE(model.themeText(), QStringLiteral("System default"));
        model.setMapTilesEnabled(true);
        QTRY_VERIFY(model.mapTilesEnabled());
        // Three settings were changed, so at least three signals are due. It is a lower bound,
        // since one change may be announced more than once.
        QVERIFY(changed.count() >= 3);
    }

    // The offer counts the images lying directly in the new folder, not those of its sub-folders.
    void theFolderChangeOffersTheImportOfItsOwnImages_data() {
        // The number of images put directly in the folder. The test adds one more in a sub-folder
        // for every row, so with 2 here three images are on disk and the offer still has to say 2.
        QTest::addColumn<int>("direct");
        // An empty text means that no offer may appear at all.
        QTest::addColumn<QString>("offer");
        QTest::newRow("none directly inside: no offer") << 0 << QString();
        QTest::newRow("one") << 1 << "Found 1 image in the selected folder.\n\nWould you like to import them now?";
        QTest::newRow("two") << 2 << "Found 2 images in the selected folder.\n\nWould you like to import them now?";
    }

    void theFolderChangeOffersTheImportOfItsOwnImages() {
        QFETCH(int, direct);
        QFETCH(QString, offer);
        startLibrary();
        const QString folder = makeFolder(QStringLiteral("new-library"));
        // The first image is IMG_0.JPG and the second IMG_1.png, so the row with two covers a
        // capital extension and a second file type together.
        for (int i = 0; i < direct; ++i)
            writeExifPhoto(QDir(folder).filePath(QStringLiteral("IMG_%1.%2").arg(i).arg(i == 0 ? "JPG" : "png")), {}, i);
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("sub")));
        writeExifPhoto(QDir(folder).filePath(QStringLiteral("sub/IMG_9.jpg")), {}, 9);
        // The picker takes its answers from this list, so the path has to be queued before the
        // task starts.
        m_platform->folderPicker->answers.push_back(folder);
        m_window->answers = {true, false}; // confirm the change, skip the import

        SettingsScreenModel model;
        runTask(model.changeLibraryFolderTask());
        // Holder, preferences and open database have to agree on the new folder. If one lagged
        // behind, the page, the next start and the log would work on different libraries.
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(folder));
        QCOMPARE(m_platform->preferences->data().values.value("library_root_path"), QVariant(folder));
        QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(folder));
        QCOMPARE(m_window->asked.first().title, QStringLiteral("Change library folder?"));
        if (offer.isEmpty()) {
            // The absence of an offer cannot be awaited, as the count is already 1. The event loop
            // runs for 50 ms instead, so that a late offer would still be counted.
            QTest::qWait(50);
            QCOMPARE(m_window->asked.size(), 1);
        } else {
            // The offer may come after the folder task has ended, so the second question is
            // awaited rather than compared at once.
            QTRY_COMPARE(m_window->asked.size(), 2);
            QCOMPARE(m_window->asked.at(1).title, QStringLiteral("Import photos?"));
            QCOMPARE(m_window->asked.at(1).text, offer);
            QCOMPARE(m_window->asked.at(1).confirmLabel, QStringLiteral("Import"));
            QCOMPARE(m_window->asked.at(1).cancelLabel, QStringLiteral("Skip"));
        }
        // Skipping the offer, or getting none, must leave the sync holder out of the syncing
        // state.
        QCOMPARE(m_container->read(syncProvider).status == SyncStatus::syncing, false);
    }

    // While an import runs the library folder is not changed: the page says so before the picker
    // opens, in the words the setup wizard uses, and stores nothing.
    void theFolderIsNotChangedWhileAnImportRuns() {
        startLibrary();
        const QString folder = makeFolder(QStringLiteral("new-library"));
        // One path and one answer are queued for two attempts. The first attempt stops before it
        // uses either, so both are still there for the second, which gets as far as the question.
        m_platform->folderPicker->answers.push_back(folder);
        m_window->answers = {true};
        SettingsScreenModel model;
        {
            // An import counts as running for as long as this object lives. The inner block ends
            // it, so the second attempt passes the check made before the picker.
            const LibraryRun running;
            runTask(model.changeLibraryFolderTask());
        }
        QCOMPARE(m_window->snacks, QStringList{LibrarySwitch::runInProgressText()});
        QVERIFY(m_window->asked.isEmpty());
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(m_platform->preferences->data().values.value("library_root_path"), QVariant(m_library->root()));

        // An import that starts while the question is open is met by the holder's own refusal.
        std::optional<LibraryRun> started;
        // Called by the window before it hands over its answer, which puts the start of the run
        // after the page's first check and before the change itself.
        m_window->beforeAnswer = [&] { started.emplace(); };
        runTask(model.changeLibraryFolderTask());
        QCOMPARE(m_window->snacks.size(), 2);
        QCOMPARE(m_window->snacks.last(), LibrarySwitch::runInProgressText());
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(m_platform->preferences->data().values.value("library_root_path"), QVariant(m_library->root()));
        // The callback refers to a local variable of this test, while the window lives on until
        // cleanup, so it is dropped here.
        m_window->beforeAnswer = {};
    }

    void cancellingThePickerOrTheQuestionChangesNothing() {
        startLibrary();
        SettingsScreenModel model;
        // With no path queued, the picker answers as if the user had closed it.
        runTask(model.changeLibraryFolderTask()); // the picker is cancelled
        QVERIFY(m_window->asked.isEmpty());
        m_platform->folderPicker->answers.push_back(makeFolder(QStringLiteral("other")));
        // An empty optional is a question dismissed without a choice. It has to count as a
        // refusal, just as false does.
        m_window->answers = {std::nullopt};
        runTask(model.changeLibraryFolderTask());
        QCOMPARE(m_window->asked.size(), 1);
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(m_platform->preferences->data().values.value("library_root_path"), QVariant(m_library->root()));
    }

    // A folder that cannot be used: the old one stays published, stored and open; the page says why.
    void aFailedFolderChangeKeepsTheOldFolder() {
        startLibrary();
        // The path exists but is a file, so the picker and the question both go through and it is
        // the opening of the library that fails.
        const QString notAFolder = m_library->writeFile("plain-file", "x");
        m_platform->folderPicker->answers.push_back(notAFolder);
        SettingsScreenModel model;
        runTask(model.changeLibraryFolderTask());
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(m_platform->preferences->data().values.value("library_root_path"), QVariant(m_library->root()));
        // The database is compared as well, because a failed switch must leave the old library
        // open and not merely keep its path in the settings.
        QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(m_library->root()));
        QCOMPARE(m_window->snacks.size(), 1);
        QVERIFY2(m_window->snacks.first().startsWith("Could not change library folder: ") &&
                     m_window->snacks.first().contains(notAFolder),
                 qPrintable(m_window->snacks.first()));
        // The message, not the kind of exception behind it.
        QVERIFY2(m_window->snacks.first().startsWith("Could not change library folder: Could not ") &&
                     !m_window->snacks.first().contains("Exception"),
                 qPrintable(m_window->snacks.first()));
        QCOMPARE(m_window->asked.size(), 1); // no import offer
    }

    // After clearing, every holder of the log reads empty, points of interest included, while the
    // settings stay.
    void clearAllEmptiesEveryView() {
        startLibrary();
        const QString venue = QStringLiteral("Lough Ree");
        // One record goes into each kind of holder, and all four are awaited at size 1. Without
        // that the zeros at the end could come from views that were never filled.
        runTask(m_container->notifier(catchProvider).addCatch(catchRecord("c1").at(53.5, -7.9)));
        runTask(m_container->notifier(fishingTripProvider).addTrip(tripRecord("t1")));
        auto pending = std::make_shared<PendingPhoto>();
        pending->imagePath = QStringLiteral("photos/pending/p1.jpg");
        runTask(m_container->notifier(pendingPhotoProvider).addPendingPhoto(pending));
        // Points of interest have a holder for each venue, so the reads below must use the same
        // venue name to see this one.
        runTask(m_container->notifier(venuePoiProvider(venue)).addPoi(poiRecord("p1", venue, {"jetty"})));
        QTRY_COMPARE(m_container->read(catchProvider)->size(), 1);
        QTRY_COMPARE(m_container->read(fishingTripProvider)->size(), 1);
        QTRY_COMPARE(m_container->read(pendingPhotoProvider)->size(), 1);
        QTRY_COMPARE(m_container->read(venuePoiProvider(venue))->size(), 1);

        SettingsScreenModel model;
        // The first attempt is refused, and the catch must still be there after it.
        m_window->answers = {false};
        runTask(model.clearAllDataTask());
        QCOMPARE(m_container->read(catchProvider)->size(), 1);

        // The scripted answer is used up, and with none left the recording window confirms, so
        // this second attempt clears the log.
        runTask(model.clearAllDataTask());
        QCOMPARE(m_window->asked.last().title, QStringLiteral("Clear All Data"));
        QCOMPARE(m_window->asked.last().confirmLabel, QStringLiteral("Delete Everything"));
        // The views empty through the event loop after the task, so each one is awaited by itself.
        QTRY_COMPARE(m_container->read(catchProvider)->size(), 0);
        QTRY_COMPARE(m_container->read(fishingTripProvider)->size(), 0);
        QTRY_COMPARE(m_container->read(pendingPhotoProvider)->size(), 0);
        QTRY_COMPARE(m_container->read(venuePoiProvider(venue))->size(), 0);
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        // Comparing the whole list also shows that the refused attempt announced nothing.
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("All data has been cleared.")});
        QVERIFY(m_log->contains("Settings", "All data cleared by user"));
    }

    void theCountryPickerStoresOnlyAnotherCountry_data() {
        // An invalid QVariant stands for a picker closed without a choice.
        QTest::addColumn<QVariant>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cancelled") << QVariant() << "IE";
        QTest::newRow("the current one") << QVariant(QStringLiteral("IE")) << "IE";
        QTest::newRow("another") << QVariant(QStringLiteral("NO")) << "NO";
    }

    void theCountryPickerStoresOnlyAnotherCountry() {
        QFETCH(QVariant, chosen);
        QFETCH(QString, stored);
        startLibrary();
        SettingsScreenModel model;
        // The picker is a dialog with a result and not a yes or no question, so its answer is
        // scripted apart from the answers list.
        m_window->dialogAnswer = chosen;
        // Counted after the library has loaded, so writes made while starting do not matter.
        // Storing IE over IE would leave the value the same, and the count is what gives it away.
        const int writes = m_platform->preferences->data().writeCount;
        runTask(model.changeHomeCountryTask());
        QCOMPARE(m_window->dialogProperties.size(), 1);
        // No country was stored in this test, so the code handed to the picker is the settings'
        // default, IE.
        QCOMPARE(m_window->dialogProperties.first().value("currentCode"), QVariant(QStringLiteral("IE")));
        QTRY_COMPARE(model.homeCountry(), stored);
        if (stored == QLatin1String("IE")) QCOMPARE(m_platform->preferences->data().writeCount, writes);
        else QCOMPARE(model.homeCountryName(), QStringLiteral("Norway"));
    }

    void aLegalPageThatCannotOpenSaysSo() {
        // The legal addresses are built from the service origin, so it is set before termsUrl and
        // privacyUrl are called.
        ServiceConfig::setServiceOrigin(QUrl(QStringLiteral("http://127.0.0.1:9")));
        startLibrary();
        SettingsScreenModel model;
        runTask(model.openLegalPageTask(SettingsScreenModel::termsUrl()));
        QCOMPARE(m_platform->urlLauncher->launched, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/terms"))});
        QVERIFY(m_window->snacks.isEmpty());
        // From here the launcher reports that nothing opened, and the page has to turn that into a
        // snack with the full address.
        m_platform->urlLauncher->answer = false;
        runTask(model.openLegalPageTask(SettingsScreenModel::privacyUrl()));
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("Could not open http://127.0.0.1:9/privacy")});
    }

    // A library and a session on the stand-in's account routes.
    void signInAgainst(StandInServer& server) {
        // QtTest runs slots without parameters, so this helper is not taken for a test. The server
        // must listen before its origin is read, and the origin must be set before the auth
        // service starts. The login comes last because it goes through the container made by
        // startLibrary.
        QVERIFY(server.listen());
        AccountRoutes::install(server);
        ServiceConfig::setServiceOrigin(server.origin());
        runTask(AuthService::_instance().init());
        startLibrary();
        runTask(m_container->notifier(authProvider).login(QStringLiteral("ann@example.ie"), QStringLiteral("secret12")));
    }

    // A refusal keeps the session; once the server deleted the account, the session goes even when
    // the stored credentials cannot be removed.
    void deletingTheAccount() {
        StandInServer server;
        signInAgainst(server);
        // A failed check inside the helper returns from the helper alone, so the test looks for
        // that itself and stops before it uses a session that does not exist.
        if (QTest::currentTestFailed()) return;
        SettingsScreenModel model;
        QVERIFY(model.signedIn());
        QVERIFY(model.signOutSubtitle().startsWith(QStringLiteral("Signed in as ")));

        // A queued reply is used once and comes before the installed route. The first deletion
        // gets this 500, and the second falls through to the route, which accepts it.
        server.enqueue("DELETE", QStringLiteral("/api/users/me"),
                       StandInReply::json(500, R"({"message":"Service unavailable"})"));
        runTask(model.deleteAccountTask());
        QCOMPARE(m_window->asked.last().confirmLabel, QStringLiteral("Delete My Account"));
        // The reason shown is the message from the reply's JSON body and not the status code.
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("Could not delete account: Service unavailable")});
        QVERIFY(model.signedIn());
        QVERIFY(AuthService::_instance().token());

        // Removing stored credentials fails from now on. The account is already gone on the server
        // by then, so keeping the session would leave the user signed in to nothing.
        m_platform->secureStore->removeFailure = QStringLiteral("keyring locked");
        runTask(model.deleteAccountTask());
        QCOMPARE(m_window->snacks.last(), QStringLiteral("Account deleted."));
        QVERIFY(!model.signedIn());
        // The service and the holder each keep a token, and both have to be empty.
        QVERIFY(!AuthService::_instance().token());
        QVERIFY(!m_container->read(authProvider)->token);
        // The failed removal is not shown to the user, so it has to be found in the log. Either of
        // the two sources may have recorded it.
        QVERIFY(!m_log->entriesAt("Settings", 900).isEmpty() || !m_log->entriesAt("AuthService", 900).isEmpty());
        m_platform->secureStore->removeFailure.reset();
    }

    // Signing out, or deleting the account, leaves the settings page at once, so the sign-in
    // screen under it shows; a refused deletion stays on the page.
    void signingOutLeavesThePage() {
        StandInServer server;
        signInAgainst(server);
        if (QTest::currentTestFailed()) return;
        CountingPages pages;
        AppNavigator::instance()->setHost(&pages);
        // The navigator keeps a plain pointer to a local item. The guard also runs when a check
        // returns early, and being declared after the item it is destroyed first, so the pointer
        // is cleared while the item still exists.
        const auto unset = qScopeGuard([] { AppNavigator::instance()->setHost(nullptr); });
        {
            // The inner block destroys this model before the next login, so a single model is
            // alive when the later pops are counted.
            SettingsScreenModel model;
            runTask(model.signOutTask());
            QVERIFY(!model.signedIn());
            QCOMPARE(pages.pops, 1);
        }

        runTask(m_container->notifier(authProvider).login(QStringLiteral("ann@example.ie"), QStringLiteral("secret12")));
        SettingsScreenModel model;
        QVERIFY(model.signedIn());
        server.enqueue("DELETE", QStringLiteral("/api/users/me"),
                       StandInReply::json(500, R"({"message":"Service unavailable"})"));
        runTask(model.deleteAccountTask());
        // The refused deletion adds no pop, so the count stays at the 1 from signing out. The
        // accepted one that follows brings it to 2.
        QCOMPARE(pages.pops, 1);
        runTask(model.deleteAccountTask());
        QVERIFY(!model.signedIn());
        QCOMPARE(pages.pops, 2);
    }

    // The deletion has no time limit, so the page shows it as busy until the service answers, and
    // a second press meanwhile sends nothing.
    void theDeletionShowsAsBusyWhileItRuns() {
        StandInServer server;
        signInAgainst(server);
        if (QTest::currentTestFailed()) return;
        SettingsScreenModel model;
        QVERIFY(model.signedIn());
        QVERIFY(!model.deletingAccount());
        // The delay keeps the request open long enough for the busy state to be seen and for the
        // second press to fall inside it.
        server.enqueue("DELETE", QStringLiteral("/api/users/me"), StandInReply::json(204, {}).withDelay(std::chrono::milliseconds(600)));
        QSignalSpy busy(&model, &SettingsScreenModel::deletingAccountChanged);
        // Unlike the Task form, this starts the deletion and returns, as a button press does, so
        // the test can act while it runs.
        model.deleteAccount();
        // The question is answered before the deletion counts as running, so the second press has
        // to wait for the busy state.
        QTRY_VERIFY(model.deletingAccount());
        model.deleteAccount();
        QTRY_VERIFY_WITH_TIMEOUT(!model.deletingAccount(), 5000);
        // One signal for the start and one for the end. A second press that got through would add
        // to this count, to the requests or to the questions.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(server.requests("DELETE", QStringLiteral("/api/users/me")).size(), 1);
        QCOMPARE(m_window->asked.size(), 1);
        QTRY_VERIFY(!model.signedIn());
        QCOMPARE(m_window->snacks.last(), QStringLiteral("Account deleted."));
    }
};

// The page stack here is a QQuickItem, so the tests run with a GUI application object. The include
// that follows brings in the meta-object code for the Q_OBJECT classes defined in this source
// file.
QTEST_MAIN(TestSettingsScreenModel)
#include "test_settings_screen_model.moc"
