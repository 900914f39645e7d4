/*
 * Drives the process-wide venue store over real temporary libraries, above all the one-time import
 * of old JSON files into venue.db. The import runs inside configure(), so tests lay out the files
 * first, configure, and then look at the loaded venues, the folders, the log and the mark kept in
 * the database. The mark decides whether a later start imports again: a finished run sets it, a
 * failed or postponed one leaves it out. A reset followed by configure() on the same folder plays
 * the part of a new start.
 */
#include "venues/services/venue_storage_service.h"

#include "core/sql/sql_database.h"
#include "exceptions/exceptions.h"
#include "support/log_capture.h"
#include "support/permissions_enforced.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "venues/data/venue_database.h"
#include "venues/services/venue_image_service.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

const QString kTag = QStringLiteral("VenueStorage");

// The extra text goes in before the closing brace, so it must begin with its own comma. The values
// are inserted in a single pass and without JSON escaping, so callers pass plain text.
QByteArray legacyVenue(const QString& id, const QString& name, const char* extra = "") {
    return QStringLiteral(R"({"id":"%1","name":"%2","type":"lake","latitude":53.1,"longitude":-7.2,"fishSpecies":["Pike"]%3})")
        .arg(id, name, QString::fromLatin1(extra))
        .toUtf8();
}

QStringList namesOf(const QList<Venue>& venues) {
    QStringList names;
    for (const Venue& v : venues) names << v.name;
    return names;
}

// The mark as stored in the file, read through a connection of its own.
std::optional<QString> storedMark(const TempLibrary& lib) {
    SqlDatabase db(lib.appPath(QStringLiteral("venue.db")), VenueDatabase::migration());
    const auto row = db.selectSingleOrNone(QStringLiteral("SELECT value FROM migration_states WHERE key = 'json_import_v1'"));
    return row ? std::optional<QString>(row->text(QStringLiteral("value"))) : std::nullopt;
}

} // namespace

class TestVenueStorageService : public QObject {
    Q_OBJECT

    VenueStorageService& service = VenueStorageService::instance();
    std::unique_ptr<TempLibrary> m_lib;

private slots:
    // The store is reset on both sides of a test. The reset in cleanup() comes while the library
    // folder still exists, since m_lib is replaced no earlier than the next init().
    void init() {
        m_lib = std::make_unique<TempLibrary>();
        runTask(service._resetForTesting());
    }
    void cleanup() { runTask(service._resetForTesting()); }

    // Not being configured is a quiet state: reads are empty, and writes return without an error,
    // a log line or an attempt at the lock. A catalogue that was configured but could not be
    // opened behaves differently and refuses writes with StateError.
    void beforeConfigureReadsAreEmptyAndWritesStoreNothing() {
        LogCapture log;
        QVERIFY(runTask(service.loadAll()).isEmpty());
        // Covers the whole globe, so an empty answer cannot be due to the bounds. The order here
        // is north, east, south, west, unlike setBounds() on the viewport list.
        QVERIFY(runTask(service.findInBounds(90, 180, -90, -180)).isEmpty());
        runTask(service.save(makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -7)));
        runTask(service.deleteVenue(QStringLiteral("A")));
        runTask(service.syncPopularVenues(QStringLiteral("IE")));
        QVERIFY(log.entries(kTag).isEmpty());
        QVERIFY(log.entries(QStringLiteral("SyncLock")).isEmpty());
    }

    void configureTwiceWithOneFolderOpensOnce() {
        LogCapture log;
        runTask(service.configure(m_lib->root()));
        runTask(service.save(makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -7)));
        // The same folder again must not reopen the database, so the log still shows one opening.
        // Another folder does open, which makes the count 2.
        runTask(service.configure(m_lib->root()));
        QCOMPARE(log.startingWith(kTag, QStringLiteral("Configured with path: ")).size(), 1);
        QVERIFY(QFileInfo::exists(m_lib->appPath(QStringLiteral("venue.db"))));

        TempLibrary other;
        runTask(service.configure(other.root()));
        QCOMPARE(log.startingWith(kTag, QStringLiteral("Configured with path: ")).size(), 2);
        // The venue saved in the first library must not show up in the second, and the image
        // service has to move to the new folder along with the store.
        QVERIFY(runTask(service.loadAll()).isEmpty());
        QCOMPARE(service.libraryRoot(), std::optional<QString>(other.root()));
        QCOMPARE(VenueImageService::instance()._baseDir(), other.appPath(QStringLiteral("venue_images")));
    }

    void loadAllSortsByCodeUnitsAndLogs() {
        LogCapture log;
        runTask(service.configure(m_lib->root()));
        int i = 0;
        // The ids are 0 to 3 in saving order, so neither that order nor the ids can produce the
        // expected list by chance.
        for (const QString& name : {QStringLiteral("b"), QStringLiteral("\u00C1"), QStringLiteral("B"), QStringLiteral("a")})
            runTask(service.save(makeVenue(QString::number(i++), name, 53, -7)));
        QCOMPARE(namesOf(runTask(service.loadAll())),
                 (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\u00C1")}));
        QCOMPARE(log.startingWith(kTag, QStringLiteral("Loaded 4 venues in ")).size(), 1);
        QVERIFY(log.contains(kTag, QStringLiteral("Saved venue: a")));

        // Deletion goes by name, not by id: the venue called b has the id 0.
        runTask(service.deleteVenue(QStringLiteral("b")));
        QVERIFY(log.contains(kTag, QStringLiteral("Deleted venue: b")));
        QCOMPARE(runTask(service.loadAll()).size(), 3);
    }

    void withoutALegacyFolderTheMarkIsSetAtOnce() {
        // With nothing to import, the first start already counts as the finished run, which is why
        // the file added afterwards stays where it is.
        runTask(service.configure(m_lib->root()));
        QCOMPARE(storedMark(*m_lib), std::optional<QString>(QStringLiteral("done")));

        // A folder that turns up later is never looked at again.
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/late.json"), legacyVenue(QStringLiteral("l"), QStringLiteral("Late")));
        runTask(service._resetForTesting());
        runTask(service.configure(m_lib->root()));
        QVERIFY(runTask(service.loadAll()).isEmpty());
        QVERIFY(m_lib->exists(QStringLiteral("Tarnwick/venues/late.json")));
    }

    // Five files cover the possible outcomes: a venue without a visibility counts as personal, the
    // suffix is matched regardless of case, a shared venue is dropped together with its file, a
    // broken one is moved aside, and a file that is not .json is left alone.
    void legacyImportKeepsPersonalVenuesAndQuarantinesBrokenFiles() {
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/LOUD.JSON"),
                         legacyVenue(QStringLiteral("p2"), QStringLiteral("Loud"), R"(,"visibility":"personal")"));
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/shared.json"),
                         legacyVenue(QStringLiteral("s1"), QStringLiteral("Shared"), R"(,"visibility":"shared")"));
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/broken.json"), "{\"id\": ");
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/notes.txt"), "not a venue");
        LogCapture log;

        runTask(service.configure(m_lib->root()));

        QCOMPARE(namesOf(runTask(service.loadAll())), (QStringList{QStringLiteral("Loud"), QStringLiteral("Own")}));
        // The text file is the one thing left, and since it is not the import's to remove, the
        // folder stays as well.
        QCOMPARE(m_lib->files(QStringLiteral("Tarnwick/venues")), QStringList{QStringLiteral("Tarnwick/venues/notes.txt")});
        // The broken file is moved with its bytes unchanged, so its content can still be recovered
        // by hand. One bad file does not keep the run from being marked as done.
        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/quarantine/broken.json")), QByteArray("{\"id\": "));
        QCOMPARE(storedMark(*m_lib), std::optional<QString>(QStringLiteral("done")));
        QCOMPARE(service.quarantinedCount(), 1);
        const auto done = log.startingWith(kTag, QStringLiteral("Legacy JSON migration complete in "));
        QCOMPARE(done.size(), 1);
        QVERIFY2(done.first().message.endsWith(QStringLiteral("ms: 2 personal kept, 1 shared discarded, 1 quarantined")),
                 qPrintable(done.first().message));
        QCOMPARE(log.startingWith(kTag, QStringLiteral("Corrupt venue file quarantined during migration: ")).size(), 1);
        // The lock taken for the import has to be released at the end, or other work that needs it
        // would be held up.
        QVERIFY(!m_lib->exists(QStringLiteral("Tarnwick/.lock")));
    }

    // A legacy venue off the earth is put aside like a damaged file, never stored; the others are.
    void legacyVenuesOffTheEarthAreQuarantined_data() {
        // 1e308 is a valid finite number, so parsing alone does not stop it; the range check must.
        // The last row has a good centre and one boundary point at latitude 95, so boundary points
        // need checking too.
        QTest::addColumn<QByteArray>("venue");
        QTest::newRow("latitude 1e308") << QByteArray(R"({"name":"Far","type":"lake","latitude":1e308,"longitude":-7,"fishSpecies":[]})");
        QTest::newRow("longitude -181") << QByteArray(R"({"name":"Far","type":"lake","latitude":53,"longitude":-181,"fishSpecies":[]})");
        QTest::newRow("boundary beyond a pole")
            << QByteArray(R"({"name":"Far","type":"lake","latitude":53,"longitude":-7,"fishSpecies":[],"boundaryPoints":[[53,-7],[95,-7]]})");
    }
    void legacyVenuesOffTheEarthAreQuarantined() {
        QFETCH(QByteArray, venue);
        // A good venue beside the bad one shows that the rest of the batch is still imported.
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/far.json"), venue);
        LogCapture log;

        runTask(service.configure(m_lib->root()));

        QCOMPARE(namesOf(runTask(service.loadAll())), QStringList{QStringLiteral("Own")});
        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/quarantine/far.json")), venue);
        QCOMPARE(service.quarantinedCount(), 1);
        const auto warnings = log.startingWith(kTag, QStringLiteral("Corrupt venue file quarantined during migration: "));
        QCOMPARE(warnings.size(), 1);
        // The reason is checked as well, because these files also lack an id and must be refused
        // for their position, not for that.
        QVERIFY(warnings.first().error && warnings.first().error->contains(QStringLiteral("out of range")));
        QCOMPARE(storedMark(*m_lib), std::optional<QString>(QStringLiteral("done")));
    }

    void anEmptiedLegacyFolderIsRemoved() {
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        runTask(service.configure(m_lib->root()));
        // With its last file imported the folder itself goes. In the mixed import above, a
        // leftover text file kept it in place.
        QVERIFY(!QFileInfo::exists(m_lib->appPath(QStringLiteral("venues"))));
    }

    // Venues that the database would refuse are put aside per file instead of failing the batch
    // at every start.
    void venuesTheDatabaseWouldRefuseAreQuarantined_data() {
        QTest::addColumn<QByteArray>("content");
        // The country is given under two different keys in these first rows, and a code that is
        // not two letters long is refused under either.
        QTest::newRow("three-letter country") << legacyVenue(QStringLiteral("bad"), QStringLiteral("Bad"), R"(,"country":"IRL")");
        QTest::newRow("one-letter country") << legacyVenue(QStringLiteral("bad"), QStringLiteral("Bad"), R"(,"countryCode":"I")");
        // The first point is complete, the second has a latitude and no longitude, so the points
        // must be checked one by one.
        QTest::newRow("boundary point of one number")
            << legacyVenue(QStringLiteral("bad"), QStringLiteral("Bad"), R"(,"boundaryPoints":[[53.1,-7.2],[53.2]])");
        // This is valid JSON, but an array where a venue object is expected.
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        // The bytes 0xFF and 0xFE never occur in UTF-8. The file must be refused rather than
        // stored with replacement characters, and the comparison below shows that the raw bytes
        // survive the move.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"id\":\"x\",\"name\":\"\xff\xfe\"}");
    }
    void venuesTheDatabaseWouldRefuseAreQuarantined() {
        QFETCH(QByteArray, content);
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/bad.json"), content);
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/good.json"), legacyVenue(QStringLiteral("g"), QStringLiteral("Good")));

        runTask(service.configure(m_lib->root()));

        QCOMPARE(namesOf(runTask(service.loadAll())), QStringList{QStringLiteral("Good")});
        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/quarantine/bad.json")), content);
        // Both files have left the folder, one into the database and one into quarantine, so it is
        // empty and removed.
        QVERIFY(!QFileInfo::exists(m_lib->appPath(QStringLiteral("venues"))));
        QCOMPARE(storedMark(*m_lib), std::optional<QString>(QStringLiteral("done")));
    }

    void quarantineNeverOverwritesAnEarlierFile() {
        // Two names are taken beforehand, so the search for a free one has to go past the first
        // suffix: bad.json and bad-1.json exist, hence bad-2.json.
        m_lib->writeFile(QStringLiteral("Tarnwick/quarantine/bad.json"), "from the journal import");
        m_lib->writeFile(QStringLiteral("Tarnwick/quarantine/bad-1.json"), "older still");
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/bad.json"), "not json");

        runTask(service.configure(m_lib->root()));

        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/quarantine/bad.json")), QByteArray("from the journal import"));
        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/quarantine/bad-1.json")), QByteArray("older still"));
        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/quarantine/bad-2.json")), QByteArray("not json"));
    }

    // A venues folder that cannot be listed is not an empty one: no mark, nothing removed, and
    // the next start imports it.
    void anUnlistableLegacyFolderFailsTheRun() {
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        const QByteArray folder = QFile::encodeName(m_lib->appPath(QStringLiteral("venues")));
        // Mode 0 takes away the right to list the folder while the file inside stays intact.
        // Taking the failed listing for an empty folder would set the mark and leave the venue
        // behind for good.
        QCOMPARE(::chmod(folder.constData(), 0), 0);
        {
            // Root is not held back by mode bits, so permissions have to count for the length of
            // this block or the listing would succeed.
            PermissionsEnforced asAnAngler;
            LogCapture log;
            runTask(service.configure(m_lib->root()));
            QVERIFY(log.contains(kTag, QStringLiteral("Legacy JSON migration failed; will retry next launch")));
        }
        // The rights are restored before the checks, because looking for the file inside and the
        // second import both need to enter the folder.
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        QCOMPARE(storedMark(*m_lib), std::optional<QString>());
        QVERIFY(m_lib->exists(QStringLiteral("Tarnwick/venues/own.json")));

        // With no mark stored, the new start tries again and now finds the venue.
        runTask(service._resetForTesting());
        runTask(service.configure(m_lib->root()));
        QCOMPARE(namesOf(runTask(service.loadAll())), QStringList{QStringLiteral("Own")});
        QCOMPARE(storedMark(*m_lib), std::optional<QString>(QStringLiteral("done")));
    }

    // Only regular files of a sane size are read; a FIFO or a link to a device would hang or
    // exhaust the start. They go to quarantine with the reason.
    void filesThatAreNoVenuesAreQuarantined() {
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        const QString folder = m_lib->appPath(QStringLiteral("venues")) + QLatin1Char('/');
        // Opening a FIFO for reading blocks until someone opens it for writing, which nobody does
        // here. The kind of file must be known before it is opened.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("fifo.json")).constData(), 0644), 0);
        // Reading /dev/zero never reaches an end, and a size check would not help, as a device
        // reports no useful length.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("zero.json")));
        QFile huge(folder + QStringLiteral("huge.json"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte above the limit: 16 * 1024 * 1024 is 16777216, and the file has 16777217.
        QVERIFY(huge.resize(16 * 1024 * 1024 + 1)); // sparse: nothing is written
        huge.close();
        LogCapture log;

        runTask(service.configure(m_lib->root()));

        QCOMPARE(namesOf(runTask(service.loadAll())), QStringList{QStringLiteral("Own")});
        QCOMPARE(service.quarantinedCount(), 3);
        // The link itself is moved, not what it points to, so it is still a link in quarantine.
        QVERIFY(QFileInfo(m_lib->appPath(QStringLiteral("quarantine/zero.json"))).isSymLink());
        QVERIFY(QFileInfo::exists(m_lib->appPath(QStringLiteral("quarantine/fifo.json"))));
        QVERIFY(QFileInfo::exists(m_lib->appPath(QStringLiteral("quarantine/huge.json"))));
        QStringList reasons;
        for (const auto& w : log.startingWith(kTag, QStringLiteral("Corrupt venue file quarantined during migration: ")))
            reasons << w.error.value_or(QString());
        // The FIFO and the link share one reason, while the oversized file has its own, so the two
        // kinds of refusal can be told apart in the log.
        QCOMPARE(reasons.filter(QStringLiteral("Not a regular file")).size(), 2);
        QCOMPARE(reasons.filter(QStringLiteral("The file is larger than 16 MiB")).size(), 1);
        QCOMPARE(storedMark(*m_lib), std::optional<QString>(QStringLiteral("done")));
    }

    // A run stopped after its write but before the files were removed runs again at the next
    // start: a venue read without an id must be replaced, not stored a second time.
    void rerunAfterTheWriteReplacesVenuesWithoutId() {
        const QByteArray noId = R"({"name":"Nameless","type":"lake","latitude":53.1,"longitude":-7.2,"fishSpecies":["Pike"]})";
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/nameless.json"), noId);
        runTask(service.configure(m_lib->root()));
        const QList<Venue> first = runTask(service.loadAll());
        QCOMPARE(first.size(), 1);

        // Back to where the stopped run left things: the venue written, no mark, the file in place.
        {
            // Removes the mark through a second connection, closed at the end of the block before
            // the service opens the database again. The venue row stays, as it would after a stop
            // between the write and the clean-up.
            SqlDatabase db(m_lib->appPath(QStringLiteral("venue.db")), VenueDatabase::migration());
            db.execute(QStringLiteral("DELETE FROM migration_states"));
        }
        // The first import removed the file, so it is written again with the same name and
        // content.
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/nameless.json"), noId);
        runTask(service._resetForTesting());
        runTask(service.configure(m_lib->root()));
        const QList<Venue> second = runTask(service.loadAll());
        QCOMPARE(second.size(), 1);
        // The size alone would also fit a row that was deleted and stored under a new id. An equal
        // id shows that the same file leads to the same id on each run, which is what lets the
        // second write replace the first.
        QCOMPARE(second.first().id, first.first().id);
    }

    void aFailedDatabaseWriteLeavesEveryLegacyFile() {
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        // The service first imports a healthy library, so the failure below happens on a change of
        // library and not on a first start.
        runTask(service.configure(m_lib->root()));
        QCOMPARE(runTask(service.loadAll()).size(), 1);

        // A second library whose database refuses writes (a trigger stands in for a full disk).
        TempLibrary other;
        other.writeFile(QStringLiteral("Tarnwick/venues/a.json"), legacyVenue(QStringLiteral("a"), QStringLiteral("A")));
        {
            // Opening with the real migration creates the venues table, which the trigger needs.
            // The block closes this connection before the service opens the file.
            SqlDatabase db(other.appPath(QStringLiteral("venue.db")), VenueDatabase::migration());
            // RAISE(ABORT) makes the insert fail like a real write error, while opening the
            // database and reading from it still work.
            db.execute(QStringLiteral("CREATE TRIGGER no_rows BEFORE INSERT ON venues BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        }
        LogCapture log;
        runTask(service.configure(other.root()));

        QVERIFY(log.contains(kTag, QStringLiteral("Legacy JSON migration failed; will retry next launch")));
        // Files may be removed after the write has succeeded, never before, so a failed write
        // leaves the file there for the next start. The lock is released on this path as well.
        QVERIFY(other.exists(QStringLiteral("Tarnwick/venues/a.json")));
        QCOMPARE(storedMark(other), std::optional<QString>());
        QVERIFY(!other.exists(QStringLiteral("Tarnwick/.lock")));
    }

    void aHeldLockPostponesTheImportToTheNextStart() {
        m_lib->writeFile(QStringLiteral("Tarnwick/venues/own.json"), legacyVenue(QStringLiteral("p1"), QStringLiteral("Own")));
        // A lock file that is already there stands for someone else working in the library. The
        // import neither waits for it nor takes it over.
        m_lib->writeFile(QStringLiteral("Tarnwick/.lock"), "2026-01-01T00:00:00.000");
        LogCapture log;

        runTask(service.configure(m_lib->root()));

        QVERIFY(log.contains(kTag, QStringLiteral("Could not acquire sync lock for legacy JSON migration; will retry next launch")));
        // The database itself is open and can be read; just the import was put off, so the old
        // venue is not visible yet.
        QVERIFY(runTask(service.loadAll()).isEmpty());
        QCOMPARE(storedMark(*m_lib), std::optional<QString>());
        // A run that did not get the lock must not delete it on its way out, since it belongs to
        // the other holder.
        QVERIFY(m_lib->exists(QStringLiteral("Tarnwick/.lock")));

        QFile::remove(m_lib->appPath(QStringLiteral(".lock")));
        runTask(service._resetForTesting());
        runTask(service.configure(m_lib->root()));
        QCOMPARE(namesOf(runTask(service.loadAll())), QStringList{QStringLiteral("Own")});
    }

    // A catalogue that cannot be opened (here "venue.db" is a folder, so the first statement
    // cannot open it) is left as it is and unavailable, saying why; configured again once the
    // fault is gone, it opens.
    void aCatalogueThatCannotBeOpenedIsTriedAgain() {
        QVERIFY(QDir().mkpath(m_lib->appPath(QStringLiteral("venue.db"))));
        // Does not throw: the failure is kept as a state with a reason, and the library root is
        // set all the same. Compare the last test, where the application folder cannot be made and
        // the error goes to the caller.
        runTask(service.configure(m_lib->root()));
        QVERIFY(!service.isConfigured());
        QCOMPARE(service.libraryRoot(), std::optional<QString>(m_lib->root()));
        QVERIFY2(service.unavailableReason() && service.unavailableReason()->contains(QStringLiteral("(venue.db is a folder)")),
                 qPrintable(service.unavailableReason().value_or(QString())));
        QCOMPARE(service.takeNotice(), service.unavailableReason());
        QVERIFY(runTask(service.loadAll()).isEmpty());
        // Reads answer with nothing, but a save must fail loudly, or the user's venue would be
        // lost without a word.
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(service.save(makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -7))));
        // The obstacle is left in place and not replaced by a fresh database, because it might
        // hold someone's data.
        QVERIFY(QFileInfo(m_lib->appPath(QStringLiteral("venue.db"))).isDir());

        QVERIFY(QDir(m_lib->appPath(QStringLiteral("venue.db"))).removeRecursively());
        // The same folder is tried again because the first attempt did not open it. After a
        // successful opening, a repeated call with one folder does nothing.
        runTask(service.configure(m_lib->root()));
        QVERIFY(service.isConfigured());
        runTask(service.save(makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -7)));
        QCOMPARE(runTask(service.loadAll()).size(), 1);
    }

    // A venue database of a newer schema is left exactly as it was (not relabelled to this
    // version), and the catalogue is unavailable with a clear message: reads are empty, writes
    // refused. The library still opens (the journal beside it is the log).
    void aVenueDatabaseOfANewerSchemaIsLeftUntouched() {
        const QString path = m_lib->appPath(QStringLiteral("venue.db"));
        {
            // Version 99 stands for any schema above the one the service knows, and the extra
            // table makes the content foreign to it as well.
            SqlDatabase newer(path, SqlMigration{99, [](SqlDatabase& db) { db.execute(QStringLiteral("CREATE TABLE future(x)")); }, {}});
            // The file is opened by the first statement, not by the constructor, so asking for the
            // version is what creates it.
            newer.userVersion();
        }
        // An hour in the past, so that a write of any kind would show in the modification time,
        // even one that put back identical bytes.
        const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile file(path);
            // ReadWrite keeps the content; opening for writing alone would truncate the file. It
            // has to be open for its time to be set.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        const QByteArray bytes = m_lib->readFile(QStringLiteral("Tarnwick/venue.db"));

        runTask(service.configure(m_lib->root()));
        QVERIFY(!service.isConfigured());
        QVERIFY(service.unavailableReason());
        QVERIFY2(service.unavailableReason()->contains(QStringLiteral("newer version of Tarnwick")),
                 qPrintable(*service.unavailableReason()));
        const std::optional<QString> notice = service.takeNotice();
        // The notice has the same text as the reason, but taking it uses it up, so the user is
        // told once while the reason remains available.
        QCOMPARE(notice, service.unavailableReason());
        QVERIFY(!service.takeNotice()); // told once
        QCOMPARE(runTask(service.loadAll()).size(), 0);
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(service.save(makeVenue(QStringLiteral("a"), QStringLiteral("A"), 53, -7))));
        // Three traces are checked: the bytes, the modification time, and the absence of a
        // rollback journal, which SQLite could leave or need if it had begun to write.
        QCOMPARE(m_lib->readFile(QStringLiteral("Tarnwick/venue.db")), bytes);
        QCOMPARE(QFileInfo(path).lastModified(), written);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    void anApplicationFolderThatCannotBeMadeReachesTheCaller() {
        // The root is an ordinary file, so no folder can be created below it. The error reaches
        // the caller, and no library root is remembered, unlike with a database that merely fails
        // to open.
        const QString root = m_lib->writeFile(QStringLiteral("plain-file"), "x");
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runTask(service.configure(root)));
        QVERIFY(!service.isConfigured());
        QCOMPARE(service.libraryRoot(), std::optional<QString>());
    }
};

// An application object without a GUI is enough, as the service needs an event loop for its
// coroutines but no window.
QTEST_GUILESS_MAIN(TestVenueStorageService)
#include "test_venue_storage_service.moc"
