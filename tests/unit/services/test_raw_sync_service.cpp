/*
 * Checks the two static helpers of RawSyncService: one makes a title from a photo's file name, the
 * other lists the image files of a folder. The first two tests are driven by tables, so QtTest
 * runs each row of a _data slot as a case of its own. The listing tests build real files, folders
 * and links in temporary folders that go away with the test. No test needs a service object or
 * shares state with another.
 */
#include "services/raw_sync_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;

class TestRawSyncService : public QObject {
    Q_OBJECT

private slots:
    void titleFromFilename_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // The digits are read as date and time: 20240315 gives 2024-03-15 and 143022 gives 14:30.
        // The seconds, 22, are dropped.
        QTest::newRow("camera form") << "20240315_143022.jpg" << "Catch 2024-03-15 14:30";
        QTest::newRow("camera form with suffix") << "20240315_143022_HDR.jpg" << "Catch 2024-03-15 14:30";
        QTest::newRow("camera form without extension") << "20240315_143022" << "Catch 2024-03-15 14:30";
        QTest::newRow("underscores become blanks") << "IMG_1234.JPG" << "IMG 1234";
        // The digits have the right form but stand after PXL_, so the name takes the plain path:
        // extension off, underscores to blanks.
        QTest::newRow("pattern only at the start") << "PXL_20240315_143022.jpg" << "PXL 20240315 143022";
        QTest::newRow("only the last dot goes") << "river.bank_pike.jpeg" << "river.bank pike";
        // Four digits follow the underscore where the date form needs six, so no date is read.
        QTest::newRow("too few time digits") << "20240315_1430.jpg" << "20240315 1430";
        QTest::newRow("no extension") << "my_fish" << "my fish";
        // A digit class that knows Unicode would accept these digits. The row holds the match to
        // ASCII 0 to 9, while the underscore still becomes a blank.
        QTest::newRow("non-ASCII digits do not match")
            << QString::fromUtf8("٢٠٢٤٠٣١٥_١٤٣٠٢٢.jpg") << QString::fromUtf8("٢٠٢٤٠٣١٥ ١٤٣٠٢٢");
    }
    void titleFromFilename() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(RawSyncService::titleFromFilename(name), title);
    }

    void listing_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("extension in any case, others ignored")
            << QStringList{"a.JPG", "b.jpeg", "c.png", "d.heic", "e.txt", "f.PnG"}
            << QStringList{"a.JPG", "b.jpeg", "c.png", "f.PnG"};
        // A bare "jpg" has no dot and so no extension, while ".png" counts as an image. On Unix
        // that name is a hidden file, so the listing must not skip hidden entries.
        QTest::newRow("last dot decides") << QStringList{"x.jpg.txt", "y.txt.jpg", "jpg", ".png"}
                                          << QStringList{"y.txt.jpg", ".png"};
        QTest::newRow("sub-folder not entered") << QStringList{"top.jpg", "sub/inner.jpg", "sub/deeper/x.png"}
                                                << QStringList{"top.jpg"};
        QTest::newRow("no image files") << QStringList{"notes.txt"} << QStringList{};
        QTest::newRow("empty folder") << QStringList{} << QStringList{};
    }
    void listing() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& name : files) {
            // Opening a file for writing does not create its folder, so "sub/deeper/x.png" needs
            // both levels made first.
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QStringList names;
        for (const QString& path : RawSyncService::_listImageFiles(dir.path())) {
            QVERIFY(QFileInfo(path).isAbsolute());
            names.append(QFileInfo(path).fileName());
        }
        // Both lists are sorted, so the test does not depend on the order in which the folder is
        // read.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
    }

    void listingFollowsLinksToFilesOnly() {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        QFile target(elsewhere.filePath("real.jpg"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("x");
        target.close();
        QDir().mkpath(elsewhere.filePath("folder.jpg"));
        QVERIFY(QFile::link(target.fileName(), dir.filePath("linked.jpg")));
        QVERIFY(QFile::link(elsewhere.filePath("folder.jpg"), dir.filePath("dirlink.jpg")));
        // The target is never created, so this link dangles although its own name looks like an
        // image.
        QVERIFY(QFile::link(elsewhere.filePath("gone.jpg"), dir.filePath("broken.jpg")));
        QDir().mkpath(dir.filePath("looks.jpg")); // a folder with an image name
        const QStringList found = RawSyncService::_listImageFiles(dir.path());
        QCOMPARE(found.size(), 1);
        // The path found is that of the link; a resolved path would end in real.jpg.
        QCOMPARE(QFileInfo(found.first()).fileName(), QStringLiteral("linked.jpg"));
    }

    void missingFolderListsNothing() {
        QTemporaryDir dir;
        QVERIFY(RawSyncService::_listImageFiles(dir.filePath("missing")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRawSyncService)
#include "test_raw_sync_service.moc"
