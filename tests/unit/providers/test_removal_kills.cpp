// A removal killed (SIGKILL) exactly where its removal note is written, just before it and just
// after it: deleting a catch, Clear All Data, removing a pending photo and an Undo that takes back
// a second copy of its photo. This test program is started again as the helper that sets up a
// library, removes and is killed; then the library is opened here, as the next start would, and
// after its next clean-up it holds exactly the files its records name.

#include "platform/platform.h"
#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_import_page.h"
#include "support/fake_platform.h"
#include "support/import_fixture.h"
#include "support/run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace tarnwick;

namespace {

const char* const kKillArg = "--remove-and-be-killed";

QCoro::Task<void> drain(QCoro::AsyncGenerator<SyncProgress> stream) {
    auto it = co_await stream.begin();
    while (it != stream.end()) co_await ++it;
}

void runSync(ImportFixture& world, const QString& folder) {
    runTask(drain(RawSyncService::sync(world.catches(), folder, &world.pendingPhotos(), &world.trips())));
}

// The helper: builds a library for `removal` (its records and copies), prints its folder, then
// removes with a kill placed where the note is written, "before" or "after" it is on disk.
// Reaching the end means the kill never came: it says so.
int removeAndBeKilled(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray removal = argv[2];
    const bool afterWriting = std::strcmp(argv[3], "after") == 0;
    ImportFixture world;
    const auto arm = [&] {
        std::fprintf(stdout, "%s\n%s\n", qPrintable(world.library.root()), qPrintable(world.sourceFolder()));
        std::fflush(stdout);
        RemovedPhotosNote::_setWriteHookForTesting([afterWriting](bool written) {
            if (written == afterWriting) ::raise(SIGKILL);
        });
    };
    try {
        if (removal == "undo") {
            // A photo placed by Pick Photos (a dated copy) on a catch the angler filled in,
            // deleted, then synced again: a pending photo on a second copy, which the Undo takes
            // back.
            const QString photo = world.photo("u/p.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 3);
            auto picker = std::make_shared<ScriptedImagePicker>();
            picker->answers.push_back({photo});
            platform::services().imagePicker = picker;
            {
                FakeImportPage page(world.state());
                page.answers = {true};
                page.pickedLocation = GeoPoint{53.4, -7.4};
                if (!runTask(importCatchPhoto(page))) return 5;
            }
            runTask(world.catches().loadCatches());
            auto pike = std::make_shared<Catch>(*world.storedCatches().first());
            pike->species = QStringLiteral("Pike");
            runTask(world.catches().updateCatch(pike));
            runTask(world.catches().removeCatch(pike->id));
            runSync(world, world.sourceFile("u"));
            if (world.storedPendingPhotos().size() != 1) return 5;
            arm();
            runTask(world.catches().restoreCatch(pike));
        } else {
            // Two photos of one catch, another catch, a photo without a position.
            const GeoPoint lough{53.0, -7.0};
            world.photo("a1.jpg", {lough, DateTime::local(2024, 4, 1, 10)}, 1);
            world.photo("a2.jpg", {lough, DateTime::local(2024, 4, 1, 10, 1)}, 2);
            world.photo("p1.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 3);
            world.photo("b1.jpg", {GeoPoint{54.5, -8.0}, DateTime::local(2024, 4, 9, 10)}, 30);
            runSync(world, world.sourceFolder());
            runTask(world.catches().loadCatches());
            runTask(world.pendingPhotos().loadPendingPhotos());
            if (world.storedCatches().size() != 2 || world.storedPendingPhotos().size() != 1) return 5;
            arm();
            if (removal == "delete") {
                for (const CatchPtr& record : world.storedCatches()) {
                    if (record->imagePaths.size() == 2) runTask(world.catches().removeCatch(record->id));
                }
            } else if (removal == "clear") {
                runTask(DatabaseService::instance().clearAll());
            } else if (removal == "pending") {
                runTask(world.pendingPhotos().removePendingPhoto(world.storedPendingPhotos().first()->id));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stdout, "failed: %s\n", error.what());
        return 7;
    }
    std::fputs("not killed\n", stdout);
    return 6;
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

} // namespace

class TestRemovalKills : public QObject {
    Q_OBJECT

private slots:
    void aKillWhereTheNoteIsWrittenLeavesNothingForEver_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("at");
        for (const char* removal : {"delete", "clear", "pending", "undo"}) {
            for (const char* at : {"before", "after"}) {
                QTest::addRow("%s, killed %s writing its note", removal, at) << removal << at;
            }
        }
    }
    void aKillWhereTheNoteIsWrittenLeavesNothingForEver() {
        QFETCH(QString, removal);
        QFETCH(QString, at);
        QProcess helper;
        helper.start(QCoreApplication::applicationFilePath(), {QLatin1String(kKillArg), removal, at});
        QVERIFY(helper.waitForStarted(10000));
        QVERIFY(helper.waitForFinished(120000));
        const QList<QByteArray> lines = helper.readAllStandardOutput().split('\n');
        const QString root = QString::fromLocal8Bit(lines.value(0));
        const QString source = QString::fromLocal8Bit(lines.value(1));
        QVERIFY2(!root.isEmpty() && QFileInfo(root).isDir(), lines.value(0).constData());
        // The helper's folders outlive it.
        const auto removeFolders = qScopeGuard([&] {
            PhotoLibraryService::instance()._resetForTesting();
            QDir(root).removeRecursively();
            if (!source.isEmpty()) QDir(source).removeRecursively();
        });
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(lines.value(2), QByteArray());

        // The next start: the dead helper's lock is taken over, and a sync's clean-up runs.
        runTask(DatabaseService::instance().configure(root));
        PhotoLibraryService::instance().configure(root);
        runTask(RawSyncService::cleanUpRemovedCopies());
        QStringList recorded;
        for (const CatchPtr& record : runTask(DatabaseService::instance().getAllCatches())) recorded.append(record->imagePaths);
        for (const PendingPhotoPtr& photo : runTask(DatabaseService::instance().getAllPendingPhotos())) recorded.append(photo->imagePath);
        recorded.sort();
        QStringList inLibrary;
        for (const QString& file : filesBelow(root + QStringLiteral("/Tarnwick/photos"))) inLibrary.append(QStringLiteral("photos/") + file);
        QCOMPARE(inLibrary, recorded);
        QCOMPARE(filesBelow(root + QStringLiteral("/Tarnwick/.removed")), QStringList());
    }
};

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], kKillArg) == 0) return removeAndBeKilled(argc, argv);
    QCoreApplication app(argc, argv);
    TestRemovalKills test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_removal_kills.moc"
