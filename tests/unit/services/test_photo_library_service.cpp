/*
 * Exercises the photo library service against real files in temporary directories: importing,
 * resolving relative paths, configuring, and cleaning up copies that no record names. Tests write
 * a source file, call configure() with a fresh library root, run an import to completion through
 * runTask, and then compare the returned relative path and the bytes on disk. The service is a
 * process-wide singleton, so a reset before each test keeps one test's configuration out of the
 * next. The last tests use POSIX links and FIFOs and a helper thread to show that the service
 * neither follows nor waits on what does not belong to the library.
 */
#include "services/photo_library_service.h"

#include "exceptions/exceptions.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. Tests therefore compare the result with non-empty bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Creates missing parent folders first, so callers can name a deep path directly. Must stay void:
// QVERIFY leaves the function with a plain return when it fails.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestPhotoLibraryService : public QObject {
    Q_OBJECT

    QTemporaryDir m_sources;
    // Replaced before each test, which also deletes the previous library from disk. m_sources
    // lives as long as the test object, so source files with the same name are overwritten from
    // test to test.
    std::unique_ptr<QTemporaryDir> m_library;
    PhotoLibraryService& lib = PhotoLibraryService::instance();

    // Library files live in a folder below the root given to configure(), not in the root itself.
    // The trailing slash lets tests append a relative path as it is returned.
    QString appFolder() const { return m_library->path() + QStringLiteral("/Tarnwick/"); }

private slots:
    // Qt Test runs this before each test function and again before each data row. Without the
    // reset, the test of the unconfigured service would find the root left by an earlier test.
    void init() {
        m_library = std::make_unique<QTemporaryDir>();
        lib._resetForTesting();
    }

    // The expected names follow from three rules: the extension is lower-cased, the month is
    // padded to two digits and the year is left as it is. So IMG_0042.JPG in month 3 of 2024 with
    // id U becomes photos/2024/03/U.jpg.
    void importPhotoFilesByYearAndMonth_data() {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper-case extension") << "IMG_0042.JPG" << 2024 << 3 << "photos/2024/03/U.jpg";
        QTest::newRow("two-digit month") << "a.png" << 2023 << 11 << "photos/2023/11/U.png";
        QTest::newRow("no dot") << "IMG0042" << 2024 << 1 << "photos/2024/01/U";
        // A dot at the very start does not begin an extension: .photo yields plain U, not U.photo.
        QTest::newRow("leading dot only") << ".photo" << 2024 << 1 << "photos/2024/01/U";
        QTest::newRow("last dot counts") << "archive.tar.GZ" << 2024 << 12 << "photos/2024/12/U.gz";
        // Only the month is padded: year 987 stays 987 while month 5 becomes 05.
        QTest::newRow("year without zeros") << "x.jpeg" << 987 << 5 << "photos/987/05/U.jpeg";
    }
    void importPhotoFilesByYearAndMonth() {
        QFETCH(QString, sourceName);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, expected);
        // The folder name contains dots on purpose. For IMG0042, a search for the last dot in the
        // whole path would hit the folder and take "dot/IMG0042" as the extension; it has to look
        // at the file name alone.
        const QString source = m_sources.path() + QStringLiteral("/dir.with.dot/") + sourceName;
        writeFile(source, "photo bytes " + sourceName.toUtf8());
        lib.configure(m_library->path());

        const QString relative =
            runTask(lib.importPhoto(source, DateTime::local(year, month, 7, 23, 30), QStringLiteral("U")));

        QCOMPARE(relative, expected);
        QCOMPARE(readAll(appFolder() + relative), "photo bytes " + sourceName.toUtf8());
        QVERIFY2(QFile::exists(source), "the source file stays where it is");
    }

    void importPhotoReplacesAFileOfTheSameName() {
        lib.configure(m_library->path());
        // The old file already sits where new.JPG will land, since the id and the lower-cased
        // extension give the same U.jpg.
        writeFile(appFolder() + QStringLiteral("photos/2024/03/U.jpg"), "old");
        const QString source = m_sources.path() + QStringLiteral("/new.JPG");
        writeFile(source, "new");

        runTask(lib.importPhoto(source, DateTime::local(2024, 3, 7), QStringLiteral("U")));

        QCOMPARE(readAll(appFolder() + QStringLiteral("photos/2024/03/U.jpg")), QByteArray("new"));
    }

    void importPendingPhotoGoesToThePendingFolder() {
        LogCapture log;
        lib.configure(m_library->path());
        const QString source = m_sources.path() + QStringLiteral("/scan.PNG");
        writeFile(source, "png");

        const QString relative = runTask(lib.importPendingPhoto(source, QStringLiteral("P1")));

        QCOMPARE(relative, QStringLiteral("photos/pending/P1.png"));
        QCOMPARE(readAll(appFolder() + relative), QByteArray("png"));
        QVERIFY(log.messagesAt(QStringLiteral("PhotoLibrary"), 800).contains(QStringLiteral("Imported pending photo: photos/pending/P1.png")));
    }

    void aFailedCopyReachesTheCaller() {
        lib.configure(m_library->path());
        const QString missing = m_sources.path() + QStringLiteral("/missing.jpg");
        // The failure happens inside the task and must come out of runTask with its type intact,
        // so that a caller can catch FileSystemError.
        QVERIFY_THROWS_EXCEPTION(FileSystemError,
                                 runTask(lib.importPhoto(missing, DateTime::local(2024, 3, 7), QStringLiteral("U"))));
        QVERIFY(!QFile::exists(appFolder() + QStringLiteral("photos/2024/03/U.jpg")));
    }

    // Leaves out configure() on purpose and relies on init() having reset the service.
    void unconfiguredLibraryRefusesAndCreatesNothing() {
        const QString source = m_sources.path() + QStringLiteral("/a.jpg");
        writeFile(source, "x");
        const QString expected = QStringLiteral(
            "PhotoLibraryService not configured. Call configure() first (happens automatically when "
            "SettingsNotifier loads the library path).");
        // Caught by hand because the message text is compared too; QVERIFY_THROWS_EXCEPTION checks
        // the type alone.
        try {
            runTask(lib.importPhoto(source, DateTime::local(2024, 3, 7), QStringLiteral("U")));
            QFAIL("importPhoto must refuse before configure");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), expected);
        }
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(lib.importPendingPhoto(source, QStringLiteral("U"))));
        QVERIFY_THROWS_EXCEPTION(StateError, lib.resolvePhoto(QStringLiteral("photos/2024/03/U.jpg")));
        // Hidden entries are listed as well, since the service's own lock file and work folders
        // start with a dot and would otherwise go unnoticed.
        QVERIFY(QDir(m_library->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void resolvePhotoOfAMissingFileWarnsWithTheRelativePath() {
        LogCapture log;
        lib.configure(m_library->path());
        writeFile(appFolder() + QStringLiteral("photos/2024/03/there.jpg"), "x");

        const QFileInfo there = lib.resolvePhoto(QStringLiteral("photos/2024/03/there.jpg"));
        QVERIFY(there.exists());
        // Nothing logged for the existing file means that the single entry expected below can come
        // only from the missing one.
        QVERIFY(log.entriesAt(QStringLiteral("PhotoLibrary"), 900).isEmpty());

        const QFileInfo missing = lib.resolvePhoto(QStringLiteral("photos/2024/03/gone.jpg"));
        QCOMPARE(missing.filePath(), appFolder() + QStringLiteral("photos/2024/03/gone.jpg"));
        QVERIFY(!missing.exists());
        // Comparing the whole list pins both the count and the text: one message, carrying the
        // relative path and not the absolute one.
        QCOMPARE(log.messagesAt(QStringLiteral("PhotoLibrary"), 900),
                 QStringList{QStringLiteral("Resolved file does not exist: photos/2024/03/gone.jpg")});
    }

    void resolvePhotoAcceptsOnlyPathsInsideTheLibrary_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("dated photo") << "photos/2024/03/U.jpg" << true;
        // Dots are refused only when they make up a whole path component; "..U..jpg" is an
        // ordinary name.
        QTest::newRow("dots inside a name") << "photos/pending/..U..jpg" << true;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("parent at start") << "../journal.db" << false;
        // The first ".." merely cancels photos, the second climbs out of the application folder.
        QTest::newRow("parent in the middle") << "photos/../../outside.jpg" << false;
        // This would still end inside the library, at photos, yet it is refused: a ".." component
        // is not resolved and then judged, it is rejected outright.
        QTest::newRow("parent at end") << "photos/2024/.." << false;
    }
    void resolvePhotoAcceptsOnlyPathsInsideTheLibrary() {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        lib.configure(m_library->path());
        if (accepted) {
            QCOMPARE(lib.resolvePhoto(path).filePath(), appFolder() + path);
        } else {
            QVERIFY_THROWS_EXCEPTION(FileSystemError, lib.resolvePhoto(path));
        }
    }

    // Links planted in the library lead neither writes nor reads out of it: a linked folder is
    // refused (nothing is written behind it), a linked file is replaced by the copy, never
    // written through, and a path through a link does not resolve.
    void linksInsideTheLibraryAreNotFollowed_data() {
        QTest::addColumn<QString>("link"); // below the application folder
        QTest::addColumn<bool>("folder");
        QTest::newRow("year folder") << "photos/2024" << true;
        QTest::newRow("photos folder") << "photos" << true;
        QTest::newRow("pending folder") << "photos/pending" << true;
        QTest::newRow("the copy's own name") << "photos/2024/03/U.jpg" << false;
    }
    void linksInsideTheLibraryAreNotFollowed() {
        QFETCH(QString, link);
        QFETCH(bool, folder);
        lib.configure(m_library->path());
        QTemporaryDir outside;
        const QString target = folder ? outside.path() : outside.filePath("victim.jpg");
        if (!folder) writeFile(target, "keep me");
        // Makes only the parents of the link. The link's own name has to stay free, or QFile::link
        // fails.
        QDir().mkpath(QFileInfo(appFolder() + link).absolutePath());
        QVERIFY(QFile::link(target, appFolder() + link));
        const QString source = m_sources.path() + QStringLiteral("/IMG.JPG");
        writeFile(source, "photo");

        if (folder) {
            // Picks the import whose destination passes through the link: only the pending row
            // needs importPendingPhoto, the others go by way of photos/2024/03.
            const bool pending = link.endsWith(QStringLiteral("pending"));
            QVERIFY_THROWS_EXCEPTION(FileSystemError, pending ? runTask(lib.importPendingPhoto(source, "U"))
                                                              : runTask(lib.importPhoto(source, DateTime::local(2024, 3, 7), "U")));
            // Has to come before the files below are planted, as it proves that the refused import
            // left nothing behind the link.
            QVERIFY(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
            // One file for each depth at which a link may sit: photos/2024 leads to 03/U.jpg,
            // photos to 2024/03/U.jpg and photos/pending to U.jpg. With a real file behind the
            // link, the exception is due to the link and not to a missing file.
            writeFile(outside.filePath("03/U.jpg"), "outside");
            writeFile(outside.filePath("2024/03/U.jpg"), "outside");
            writeFile(outside.filePath("U.jpg"), "outside");
            const QString read = pending ? QStringLiteral("photos/pending/U.jpg") : QStringLiteral("photos/2024/03/U.jpg");
            QVERIFY_THROWS_EXCEPTION(FileSystemError, lib.resolvePhoto(read));
        } else {
            QCOMPARE(runTask(lib.importPhoto(source, DateTime::local(2024, 3, 7), "U")), QStringLiteral("photos/2024/03/U.jpg"));
            QCOMPARE(readAll(target), QByteArray("keep me"));
            QVERIFY(!QFileInfo(appFolder() + link).isSymLink());
            QCOMPARE(readAll(appFolder() + link), QByteArray("photo"));
        }
    }

    // A copy keeps its source's modification time: a later sync tells an unchanged photo by it.
    void aCopyKeepsTheSourceTime() {
        lib.configure(m_library->path());
        const QString source = m_sources.path() + QStringLiteral("/timed.jpg");
        writeFile(source, "photo");
        // Far enough in the past that a copy stamped with the current time could not match by
        // chance.
        const QDateTime taken = QDateTime::currentDateTime().addDays(-30);
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        const QString relative = runTask(lib.importPhoto(source, DateTime::local(2024, 3, 7), "T"));
        // Compared with the time read back from the source, not with taken, because the file
        // system may store it less precisely.
        QCOMPARE(QFileInfo(appFolder() + relative).lastModified(), QFileInfo(source).lastModified());
    }

    // Nothing but what holding the library takes: its application folder with the lock file.
    // A run that ends while its copies are queued or running never waits for them on this
    // thread (the window's): those not started are cancelled and never made; those running
    // finish on the pool, where what they made goes too, and then the run's note.
    void anEndedRunWaitsForNoCopyOnThisThread() {
        lib.configure(m_library->path());
        const QString source = m_sources.filePath("big.jpg");
        QByteArray bytes(8 * 1024 * 1024, Qt::Uninitialized);
        // The first term alone repeats every 256 bytes, which would make all 4096-byte blocks
        // equal. The second adds one per block: byte 0 is 0, byte 4096 is 1.
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 + (i >> 12));
        writeFile(source, bytes);
        QList<QFuture<PhotoCopyOutcome>> copies;
        {
            QStringList ids;
            // Pads the counter to two digits, 00 to 11, so that each id keeps the full length of a
            // UUID.
            for (int i = 0; i < 12; ++i) ids.append(QStringLiteral("0f8fad5b-d9cb-469f-a165-7086772895%1").arg(i, 2, 10, QLatin1Char('0')));
            // Lives only in this block: its destructor ends the run while copies are still
            // outstanding. The futures are kept outside so they can be examined afterwards.
            UnrecordedCopies run(ids);
            for (const QString& id : std::as_const(ids)) {
                const QString relative = QStringLiteral("photos/2024/05/") + id + QStringLiteral(".jpg");
                QFuture<PhotoCopyOutcome> copy = lib.startCopy(source, relative);
                run.copyStarted(relative, copy);
                copies.append(copy);
            }
        }
        int cancelled = 0;
        // Counted without waiting first. How many were cancelled depends on how many the pool had
        // started, so only one or more is asked for.
        for (const QFuture<PhotoCopyOutcome>& copy : std::as_const(copies)) cancelled += copy.isCanceled() ? 1 : 0;
        QVERIFY2(cancelled > 0, "copies not started yet were run to their end");
        // Running copies are removed on the pool, so the folders may be checked only after this
        // wait.
        UnrecordedCopies::_waitForCleanUpsForTesting();
        QCOMPARE(QDir(appFolder() + "photos/2024/05").entryList(QDir::Files | QDir::Hidden), QStringList{});
        QCOMPARE(QDir(appFolder() + ".incoming").entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void configureRecordsTheRootAndHoldsTheLibrary() {
        LogCapture log;
        // The root does not exist yet; configure() has to create it along with the application
        // folder.
        const QString root = m_library->path() + QStringLiteral("/not-there");
        lib.configure(root);
        QCOMPARE(lib._root(), root);
        QCOMPARE(QDir(root + QStringLiteral("/Tarnwick")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral(".library-lock")});
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("Tarnwick")});
        QCOMPARE(log.entriesAt(QStringLiteral("PhotoLibrary"), 800).size(), 1);
        QVERIFY(log.messages(QStringLiteral("PhotoLibrary")).first().startsWith(QStringLiteral("Configured with path: ")));
    }

    // Notes that are no regular file of the library: a link to a FIFO outside it, a FIFO itself,
    // a link to a file outside it that names a copy. Each reader of the notes (the clean-up of
    // removed records, the recovery of killed runs, a re-import's reuse) returns at once, reads
    // none of them and removes no copy on their word. Should one wait on a FIFO, a writer comes
    // after 5 s and names the copy: the wait and the removal both show.
    void notesAreNeverFollowedOrWaitedOn() {
        const QString outside = m_sources.path() + QStringLiteral("/notes-outside");
        QVERIFY(QDir().mkpath(outside));
        lib.configure(m_library->path());
        const QString copy = QStringLiteral("photos/2024/05/0f8fad5b-d9cb-469f-a165-70867728950e.jpg");
        writeFile(appFolder() + copy, "a copy a record may name");
        writeFile(outside + QStringLiteral("/named.txt"), copy.toUtf8() + '\n');
        QStringList fifos;
        for (const QString& name : {QStringLiteral("removed-pipe"), QStringLiteral("incoming-pipe")}) {
            fifos.append(outside + QLatin1Char('/') + name);
            // mkfifo returns 0 on success. Both pipes lie outside the library and are reached
            // through links; two more are made inside it below.
            QCOMPARE(::mkfifo(QFile::encodeName(fifos.last()).constData(), 0644), 0);
        }
        QVERIFY(QDir().mkpath(appFolder() + QStringLiteral(".removed")));
        QVERIFY(QDir().mkpath(appFolder() + QStringLiteral(".incoming")));
        QVERIFY(QFile::link(fifos.at(0), appFolder() + QStringLiteral(".removed/linked.paths")));
        QVERIFY(QFile::link(outside + QStringLiteral("/named.txt"), appFolder() + QStringLiteral(".removed/outside.paths")));
        QVERIFY(QFile::link(fifos.at(1), appFolder() + QStringLiteral(".incoming/linked.ids")));
        QVERIFY(QFile::link(outside + QStringLiteral("/named.txt"), appFolder() + QStringLiteral(".incoming/outside.ids")));
        for (const QString& note : {QStringLiteral(".removed/pipe.paths"), QStringLiteral(".incoming/pipe.ids")})
            QCOMPARE(::mkfifo(QFile::encodeName(appFolder() + note).constData(), 0644), 0);
        // The writer must know all four pipes, so that it can release a reader stuck on whichever
        // one.
        fifos.append(appFolder() + QStringLiteral(".removed/pipe.paths"));
        fifos.append(appFolder() + QStringLiteral(".incoming/pipe.ids"));

        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // A rescue for a blocked reader, so that a regression fails the test and does not hang it.
        // If the readers finish within the 5 s, wait_for returns true and no pipe is ever opened.
        std::thread writer([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (done.wait_for(lock, std::chrono::seconds(5), [&] { return finished; })) return;
            // A reader waits on one of them: it is given the copy's name, and so every reader
            // after it, until the readers are done.
            const QByteArray line = copy.toUtf8() + '\n';
            while (!done.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished; })) {
                for (const QString& fifo : std::as_const(fifos)) {
                    // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is
                    // reading it. A pipe without a waiting reader is thus skipped, and the writer
                    // cannot get stuck itself.
                    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0) continue;
                    if (::write(fd, line.constData(), size_t(line.size())) < 0) {
                    }
                    ::close(fd);
                }
            }
        });
        QElapsedTimer timer;
        timer.start();
        const QStringList removed = lib.removedPhotoPaths();
        UnrecordedCopies::hasUnrecoverableCopies();
        UnrecordedCopies::removeUnrecoverableCopies({});
        UnrecordedCopies::recoverInterruptedRuns({});
        const qint64 took = timer.elapsed();
        {
            // Set under the mutex the writer waits with, so the change cannot slip in between its
            // check and its sleep. The block releases the lock before the notify.
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        // Must come before the checks below. A failing check returns from the test, and destroying
        // a thread that has not been joined ends the whole program; the thread also uses this
        // function's locals by reference.
        writer.join();
        // The limit equals the writer's delay: a reader that had to be rescued cannot have
        // returned much sooner.
        QVERIFY2(took < 5000, qPrintable(QStringLiteral("the readers waited %1 ms").arg(took)));
        QCOMPARE(removed, QStringList());
        QVERIFY(QFileInfo::exists(appFolder() + copy));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/named.txt")));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPhotoLibraryService)
#include "test_photo_library_service.moc"
