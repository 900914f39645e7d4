// A seeded random walk over what the angler does to the library: sync a folder, pick photos
// (pending or placed), place a pending photo, delete a catch or a pending photo, edit a catch,
// Undo a delete of this run, Clear All Data, restart, a sync or photo import in a child
// process killed with SIGKILL at a random moment, and one of the angler's steps (an Undo, a
// delete, an edit, a placing, Pick Photos) started while a sync or Pick Photos runs, at one of
// the run's journal steps. After every step: each record's file is in
// the library, no photo is named by two records or copied twice, no two catches share an
// identifier, no photo is held under two copies, the holders' lists are the journal's, and an
// Undo that said nothing brought its catch back as it was. At the end of each sequence, after a restart and one more import, the
// library holds exactly the files the journal names. Prints the sequences that held and the
// first faults of those that did not. Not a test: it runs for minutes.
//
//   bench_library_walk [--seeds N] [--first S] [--steps N] [--no-kills] [--no-during] [--verbose]

#include "core/http/service_config.h"
#include "core/state/provider_container.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "providers/catch_import_service.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/raw_sync_service.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_import_page.h"
#include "support/fake_platform.h"
#include "support/import_fixture.h"
#include "support/journal_step_gate.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "widgets/record_changes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

using namespace tarnwick;

namespace {

// Pulls the stream to its end and drops the progress values, since the walk judges only what the
// sync leaves behind. The generator is taken by value, so the coroutine owns it across its
// suspensions.
QCoro::Task<void> drain(QCoro::AsyncGenerator<SyncProgress> stream) {
    auto it = co_await stream.begin();
    while (it != stream.end()) co_await ++it;
}

// The angler picks these files, once.
std::shared_ptr<platform::ImagePicker> picking(const QStringList& files) {
    auto picker = std::make_shared<ScriptedImagePicker>();
    picker->answers.push_back(files);
    return picker;
}

// Drops Qt's messages below fatal, so the output stays readable over hundreds of sequences. A
// fatal one is printed before the abort.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

// The child: one import into the library, until it ends or is killed.
//   --child ROOT sync FOLDER | --child ROOT pick pending|placed FILE...
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QString root = QString::fromLocal8Bit(argv[2]);
    const QByteArray op = argv[3];
    FakePlatform platform;
    // Points the service at a port on this machine, so the child's requests don't go out to the
    // real one.
    ServiceConfig::setServiceOrigin(QUrl(QStringLiteral("http://127.0.0.1:9")));
    runTask(DatabaseService::instance().configure(root));
    PhotoLibraryService::instance().configure(root);
    ProviderContainer state;
    CatchNotifier& catches = state.notifier(catchProvider);
    PendingPhotoNotifier& pending = state.notifier(pendingPhotoProvider);
    FishingTripNotifier& trips = state.notifier(fishingTripProvider);
    // Both lists are loaded before "ready" is printed. The parent starts its random delay at that
    // line, so a kill lands in the import and not in the start-up.
    runTask(catches.loadCatches());
    runTask(pending.loadPendingPhotos());
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush the line would stay in the child and the
    // parent would wait for it in vain.
    std::fflush(stdout);
    try {
        if (op == "sync") {
            runTask(drain(RawSyncService::sync(catches, QString::fromLocal8Bit(argv[4]), &pending, &trips)),
                    std::chrono::minutes(2));
        } else {
            QStringList files;
            // The files begin at argv[5], after --child, the root, the operation and the word
            // pending or placed. killedImport builds its argument list in this order, so the two
            // must change together.
            for (int i = 5; i < argc; ++i) files.append(QString::fromLocal8Bit(argv[i]));
            platform::services().imagePicker = picking(files);
            FakeImportPage page(state);
            const bool placed = std::strcmp(argv[4], "placed") == 0;
            page.answers = {placed};
            page.pickedLocation = GeoPoint{53.4, -7.4};
            runTask(importCatchPhoto(page), std::chrono::minutes(2));
        }
    } catch (const std::exception& error) {
        // The parent searches the child's output for "failed:" and records a fault when it finds
        // it, so this wording is part of the protocol between the two.
        std::printf("failed: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Runs the event loop until `done` holds or a minute has gone by (then false).
template <typename Done>
bool loopUntil(Done done) {
    QDeadlineTimer deadline(60000);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running an event, and one met in the last pass still counts.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// What the angler can choose from: a sync takes one of the folders, while a pick draws from the
// files of all the folders together.
struct Pool {
    QStringList folders;
    QStringList files;
};

// Writes nine files into three folders. The L photos carry a location and the P photos have none.
// L1, L2 and L4 share one place within two minutes but are split between f1 and f3, so photos of
// one moment can arrive through different imports.
Pool writePool(ImportFixture& world) {
    const GeoPoint lough{53.0, -7.0};
    Pool pool;
    const QString l1 = world.photo("f1/L1.jpg", {lough, DateTime::local(2024, 4, 1, 10)}, 1);
    world.photo("f1/L2.jpg", {lough, DateTime::local(2024, 4, 1, 10, 1)}, 2);
    const QString p1 = world.photo("f1/P1.jpg", {std::nullopt, DateTime::local(2024, 4, 2, 9)}, 3);
    world.photo("f2/L3.jpg", {GeoPoint{54.0, -8.0}, DateTime::local(2024, 4, 5, 12)}, 4);
    world.photo("f2/P2.jpg", {std::nullopt, DateTime::local(2024, 4, 5, 13)}, 5);
    // The same bytes under another name in another folder, as with P1 further down. These give the
    // checks a chance to see one photo held under two copies.
    QFile::copy(l1, world.sourceFile("f2/L1 (1).jpg"));
    world.photo("f3/L4.jpg", {lough, DateTime::local(2024, 4, 1, 10, 2)}, 6);
    QFile::copy(p1, world.sourceFile("f3/P1 copy.jpg"));
    world.photo("f3/L5.jpg", {GeoPoint{55.0, -9.0}, DateTime::local(2024, 4, 7, 8)}, 7);
    for (const char* folder : {"f1", "f2", "f3"}) {
        pool.folders.append(world.sourceFile(QString::fromLatin1(folder)));
        // The folders are listed after the copies were made, so the duplicates are among the files
        // to pick. Only the names come back, hence the path is put together again.
        for (const QString& name : QDir(world.sourceFile(QString::fromLatin1(folder))).entryList(QDir::Files)) {
            pool.files.append(world.sourceFile(QString::fromLatin1(folder) + QLatin1Char('/') + name));
        }
    }
    return pool;
}

// The catch the angler makes of a pending photo by placing it on the map.
CatchPtr placedCatchFor(const PendingPhoto& photo) {
    auto record = std::make_shared<Catch>();
    record->title = QStringLiteral("Placed");
    record->species = QStringLiteral("Pike");
    record->latitude = 53.5;
    record->longitude = -7.5;
    // A pending photo may have no date, and the catch then gets a fixed one, so the record doesn't
    // depend on the clock.
    record->date = photo.date.value_or(DateTime::local(2024, 4, 2, 9));
    // The catch names the file the pending photo already has in the library, so placing it moves
    // the claim on that file from one record to the other.
    record->imagePaths = {photo.imagePath};
    return record;
}

// One sequence, drawn from one seed. Choices go through m_random, so adding, removing or moving a
// draw changes what a given seed does from that point on. Faults, trace and counters are not
// reset, so an object serves for a single run().
class Walk {
public:
    Walk(unsigned seed, int steps, bool kills, bool during, bool verbose, const QString& program)
        : m_random(seed), m_steps(steps), m_kills(kills), m_during(during), m_verbose(verbose), m_program(program) {}

    // The faults found, or none when the sequence held.
    QStringList run() {
        ImportFixture world;
        m_world = &world;
        m_window = std::make_shared<RecordingWindow>();
        // Snack bars shown from here on are collected in m_window, which is where judgeUndo learns
        // whether an Undo was refused.
        setWindowServices(m_window);
        m_pool = writePool(world);
        world.restart();
        // The sequence stops at the first step with a fault, as later steps would only repeat or
        // blur it. The step joins the trace before it is checked, so the last entry of a failed
        // trace is the one that broke.
        for (int step = 0; step < m_steps && m_faults.isEmpty(); ++step) {
            const QString done = oneStep();
            m_trace.append(done);
            check(done);
        }
        if (m_faults.isEmpty()) {
            // Settled: no Undo on offer, an import's recovery and clean-up have run.
            world.restart();
            m_trace.append(QStringLiteral("settle"));
            pick({m_pool.files.first()}, false);
            check(QStringLiteral("settle"));
            // The checks after the steps look from the records to their files, and this one looks
            // the other way. With a, b and c in the library and a and b in the journal, c is
            // reported. It waits until now because an Undo may still need such a file before the
            // restart.
            if (m_faults.isEmpty() && world.libraryPhotos() != world.recordedPaths()) {
                QStringList left = world.libraryPhotos();
                for (const QString& path : world.recordedPaths()) left.removeAll(path);
                m_faults.append(QStringLiteral("left for ever: ") + left.join(QStringLiteral(", ")));
            }
        }
        setWindowServices(nullptr);
        // The fixture is a local of this function, so the pointer must not outlive it.
        m_world = nullptr;
        return m_faults;
    }
    QStringList trace() const { return m_trace; }
    int kills() const { return m_killCount; }
    int undos() const { return m_undos; }
    int refusedUndos() const { return m_refusedUndos; }
    int duringRuns() const { return m_duringRuns; }

private:
    // Gives 0 to n - 1, so n must be at least 1. Callers that draw from a list of records return
    // or choose another action when it is empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QString oneStep() {
        ImportFixture& world = *m_world;
        // The weights add up to 25, so "during" comes up in 4 steps of 25. A roll of 7 passes sync
        // (7 - 3 = 4) and pick (4 - 3 = 1) and lands on place, as 1 is below its weight of 2.
        static const QList<QPair<QString, int>> weights{{"sync", 3}, {"pick", 3},   {"place", 2},   {"delete", 3},
                                                        {"delete pending", 1}, {"edit", 2}, {"undo", 3},
                                                        {"clear", 1}, {"restart", 1}, {"kill", 2},
                                                        {"during", 4}};
        int total = 0;
        for (const auto& [name, weight] : weights) total += weight;
        int roll = below(total);
        QString op;
        for (const auto& [name, weight] : weights) {
            if (roll < weight) {
                op = name;
                break;
            }
            roll -= weight;
        }
        // These are copies of the lists, so a choice made from them stays valid while the step
        // changes the notifiers' own state.
        const QList<CatchPtr> catches = *world.catches().state();
        const QList<PendingPhotoPtr> pending = *world.pendingPhotos().state();
        try {
            if (op == QLatin1String("sync")) {
                const QString folder = m_pool.folders.at(below(int(m_pool.folders.size())));
                runTask(drain(RawSyncService::sync(world.catches(), folder, &world.pendingPhotos(), &world.trips())));
                return QStringLiteral("sync ") + QFileInfo(folder).fileName();
            }
            if (op == QLatin1String("pick")) {
                QStringList files;
                // Draws one to four files with repeats allowed and then drops the repeats, so a
                // pick of three draws can end up with a single file.
                for (int i = 0, n = 1 + below(4); i < n; ++i) files.append(m_pool.files.at(below(int(m_pool.files.size()))));
                files.removeDuplicates();
                const bool placed = below(3) == 0;
                pick(files, placed);
                QStringList names;
                for (const QString& file : files) names.append(QFileInfo(file).fileName());
                return QStringLiteral("pick ") + names.join(QLatin1Char(',')) + (placed ? QStringLiteral(" placed") : QString());
            }
            if (op == QLatin1String("place")) {
                // A step with nothing to act on still uses up a turn and is checked like the
                // others.
                if (pending.isEmpty()) return QStringLiteral("place (none)");
                const PendingPhotoPtr photo = pending.at(below(int(pending.size())));
                const CatchPtr record = placedCatchFor(*photo);
                try {
                    runTask(world.catches().placePendingPhoto(record, photo->id));
                } catch (const PlacementRefusedError& refused) {
                    return QStringLiteral("place refused: ") + refused.text();
                }
                return QStringLiteral("place ") + photo->id.left(8);
            }
            if (op == QLatin1String("delete")) {
                if (catches.isEmpty()) return QStringLiteral("delete (none)");
                const CatchPtr record = catches.at(below(int(catches.size())));
                runTask(world.catches().removeCatch(record->id));
                // Kept as it was before the delete, for judgeUndo to compare with what comes back.
                // It is added after the removal has gone through, so a delete that throws puts
                // nothing on offer.
                m_undoable.append(record);
                return QStringLiteral("delete ") + record->id.left(8);
            }
            if (op == QLatin1String("delete pending")) {
                if (pending.isEmpty()) return QStringLiteral("delete pending (none)");
                const PendingPhotoPtr photo = pending.at(below(int(pending.size())));
                runTask(world.pendingPhotos().removePendingPhoto(photo->id));
                return QStringLiteral("delete pending ") + photo->id.left(8);
            }
            if (op == QLatin1String("edit")) {
                if (catches.isEmpty()) return QStringLiteral("edit (none)");
                const QString id = catches.at(below(int(catches.size())))->id;
                const double weight = 1200.0 + below(100);
                // The change is handed over as a function on the stored catch, not as a finished
                // record, so it touches species and weight and leaves the photos alone.
                const std::function<void(Catch&)> change = [weight](Catch& stored) {
                    stored.species = QStringLiteral("Perch");
                    stored.weightGrams = weight;
                };
                runTask(world.catches().editCatch(id, change));
                return QStringLiteral("edit ") + id.left(8);
            }
            if (op == QLatin1String("undo")) {
                if (m_undoable.isEmpty()) return QStringLiteral("undo (none)");
                // Takes any earlier delete, not just the latest, and removes it from the list, so
                // each delete is undone at most once.
                const CatchPtr record = m_undoable.takeAt(below(int(m_undoable.size())));
                // Old texts must go first, because judgeUndo reads anything in this list as the
                // answer of the Undo that follows.
                m_window->snacks.clear();
                runTask(restoreRecords(&world.state(), nullptr, {record}, QStringLiteral("Walk"), QStringLiteral("Undid"),
                                       QStringLiteral("Undo failed")));
                return judgeUndo(record, false);
            }
            if (op == QLatin1String("clear")) {
                // This empties the journal without going through the notifiers, so the three lists
                // are loaded again afterwards, or check would find them out of step. m_undoable is
                // kept, so a later Undo can meet a cleared journal.
                runTask(DatabaseService::instance().clearAll());
                runTask(world.catches().loadCatches());
                runTask(world.pendingPhotos().loadPendingPhotos());
                runTask(world.trips().loadTrips());
                return QStringLiteral("clear all");
            }
            if (op == QLatin1String("restart")) {
                restart();
                return QStringLiteral("restart");
            }
            if (op == QLatin1String("during")) {
                // The option is looked at after the roll and skips the draws inside duringRun, so
                // a seed run with --no-during takes a different course from here on.
                if (!m_during) return QStringLiteral("during (off)");
                return duringRun();
            }
            if (!m_kills) return QStringLiteral("kill (off)");
            return killedImport();
        } catch (const std::exception& error) {
            m_faults.append(op + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
            return op + QStringLiteral(" failed");
        }
    }

    // What an Undo said or did: a refusal it may give, or its catch back as it was (with any
    // photo a run that went meanwhile added to it).
    QString judgeUndo(const CatchPtr& record, bool runWent) {
        ++m_undos;
        if (!m_window->snacks.isEmpty()) {
            ++m_refusedUndos;
            // Nothing in this walk removes a copy an Undo still needs: its photos are never gone.
            static const QStringList said{QStringLiteral("Could not undo: its photos belong to another catch now"),
                                          QStringLiteral("Could not undo: another catch has taken its place")};
            // A refusal has to be one of these two texts. Any other message means that the Undo
            // failed for a reason this walk can't bring about, and counts as a fault.
            if (!said.contains(m_window->snacks.first())) m_faults.append(QStringLiteral("undo said ") + m_window->snacks.first());
            return QStringLiteral("undo refused ") + record->id.left(8) + QStringLiteral(": ") + m_window->snacks.first();
        }
        CatchPtr back;
        // Reads the journal itself, not the notifier's list, so the catch must really have been
        // stored again.
        for (const CatchPtr& stored : m_world->storedCatches()) {
            if (stored->id == record->id) back = stored;
        }
        // With no run going, the paths must match exactly, order included. After a run, extra
        // paths are accepted: a record with a and b may come back as a, b and c, but not as a and
        // c. When nothing came back, photos is already false and the loop doesn't touch back.
        bool photos = back && (runWent || back->imagePaths == record->imagePaths);
        for (const QString& path : record->imagePaths) photos = photos && back->imagePaths.contains(path);
        if (!back || !photos || back->species != record->species || back->weightGrams != record->weightGrams) {
            m_faults.append(QStringLiteral("undo of ") + record->id + QStringLiteral(" said nothing but did not restore it"));
        }
        return QStringLiteral("undo ") + record->id.left(8);
    }

    QStringList someFiles() {
        QStringList files;
        for (int i = 0, n = 1 + below(4); i < n; ++i) files.append(m_pool.files.at(below(int(m_pool.files.size()))));
        files.removeDuplicates();
        return files;
    }

    // A sync or Pick Photos held at one of its journal steps, and one of the angler's steps
    // started right then on the lists as they are; both go to their end.
    QString duringRun() {
        ImportFixture& world = *m_world;
        ++m_duringRuns;
        // The run and the angler's step share this picker. The run's files are queued first and
        // the step's files later, so the order of the two push_back calls decides who gets which.
        auto picker = std::make_shared<ScriptedImagePicker>();
        platform::services().imagePicker = picker;
        const bool syncing = below(2) == 0;
        QString what;
        QString folder;
        FakeImportPage runPage(world.state());
        runPage.answers = {below(3) == 0};
        runPage.pickedLocation = GeoPoint{53.4, -7.4};
        if (syncing) {
            folder = m_pool.folders.at(below(int(m_pool.folders.size())));
            what = QStringLiteral("sync ") + QFileInfo(folder).fileName();
        } else {
            const QStringList files = someFiles();
            picker->answers.push_back(files);
            what = QStringLiteral("pick ") + QString::number(files.size());
        }
        // The actions are equally likely, but one that has nothing to work on, such as an Undo
        // with no delete on offer, falls through to a pick in the last branch below.
        static const QStringList actions{QStringLiteral("undo"), QStringLiteral("delete"), QStringLiteral("edit"),
                                         QStringLiteral("place"), QStringLiteral("pick"), QStringLiteral("delete pending")};
        const QString action = actions.at(below(int(actions.size())));
        const int step = 1 + below(4);
        FakeImportPage actionPage(world.state());
        actionPage.answers = {below(3) == 0};
        actionPage.pickedLocation = GeoPoint{53.6, -7.6};
        // The watched tasks report their end and their error through pointers to these two, so
        // they are declared before the tasks and outlive the task objects.
        Running running;
        Running acting;
        std::optional<QCoro::Task<void>> runTaskHeld;
        std::optional<QCoro::Task<void>> actionTask;
        CatchPtr undone;
        QString edited;
        double editedWeight = 0;
        QString said;
        m_window->snacks.clear();
        {
            // In place before the run starts, so that the run's journal steps are counted from the
            // first. The block around it ends the hold once both tasks are done, before the
            // results are judged.
            StepHold hold(step);
            if (syncing) {
                runTaskHeld.emplace(watched(drain(RawSyncService::sync(world.catches(), folder, &world.pendingPhotos(), &world.trips())),
                                            &running));
            } else {
                runTaskHeld.emplace(watchedPick(&runPage, &running));
            }
            // A short run can end before it reaches the chosen step, for instance when few photos
            // are new. Waiting for the hold alone would then time out, so its end counts too, and
            // the trace says "(ended)".
            if (!loopUntil([&] { return hold.holding || running.done; })) {
                m_faults.append(what + QStringLiteral(" hung"));
                return what + QStringLiteral(" hung");
            }
            // Read while the run is held, so the action is chosen from what the angler would see
            // at that moment, halfway through an import.
            const QList<CatchPtr> catches = *world.catches().state();
            const QList<PendingPhotoPtr> pending = *world.pendingPhotos().state();
            said = what + QStringLiteral(" at step ") + QString::number(step) + (running.done ? QStringLiteral(" (ended)") : QString()) +
                   QStringLiteral(", then ");
            if (action == QLatin1String("undo") && !m_undoable.isEmpty()) {
                undone = m_undoable.takeAt(below(int(m_undoable.size())));
                actionTask.emplace(watched(restoreRecords(&world.state(), nullptr, {undone}, QStringLiteral("Walk"),
                                                          QStringLiteral("Undid"), QStringLiteral("Undo failed")),
                                           &acting));
                said += QStringLiteral("undo ") + undone->id.left(8);
            } else if (action == QLatin1String("delete") && !catches.isEmpty()) {
                const CatchPtr record = catches.at(below(int(catches.size())));
                // Put on offer before the removal has finished, unlike in oneStep. Should the
                // delete fail, the error below becomes a fault and the sequence stops, so the
                // entry is not used.
                m_undoable.append(record);
                actionTask.emplace(watched(world.catches().removeCatch(record->id), &acting));
                said += QStringLiteral("delete ") + record->id.left(8);
            } else if (action == QLatin1String("edit") && !catches.isEmpty()) {
                edited = catches.at(below(int(catches.size())))->id;
                editedWeight = 1300.0 + below(100);
                const double weight = editedWeight;
                const std::function<void(Catch&)> change = [weight](Catch& stored) {
                    stored.species = QStringLiteral("Bream");
                    stored.weightGrams = weight;
                };
                actionTask.emplace(watched(world.catches().editCatch(edited, change), &acting));
                said += QStringLiteral("edit ") + edited.left(8);
            } else if (action == QLatin1String("place") && !pending.isEmpty()) {
                const PendingPhotoPtr photo = pending.at(below(int(pending.size())));
                const CatchPtr record = placedCatchFor(*photo);
                actionTask.emplace(watched(world.catches().placePendingPhoto(record, photo->id), &acting));
                said += QStringLiteral("place ") + photo->id.left(8);
            } else if (action == QLatin1String("delete pending") && !pending.isEmpty()) {
                const PendingPhotoPtr photo = pending.at(below(int(pending.size())));
                actionTask.emplace(watched(world.pendingPhotos().removePendingPhoto(photo->id), &acting));
                said += QStringLiteral("delete pending ") + photo->id.left(8);
            } else {
                const QStringList files = someFiles();
                picker->answers.push_back(files);
                actionTask.emplace(watchedPick(&actionPage, &acting));
                said += QStringLiteral("pick ") + QString::number(files.size());
            }
            // Opened after the action has been started, which is what makes the two overlap.
            // Opening it earlier could let the run end first and turn this into two plain steps in
            // a row.
            hold.gate.open();
            if (!loopUntil([&] { return running.done && acting.done; })) {
                m_faults.append(said + QStringLiteral(": hung"));
                return said + QStringLiteral(" hung");
            }
        }
        // Clean-ups may still be at work when both tasks have ended. Waiting for them gives the
        // checks a library that is no longer changing.
        UnrecordedCopies::_waitForCleanUpsForTesting();
        if (running.error) m_faults.append(said + QStringLiteral(": the run failed: ") + errorText(running.error));
        // The stored exception is rethrown to learn its type. A refused placing is accepted, as in
        // oneStep, and anything else is a fault. The run itself has no such allowance, so any
        // error of its own counts.
        if (acting.error) {
            bool refused = false;
            try {
                std::rethrow_exception(acting.error);
            } catch (const PlacementRefusedError&) {
                refused = true;
            } catch (...) {
            }
            if (!refused) m_faults.append(said + QStringLiteral(": failed: ") + errorText(acting.error));
        }
        if (undone) {
            // The snack bars of the imports come first; only the Undo's own text counts.
            QStringList undoSaid;
            for (const QString& text : std::as_const(m_window->snacks)) {
                if (text.startsWith(QStringLiteral("Could not undo"))) undoSaid.append(text);
            }
            // judgeUndo takes a non-empty list as a refusal, so the import's messages have to be
            // out of it before the call.
            m_window->snacks = undoSaid;
            said += QStringLiteral(": ") + judgeUndo(undone, true);
        }
        if (!edited.isEmpty()) {
            // The run may write to the same catch. Had it stored a copy read before the edit, the
            // old species or weight would be back, so both new values are looked for in the
            // journal.
            for (const CatchPtr& stored : world.storedCatches()) {
                if (stored->id != edited) continue;
                if (stored->species != QStringLiteral("Bream") || stored->weightGrams != editedWeight) {
                    m_faults.append(said + QStringLiteral(": the edit was lost"));
                }
            }
        }
        return said;
    }

    void pick(const QStringList& files, bool placed) {
        platform::services().imagePicker = picking(files);
        FakeImportPage page(m_world->state());
        page.answers = {placed};
        page.pickedLocation = GeoPoint{53.4, -7.4};
        runTask(importCatchPhoto(page));
    }

    void restart() {
        // The offers to undo belong to the window that made the deletes, so they end with it.
        // After this, files kept for an Undo have no claim on them.
        m_undoable.clear();
        m_world->restart();
    }

    // A sync or an import in another process, killed at a random moment (or let finish), then
    // this window starts again on the library.
    QString killedImport() {
        ImportFixture& world = *m_world;
        TempLibrary elsewhere;
        // Let go of the library so the child can take it.
        runTask(DatabaseService::instance().configure(elsewhere.root()));
        PhotoLibraryService::instance().configure(elsewhere.root());
        QStringList arguments{QStringLiteral("--child"), world.library.root()};
        QString what;
        if (below(2) == 0) {
            const QString folder = m_pool.folders.at(below(int(m_pool.folders.size())));
            arguments << QStringLiteral("sync") << folder;
            what = QStringLiteral("sync ") + QFileInfo(folder).fileName();
        } else {
            const bool placed = below(3) == 0;
            arguments << QStringLiteral("pick") << (placed ? QStringLiteral("placed") : QStringLiteral("pending"));
            QStringList files;
            for (int i = 0, n = 1 + below(4); i < n; ++i) files.append(m_pool.files.at(below(int(m_pool.files.size()))));
            files.removeDuplicates();
            arguments << files;
            what = QStringLiteral("pick ") + QString::number(files.size());
        }
        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(m_program, arguments);
        // Waits for the child's first full line, its "ready". The loop also ends when the child
        // exits or stays silent for ten seconds, so a child that fails to start can't hang the
        // walk.
        bool ready = child.waitForStarted(10000);
        while (ready && !child.canReadLine() && child.state() == QProcess::Running) ready = child.waitForReadyRead(10000);
        // Up to 79 ms after "ready". The delay comes from the seed, but how far the import gets in
        // that time depends on the machine, so a sequence with a kill may not repeat exactly.
        const int delayMs = below(80);
        // A child that finished within the delay is left as it is and not counted as killed. The
        // state is asked as well, so that the signal goes to a process that is still running.
        const bool killed = !child.waitForFinished(delayMs) && child.state() == QProcess::Running;
        if (killed) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            ++m_killCount;
        }
        // The child has to be gone before this process opens the library again, or two processes
        // would work on one journal. After a kill this returns quickly, otherwise the import gets
        // up to two minutes.
        child.waitForFinished(120000);
        const QByteArray said = child.readAllStandardOutput();
        // A killed child may have broken off anywhere, so its output is judged only when it was
        // left to finish.
        if (!killed && said.contains("failed:")) m_faults.append(QStringLiteral("child ") + what + QStringLiteral(": ") + QString::fromUtf8(said));
        runTask(DatabaseService::instance().configure(world.library.root()));
        PhotoLibraryService::instance().configure(world.library.root());
        // Starts again on what the child left on disk, which is where recovery from a broken
        // import is put to the test.
        restart();
        return QStringLiteral("child ") + what + (killed ? QStringLiteral(" killed after ") + QString::number(delayMs) + QStringLiteral(" ms")
                                                         : QStringLiteral(" finished"));
    }

    // Runs after each step and adds to the faults without throwing, so one step can report
    // several. The fixture checks files and records, and the rest compares the notifiers with the
    // journal.
    void check(const QString& step) {
        ImportFixture& world = *m_world;
        for (const QString& fault : world.holdingFaults()) m_faults.append(step + QStringLiteral(": ") + fault);
        QStringList listed;
        for (const CatchPtr& record : *world.catches().state()) listed.append(record->id);
        QStringList stored;
        for (const CatchPtr& record : world.storedCatches()) stored.append(record->id);
        // Only membership is compared, so both sides are sorted and a difference in order is no
        // fault. A catch listed but not stored, or stored but not listed, is.
        listed.sort();
        stored.sort();
        if (listed != stored) m_faults.append(step + QStringLiteral(": the catch list is not the journal's"));
        QStringList listedPending;
        for (const PendingPhotoPtr& photo : *world.pendingPhotos().state()) listedPending.append(photo->id);
        QStringList storedPending;
        for (const PendingPhotoPtr& photo : world.storedPendingPhotos()) storedPending.append(photo->id);
        listedPending.sort();
        storedPending.sort();
        if (listedPending != storedPending) m_faults.append(step + QStringLiteral(": the pending list is not the journal's"));
        if (m_verbose) std::printf("  %s\n", qPrintable(step));
    }

    std::mt19937 m_random;
    int m_steps;
    bool m_kills;
    bool m_during;
    bool m_verbose;
    QString m_program;
    ImportFixture* m_world = nullptr;
    std::shared_ptr<RecordingWindow> m_window;
    Pool m_pool;
    // Catches deleted since the last restart and not yet undone, each as it was when it was
    // deleted.
    QList<CatchPtr> m_undoable;
    QStringList m_faults;
    QStringList m_trace;
    int m_killCount = 0;
    int m_undos = 0;
    int m_refusedUndos = 0;
    int m_duringRuns = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Handled before anything else, because runChild creates its own QCoreApplication and a
    // process can have just one. The count makes sure that the root and the operation are there to
    // read.
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    int seeds = 200;
    int first = 1;
    int steps = 14;
    bool kills = true;
    bool during = true;
    bool verbose = false;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // An option with a value takes the next argument as well. If that is missing, the option
        // matches no branch and the default stays.
        if (arguments[i] == QLatin1String("--seeds") && i + 1 < arguments.size()) seeds = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--first") && i + 1 < arguments.size()) first = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--steps") && i + 1 < arguments.size()) steps = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--no-kills")) kills = false;
        else if (arguments[i] == QLatin1String("--no-during")) during = false;
        else if (arguments[i] == QLatin1String("--verbose")) verbose = true;
    }
    int held = 0;
    int killsDone = 0;
    int undos = 0;
    int refused = 0;
    int duringRuns = 0;
    for (int seed = first; seed < first + seeds; ++seed) {
        // Each seed gets a new Walk, so sequences don't affect one another and a failed one can be
        // run alone with --first and --seeds 1, given the same steps and switches. The path passed
        // on is this very program, which killedImport starts as the child.
        Walk walk(static_cast<unsigned>(seed), steps, kills, during, verbose, QCoreApplication::applicationFilePath());
        const QStringList faults = walk.run();
        killsDone += walk.kills();
        undos += walk.undos();
        refused += walk.refusedUndos();
        duringRuns += walk.duringRuns();
        if (faults.isEmpty()) {
            ++held;
            continue;
        }
        // Shows the first fault with the steps that led to it, and flushes, so that a long run
        // reports failures as they happen.
        std::printf("seed %d: %s\n    after: %s\n", seed, qPrintable(faults.first()), qPrintable(walk.trace().join(QStringLiteral(" | "))));
        std::fflush(stdout);
    }
    std::printf("%d of %d sequences held (%d steps each; %d children killed; %d Undos, %d refused; %d steps while a run "
                "went)\n",
                held, seeds, steps, killsDone, undos, refused, duringRuns);
    // The exit code is 0 when every sequence held, so a script can tell the outcome without
    // reading the text.
    return held == seeds ? 0 : 1;
}
