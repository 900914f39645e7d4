// The setup wizard, the sign-in screen and the navigation shell as the frame makes them (no
// arguments): they reach the real holders of the root container, the gates move on from what they
// store, and the syncs and imports they start run in the container's holders.

#include "core/state/app_container.h"
#include "screens/app_frame.h"
#include "screens/app_shell_model.h"
#include "screens/auth_screen_model.h"
#include "screens/setup_screen_model.h"

#include "core/http/service_config.h"
#include "core/sql/sql_error.h"
#include "core/state/provider_container.h"
#include "platform/platform.h"
#include "providers/auth_provider.h"
#include "providers/catch_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync_provider.h"
#include "services/auth_service.h"
#include "services/library_runs.h"
#include "support/exif_photo.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"
#include "support/temp_library.h"
#include "ui/window_services.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

using namespace tarnwick;

namespace {

} // namespace

class TestScreenBindings : public QObject {
    Q_OBJECT

    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    std::shared_ptr<RecordingWindow> m_window;
    std::unique_ptr<ProviderContainer> m_container;

    void startContainer() {
        m_container = std::make_unique<ProviderContainer>();
        setAppContainer(m_container.get());
    }

    // A container whose settings hold the test's library folder, configured.
    void startSignedInLibrary() {
        m_platform->preferences->data().values[QStringLiteral("library_root_path")] = m_library->root();
        startContainer();
        RootGateModel gate;
        QTRY_COMPARE(gate.screen(), RootGateModel::SignInGate);
    }

    SyncStatus syncStatus() const { return m_container->read(syncProvider).status; }

private Q_SLOTS:
    void init() {
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
        m_platform = std::make_unique<FakePlatform>(m_library->root());
        m_log = std::make_unique<LogCapture>();
        platform::installDefaults();
        m_window = std::make_shared<RecordingWindow>();
        m_window->answer = false;
        setWindowServices(m_window);
    }
    void cleanup() {
        setAppContainer(nullptr);
        m_container.reset();
        setWindowServices(nullptr);
        m_window.reset();
        m_log.reset();
        m_platform.reset();
        m_library.reset();
    }

    // The wizard starts with the stored home country; finishing stores the new country and the
    // folder through the settings holder, and the root gate moves on to the sign-in gate.
    void finishingTheWizardOpensTheSignInGate() {
        m_platform->preferences->data().values[QStringLiteral("home_country")] = QStringLiteral("GB");
        startContainer();
        RootGateModel gate;
        QTRY_COMPARE(gate.screen(), RootGateModel::Setup);

        SetupScreenModel wizard;
        QCOMPARE(wizard.countryCode(), QStringLiteral("GB"));
        QTRY_VERIFY(!wizard.lookingUp());
        QCOMPARE(wizard.chosenFolderText(), m_library->root());

        wizard.setCountryCode(QStringLiteral("FR"));
        runTask(wizard.finish());

        const auto& stored = m_platform->preferences->data().values;
        QCOMPARE(stored.value(QStringLiteral("home_country")).toString(), QStringLiteral("FR"));
        QCOMPARE(stored.value(QStringLiteral("library_root_path")).toString(), m_library->root());
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(gate.screen(), RootGateModel::SignInGate);
        // An empty folder offers no import.
        QVERIFY(m_window->asked.isEmpty());
        QVERIFY(m_window->snacks.isEmpty());
    }

    // The frame follows the theme mode alone: other settings leave it alone.
    void theFrameFollowsOnlyTheThemeMode() {
        startContainer();
        RootGateModel gate;
        QTRY_COMPARE(gate.screen(), RootGateModel::Setup);
        TarnwickAppModel app;
        QCOMPARE(app.themeMode(), QStringLiteral("system"));
        QSignalSpy changed(&app, &TarnwickAppModel::themeModeChanged);
        runTask(m_container->notifier(settingsProvider).setUnitSystem(UnitSystem::imperial));
        runTask(m_container->notifier(settingsProvider).toggleMapTiles(false));
        QCOMPARE(changed.size(), 0);
        runTask(m_container->notifier(settingsProvider).setThemeMode(ThemeMode::dark));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(app.themeMode(), QStringLiteral("dark"));
    }

    // Photos directly in the chosen folder are offered for import; accepting starts the folder
    // sync of that folder in the container's holders, which outlives the wizard.
    void acceptingTheImportOfferSyncsTheChosenFolder() {
        writeExifPhoto(m_library->path(QStringLiteral("IMG_0001.jpg")), PhotoExif{});
        m_library->makeFolder(QStringLiteral("nested"));
        writeExifPhoto(m_library->path(QStringLiteral("nested/IMG_0002.jpg")), PhotoExif{}, 1);
        m_window->answer = true;
        startContainer();
        RootGateModel gate;
        QTRY_COMPARE(gate.screen(), RootGateModel::Setup);
        {
            SetupScreenModel wizard;
            QTRY_VERIFY(!wizard.lookingUp());
            runTask(wizard.finish());
        }
        QCOMPARE(m_window->asked.size(), 1);
        QVERIFY(m_window->asked.first().text.startsWith(QStringLiteral("Found 1 image in the selected folder.")));
        QTRY_VERIFY(syncStatus() == SyncStatus::done);
        // The photo has no position: it waits as a pending photo.
        QCOMPARE(m_container->read(syncProvider).total, 1);
        QCOMPARE(m_container->read(pendingPhotoProvider)->size(), 1);
    }

    // The shell follows the sync holder and the tab index of the container; "Import Folder" runs
    // the folder sync of the picked folder.
    void theShellFollowsTheSyncAndTheTab() {
        startSignedInLibrary();
        AppShellModel shell;
        shell.setNavigationIndex(2);
        QCOMPARE(m_container->read(navigationIndexProvider), 2);
        m_container->notifier(navigationIndexProvider).set(1);
        QCOMPARE(shell.navigationIndex(), 1);

        QTemporaryDir source;
        for (int i = 0; i < 3; ++i)
            writeExifPhoto(source.filePath(QStringLiteral("photo_%1.jpg").arg(i)), PhotoExif{}, i);
        m_platform->folderPicker->answers.push_back(source.path());
        bool sawSyncing = false;
        connect(&shell, &AppShellModel::syncChanged, &shell, [&] { sawSyncing = sawSyncing || shell.syncing(); });
        shell.importFolder();
        QTRY_VERIFY(syncStatus() == SyncStatus::done);
        QVERIFY(sawSyncing);
        QVERIFY(!shell.syncing());
        QCOMPARE(shell.syncTotal(), 3);
        QCOMPARE(shell.syncProcessed(), 3);
        QCOMPARE(shell.navigationIndex(), 1);
    }

    void skippedPhotosTexts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("no names") << 3 << QStringList{} << "3 files could not be read and were skipped";
        QTest::newRow("one") << 1 << QStringList{"a.jpg"} << "1 file could not be read and was skipped: a.jpg";
        QTest::newRow("three") << 3 << QStringList{"a.jpg", "b.jpg", "c.jpg"}
                               << "3 files could not be read and were skipped: a.jpg, b.jpg, c.jpg";
        QTest::newRow("five") << 5 << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}
                              << "5 files could not be read and were skipped: a.jpg, b.jpg, c.jpg and 2 more";
    }
    void skippedPhotosTexts() {
        QFETCH(int, count);
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(syncSkippedText(count, names), text);
        QCOMPARE(syncFailedText(QStringLiteral("no room"), count, names), QStringLiteral("Import failed: no room; ") + text);
    }

    // A folder sync that skips what does not read as a photo names those files once it ends.
    void theShellNamesTheFilesASyncSkipped() {
        startSignedInLibrary();
        QTemporaryDir source;
        writeExifPhoto(source.filePath(QStringLiteral("good.jpg")), PhotoExif{GeoPoint{53.3, -6.2}, DateTime::local(2023, 6, 1, 10)});
        {
            QFile text(source.filePath(QStringLiteral("photo.jpg")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("a shopping list, not a photo\n");
            QFile empty(source.filePath(QStringLiteral("empty.jpg")));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // A folder with a photo's name is no photo either, and the text says files, not photos.
        QVERIFY(QDir(source.path()).mkdir(QStringLiteral("x.jpg")));
        AppShellModel shell;
        m_platform->folderPicker->answers.push_back(source.path());
        shell.importFolder();
        QTRY_VERIFY(syncStatus() == SyncStatus::done);
        QCOMPARE(m_window->snacks.size(), 1);
        const QString head = QStringLiteral("3 files could not be read and were skipped: ");
        QVERIFY2(m_window->snacks[0].startsWith(head), qPrintable(m_window->snacks[0]));
        QStringList names = m_window->snacks[0].mid(head.size()).split(QStringLiteral(", "));
        names.sort();
        QCOMPARE(names, (QStringList{"empty.jpg", "photo.jpg", "x.jpg"}));
    }

    // A folder sync that had to skip photos (here the library refuses the month folder of one)
    // says so once it ends; one that skipped none says nothing.
    void theShellTellsOfPhotosASyncSkipped() {
        startSignedInLibrary();
        QTemporaryDir source;
        writeExifPhoto(source.filePath(QStringLiteral("old.jpg")), PhotoExif{GeoPoint{53.3, -6.2}, DateTime::local(2023, 6, 1, 10)});
        writeExifPhoto(source.filePath(QStringLiteral("nogps.jpg")), PhotoExif{}, 1);
        m_library->writeFile(QStringLiteral("Tarnwick/photos/2023"), "not a folder");
        AppShellModel shell;
        m_platform->folderPicker->answers.push_back(source.path());
        shell.importFolder();
        QTRY_VERIFY(syncStatus() == SyncStatus::done);
        QCOMPARE(m_container->read(syncProvider).skipped, 1);
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("1 file could not be read and was skipped: old.jpg")});

        QFile::remove(m_library->path(QStringLiteral("Tarnwick/photos/2023")));
        m_platform->folderPicker->answers.push_back(source.path());
        shell.importFolder();
        QTRY_VERIFY(syncStatus() == SyncStatus::syncing);
        QTRY_VERIFY(syncStatus() == SyncStatus::done);
        QCOMPARE(m_container->read(syncProvider).skipped, 0);
        QCOMPARE(m_window->snacks.size(), 1);
    }

    // A folder sync that fails (the journal's disk is full at its first catch) says that the
    // import failed and why, and that stays until the angler closes it.
    void theShellTellsOfAFailedSync() {
        startSignedInLibrary();
        QTemporaryDir source;
        writeExifPhoto(source.filePath(QStringLiteral("one.jpg")), PhotoExif{GeoPoint{53.3, -6.2}, DateTime::local(2023, 6, 1, 10)});
        writeExifPhoto(source.filePath(QStringLiteral("nogps.jpg")), PhotoExif{}, 1);
        m_library->writeFile(QStringLiteral("Tarnwick/photos/pending"), "not a folder");
        setJournalStepHookForTesting([]() -> QCoro::Task<void> {
            throw SqlError(QStringLiteral("database or disk is full (code 13)"), SQLITE_FULL);
            co_return;
        });
        AppShellModel shell;
        m_platform->folderPicker->answers.push_back(source.path());
        shell.importFolder();
        QTRY_VERIFY(syncStatus() == SyncStatus::done);
        setJournalStepHookForTesting({});
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("Import failed: Could not save to the journal: the disk is full; "
                                                              "1 file could not be read and was skipped: nogps.jpg")});
        QCOMPARE(m_window->snackDurations, QList<std::optional<int>>{std::nullopt});
    }

    // A photo import that fails (a catch dated next year: its trip is refused) is logged and
    // reported in a snack bar.
    void aFailedPhotoImportIsLoggedAndReported() {
        startSignedInLibrary();
        QTemporaryDir source;
        const int nextYear = DateTime::now().year() + 1;
        const QString photo = writeExifPhoto(source.filePath(QStringLiteral("future.jpg")),
                                             PhotoExif{GeoPoint{53.3, -6.2}, DateTime::local(nextYear, 6, 1, 10)});
        m_platform->imagePicker->answers.push_back({photo});
        AppShellModel shell;
        shell.importPhotos();
        QTRY_VERIFY(m_log->contains(QStringLiteral("AppShell"), QStringLiteral("Photo import failed")));
        QCOMPARE(m_window->snacks.size(), 1);
        QVERIFY2(m_window->snacks.first().startsWith(QStringLiteral("Import failed: ValidationException: Invalid trip data")),
                 qPrintable(m_window->snacks.first()));
    }

    // A photo import runs in the library it started in: while it waits on its question, a change
    // of library folder is refused with the settings page's words, and its photo goes into the
    // library the import started in.
    void theLibraryFolderIsNotChangedUnderAPhotoImport() {
        startSignedInLibrary();
        QTemporaryDir source;
        const QString photo = writeExifPhoto(source.filePath(QStringLiteral("nogps.jpg")),
                                             PhotoExif{std::nullopt, DateTime::local(2023, 6, 1, 10)});
        m_platform->imagePicker->answers.push_back({photo});
        TempLibrary next;
        auto& settings = m_container->notifier(settingsProvider);
        std::optional<QString> refusal;
        m_window->beforeAnswer = [&] {
            try {
                runTask(settings.setLibraryRootPath(next.root()));
            } catch (const LibraryBusyError& error) {
                refusal = error.text();
            }
        };
        AppShellModel shell;
        shell.importPhotos(); // "Save as Pending" is the window's answer
        QTRY_COMPARE(m_container->read(pendingPhotoProvider)->size(), 1);
        m_window->beforeAnswer = {};
        QCOMPARE(m_window->asked.size(), 1);
        QCOMPARE(refusal, std::optional<QString>(LibrarySwitch::runInProgressText()));
        QCOMPARE(m_container->read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(m_platform->preferences->data().values.value(QStringLiteral("library_root_path")), QVariant(m_library->root()));
        const PendingPhotoPtr pending = m_container->read(pendingPhotoProvider)->first();
        QVERIFY(m_library->exists(QStringLiteral("Tarnwick/") + pending->imagePath));
        QVERIFY(next.files(QStringLiteral("Tarnwick")).isEmpty());
    }

    // A damaged venue catalogue does not keep the log shut: the library opens, and the angler is
    // told once, in a snack bar, that the catalogue was set aside; a gate made again says nothing.
    void aCatalogueSetAsideIsToldOnce() {
        m_library->writeFile(QStringLiteral("Tarnwick/venue.db"), QByteArray(4096, 'x'));
        m_platform->preferences->data().values[QStringLiteral("library_root_path")] = m_library->root();
        startContainer();
        RootGateModel gate;
        QTRY_COMPARE(gate.screen(), RootGateModel::SignInGate);
        QTRY_VERIFY(!m_container->read(settingsProvider)->libraryNotice);
        QCOMPARE(m_window->snacks.size(), 1);
        const QString told = m_window->snacks.first();
        QVERIFY2(told.startsWith(QStringLiteral("The venue catalogue in your library was damaged. It was set aside as "
                                                "venue.db.damaged-")),
                 qPrintable(told));
        RootGateModel again;
        QCOMPARE(again.screen(), RootGateModel::SignInGate);
        QCOMPARE(m_window->snacks.size(), 1);
    }

    // A stored folder that cannot be opened sends the angler back to the wizard with the
    // holder's error; Dismiss clears it in the holder.
    void theSettingsErrorReachesTheWizardAndIsDismissed() {
        const QString notAFolder = m_library->writeFile(QStringLiteral("plain-file"), "x");
        m_platform->preferences->data().values[QStringLiteral("library_root_path")] = notAFolder;
        startContainer();
        RootGateModel gate;
        QTRY_COMPARE(gate.screen(), RootGateModel::Setup);

        SetupScreenModel wizard;
        QVERIFY2(wizard.lastErrorText().startsWith(QStringLiteral("Could not open your library folder (")),
                 qPrintable(wizard.lastErrorText()));
        QSignalSpy changed(&wizard, &SetupScreenModel::lastErrorChanged);
        wizard.dismissError();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(wizard.lastErrorText(), QString());
        QCOMPARE(m_container->read(settingsProvider)->lastError, std::nullopt);
    }

    // Against the stand-in of the web service: a refused log-in shows the service's message and
    // keeps the screen; an accepted one publishes the token and the sign-in gate opens the shell;
    // the reset request goes to the account client.
    void theSignInScreenSignsInThroughTheHolder() {
        StandInServer server;
        QVERIFY(server.listen());
        AccountRoutes::install(server);
        ServiceConfig::setServiceOrigin(server.origin());
        runTask(AuthService::_instance().init());
        startContainer();
        AuthGateModel gate;
        QTRY_VERIFY(!gate.signedIn());

        AuthScreenModel screen;
        screen.forgotPasswordPressed();
        screen.setEmail(QStringLiteral("ann@example.com"));
        runTask(screen.submitForgotPasswordTask());
        QCOMPARE(screen.confirmationText(), QStringLiteral("If that email is registered, a reset link has been sent."));
        QCOMPARE(server.requests("POST", QStringLiteral("/api/auth/forgot-password")).size(), 1);

        screen.setMode(AuthScreenModel::Login);
        screen.setPassword(QStringLiteral("secret"));
        server.enqueue("POST", QStringLiteral("/api/auth/login"),
                       StandInReply::json(401, R"({"message":"Wrong e-mail or password"})"));
        runTask(screen.submitLoginTask());
        QCOMPARE(screen.errorText(), QStringLiteral("Wrong e-mail or password"));
        QVERIFY(!gate.signedIn());

        runTask(screen.submitLoginTask());
        QCOMPARE(screen.errorText(), QString());
        QVERIFY(!screen.loading());
        QVERIFY(gate.signedIn());

        runTask(m_container->notifier(authProvider).signOut());
        QVERIFY(!gate.signedIn());
    }
};

QTEST_MAIN(TestScreenBindings)
#include "test_screen_bindings.moc"
