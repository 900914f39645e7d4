#include "services/library_lock.h"

#include "core/files/strict_files.h"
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
#include <functional>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

enum class NotAFile { folder, link, other };

// What stands at the lock file's name when it is no regular file; none for a file or nothing.
// Looked at before anything reads the name: reading a FIFO there would never return.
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

// What a lock file says of its owner, in QLockFile's layout: the process id, the program's name,
// the host name (then the machine's and the boot's ids, which are not read).
struct LockOwner {
    qint64 pid = 0;
    QString app;
    QString host;
};

QString hostName() { return QSysInfo::machineHostName(); }

// The name of the program a process runs, as /proc shows it; empty when it cannot be read.
QString programOf(qint64 pid) {
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
    if (size <= 0) return {};
    QByteArray path(target, size);
    if (path.endsWith(" (deleted)")) path.chop(10);
    return QFileInfo(QFile::decodeName(path)).fileName();
}

QByteArray ownerText() {
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + programOf(pid).toUtf8() + '\n' + hostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// The owner the lock file open on `fd` names; none when it names none (empty, junk).
std::optional<LockOwner> ownerIn(int fd) {
    QByteArray text;
    char buffer[1024];
    while (text.size() < 8192) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, got);
    }
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    LockOwner owner;
    owner.pid = lines.value(0).toLongLong(&ok);
    if (!ok || owner.pid <= 0) return std::nullopt;
    owner.app = QString::fromUtf8(lines.value(1));
    owner.host = QString::fromUtf8(lines.value(2));
    return owner;
}

// The owner a lock file names; none when it names none (empty, junk, unreadable to this account,
// or no regular file: a link is never followed, a FIFO never waited on).
std::optional<LockOwner> ownerOf(const QString& path) {
    const int fd = openRegularFileItself(path);
    if (fd < 0) return std::nullopt;
    std::optional<LockOwner> owner = ownerIn(fd);
    ::close(fd);
    return owner;
}

// Closes the descriptor it was given when it goes.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// As QLockFile tells it: gone, or its id now taken by another program (or one whose program
// cannot be read), is no longer running. Only a lock nobody holds locked is removed on this word.
bool isRunning(const LockOwner& owner) {
    if (::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH) return false;
    return owner.app.isEmpty() || programOf(owner.pid) == owner.app;
}

// How far the lock file's time is from now, either way: a file dated ahead (a crash, then the
// clock set back) is as old as one dated behind. None when there is no file. The file open on
// `fd` when there is one, else the one at the name.
std::optional<qint64> distanceFromNowMs(int fd, const QString& path) {
    struct stat info {};
    if ((fd >= 0 ? ::fstat(fd, &info) : ::lstat(QFile::encodeName(path).constData(), &info)) != 0) return std::nullopt;
    const qint64 modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return std::abs(QDateTime::currentMSecsSinceEpoch() - modifiedMs);
}

std::function<void()>& createdHook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& judgedStaleHook() {
    static std::function<void()> hook;
    return hook;
}

// Makes the lock file (never through a link, never over anything standing there), locks it for
// as long as the descriptor is open (the system lets go when the process dies), then writes this
// process into it. The descriptor, or -1 with errno (EEXIST: something stands at the name).
int createLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (createdHook()) createdHook()();
    // A file system without such locks still gets the file: its owner then tells alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) Log::warn(kTag, QStringLiteral("Could not lock the library's lock file"));
    const QByteArray owner = ownerText();
    qsizetype done = 0;
    while (done < owner.size()) {
        const ssize_t written = ::write(fd, owner.constData() + done, size_t(owner.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(name.constData());
            errno = error;
            return -1;
        }
        done += written;
    }
    ::fdatasync(fd);
    return fd;
}

// Removes the lock file judged stale through `fd`, only while nobody holds it locked and only
// while that very file stands at the name: false when a live holder has it, or another file took
// its place meanwhile (a window starting at the same moment removed it and made its own, which it
// has not locked yet). The open descriptor keeps its inode from being given to a new file.
bool removeStale(int fd, const QString& path) {
    if (fd < 0) return false;
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::lstat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
        removed = ::unlink(QFile::encodeName(path).constData()) == 0;
    }
    return removed;
}

// What a lock file that stands at the name comes to.
struct Judgement {
    std::optional<QString> staleBecause; // taken over (when nobody holds it locked)
    // It names no owner and is younger than a starting window needs to write itself in: how long
    // until that is past.
    std::optional<qint64> namesNoOwnerForMs;
};

// The lock file open on `fd` (-1: it cannot be opened). A lock of another computer is never stale
// unasked: LibraryHeldElsewhereError says which.
Judgement judge(int fd, const QString& path, const std::optional<QString>& takeOverFrom) {
    const std::optional<LockOwner> owner = fd >= 0 ? ownerIn(fd) : std::nullopt;
    if (!owner) {
        // Empty, junk, or unreadable to this account: long past the moment a starting window writes
        // itself into its new file, it is removed if nobody holds it locked (another account's
        // live window does).
        const qint64 distance = distanceFromNowMs(fd, path).value_or(0);
        if (distance > kOwnerlessGraceMs) return {QStringLiteral("a lock file that names no owner"), std::nullopt};
        return {std::nullopt, kOwnerlessGraceMs - distance};
    }
    if (!owner->host.isEmpty() && owner->host != hostName()) {
        if (takeOverFrom == owner->host) return {QStringLiteral("the lock of ") + owner->host + QStringLiteral(", opened anyway"), {}};
        Log::warn(kTag, QStringLiteral("The library is held by process ") + QString::number(owner->pid) + QStringLiteral(" on ") +
                            owner->host);
        throw LibraryHeldElsewhereError(owner->host);
    }
    // This process does not hold it (its shares are found first), so an earlier process with the
    // same id left it: in a sandbox every start may get the same id.
    if (owner->pid == QCoreApplication::applicationPid()) return {QStringLiteral("a lock naming this process"), {}};
    if (!isRunning(*owner)) return {QStringLiteral("its owner is no longer running"), {}};
    return {};
}

// One try at the lock: taken (fd), refused by the folder (error), or held (neither).
struct Attempt {
    int fd = -1;
    int error = 0;
    std::optional<qint64> namesNoOwnerForMs; // held by a file that names no owner yet
};

// Takes the lock at `path`, or takes over a stale one. LibraryHeldElsewhereError as judge.
Attempt take(const QString& path, const std::optional<QString>& takeOverFrom) {
    Attempt attempt;
    attempt.fd = createLock(path);
    if (attempt.fd >= 0) return attempt;
    if (errno != EEXIST) {
        attempt.error = errno;
        return attempt;
    }
    // Judged and removed through one descriptor: only the file that was judged is removed.
    const OpenFile standing{openRegularFileItself(path)};
    const Judgement judged = judge(standing.fd, path, takeOverFrom);
    if (!judged.staleBecause) {
        attempt.namesNoOwnerForMs = judged.namesNoOwnerForMs;
        return attempt;
    }
    Log::warn(kTag, QStringLiteral("Taking over a stale library lock: ") + *judged.staleBecause);
    if (judgedStaleHook()) judgedStaleHook()();
    if (!removeStale(standing.fd, path)) return attempt;
    attempt.fd = createLock(path);
    if (attempt.fd < 0 && errno != EEXIST) attempt.error = errno;
    return attempt;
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

LibraryLockUnnamedError::LibraryLockUnnamedError(qint64 retryInMs)
    : LibraryInUseError(QStringLiteral("This library's lock file names no Tarnwick window; try again in a few seconds.")),
      m_retryInMs(retryInMs) {}

LibraryLock::LibraryLock(QString key, QString path) : m_key(std::move(key)), m_path(std::move(path)) {}

void LibraryLock::_setCreatedHookForTesting(std::function<void()> hook) { createdHook() = std::move(hook); }

void LibraryLock::_setJudgedStaleHookForTesting(std::function<void()> hook) { judgedStaleHook() = std::move(hook); }

std::shared_ptr<LibraryLock> LibraryLock::held(const QString& root) {
    const QString key = QFileInfo(appFolderOf(root)).canonicalFilePath();
    if (key.isEmpty()) return nullptr;
    return heldLocks().value(key).lock();
}

void LibraryLock::holdFile(int fd) {
    closeHandle();
    m_fd = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return;
    m_device = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
}

bool LibraryLock::stillOnDisk() const {
    struct stat info {};
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0) return false;
    // The file this process made: its open descriptor keeps the inode from being reused.
    if (m_fd >= 0 && quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode) return true;
    // A copy put back by a file-sync tool still names this process. Only a file is read: reading
    // a FIFO there would never return.
    if (!S_ISREG(info.st_mode)) return false;
    const std::optional<LockOwner> owner = ownerOf(m_path);
    return owner && owner->pid == QCoreApplication::applicationPid() && owner->host == hostName();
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
    Attempt attempt;
    try {
        attempt = take(m_path, std::nullopt);
    } catch (const LibraryHeldElsewhereError&) {
    }
    if (attempt.fd >= 0) {
        holdFile(attempt.fd);
        Log::warn(kTag, QStringLiteral("The library's lock file had been removed or replaced; this window took the library "
                                       "again: ") +
                            Log::path(m_path));
        return std::nullopt;
    }
    // The folder refuses a new file (read-only, not writable): nobody else can take it either, and
    // the writes that follow fail on their own.
    if (attempt.error != 0) return std::nullopt;
    if (attempt.namesNoOwnerForMs) {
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
    const Attempt attempt = take(lock->m_path, takeOverFrom);
    if (attempt.fd < 0) {
        if (attempt.error != 0) {
            refuseFolder(QStringLiteral("Could not write the library's lock file "), lock->m_path, whyNotWritable(key));
        }
        if (attempt.namesNoOwnerForMs) {
            // A window starting this very moment, or what a crash left: no window is named, and
            // it is asked again once a starting window would have written itself in.
            Log::warn(kTag, QStringLiteral("The library's lock file names no owner yet: ") + Log::path(lock->m_path));
            throw LibraryLockUnnamedError(*attempt.namesNoOwnerForMs);
        }
        if (const std::optional<LockOwner> owner = ownerOf(lock->m_path)) {
            Log::warn(kTag, QStringLiteral("The library is held by process ") + QString::number(owner->pid) +
                                QStringLiteral(" (") + owner->app + QStringLiteral(") on ") + owner->host);
        } else {
            Log::warn(kTag, QStringLiteral("The library is held by another process"));
        }
        throw LibraryInUseError();
    }
    lock->holdFile(attempt.fd);
    heldLocks().insert(key, lock);
    Log::info(kTag, QStringLiteral("Library lock taken: ") + Log::path(root));
    return lock;
}

LibraryLock::~LibraryLock() {
    const auto it = heldLocks().constFind(m_key);
    if (it != heldLocks().cend() && it.value().expired()) heldLocks().erase(it);
    // The file is removed only while it is still this process's: one that is gone (the library
    // folder was removed) or now someone else's is left as it is, and only the descriptor closed.
    // Nothing is logged here: the last share may go at program exit.
    if (m_fd >= 0 && stillOnDisk()) ::unlink(QFile::encodeName(m_path).constData());
    closeHandle();
}

void LibraryLock::closeHandle() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

} // namespace tarnwick
