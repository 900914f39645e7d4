#pragma once
// One process per library. Whoever configures a library first takes its lock file
// ("Tarnwick/.library-lock": the owner's process id, program and host, through QLockFile) and
// every library-bound service of this process shares it; the file goes when the last of them
// leaves the library. Another process that finds the lock held touches nothing of the library.
// A lock is taken over only when it is proven stale (its owner is not running, or it names no
// owner and is older than a starting window needs to write itself in), and only through
// QLockFile's own removal, which fails while a live holder has the file locked. What is no file at
// all (a folder, a link) is never taken for a lock: it is named, with what to do. (The venue runs'
// SyncLock, "Tarnwick/.lock", is a different thing, defined by its age.)

#include "exceptions/exceptions.h"

#include <QLockFile>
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
    // a live process (or one that cannot be told dead) holds it; LibraryHeldElsewhereError when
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

private:
    LibraryLock(QString key, QString path);
    // Remembers which file on disk is the one this process made.
    void noteIdentity();
    bool stillOnDisk() const;
    // Why the library is no longer this process's, or none when it is (taken again if it can be).
    std::optional<QString> lostBecause();
    // Closes the handle of a lock file that is no longer at its name, without QLockFile's removal
    // by name (which would remove whatever stands there now).
    void letGoOfHandle();

    QString m_key;
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // Set once another process was found holding the library.
    std::optional<QString> m_lost;
};

} // namespace tarnwick
