#pragma once
// The runs that write into the library (a folder sync, a photo import) and the one change of
// library folder they must not meet: a run started in one library would otherwise go on writing
// its copies, catches and trips into the next. So the folder is not changed while a run is in
// progress, and no run starts while it is being changed.

#include "exceptions/exceptions.h"

#include <QString>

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

} // namespace tarnwick
