#include "services/library_lock.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("LibraryLock");

// Writing the owner takes microseconds; a lock file that names no owner after this long (empty,
// junk, unreadable) is not a window starting up: a crash, a power cut or someone else left it.
constexpr qint64 kOwnerlessGraceMs = 10000;

// The libraries this process holds, by the real path of their application folder.
// Never destroyed: the services that hold shares are themselves static and may let go at exit.
QHash<QString, std::weak_ptr<LibraryLock>>& heldLocks() {
    static auto* locks = new QHash<QString, std::weak_ptr<LibraryLock>>();
    return *locks;
}

QString appFolderOf(const QString& root) { return root + QStringLiteral("/Tarnwick"); }

// Lock objects whose file left its name while they held it. Never destroyed (QLockFile's
// destructor removes whatever stands at the name now); their handles are closed.
std::vector<QLockFile*>& orphanedLockFiles() {
    static auto* files = new std::vector<QLockFile*>();
    return *files;
}

enum class NotAFile { folder, link, other };

// What stands at the lock file's name when it is no regular file; none for a file or nothing.
// Looked at before QLockFile reads the name: reading a FIFO there would never return.
std::optional<NotAFile> notAFile(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return NotAFile::folder;
    if (S_ISLNK(info.st_mode)) return NotAFile::link;
    return NotAFile::other;
}

QString kindName(NotAFile kind) {
    switch (kind) {
    case NotAFile::folder: return QStringLiteral("folder");
    case NotAFile::link: return QStringLiteral("link");
    case NotAFile::other: break;
    }
    return QStringLiteral("other");
}

NotAFile kindNamed(const QString& name) {
    if (name == QStringLiteral("folder")) return NotAFile::folder;
    if (name == QStringLiteral("link")) return NotAFile::link;
    return NotAFile::other;
}

QString removeAdvice(NotAFile kind) {
    switch (kind) {
    case NotAFile::folder: return QStringLiteral("Remove that folder, then try again.");
    case NotAFile::link: return QStringLiteral("Remove that link, then try again.");
    case NotAFile::other: break;
    }
    return QStringLiteral("Remove it, then try again.");
}

QString isWhat(NotAFile kind) {
    switch (kind) {
    case NotAFile::folder: return QStringLiteral("is a folder");
    case NotAFile::link: return QStringLiteral("is a link");
    case NotAFile::other: break;
    }
    return QStringLiteral("is not a file");
}

bool ownerUnreadableAndFresh(const QLockFile& file, const QString& path) {
    qint64 pid = 0;
    QString host;
    QString app;
    return !file.getLockInfo(&pid, &host, &app) &&
           QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()) <= kOwnerlessGraceMs;
}

// Why a lock that QLockFile itself would not take over is stale after all, or none when it is
// (or may be) held. A lock of another computer is never stale unasked: it says which.
std::optional<QString> staleBecause(const QLockFile& file, const QString& path, const std::optional<QString>& takeOverFrom) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!file.getLockInfo(&pid, &host, &app)) {
        // Empty, junk, or unreadable to this account: long past the moment a starting window writes
        // itself into its new file, it is judged by QLockFile's removal, which fails while a live
        // holder (another account's window too) has it locked.
        if (QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()) > kOwnerlessGraceMs) {
            return QStringLiteral("a lock file that names no owner");
        }
        return std::nullopt;
    }
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        if (takeOverFrom == host) return QStringLiteral("the lock of ") + host + QStringLiteral(", opened anyway");
        Log::warn(kTag, QStringLiteral("The library is held by process ") + QString::number(pid) + QStringLiteral(" on ") + host);
        throw LibraryHeldElsewhereError(host);
    }
    // This process does not hold it (its shares are found first), so an earlier process with the
    // same id left it: in a sandbox every start may get the same id.
    if (pid == QCoreApplication::applicationPid()) return QStringLiteral("a lock naming this process");
    return std::nullopt;
}

// Why the folder refuses a new file, by writing one as the lock file is written (a full disk may
// still take an empty file): the system's error number, or 0 when it takes it.
int whyNotWritable(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.library-lock.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = 0;
    if (::write(fd, "0\n", 2) != 2 || ::fsync(fd) != 0) error = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return error;
}

// Takes the lock at `path` through `file`, or takes over a stale one; false when it is held (or
// cannot be written: see file.error()). LibraryHeldElsewhereError as staleBecause.
bool takeOrTakeOver(QLockFile& file, const QString& path, const std::optional<QString>& takeOverFrom) {
    if (file.tryLock(0)) return true;
    if (file.error() != QLockFile::LockFailedError) return false;
    const std::optional<QString> reason = staleBecause(file, path, takeOverFrom);
    if (!reason) return false;
    // QLockFile's own removal fails while a live holder has the file locked.
    Log::warn(kTag, QStringLiteral("Taking over a stale library lock: ") + *reason);
    return file.removeStaleLockFile() && file.tryLock(0);
}

[[noreturn]] void refuseFolder(const QString& what, const QString& path, int error) {
    throw LibraryNotWritableError(what + path + (error != 0 ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) : QString()),
                                  error);
}

} // namespace

std::optional<QString> LibraryNotWritableError::reason() const { return diskFaultReason(m_errorCode); }

QString LibraryNotWritableError::advice() const { return diskFaultAdvice(m_errorCode); }

LibraryLockBlockedError::LibraryLockBlockedError(QString path, QString kind)
    : FileSystemError(QStringLiteral("The library's lock file ") + path + QLatin1Char(' ') + isWhat(kindNamed(kind)) +
                      QStringLiteral(". ") + removeAdvice(kindNamed(kind))),
      m_kind(std::move(kind)) {}

QString LibraryLockBlockedError::reason() const {
    return QStringLiteral("its lock file, Tarnwick/") + QLatin1String(LibraryLock::kFileName) + QStringLiteral(", ") +
           isWhat(kindNamed(m_kind));
}

QString LibraryLockBlockedError::advice() const { return removeAdvice(kindNamed(m_kind)); }

LibraryInUseError::LibraryInUseError()
    : LibraryInUseError(QStringLiteral("This library is open in another Tarnwick window.")) {}

LibraryInUseError::LibraryInUseError(QString message) : StateError(std::move(message)) {}

// Shown as it stands, without the "Bad state" prefix of other state errors.
QString LibraryInUseError::text() const { return message(); }

LibraryHeldElsewhereError::LibraryHeldElsewhereError(QString host)
    : LibraryInUseError(QStringLiteral("This library is open in Tarnwick on another computer (") + host + QStringLiteral(").")),
      m_host(std::move(host)) {}

LibraryLostError::LibraryLostError()
    : LibraryInUseError(QStringLiteral("This library's lock file was removed, and another Tarnwick window has opened the "
                                       "library since. This window stopped writing to it.")) {}

LibraryLostError::LibraryLostError(QString message) : LibraryInUseError(std::move(message)) {}

LibraryLock::LibraryLock(QString key, QString path)
    : m_key(std::move(key)), m_path(std::move(path)), m_file(std::make_unique<QLockFile>(m_path)) {
    // Held for the whole run, so its age tells nothing: only an owner that is no longer running
    // (on this host) makes it stale. A lock of another host is never taken over unasked.
    m_file->setStaleLockTime(0);
}

std::shared_ptr<LibraryLock> LibraryLock::held(const QString& root) {
    const QString key = QFileInfo(appFolderOf(root)).canonicalFilePath();
    if (key.isEmpty()) return nullptr;
    return heldLocks().value(key).lock();
}

void LibraryLock::noteIdentity() {
    struct stat info {};
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0) return;
    m_device = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
}

bool LibraryLock::stillOnDisk() const {
    struct stat info {};
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0) return false;
    // The file this process made: its handle keeps the inode from being reused.
    if (quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode) return true;
    // A copy put back by a file-sync tool still names this process. Only a file is read: reading
    // a FIFO there would never return.
    if (!S_ISREG(info.st_mode)) return false;
    qint64 pid = 0;
    QString host;
    QString app;
    return QLockFile(m_path).getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid() &&
           host == QSysInfo::machineHostName();
}

std::optional<QString> LibraryLock::lostBecause() {
    if (m_lost) return m_lost;
    if (stillOnDisk()) return std::nullopt;
    if (const std::optional<NotAFile> kind = notAFile(m_path)) {
        // No other process can take the library while it stands there, but neither can this one.
        Log::warn(kTag, QStringLiteral("The library's lock file was replaced by a ") + kindName(*kind) +
                            QStringLiteral("; this window stops writing to the library: ") + Log::path(m_path));
        return QStringLiteral("This library's lock file ") + m_path + QStringLiteral(" was removed, and what stands in its place ") +
               isWhat(*kind) + QStringLiteral(". This window stopped writing to the library. ") + removeAdvice(*kind);
    }
    auto file = std::make_unique<QLockFile>(m_path);
    file->setStaleLockTime(0);
    bool taken = false;
    try {
        taken = takeOrTakeOver(*file, m_path, std::nullopt);
    } catch (const LibraryHeldElsewhereError&) {
    }
    if (taken) {
        letGoOfHandle();
        m_file = std::move(file);
        noteIdentity();
        Log::warn(kTag, QStringLiteral("The library's lock file had been removed or replaced; this window took the library "
                                       "again: ") +
                            Log::path(m_path));
        return std::nullopt;
    }
    // The folder refuses a new file (read-only, not writable): nobody else can take it either, and
    // the writes that follow fail on their own.
    if (file->error() != QLockFile::LockFailedError) return std::nullopt;
    if (ownerUnreadableAndFresh(*file, m_path)) {
        // Maybe a window starting this very moment, maybe not: asked again in a few seconds.
        return QStringLiteral("This library's lock file was replaced by one that names no Tarnwick window yet. This "
                              "window stopped writing to it for now; try again in a few seconds.");
    }
    Log::warn(kTag, QStringLiteral("The library's lock file was removed and another process holds the library now; "
                                   "this window stops writing to it: ") +
                        Log::path(m_path));
    m_lost = LibraryLostError().message();
    return m_lost;
}

void LibraryLock::ensureHeld() {
    if (!m_lost && stillOnDisk()) return;
    // A library folder that is gone (its drive) is no other process's: the next write says so.
    if (!m_lost && !QFileInfo(m_key).isDir()) return;
    if (const std::optional<QString> why = lostBecause()) throw LibraryLostError(*why);
}

std::function<void()> LibraryLock::writeGuard(const std::shared_ptr<LibraryLock>& lock) {
    return [weak = std::weak_ptr<LibraryLock>(lock)] {
        if (const std::shared_ptr<LibraryLock> held = weak.lock()) held->ensureHeld();
    };
}

std::shared_ptr<LibraryLock> LibraryLock::confirm(const QString& root) {
    std::shared_ptr<LibraryLock> lock = held(root);
    if (!lock || (!lock->m_lost && lock->stillOnDisk())) return lock;
    if (!QFileInfo(lock->m_key).isDir() || lock->lostBecause()) return nullptr;
    return lock;
}

std::shared_ptr<LibraryLock> LibraryLock::ensureConfirmed(const QString& root) {
    // A library folder that is gone (its drive) is no other process's: the next write says so.
    if (!QFileInfo(appFolderOf(root)).isDir()) return nullptr;
    std::shared_ptr<LibraryLock> lock = held(root);
    if (!lock) throw LibraryLostError();
    lock->ensureHeld();
    return lock;
}

std::shared_ptr<LibraryLock> LibraryLock::acquire(const QString& root, const std::optional<QString>& takeOverFrom) {
    const QString appFolder = appFolderOf(root);
    if (!QFileInfo(appFolder).isDir() && !QDir().mkpath(appFolder)) {
        // Once more by hand, for the system's reason.
        const int error = ::mkdir(QFile::encodeName(appFolder).constData(), 0755) == 0 ? 0 : errno;
        if (!QFileInfo(appFolder).isDir()) refuseFolder(QStringLiteral("Could not create the application folder "), appFolder, error);
    }
    const QString key = QFileInfo(appFolder).canonicalFilePath();
    if (std::shared_ptr<LibraryLock> share = heldLocks().value(key).lock()) return share;

    std::shared_ptr<LibraryLock> lock(new LibraryLock(key, key + QLatin1Char('/') + QLatin1String(kFileName)));
    if (const std::optional<NotAFile> kind = notAFile(lock->m_path)) {
        Log::warn(kTag, QStringLiteral("A ") + kindName(*kind) + QStringLiteral(" stands where the library's lock file belongs: ") +
                            Log::path(lock->m_path));
        throw LibraryLockBlockedError(lock->m_path, kindName(*kind));
    }
    QLockFile& file = *lock->m_file;
    const bool taken = takeOrTakeOver(file, lock->m_path, takeOverFrom);
    if (!taken) {
        if (file.error() != QLockFile::LockFailedError) {
            refuseFolder(QStringLiteral("Could not write the library's lock file "), lock->m_path, whyNotWritable(key));
        }
        qint64 pid = 0;
        QString host;
        QString app;
        if (file.getLockInfo(&pid, &host, &app)) {
            Log::warn(kTag, QStringLiteral("The library is held by process ") + QString::number(pid) +
                                QStringLiteral(" (") + app + QStringLiteral(") on ") + host);
            if (!host.isEmpty() && host != QSysInfo::machineHostName()) throw LibraryHeldElsewhereError(host);
        } else {
            Log::warn(kTag, QStringLiteral("The library is held by another process"));
        }
        throw LibraryInUseError();
    }
    lock->noteIdentity();
    heldLocks().insert(key, lock);
    Log::info(kTag, QStringLiteral("Library lock taken: ") + Log::path(root));
    return lock;
}

LibraryLock::~LibraryLock() {
    const auto it = heldLocks().constFind(m_key);
    if (it != heldLocks().cend() && it.value().expired()) heldLocks().erase(it);
    // Unlocking removes the file by name, so only while it still names this process: a file that
    // is gone (the library folder was removed) or now someone else's is left as it is, and only
    // the handle of ours is closed. Nothing is logged here: the last share may go at program exit.
    qint64 pid = 0;
    QString host;
    QString app;
    if (m_file->isLocked() && !notAFile(m_path) && m_file->getLockInfo(&pid, &host, &app) &&
        pid == QCoreApplication::applicationPid()) {
        m_file->unlock();
        return;
    }
    letGoOfHandle();
}

void LibraryLock::letGoOfHandle() {
    if (!m_file->isLocked()) {
        m_file.reset(); // it made no file: nothing is removed
        return;
    }
    orphanedLockFiles().push_back(m_file.release());
    if (m_inode == 0) return;
    // QLockFile does not hand its descriptor out: it is the one open on the inode this process made.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    const int own = ::dirfd(fds);
    int found = -1;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        struct stat info {};
        if (::fstat(int(fd), &info) == 0 && quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode) {
            found = int(fd);
            break;
        }
    }
    ::closedir(fds);
    if (found >= 0) ::close(found);
}

} // namespace tarnwick
