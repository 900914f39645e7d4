#pragma once
// The runs that write into the library (a folder sync, a photo import) and the one change of
// library folder they must not meet: a run started in one library would otherwise go on writing
// its copies, catches and trips into the next. So the folder is not changed while a run is in
// progress, and no run starts while it is being changed.

#include "core/async/async_gate.h"
#include "exceptions/exceptions.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tarnwick {

// The library folder cannot be changed now, or a run cannot start now. Its text is what the
// screens show.
class LibraryBusyError : public StateError {
public:
    explicit LibraryBusyError(QString message) : StateError(std::move(message)) {}
    QString text() const override { return message(); }
};

// What a screen says when changing the library failed: the busy library's own text (a run is in
// progress), else `prefix` and why, so the settings page and the setup wizard say it alike.
QString libraryFailureText(const std::exception_ptr& error, const QString& prefix);

// Held by a run for its whole life: from before its first write to after its last.
class LibraryRun {
public:
    // LibraryBusyError while the library folder is being changed.
    LibraryRun();
    ~LibraryRun();
    LibraryRun(const LibraryRun&) = delete;
    LibraryRun& operator=(const LibraryRun&) = delete;

    // The library the run started in (none when no library was configured).
    const std::optional<QString>& root() const { return m_root; }

    static bool anyInProgress();

private:
    std::optional<QString> m_root;
};

// Held by the one change of library folder while it runs.
class LibrarySwitch {
public:
    // LibraryBusyError while a run is in progress (or another change runs).
    LibrarySwitch();
    ~LibrarySwitch();
    LibrarySwitch(const LibrarySwitch&) = delete;
    LibrarySwitch& operator=(const LibrarySwitch&) = delete;

    // What the screens say when the folder cannot be changed because a run is in progress.
    static QString runInProgressText();
};

// One writer at a time for the library's catches, pending photos and copies. A run decides each
// step (is this photo known, which catch holds it, may this kept copy be named again) and writes
// it inside one turn; the angler's changes (a delete, an Undo, an edit, a placing, Clear All
// Data) take theirs between the run's steps. So a step never decides from a journal that
// changed under it, and a run that held no turn meanwhile knows that its own picture still holds.
class LibraryTurn {
public:
    // Waits for the turn. When it must wait while a run is in progress, the wait notice (if set)
    // is told once the wait outlasts a moment, so the screen can say why nothing happens yet.
    // Before the turn is handed over, a journal that another process wrote since this one last
    // looked is reloaded into the holders.
    static QCoro::Task<LibraryTurn> take();

    LibraryTurn(LibraryTurn&& other) noexcept;
    LibraryTurn& operator=(LibraryTurn&&) = delete;
    LibraryTurn(const LibraryTurn&) = delete;
    ~LibraryTurn();
    // Ends the turn before the object goes (a run that goes on with work of its own).
    void release();

    // Counts the turns that ended (and the journal changes found from elsewhere): a run that
    // remembers the count after its own turn knows, at its next one, whether anyone else wrote.
    static quint64 changes();

    // What the screen is told while an action of the angler waits for a run's step.
    static void setWaitNotice(std::function<void()> notice);
    static QString waitText();

    // Reloads the holders of one root container when the journal was written by another process:
    // registered while the holder lives.
    class Reloader {
    public:
        explicit Reloader(std::function<QCoro::Task<void>()> reload);
        ~Reloader();
        Reloader(const Reloader&) = delete;
        Reloader& operator=(const Reloader&) = delete;
        std::function<QCoro::Task<void>()> reload;
    };

private:
    explicit LibraryTurn(AsyncGate::Pass pass) : m_pass(std::move(pass)) {}
    std::optional<AsyncGate::Pass> m_pass;
};

} // namespace tarnwick
