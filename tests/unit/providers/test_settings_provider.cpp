// The settings holder over the in-memory preference store and real library folders: what each
// stored value loads as, giving up a folder that cannot be opened, the setters' store test and
// saves, and trying the store again after it could not be opened.

#include "core/sql/sql_database.h"
#include "core/state/provider_container.h"
#include "providers/settings_provider.h"
#include "models/catch.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/permissions_enforced.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "utils/log.h"
#include "venues/services/venue_storage_service.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <memory>

using namespace tarnwick;

namespace {

// The setter test compares this against the whole message of the StateError, so a change of
// wording in the provider fails that test.
const QString kNotLoaded =
    QStringLiteral("Settings not yet loaded. Wait for isLoaded to be true before calling settings methods.");

// The loaded state in one line, so a table row states all of it.
QString render(const SettingsState& s) {
    // The error comes last on purpose: a row whose expected text stops at "Failed to load
    // settings: " can then be matched as a prefix. The folder is shown only as present or absent
    // because its path is temporary. libraryTrouble and libraryNotice are not part of the line, so
    // tests that care about them check them separately.
    return QStringList{s.libraryRootPath ? QStringLiteral("folder") : QStringLiteral("no folder"),
                       valueName(s.unitSystem),
                       QLatin1Char('[') + s.customPoiTags.join(QLatin1Char(',')) + QLatin1Char(']'),
                       s.mapTilesEnabled ? QStringLiteral("tiles") : QStringLiteral("no tiles"),
                       valueName(s.themeMode),
                       s.hasSeenPhotoSwipeHint ? QStringLiteral("hint seen") : QStringLiteral("hint not seen"),
                       s.homeCountry,
                       s.lastError.value_or(QStringLiteral("no error"))}
        .join(QStringLiteral(" | "));
}

using Stored = QMap<QString, QVariant>;

// A file system of the library's own, where this process may mount one (as root): a small size
// fills up for real, a remount makes it read-only for real.
class SmallDisk {
public:
    // The mount is tried only when the temporary directory was made. A refused mount raises
    // nothing; it leaves m_mounted false, so a test has to ask mounted() before relying on fill()
    // or setReadOnly(), which would otherwise act on the ordinary file system.
    SmallDisk() {
        m_mounted = m_dir.isValid() &&
                    ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=2m") == 0;
    }
    // MNT_DETACH takes the mount out of the tree even while a file on it is still open. The
    // destructor body runs before m_dir is destroyed, so QTemporaryDir then removes a plain,
    // unmounted directory.
    ~SmallDisk() {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    // Two copies would both unmount the same path.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // MS_REMOUNT changes the flags of the existing mount and keeps its files, so source and type
    // can be null. Linux refuses to turn a mount read-only while a file on it is open for writing,
    // so call this before a library there is opened. The result is false when the remount is
    // refused.
    bool setReadOnly(bool readOnly) {
        return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                       MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=2m") == 0;
    }
    // Writes a filler file until the disk refuses more.
    void fill() {
        QFile filler(m_dir.path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'f');
        // QFile buffers its writes, so write() alone could report success for bytes that never
        // reached the disk; flush() is what brings out the "no space" failure. With 2 MiB and
        // blocks of 4096 bytes the loop ends after 512 blocks at the latest.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Only the filler goes; a library folder made on the disk beforehand stays, so a retry finds
    // it again.
    void makeRoom() { QFile::remove(m_dir.path() + QStringLiteral("/filler")); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

// A test fills the fake preferences first and then makes a ProviderContainer, whose first read of
// settingsProvider starts the load. A second container over the same preferences plays the part of
// a restart. The database, photo and venue services are shared by the whole process, so what one
// container configures is still in place for the next.
class TestSettingsProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;

    // The reference points into the current FakePlatform and is good only until cleanup() destroys
    // that platform. Asking for it afresh at each use keeps a test from holding on to an old
    // store.
    FakePreferences& prefs() { return m_platform->preferences->data(); }

    // QTRY_VERIFY_WITH_TIMEOUT runs the event loop until the load is done, and on failure it does
    // a bare return. That only compiles in a void function, which is why the wait is apart from
    // load(), which returns the state.
    static void waitUntilLoaded(ProviderContainer& container) {
        container.read(settingsProvider);
        QTRY_VERIFY_WITH_TIMEOUT(container.read(settingsProvider)->isLoaded, 10000);
    }
    // Returns once isLoaded is true, which also happens after a load that failed, so callers look
    // at lastError or libraryTrouble to tell the outcomes apart. After a timeout it still returns
    // the state as it then stands, with the test already marked as failed.
    static SettingsStatePtr load(ProviderContainer& container) {
        waitUntilLoaded(container);
        return container.read(settingsProvider);
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so a row starts with
    // an empty store and a new library folder. The log's library root is static and has to be
    // cleared by hand.
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        Log::setLibraryRoot(std::nullopt);
    }
    // Runs after a failed or skipped test too. The venue and photo services outlive the test, so
    // without the resets the next one would start with this test's folder configured.
    // DatabaseService is not reset here and may still hold a folder from an earlier test.
    void cleanup() {
        m_library.reset();
        m_platform.reset();
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
        Log::setLibraryRoot(std::nullopt);
    }

    // Two kinds of odd value are told apart. An unknown word falls back to its default with no
    // error, while a value of the wrong type or form ends the load and leaves the defaults for
    // everything. An expected text ending in ": " marks the second kind.
    void loadsStoredValues_data() {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty store") << Stored{}
                                     << "no folder | metric | [] | tiles | system | hint not seen | IE | no error";
        QTest::newRow("every key") << Stored{{"unit_system", "imperial"}, {"custom_poi_tags", R"(["weed bed","jetty"])"},
                                             {"map_tiles_enabled", false}, {"theme_mode", "dark"},
                                             {"has_seen_photo_swipe_hint", true}, {"home_country", "GB"}}
                                   << "no folder | imperial | [weed bed,jetty] | no tiles | dark | hint seen | GB | no error";
        // Matching is case-sensitive: "Imperial" is not "imperial" and falls back to metric, while
        // the valid theme beside it is still applied.
        QTest::newRow("capital Imperial, light") << Stored{{"unit_system", "Imperial"}, {"theme_mode", "light"}}
                                                 << "no folder | metric | [] | tiles | light | hint not seen | IE | no error";
        QTest::newRow("unknown theme") << Stored{{"theme_mode", "sepia"}}
                                       << "no folder | metric | [] | tiles | system | hint not seen | IE | no error";
        // GB is a valid country, yet IE is expected: one unreadable value discards the good ones
        // stored with it.
        QTest::newRow("tags not JSON") << Stored{{"custom_poi_tags", "jetty"}, {"home_country", "GB"}}
                                       << "no folder | metric | [] | tiles | system | hint not seen | IE | Failed to load settings: ";
        // Valid JSON, but an object rather than an array, so parsing alone is not enough to accept
        // it.
        QTest::newRow("tags not an array") << Stored{{"custom_poi_tags", R"({"a":1})"}}
                                           << "no folder | metric | [] | tiles | system | hint not seen | IE | Failed to load settings: ";
        // One element that is not text spoils the list; "a" is not kept on its own.
        QTest::newRow("a tag not text") << Stored{{"custom_poi_tags", R"(["a",2])"}}
                                        << "no folder | metric | [] | tiles | system | hint not seen | IE | Failed to load settings: ";
        // QVariant would turn the text "false" into the bool false without complaint, and the row
        // would then read "no tiles". Expecting "tiles" and an error shows that the stored type is
        // checked, not converted. The imperial unit beside it is dropped as well.
        QTest::newRow("bool stored as text") << Stored{{"map_tiles_enabled", "false"}, {"unit_system", "imperial"}}
                                             << "no folder | metric | [] | tiles | system | hint not seen | IE | Failed to load settings: ";
        // Converted quietly, this would give a country called "true"; the type check gives the
        // default IE and an error instead.
        QTest::newRow("text stored as bool") << Stored{{"home_country", true}}
                                             << "no folder | metric | [] | tiles | system | hint not seen | IE | Failed to load settings: ";
    }
    void loadsStoredValues() {
        QFETCH(Stored, stored);
        QFETCH(QString, expected);
        // The store is filled before the container exists, because the first read of the provider
        // starts the load.
        prefs().values = stored;
        LogCapture log;
        ProviderContainer container;
        const auto state = load(container);
        const QString shown = render(*state);
        if (expected.endsWith(QLatin1String(": "))) {
            // The error's own text follows the prefix.
            QVERIFY2(shown.startsWith(expected) && shown.size() > expected.size(), qPrintable(shown));
            QVERIFY(log.contains("Settings", "Settings load failed"));
            QCOMPARE(prefs().values, stored); // keys left as they were
        } else {
            QCOMPARE(shown, expected);
            QVERIFY(log.contains("Settings", "Settings loaded: libraryRoot=null, unitSystem=" + textForm(state->unitSystem)));
        }
        // Loading only reads, in both branches: defaults are not written back for absent keys, and
        // bad values are not repaired in the store.
        QCOMPARE(prefs().writeCount, 0);
    }

    // The checks follow load() with no further waiting. They hold only if the provider reports
    // isLoaded after the database, photo and venue services have all been given the folder, so
    // code that waits for isLoaded can use them at once.
    void aStoredFolderIsConfiguredBeforeTheStateIsLoaded() {
        prefs().values.insert("library_root_path", m_library->root());
        LogCapture log;
        ProviderContainer container;
        const auto state = load(container);
        QCOMPARE(state->libraryRootPath, std::optional<QString>(m_library->root()));
        QVERIFY(!state->lastError);
        QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(m_library->root()));
        QCOMPARE(PhotoLibraryService::instance().root(), std::optional<QString>(m_library->root()));
        QCOMPARE(VenueStorageService::instance().libraryRoot(), std::optional<QString>(m_library->root()));
        QVERIFY(m_library->exists("Tarnwick/journal.db"));
        // The entry carries a placeholder, not the path, so Log must know the library root before
        // this is written.
        QVERIFY(log.contains("Settings", "Services configured with saved path: <library-root>"));
        QVERIFY(log.contains("Settings", "Settings loaded: libraryRoot=<library-root>, unitSystem=UnitSystem.metric"));
    }

    // The stored path exists but is a plain file, which waiting or trying again will not cure, so
    // the key is removed and the angler asked to pick again. The rest of the load goes on: the
    // imperial unit stored beside it is still applied.
    void aFolderThatCannotBeOpenedIsForgotten() {
        // A file where the folder should be: the application folder cannot be made in it.
        const QString notAFolder = m_library->writeFile("plain-file", "x");
        prefs().values.insert("library_root_path", notAFolder);
        prefs().values.insert("unit_system", "imperial");
        LogCapture log;
        ProviderContainer container;
        const auto state = load(container);

        QVERIFY(!state->libraryRootPath);
        QVERIFY(state->isLoaded);
        QVERIFY(state->lastError);
        // The opening words are 36 characters long and the closing ones 24, together 60. A size
        // above 60 therefore proves that some reason stands between the brackets.
        QVERIFY2(state->lastError->startsWith("Could not open your library folder (") &&
                     state->lastError->endsWith("). Please pick it again.") &&
                     state->lastError->size() > 60,
                 qPrintable(*state->lastError));
        // On screen the real folder; only the log entry is redacted.
        QVERIFY2(state->lastError->contains(notAFolder + "/Tarnwick") && !state->lastError->contains("<library-root>"),
                 qPrintable(*state->lastError));
        QCOMPARE(state->unitSystem, UnitSystem::imperial);
        // With the key gone, the next start begins with no folder and does not run into the same
        // failure.
        QVERIFY(!prefs().values.contains("library_root_path"));
        QVERIFY(!Log::libraryRoot());
        // The entry and its error text must be redacted even though Log's root has been cleared by
        // the time the load ends, so clearing the root must not come before this entry is written.
        const auto failed = log.startingWith("Settings", "Service configuration failed for <library-root>; clearing saved path so user can re-pick");
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().error && failed.first().error->contains("<library-root>/Tarnwick") &&
                !failed.first().error->contains(notAFolder));
        QVERIFY(log.contains("Settings", "Settings loaded: libraryRoot=null, unitSystem=UnitSystem.imperial"));

        // clearError keeps the loaded state.
        container.notifier(settingsProvider).clearError();
        QVERIFY(!container.read(settingsProvider)->lastError);
        QVERIFY(container.read(settingsProvider)->isLoaded);
        QCOMPARE(container.read(settingsProvider)->unitSystem, UnitSystem::imperial);
    }

    // Only a folder that is really gone is forgotten. One that fails for now (its journal busy in
    // another connection, damaged, or of a newer version; a lock file that cannot be written)
    // stays stored: the gate says what failed and offers to try again, and no "Please pick it
    // again." is said. Tried again once the fault has gone, it opens.
    void aStoredFolderThatFailsForNowIsKept_data() {
        // The errorPart column is looked for inside libraryTrouble's message, not compared with
        // the whole of it, because the text around it can hold a temporary path.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("journal busy") << "busy" << "database is locked";
        QTest::newRow("journal of a newer schema") << "newerJournal" << "newer version of Tarnwick";
        QTest::newRow("journal not a database") << "junkJournal" << "not a database";
        // This part runs past the closing bracket, so it checks the advice that follows the reason
        // as well as the reason itself.
        QTest::newRow("lock file cannot be written") << "lockNotWritable" << "the folder is not writable). Make the folder writable, or choose a library folder you can write to.";
    }
    // A row creates its fault, loads, checks that the folder is kept as libraryTrouble and not as
    // lastError, then undoes the fault and calls retryLibrary() on the same container. The undo
    // has to match the fault, or the retry meets it again.
    void aStoredFolderThatFailsForNowIsKept() {
        QFETCH(QString, fault);
        QFETCH(QString, errorPart);
        const QString root = m_library->root();
        // Stays null except in the busy row, and so also tells the clean-up below which fault to
        // undo.
        sqlite3* other = nullptr;
        // The timeout is shared by the whole process. It is noted here so the busy row can put it
        // back, and later tests wait the usual time again.
        const auto shortWait = SqlDatabase::busyTimeout();
        std::optional<PermissionsEnforced> enforced;
        if (fault == QStringLiteral("busy")) {
            // Another connection writing the journal for longer than a statement waits.
            SqlDatabase::_setBusyTimeoutForTesting(std::chrono::milliseconds(50));
            QCOMPARE(sqlite3_open(QFile::encodeName(m_library->appPath("journal.db")).constData(), &other), SQLITE_OK);
            // EXCLUSIVE takes the lock at once; a plain BEGIN would lock nothing until its first
            // statement, and the load could then succeed.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else if (fault == QStringLiteral("newerJournal")) {
            // The value from userVersion() is thrown away: the call is there so that a journal
            // marked as version 99 is on disk. The object goes out of scope before the load, so
            // the row tests the version and not a second open connection.
            SqlDatabase newer(m_library->appPath("journal.db"), SqlMigration{99, {}, {}});
            newer.userVersion();
        } else if (fault == QStringLiteral("junkJournal")) {
            // An SQLite file starts with a fixed header. 4096 letters x do not have it, so SQLite
            // answers that the file is not a database.
            m_library->writeFile("Tarnwick/journal.db", QByteArray(4096, 'x'));
        } else {
            // Read and execute let the owner list and enter the folder but create nothing in it. A
            // root process would ignore these bits, hence the PermissionsEnforced guard, which is
            // set only after the mode has been changed.
            QVERIFY(QFile::setPermissions(m_library->appFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            enforced.emplace();
        }
        prefs().values.insert("library_root_path", root);
        ProviderContainer container;
        const auto state = load(container);

        QVERIFY(!state->libraryRootPath);
        QVERIFY(state->isLoaded);
        QVERIFY(!state->lastError);
        QVERIFY(state->libraryTrouble);
        // Cast to int so that a mismatch prints both values.
        QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::failed));
        QCOMPARE(state->libraryTrouble->folder, root);
        QVERIFY2(state->libraryTrouble->message.startsWith("Could not open your library folder (") &&
                     state->libraryTrouble->message.contains(errorPart) &&
                     !state->libraryTrouble->message.contains("Please pick it again"),
                 qPrintable(state->libraryTrouble->message));
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(root));
        // No library is open now, so the root set for the attempt must have been taken back.
        QVERIFY(!Log::libraryRoot());

        // The fault goes; trying again opens the stored folder.
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            SqlDatabase::_setBusyTimeoutForTesting(shortWait);
        } else if (fault == QStringLiteral("lockNotWritable")) {
            // The guard is dropped before the mode is restored, the reverse of how the fault was
            // made.
            enforced.reset();
            QVERIFY(QFile::setPermissions(m_library->appFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        } else {
            // Only journal.db is removed. The Tarnwick folder stays, so the retry makes a new
            // journal there; without that folder it would have to ask about a new library instead.
            QVERIFY(QFile::remove(m_library->appPath("journal.db")));
        }
        runTask(container.notifier(settingsProvider).retryLibrary());
        QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(root));
        QVERIFY(!container.read(settingsProvider)->libraryTrouble);
        QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(root));
    }

    // A full or read-only disk is a passing failure: the stored folder is kept, the gate says what
    // failed, and once the disk takes writes again trying again opens it.
    void aFullOrReadOnlyDiskKeepsTheFolder_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << true;
        QTest::newRow("read-only") << false;
    }
    // Both rows expect the kind "failed" with an exact message, then change the disk back and
    // retry. The disk is declared before the container, so it is destroyed after it, and the mount
    // outlasts the provider that uses it.
    void aFullOrReadOnlyDiskKeepsTheFolder() {
        QFETCH(bool, full);
        SmallDisk disk;
        if (!disk.mounted()) QSKIP("No file system of its own can be mounted here (not root)");
        const QString root = disk.path() + QStringLiteral("/Fishing");
        // The application folder is made while the disk still takes writes. Without it the load
        // would report noAppFolder and never reach the disk fault.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Tarnwick")));
        if (full) disk.fill();
        else QVERIFY(disk.setReadOnly(true));
        prefs().values.insert("library_root_path", root);
        ProviderContainer container;
        const auto state = load(container);
        QVERIFY(!state->libraryRootPath);
        QVERIFY(!state->lastError);
        QVERIFY(state->libraryTrouble);
        QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::failed));
        // Why, and what to do, not the lock file's name.
        const QString expected = full ? QStringLiteral("Could not open your library folder (the disk is full). Free some "
                                                       "space on that disk, then try again.")
                                      : QStringLiteral("Could not open your library folder (the disk is read-only). Make the "
                                                       "folder writable, or choose a library folder you can write to.");
        QCOMPARE(state->libraryTrouble->message, expected);
        // The key is still there, which is what lets retryLibrary() work without being given a
        // path.
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(root));

        if (full) disk.makeRoom();
        else QVERIFY(disk.setReadOnly(false));
        runTask(container.notifier(settingsProvider).retryLibrary());
        QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(root));
        // Let go of the disk before it is unmounted.
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
        // DatabaseService is given another folder, not reset, so that it stops using the one on
        // the small disk. Locals are destroyed in reverse order, so this library goes before the
        // disk is unmounted.
        TempLibrary elsewhere;
        runTask(DatabaseService::instance().configure(elsewhere.root()));
    }

    // A stored folder that is not there (a drive not mounted yet looks the same as a removed
    // folder) is kept and never made afresh; one that is there but no longer holds its Tarnwick
    // folder (an empty mount point, a moved library) asks: a new library there, or another folder.
    void aStoredFolderThatIsNotThereOrEmptyIsAskedAbout() {
        // path() only names the place; the check further down that it does not exist also proves
        // that the load did not create it.
        const QString missing = m_library->path("drive/Fishing");
        prefs().values.insert("library_root_path", missing);
        {
            ProviderContainer container;
            const auto state = load(container);
            QVERIFY(!state->libraryRootPath);
            QVERIFY(state->libraryTrouble);
            QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::failed));
            QVERIFY2(state->libraryTrouble->message.contains(missing + " was not found"), qPrintable(state->libraryTrouble->message));
            QVERIFY(!QFileInfo::exists(missing));
            QCOMPARE(prefs().values.value("library_root_path"), QVariant(missing));
        }

        const QString empty = m_library->makeFolder("empty mount point");
        prefs().values.insert("library_root_path", empty);
        ProviderContainer container;
        const auto state = load(container);
        QVERIFY(!state->libraryRootPath);
        QVERIFY(state->libraryTrouble);
        QCOMPARE(int(state->libraryTrouble->kind), int(LibraryTroubleKind::noAppFolder));
        QVERIFY(!QFileInfo::exists(empty + "/Tarnwick"));
        // The service may still hold a library from an earlier test, so having a database is no
        // fault in itself. What must not happen is that it was pointed at the empty folder.
        QVERIFY(!DatabaseService::instance().hasDatabase() || DatabaseService::instance().libraryRoot() != empty);
        auto& settings = container.notifier(settingsProvider);

        // Another folder: the wizard picks it; the stored one stays until another is stored, and a
        // picked folder that fails puts the stored one back.
        settings.chooseAnotherLibrary();
        QVERIFY(!container.read(settingsProvider)->libraryTrouble);
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(empty));
        const QString notAFolder = m_library->writeFile("plain-file", "x");
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runTask(settings.setLibraryRootPath(notAFolder)));
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(empty));

        // A new library there, when the angler says so.
        ProviderContainer again;
        QCOMPARE(int(load(again)->libraryTrouble->kind), int(LibraryTroubleKind::noAppFolder));
        runTask(again.notifier(settingsProvider).startNewLibraryHere());
        QCOMPARE(again.read(settingsProvider)->libraryRootPath, std::optional<QString>(empty));
        QVERIFY(!again.read(settingsProvider)->libraryTrouble);
        QVERIFY(QFileInfo::exists(empty + "/Tarnwick/journal.db"));
    }

    // The venue catalogue can be downloaded again; the journal is the log. A damaged venue.db is
    // set aside beside itself, a new one made, and the angler told once; one that cannot be opened
    // for any other reason (a newer version, a folder in its place, no permission to read it, an
    // upgrade that fails) is left as it is and the catalogue is unavailable, saying why. The
    // journal opens either way.
    void aCatalogueThatCannotBeReadDoesNotKeepTheJournalShut_data() {
        // The why column is empty for the damaged row because that branch does not use it; there
        // the notice is checked for the name of the file set aside.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("damaged") << "damaged" << "";
        QTest::newRow("newer version") << "newer" << "newer version of Tarnwick";
        QTest::newRow("a folder") << "folder" << "(venue.db is a folder)";
        QTest::newRow("another owner's, mode 600") << "foreign" << "(Tarnwick may not read and write venue.db)";
        // Stops after the colon because the database's own error text follows.
        QTest::newRow("its upgrade fails") << "upgrade" << "could not be opened (venue.db could not be read: ";
    }
    void aCatalogueThatCannotBeReadDoesNotKeepTheJournalShut() {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        const QString root = m_library->root();
        {
            // A separate DatabaseService writes one catch and goes out of scope before the load.
            // Counting one catch later proves that this very journal was opened and not a new,
            // empty one made in its place.
            DatabaseService journal;
            runTask(journal.configure(root));
            auto record = std::make_shared<Catch>();
            record->title = QStringLiteral("Pike");
            record->date = DateTime::local(2024, 5, 1, 9);
            runTask(journal.saveCatch(record));
        }
        // These bytes serve the damaged and the foreign rows. The other file rows replace them
        // with what is really on disk, so one comparison at the end can show that the file was
        // left untouched.
        QByteArray venueBytes(4096, 'x');
        std::optional<PermissionsEnforced> enforced;
        if (fault == QStringLiteral("newer") || fault == QStringLiteral("upgrade")) {
            {
                // An older catalogue whose rows the upgrade cannot read.
                SqlDatabase older(m_library->appPath("venue.db"),
                                  fault == QStringLiteral("newer")
                                      ? SqlMigration{99, {}, {}}
                                      : SqlMigration{1, [](SqlDatabase& db) {
                                            // A table named venues with the single column x, in a
                                            // file marked as version 1: old enough to be upgraded,
                                            // but without the columns an upgrade would read. The
                                            // row gives it something to fail on.
                                            db.execute(QStringLiteral("CREATE TABLE venues(x)"));
                                            db.execute(QStringLiteral("INSERT INTO venues VALUES (1)"));
                                        }, {}});
                older.userVersion();
            }
            // Read after the inner scope has ended, so the bytes are those left once the older
            // connection is gone.
            venueBytes = m_library->readFile("Tarnwick/venue.db");
        } else if (fault == QStringLiteral("folder")) {
            m_library->makeFolder("Tarnwick/venue.db");
        } else {
            m_library->writeFile("Tarnwick/venue.db", venueBytes);
        }
        if (fault == QStringLiteral("foreign")) {
            // Owner access only: once chown gives the file away, this process has no right to it
            // while permissions are enforced.
            QVERIFY(QFile::setPermissions(m_library->appPath("venue.db"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            // Another account's file, as root can make one; permissions then bind as they do for the angler.
            if (::chown(QFile::encodeName(m_library->appPath("venue.db")).constData(), 65534, 65534) != 0) {
                QSKIP("The file cannot be given to another account here (not root)");
            }
            enforced.emplace();
        }
        prefs().values.insert("library_root_path", root);
        LogCapture log;
        ProviderContainer container;
        const auto state = load(container);
        // Enforcement ends here because the test itself must read venue.db below to compare its
        // bytes, which the foreign row would otherwise forbid.
        enforced.reset();

        QCOMPARE(state->libraryRootPath, std::optional<QString>(root));
        // A catalogue fault shows up only as libraryNotice. libraryTrouble would mean that the
        // library is not open, and here it is.
        QVERIFY(!state->libraryTrouble);
        QVERIFY(!state->lastError);
        QCOMPARE(runTask(DatabaseService::instance().getAllCatches()).size(), 1);
        QVERIFY(state->libraryNotice);
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(root));
        const QStringList aside = QDir(m_library->appFolder()).entryList({"venue.db.damaged-*"});
        if (fault == QStringLiteral("damaged")) {
            QCOMPARE(aside.size(), 1);
            // The damaged file is renamed or copied byte for byte, so whatever can still be saved
            // from it is not lost.
            QCOMPARE(m_library->readFile("Tarnwick/" + aside.first()), venueBytes);
            QVERIFY2(state->libraryNotice->contains(aside.first()), qPrintable(*state->libraryNotice));
            QVERIFY(VenueStorageService::instance().isConfigured());
            // Loading zero venues without an exception shows that the replacement catalogue works
            // and starts empty.
            QCOMPARE(runTask(VenueStorageService::instance().loadAll()).size(), 0);
            QCOMPARE(log.startingWith("VenueStorage", "Set a damaged venue database aside as ").size(), 1);
        } else {
            QVERIFY(aside.isEmpty());
            if (fault == QStringLiteral("folder")) QVERIFY(QFileInfo(m_library->appPath("venue.db")).isDir());
            else QCOMPARE(m_library->readFile("Tarnwick/venue.db"), venueBytes);
            QVERIFY2(state->libraryNotice->contains(why), qPrintable(*state->libraryNotice));
            QVERIFY(state->libraryNotice->endsWith("your catches and trips are not affected."));
            QCOMPARE(VenueStorageService::instance().unavailableReason(), state->libraryNotice);
            // Saving raises an error while the catalogue is unavailable, so the caller learns that
            // the venue was not kept.
            QVERIFY_THROWS_EXCEPTION(StateError, runTask(VenueStorageService::instance().save(Venue{})));
        }

        // Told once: cleared, and not made again by the next start.
        container.notifier(settingsProvider).clearLibraryNotice();
        QVERIFY(!container.read(settingsProvider)->libraryNotice);
        if (fault == QStringLiteral("damaged")) {
            // The venue service still has the folder open from the first load. It is reset so that
            // the second container really opens venue.db again, finds the new file sound, and sets
            // nothing more aside: the count stays at one.
            runTask(VenueStorageService::instance()._resetForTesting());
            ProviderContainer again;
            QVERIFY(!load(again)->libraryNotice);
            QCOMPARE(QDir(m_library->appFolder()).entryList({"venue.db.damaged-*"}).size(), 1);
        }
    }

    // hold() keeps the preference store from being handed over, so the provider exists but has no
    // handle. The setters must then raise at once, not wait, and afterwards the same setter works
    // as soon as release() has let the load finish.
    void aSetterBeforeTheHandleExistsRaisesAndPublishesNothing() {
        m_platform->preferences->hold();
        LogCapture log;
        ProviderContainer container;
        container.read(settingsProvider);
        int published = 0;
        // The subscription is kept in a local so that it lasts through the setter calls and
        // published counts whatever they send.
        auto sub = container.listen(settingsProvider, [&](const SettingsStatePtr&, const SettingsStatePtr&) { ++published; });
        auto& settings = container.notifier(settingsProvider);

        try {
            runTask(settings.setThemeMode(ThemeMode::dark));
            QFAIL("no error raised");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), kNotLoaded);
        }
        // The entry is there although nothing was saved: setThemeMode logs before it tests for the
        // handle. This is checked before the other setters run, since they may add entries of
        // their own.
        QCOMPARE(log.messages("Settings"), QStringList{"Theme mode set to dark"});
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(settings.toggleMapTiles(false)));
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(settings.addCustomPoiTag("jetty")));
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(settings.setLibraryRootPath(m_library->root())));
        QCOMPARE(published, 0);
        QCOMPARE(prefs().writeCount, 0);

        m_platform->preferences->release();
        QTRY_VERIFY(container.read(settingsProvider)->isLoaded);
        runTask(settings.setThemeMode(ThemeMode::dark));
        QCOMPARE(prefs().values.value("theme_mode"), QVariant("dark"));
    }

    // A failed open still ends with isLoaded true, on defaults and with an error. From then on a
    // setter asks for the store again instead of raising the "not yet loaded" error.
    void aStoreThatCouldNotBeOpenedIsTriedAgain() {
        m_platform->preferences->failObtain(QStringLiteral("store locked"));
        ProviderContainer container;
        const auto state = load(container);
        QCOMPARE(state->lastError, std::optional<QString>("Failed to load settings: store locked"));
        auto& settings = container.notifier(settingsProvider);

        // Still failing: the store's own error reaches the caller.
        try {
            runTask(settings.setHomeCountry("GB"));
            QFAIL("no error raised");
        } catch (const std::exception& e) {
            QCOMPARE(errorText(e), QStringLiteral("store locked"));
        }
        // The failed setter changed nothing; IE is the default from the load.
        QCOMPARE(container.read(settingsProvider)->homeCountry, QStringLiteral("IE"));

        m_platform->preferences->failObtain(std::nullopt);
        runTask(settings.setHomeCountry("GB"));
        QCOMPARE(prefs().values.value("home_country"), QVariant("GB"));
        QCOMPARE(container.read(settingsProvider)->homeCountry, QStringLiteral("GB"));
        runTask(settings.toggleMapTiles(false)); // the handle is kept now
        // Three requests: one by the load, one by the setter that failed, one by the setter that
        // succeeded. toggleMapTiles adds none; a fourth would mean that the handle is fetched
        // afresh for each call.
        QCOMPARE(m_platform->preferences->obtainCount(), 3);
    }

    void settersSaveThenPublish() {
        ProviderContainer container;
        load(container);
        auto& settings = container.notifier(settingsProvider);
        // Capturing starts after the load, so the exact list of messages below holds only what the
        // setters write.
        LogCapture log;

        runTask(settings.setUnitSystem(UnitSystem::imperial));
        runTask(settings.setThemeMode(ThemeMode::light));
        runTask(settings.setHomeCountry("FR"));
        runTask(settings.toggleMapTiles(false));
        // The leading space and the repeat are deliberate. Tags are stored just as given, neither
        // trimmed nor merged, so the saved JSON holds " jetty" twice.
        runTask(settings.addCustomPoiTag(" jetty"));
        runTask(settings.addCustomPoiTag(" jetty"));
        runTask(settings.markPhotoSwipeHintSeen());
        const int writes = prefs().writeCount;
        runTask(settings.markPhotoSwipeHintSeen());
        QCOMPARE(prefs().writeCount, writes); // the second one saves nothing

        QCOMPARE(prefs().values.value("unit_system"), QVariant("imperial"));
        QCOMPARE(prefs().values.value("theme_mode"), QVariant("light"));
        QCOMPARE(prefs().values.value("home_country"), QVariant("FR"));
        QCOMPARE(prefs().values.value("map_tiles_enabled"), QVariant(false));
        QCOMPARE(prefs().values.value("custom_poi_tags"), QVariant(R"([" jetty"," jetty"])"));
        QCOMPARE(prefs().values.value("has_seen_photo_swipe_hint"), QVariant(true));
        QCOMPARE(render(*container.read(settingsProvider)),
                 QStringLiteral("no folder | imperial | [ jetty, jetty] | no tiles | light | hint seen | FR | no error"));
        // An exact list: it also shows that changing map tiles, tags and the photo hint writes no
        // entry under Settings.
        QCOMPARE(log.messages("Settings"),
                 (QStringList{"Unit system set to imperial", "Theme mode set to light", "Home country set to FR"}));

        // A new container loads what was saved.
        ProviderContainer again;
        QCOMPARE(render(*load(again)), render(*container.read(settingsProvider)));
    }

    // The write comes before the publish, so a refused write leaves the screen showing what is
    // really stored. Comparing the state pointer and not its fields also rules out a new state
    // with equal contents.
    void aFailedSaveRaisesAndPublishesNothing() {
        ProviderContainer container;
        load(container);
        auto& settings = container.notifier(settingsProvider);
        const SettingsStatePtr before = container.read(settingsProvider);
        prefs().writeFailure = QStringLiteral("disk full");
        QVERIFY_THROWS_EXCEPTION(platform::PlatformError, runTask(settings.setUnitSystem(UnitSystem::imperial)));
        QVERIFY_THROWS_EXCEPTION(platform::PlatformError, runTask(settings.markPhotoSwipeHintSeen()));
        QCOMPARE(container.read(settingsProvider), before);
    }

    // The first pick must reach the store, the services and the published state together. The
    // second pick fails part of the way through, and everything the first one set has to be back
    // in place afterwards.
    void setLibraryRootPathConfiguresThenPublishes() {
        ProviderContainer container;
        load(container);
        auto& settings = container.notifier(settingsProvider);
        LogCapture log;

        runTask(settings.setLibraryRootPath(m_library->root()));
        QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(m_library->root()));
        QCOMPARE(VenueStorageService::instance().libraryRoot(), std::optional<QString>(m_library->root()));
        // The path is already redacted in the first entry, so Log is given the new root before
        // anything is written about it.
        QCOMPARE(log.messages("Settings").first(), QStringLiteral("Library root set to <library-root>"));
        QCOMPARE(log.startingWith("Settings", "DatabaseService.configure completed in ").size(), 1);
        QCOMPARE(log.messages("Settings").last(), QStringLiteral("Services configured"));

        // A folder in which the application folder cannot be made: raised, and the previous folder
        // stays published, stored and in use.
        const QString notAFolder = m_library->writeFile("plain-file", "x");
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runTask(settings.setLibraryRootPath(notAFolder)));
        QCOMPARE(container.read(settingsProvider)->libraryRootPath, std::optional<QString>(m_library->root()));
        QCOMPARE(prefs().values.value("library_root_path"), QVariant(m_library->root()));
        QCOMPARE(DatabaseService::instance().libraryRoot(), std::optional<QString>(m_library->root()));
        QCOMPARE(VenueStorageService::instance().libraryRoot(), std::optional<QString>(m_library->root()));
        // The log's root goes back to the working folder as well; otherwise later entries would
        // show its path in full.
        QCOMPARE(Log::libraryRoot(), std::optional<QString>(m_library->root()));
        QVERIFY(!container.read(settingsProvider)->lastError);
        QCOMPARE(log.startingWith("Settings", "DatabaseService.configure failed after ").size(), 1);
    }
};

// Gives the tests a QCoreApplication without a display, and so the event loop that the QTRY waits
// need. The .moc include after it is required because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_GUILESS_MAIN(TestSettingsProvider)
#include "test_settings_provider.moc"
