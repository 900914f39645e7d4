/*
 * Checks where the images of a venue go on disk: one folder per venue, named by a hash of the
 * identifier, and file names accepted only if they stay directly inside it. The service is a
 * single shared instance, so each test points it at a fresh temporary folder and resets it
 * afterwards. Folder requests run as tasks, while the name and path helpers are plain static
 * calls.
 */
#include "venues/services/venue_image_service.h"

#include "exceptions/exceptions.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;

class TestVenueImageService : public QObject {
    Q_OBJECT

    VenueImageService& images = VenueImageService::instance();
    std::unique_ptr<QTemporaryDir> m_dir;
    // The fixture creates neither of these two levels, so the service has to make them itself.
    QString base() const { return m_dir->path() + QStringLiteral("/Tarnwick/venue_images"); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        images.configure(base());
    }
    // The instance outlives the test; without the reset it would keep pointing at a folder that
    // the next init deletes.
    void cleanup() { images.reset(); }

    void beforeConfigureTheFolderIsRefused() {
        // init has already configured the service, so that has to be undone first.
        images.reset();
        QVERIFY_THROWS_EXCEPTION(StateError, runTask(images.getImageDirectory(QStringLiteral("v1"))));
    }

    // Identifiers come from the web service: whatever they hold, the folder is a hash below the base.
    void aVenueFolderIsNamedByAHashOfItsIdentifier_data() {
        QTest::addColumn<QString>("venueId");
        QTest::newRow("uuid") << "0b9c3c8e-3f1a-4e6b-9d2a-5b7f1c2d3e4f";
        QTest::newRow("parent segments") << "../../../etc";
        QTest::newRow("absolute") << "/tmp/elsewhere";
        QTest::newRow("empty") << "";
    }
    void aVenueFolderIsNamedByAHashOfItsIdentifier() {
        QFETCH(QString, venueId);
        const QString folder = runTask(images.getImageDirectory(venueId));
        // The parent must be exactly the base, which shows that "../../../etc" and
        // "/tmp/elsewhere" neither climb out nor add levels.
        QCOMPARE(QFileInfo(folder).absolutePath(), base());
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(folder).fileName(), VenueImageService::folderNameFor(venueId));
        QCOMPARE(QFileInfo(folder).fileName().size(), 32);
        // A second request must accept the folder that now exists and return the same path.
        QCOMPARE(runTask(images.getImageDirectory(venueId)), folder);
    }

    void differentVenuesGetDifferentFolders() {
        QVERIFY(runTask(images.getImageDirectory(QStringLiteral("a"))) !=
                runTask(images.getImageDirectory(QStringLiteral("b"))));
    }

    void aLinkPlantedAsTheVenueFolderIsRefused() {
        QTemporaryDir elsewhere;
        QVERIFY(QDir().mkpath(base()));
        // The link leads to a real folder, so a check that merely asks whether a directory exists
        // would accept it.
        QVERIFY(QFile::link(elsewhere.path(), base() + QLatin1Char('/') + VenueImageService::folderNameFor(QStringLiteral("v"))));
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runTask(images.getImageDirectory(QStringLiteral("v"))));
    }

    void imageFileNamesMustBePlainBaseNames_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "photo 1.jpg" << true;
        // Two dots are refused only as the whole name, not as part of a longer one.
        QTest::newRow("dots inside") << "a..b.png" << true;
        QTest::newRow("hidden file") << ".cover.jpg" << true;
        QTest::newRow("parent") << "../escape.jpg" << false;
        QTest::newRow("sub-folder") << "sub/a.jpg" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\a.jpg" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("empty") << "" << false;
        // Built from pieces because a plain C string would end at the NUL and test "a.jpg"
        // instead.
        QTest::newRow("NUL") << QStringLiteral("a.jpg") + QChar(u'\0') + QStringLiteral(".png") << false;
    }
    void imageFileNamesMustBePlainBaseNames() {
        QFETCH(QString, fileName);
        QFETCH(bool, accepted);
        const QString folder = runTask(images.getImageDirectory(QStringLiteral("v")));
        if (accepted) {
            // An accepted name is appended unchanged, with its spaces and leading dot.
            QCOMPARE(VenueImageService::imageFilePath(folder, fileName), folder + QLatin1Char('/') + fileName);
        } else {
            QVERIFY_THROWS_EXCEPTION(FileSystemError, VenueImageService::imageFilePath(folder, fileName));
        }
    }
};

QTEST_GUILESS_MAIN(TestVenueImageService)
#include "test_venue_image_service.moc"
