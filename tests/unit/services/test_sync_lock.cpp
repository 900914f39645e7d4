/*
 * Checks SyncLock against real files: who gets the lock, when an old one may be taken over, and
 * what is written, logged and deleted. Every test works on a path in a temporary folder that
 * init() makes anew, so no lock carries over from one to the next. Most arrange a file or link
 * with a chosen modification time, run acquire() or release() to its end through runTask, then
 * look at the file system and the captured log. The age of a lock is its modification time, not
 * its text.
 */
#include "services/sync_lock.h"

#include "core/time/date_time.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tarnwick;

namespace {

const QString kTag = QStringLiteral("SyncLock");

// Puts a lock of a chosen age in place. A QVERIFY that fails here marks the test as failed but
// returns only from this helper, so the caller still goes on.
void writeLock(const QString& path, const QByteArray& text, const QDateTime& modified) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    QVERIFY(f.flush()); // a later flush would stamp the file again
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike to
// the caller.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Sets the modification time of a link itself.
bool setLinkTime(const QString& path, const QDateTime& modified) {
    const qint64 ms = modified.toMSecsSinceEpoch();
    // The call takes access time first and modification time second; both get the same value. For
    // 1500 ms past a whole second boundary of 0 that is 1 s and 500000000 ns.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ms / 1000;
    times[0].tv_nsec = times[1].tv_nsec = (ms % 1000) * 1000000;
    // Without AT_SYMLINK_NOFOLLOW the time would be set on the target, and would fail for a link
    // whose target does not exist.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

class TestSyncLock : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString lockPath() const { return m_dir->path() + QStringLiteral("/.lock"); }

private slots:
    // Runs before every test and every table row. Assigning the new folder deletes the previous
    // one with whatever lock was left in it.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void acquireWithoutALockWritesTheLocalTime() {
        LogCapture log;
        SyncLock lock(lockPath());
        const DateTime before = DateTime::now();
        QVERIFY(runTask(lock.acquire()));

        const QString text = QString::fromUtf8(readAll(lockPath()));
        const DateTime written = DateTime::parse(text);
        // A trailing Z would mark the text as UTC; the lock must hold local time without it.
        QVERIFY2(!text.endsWith(QLatin1Char('Z')), qPrintable(text));
        QVERIFY(!written.isUtc());
        // The written time may lie up to 1000 microseconds before the first reading, which leaves
        // room for a text that is cut to milliseconds.
        QVERIFY(written.microsecondsSince(before) >= -1000);
        QCOMPARE(log.messages(kTag), QStringList{QStringLiteral("Lock acquired")});
    }

    // Ages in seconds of an existing lock file; negative ones lie in the future.
    void acquireDependsOnTheAgeOfTheLock_data() {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("warning");
        QTest::newRow("just taken") << 0 << false << "Lock already held (age: 0s)";
        QTest::newRow("four minutes") << 4 * 60 << false << "Lock already held (age: 240s)";
        // With the next row this pins the border: 299 s is still held, 300 s is stale.
        QTest::newRow("4m59s") << 4 * 60 + 59 << false << "Lock already held (age: 299s)";
        QTest::newRow("five minutes") << 5 * 60 << true << "Removing stale lock (age: 5m)";
        QTest::newRow("six minutes") << 6 * 60 << true << "Removing stale lock (age: 6m)";
        QTest::newRow("a day") << 24 * 3600 << true << "Removing stale lock (age: 1440m)";
        // The file time is about 9.8 s ahead. In whole minutes that is 0, yet the lock is taken,
        // so a time in the future counts as stale however near it is.
        QTest::newRow("ten seconds ahead") << -10 << true << "Removing stale lock (age: 0m)";
        // The 200 ms margin makes the age about -7199.8 s, or -119.99 minutes. Cutting towards
        // zero gives -119, not -120.
        QTest::newRow("two hours ahead") << -2 * 3600 << true << "Removing stale lock (age: -119m)";
    }
    void acquireDependsOnTheAgeOfTheLock() {
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        QFETCH(QString, warning);
        // Whole seconds plus a margin inside the second, so the run's own duration cannot cross a
        // minute border in either direction.
        const QDateTime modified = QDateTime::currentDateTime().addSecs(-ageSeconds).addMSecs(-200);
        // The text is no date at all, so the ages expected in the table can come only from the
        // modification time.
        writeLock(lockPath(), "earlier", modified);
        LogCapture log;

        SyncLock lock(lockPath());
        QCOMPARE(runTask(lock.acquire()), taken);

        QCOMPARE(log.messagesAt(kTag, 900), QStringList{warning});
        if (taken) {
            const DateTime written = DateTime::parse(QString::fromUtf8(readAll(lockPath())));
            // Both the text and the file time must be fresh: the next taker judges by the file
            // time, and a kept old one would make the new lock stale at once.
            QVERIFY(qAbs(DateTime::now().microsecondsSince(written)) < 60LL * 1000000);
            QVERIFY(qAbs(QFileInfo(lockPath()).lastModified().secsTo(QDateTime::currentDateTime())) < 60);
            QVERIFY(log.messagesAt(kTag, 800).contains(QStringLiteral("Lock acquired")));
        } else {
            // A refused attempt must leave text and time alone. If it touched the file, repeated
            // attempts would keep an abandoned lock young for ever.
            QCOMPARE(readAll(lockPath()), QByteArray("earlier"));
            QCOMPARE(QFileInfo(lockPath()).lastModified().toMSecsSinceEpoch() / 1000, modified.toMSecsSinceEpoch() / 1000);
        }
    }

    void aStaleLockThatIsALinkIsReplacedNotWrittenThrough() {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.path() + QStringLiteral("/precious.txt");
        // The target is a day old and the link gets ten minutes below, so the lock is stale
        // whichever of the two times is read.
        writeLock(target, "keep me", QDateTime::currentDateTime().addDays(-1));
        QVERIFY(QFile::link(target, lockPath()));
        QVERIFY(setLinkTime(lockPath(), QDateTime::currentDateTime().addSecs(-600)));

        SyncLock lock(lockPath());
        QVERIFY(runTask(lock.acquire()));

        // Opening the lock path for writing would follow the link and overwrite this file. The
        // link itself has to go before the new lock is written.
        QCOMPARE(readAll(target), QByteArray("keep me"));
        QVERIFY(!QFileInfo(lockPath()).isSymLink());
        QVERIFY(QFileInfo(lockPath()).isFile());
    }

    void aDanglingStaleLinkDoesNotCreateItsTarget() {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.path() + QStringLiteral("/created-through-link");
        // The target does not exist, and a plain create through the link would bring it into
        // being.
        QVERIFY(QFile::link(target, lockPath()));
        QVERIFY(setLinkTime(lockPath(), QDateTime::currentDateTime().addSecs(-3600)));

        SyncLock lock(lockPath());
        QVERIFY(runTask(lock.acquire()));

        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(lockPath()).isFile() && !QFileInfo(lockPath()).isSymLink());
    }

    void aSecondTakerIsRefusedUntilRelease() {
        SyncLock first(lockPath());
        SyncLock second(lockPath());
        QVERIFY(runTask(first.acquire()));
        // The two objects share nothing but the path, so the refusal comes from the file the first
        // one wrote moments ago.
        QVERIFY(!runTask(second.acquire()));
        runTask(first.release());
        QVERIFY(!QFileInfo::exists(lockPath()));
        QVERIFY(runTask(second.acquire()));
    }

    void acquireInAMissingFolderGivesFalseAndLogsTheError() {
        LogCapture log;
        SyncLock lock(m_dir->path() + QStringLiteral("/no/such/folder/.lock"));
        QVERIFY(!runTask(lock.acquire()));
        const auto errors = log.entriesAt(kTag, 1000);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().message.startsWith(QStringLiteral("Failed to acquire lock: ")));
        // The first missing level is checked, so a failed acquire may not leave newly made parent
        // folders behind.
        QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/no")));
    }

    void releaseDeletesTheFileAndIsSilentWithoutOne() {
        LogCapture log;
        SyncLock lock(lockPath());
        runTask(lock.release());
        QVERIFY(log.entries(kTag).isEmpty());

        writeLock(lockPath(), "someone else's", QDateTime::currentDateTime());
        // This object never acquired the lock, yet release() deletes the file: it goes by the path
        // and does not compare the text with anything.
        runTask(lock.release());
        QVERIFY(!QFileInfo::exists(lockPath()));
        QCOMPARE(log.messages(kTag), QStringList{QStringLiteral("Lock released")});
    }
};

QTEST_GUILESS_MAIN(TestSyncLock)
#include "test_sync_lock.moc"
