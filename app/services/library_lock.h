#pragma once
// One process per library. Whoever configures a library first takes its lock file
// ("Tarnwick/.library-lock": the owner's process id, program and host, one a line, as QLockFile
// writes them) and every library-bound service of this process shares it; the file goes when the
// last of them leaves the library. The file is made new (never through a link) and kept locked
// (flock) on a descriptor this process holds for as long as it has the library; the system lets
// go of that lock when the process dies. Another process that finds the lock held touches nothing
// of the library. A lock is taken over only when it is proven stale (its owner is not running, or
// it names no owner and its time is further from now than a starting window needs to write itself
// in), and only by removing it while holding its lock, which fails while a live holder has it.
// What is no file at all (a folder, a link) is never taken for a lock: it is named, with what to
// do. (The venue runs' SyncLock, "Tarnwick/.lock", is a different thing, defined by its age.)

#include "exceptions/exceptions.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// The library is held by another running process. Its text is what the screens show.
class LibraryInUseError : public StateError {
public:
    LibraryInUseError();
    QString text() const override;

protected:
    explicit LibraryInUseError(QString message);
};

// The library's lock file names no owner (empty, junk) and is younger than a starting window
// needs to write itself in: a window starting this very moment, or what a crash left while it
// took the lock. No window is claimed; the library may be asked for again after retryInMs().
class LibraryLockUnnamedError : public LibraryInUseError {
public:
    explicit LibraryLockUnnamedError(qint64 retryInMs);
    qint64 retryInMs() const { return m_retryInMs; }

private:
    qint64 m_retryInMs;
};

// The library is held by Tarnwick on another computer (a library in a synced or network folder).
// Such a lock is never taken over unasked: the angler may open the library anyway.
class LibraryHeldElsewhereError : public LibraryInUseError {
public:
    explicit LibraryHeldElsewhereError(QString host);
    const QString& host() const { return m_host; }

private:
    QString m_host;
};

// The library's lock file cannot be written because of the disk or the folder (full, read-only,
// not writable): the library cannot be opened until that changes. errorCode() is the system's
// error number.
class LibraryNotWritableError : public FileSystemError {
public:
    LibraryNotWritableError(QString message, int errorCode) : FileSystemError(std::move(message)), m_errorCode(errorCode) {}
    int errorCode() const { return m_errorCode; }
    // "the disk is full", "the disk is read-only", "the folder is not writable"; none for another cause.
    std::optional<QString> reason() const;
    // What to do about it: free space, or make the folder writable or choose another.
    QString advice() const;

private:
    int m_errorCode;
};

// Something that is no lock file stands where the library's lock file belongs (a folder, a link,
// a device file): nobody can take the library until it is removed. reason() and advice() are what
// the library gate says; the text names the whole path.
class LibraryLockBlockedError : public FileSystemError {
public:
    LibraryLockBlockedError(QString path, QString kind);
    // "its lock file, Tarnwick/.library-lock, is a folder"
    QString reason() const;
    // "Remove that folder, then try again."
    QString advice() const;

private:
    QString m_kind;
};

// This process's lock file was removed or replaced meanwhile (by hand, by a file-sync tool) and
// another process holds the library now, or something that is no lock file stands in its place:
// this one stops writing to it. Its text is what the screens show.
class LibraryLostError : public LibraryInUseError {
public:
    LibraryLostError();
    explicit LibraryLostError(QString message);
};

class LibraryLock {
public:
    static constexpr const char* kFileName = ".library-lock";

    // This process's share of the library's lock: taken when nothing in this process holds it yet
    // (the application folder is made first), else the share already held. LibraryInUseError when
    // a live process (or one that cannot be told dead) holds it, LibraryLockUnnamedError when its
    // file names no owner yet; LibraryHeldElsewhereError when
    // Tarnwick on another computer does, unless `takeOverFrom` names that computer (the angler
    // chose to open the library anyway); FileSystemError when the folder or the lock file cannot
    // be written.
    static std::shared_ptr<LibraryLock> acquire(const QString& root,
                                                const std::optional<QString>& takeOverFrom = std::nullopt);
    // This process's share of the library's lock, or null when it does not hold it (as far as
    // this process knows: the file itself is not looked at).
    static std::shared_ptr<LibraryLock> held(const QString& root);
    // The share, only while the lock file on disk is still this process's: before anything
    // destructive, and before a run's writes. A lock file that was removed, or replaced by a stale
    // one, is taken again (and a warning says so); null when another process holds it now, or
    // something that is no lock file stands at its name.
    static std::shared_ptr<LibraryLock> confirm(const QString& root);
    // confirm, or LibraryLostError (none while the library folder itself is gone: the writes
    // that follow fail on their own).
    static std::shared_ptr<LibraryLock> ensureConfirmed(const QString& root);

    // The same check for this share: nothing while the lock file on disk is still this process's
    // (or was taken again, or the library folder itself is gone), else LibraryLostError saying
    // why. Once another process was found holding the library this process never takes it again
    // unasked: what it knew of the library (the Undos it offers) may no longer hold.
    void ensureHeld();
    // A guard for the library's databases: runs ensureHeld before each write while the share lives.
    static std::function<void()> writeGuard(const std::shared_ptr<LibraryLock>& lock);

    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    const QString& filePath() const { return m_path; }

    // Called right after a lock file is made, before it is locked and names its owner: tests end
    // the process there, as a crash would.
    static void _setCreatedHookForTesting(std::function<void()> hook);
    // Called once a lock file that stands at the name is judged stale, before it is removed:
    // tests let another window take it over there first.
    static void _setJudgedStaleHookForTesting(std::function<void()> hook);

private:
    LibraryLock(QString key, QString path);
    // Keeps the descriptor of the lock file this process made (closing one held before) and
    // remembers which file on disk it is.
    void holdFile(int fd);
    bool stillOnDisk() const;
    // Why the library is no longer this process's, or none when it is (taken again if it can be).
    std::optional<QString> lostBecause();
    // Closes this process's descriptor, which lets go of its lock; the name is not touched.
    void closeHandle();

    QString m_key;
    QString m_path;
    int m_fd = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // Set once another process was found holding the library.
    std::optional<QString> m_lost;
};

} // namespace tarnwick
