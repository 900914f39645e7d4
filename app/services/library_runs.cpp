/*
 * Keeps the folder change apart from runs, and writers apart from each other, through process-wide
 * state. LibraryRun and LibrarySwitch check the run count and the switching flag in their
 * constructors, throw when the other side is active, and undo their mark on destruction.
 * LibraryTurn queues writers on one gate and refreshes registered holders before handing over the
 * turn. The counters and flags are plain variables without locking, so all of this must run on one
 * thread.
 */
#include "services/library_runs.h"

#include "services/database_service.h"
#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "utils/log.h"

#include <QTimer>

#include <algorithm>
#include <list>
#include <memory>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("LibraryRuns");

// A count, not a flag, because runs may overlap; the folder change is refused until it is back to
// 0.
int g_runs = 0;
bool g_switching = false;

// How long an action of the angler waits for a run's step before the screen says so.
constexpr int kWaitNoticeMs = 400;

AsyncGate& turnGate() {
    static AsyncGate gate;
    return gate;
}
quint64 g_changes = 0;
std::function<void()>& waitNotice() {
    static std::function<void()> notice;
    return notice;
}
std::list<LibraryTurn::Reloader*>& reloaders() {
    static std::list<LibraryTurn::Reloader*> list;
    return list;
}

} // namespace

QString LibrarySwitch::runInProgressText() {
    return QStringLiteral("An import is still running. Change the library folder once it has finished.");
}

LibraryRun::LibraryRun() {
    if (g_switching) {
        Log::warn(kTag, QStringLiteral("Refused to start an import while the library folder is being changed"));
        throw LibraryBusyError(QStringLiteral("The library folder is being changed. Start the import again once it has changed."));
    }
    // Read before the count goes up: a constructor that throws gets no destructor call, so nothing
    // would lower the count again.
    m_root = PhotoLibraryService::instance().root();
    ++g_runs;
}

LibraryRun::~LibraryRun() { --g_runs; }

bool LibraryRun::anyInProgress() { return g_runs > 0; }

LibrarySwitch::LibrarySwitch() {
    if (g_runs > 0) {
        Log::warn(kTag, QStringLiteral("Refused to change the library folder while an import runs"));
        throw LibraryBusyError(runInProgressText());
    }
    if (g_switching) throw LibraryBusyError(QStringLiteral("The library folder is already being changed."));
    g_switching = true;
}

LibrarySwitch::~LibrarySwitch() { g_switching = false; }

LibraryTurn::Reloader::Reloader(std::function<QCoro::Task<void>()> reloadHolders) : reload(std::move(reloadHolders)) {
    reloaders().push_back(this);
}

LibraryTurn::Reloader::~Reloader() { reloaders().remove(this); }

QCoro::Task<LibraryTurn> LibraryTurn::take() {
    AsyncGate& gate = turnGate();
    std::unique_ptr<QTimer> notice;
    if (gate.isHeld() && LibraryRun::anyInProgress() && waitNotice()) {
        // Only a wait that lasts is said: most steps of a run end within a moment.
        notice = std::make_unique<QTimer>();
        notice->setSingleShot(true);
        QObject::connect(notice.get(), &QTimer::timeout, [] {
            // Checked again because the notice may have been cleared while the timer ran.
            if (waitNotice()) waitNotice()();
        });
        notice->start(kWaitNoticeMs);
    }
    AsyncGate::Pass pass = co_await gate.enter();
    notice.reset();
    // From here the turn owns the pass, so a reload that throws still frees the gate.
    LibraryTurn turn(std::move(pass));
    // Another process may have had the library meanwhile (its lock file removed, then this
    // window took it again): what the holders listed no longer tells what the journal holds.
    if (DatabaseService::instance().journalChangedElsewhere()) {
        ++g_changes;
        Log::warn(kTag, QStringLiteral("The journal was written by another process; reloading it before the next change"));
        // A copy, since holders may come or go during each co_await; the search in the live list
        // skips those already destroyed.
        const std::list<Reloader*> now = reloaders();
        for (Reloader* reloader : now) {
            const std::list<Reloader*>& live = reloaders();
            if (std::find(live.begin(), live.end(), reloader) == live.end()) continue;
            // Copied so the callable outlives its Reloader if that is destroyed while the reload
            // is suspended.
            std::function<QCoro::Task<void>()> reload = reloader->reload;
            co_await reload();
        }
    }
    co_return turn;
}

// A moved-from optional still holds a value; without the reset the old object would count a second
// ended turn.
LibraryTurn::LibraryTurn(LibraryTurn&& other) noexcept : m_pass(std::move(other.m_pass)) { other.m_pass.reset(); }

LibraryTurn::~LibraryTurn() { release(); }

void LibraryTurn::release() {
    if (!m_pass) return;
    m_pass.reset();
    ++g_changes;
}

quint64 LibraryTurn::changes() { return g_changes; }

void LibraryTurn::setWaitNotice(std::function<void()> notice) { waitNotice() = std::move(notice); }

QString LibraryTurn::waitText() {
    return QStringLiteral("Waiting for the import to finish its current photo\u2026");
}

// The error must not be null, as rethrowing a null exception_ptr is undefined. An unwritable
// library without a known reason falls through to the general text.
QString libraryFailureText(const std::exception_ptr& error, const QString& prefix) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryBusyError& busy) {
        return busy.text();
    } catch (const LibraryNotWritableError& refused) {
        if (const std::optional<QString> reason = refused.reason()) return prefix + *reason + QStringLiteral(". ") + refused.advice();
    } catch (...) {
    }
    return prefix + errorText(error);
}

} // namespace tarnwick
