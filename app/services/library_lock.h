#pragma once
// One process per library. Whoever configures a library first takes its lock file
// ("Tarnwick/.library-lock": the owner's process id, program and host, through QLockFile) and
// every library-bound service of this process shares it; the file goes when the last of them
// leaves the library. Another process that finds the lock held touches nothing of the library.
// A lock is taken over only when it is proven stale, and only through QLockFile's own removal,
// which fails while a live holder has the file locked. (The venue runs' SyncLock, "Tarnwick/.lock",
// is a different thing, defined by its age.)

#include "exceptions/exceptions.h"

#include <QLockFile>
#include <QString>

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
    // This process's share of the library's lock, or null when it does not hold it.
    static std::shared_ptr<LibraryLock> held(const QString& root);

    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    const QString& filePath() const { return m_path; }

private:
    LibraryLock(QString key, QString path);

    QString m_key;
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
};

} // namespace tarnwick
