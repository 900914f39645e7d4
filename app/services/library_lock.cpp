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
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("LibraryLock");

// Writing the owner takes microseconds; a lock file still empty after this long was left by a
// crash (or a power cut) between its creation and its first write.
constexpr qint64 kOwnerlessGraceMs = 10000;

// The libraries this process holds, by the real path of their application folder.
// Never destroyed: the services that hold shares are themselves static and may let go at exit.
QHash<QString, std::weak_ptr<LibraryLock>>& heldLocks() {
    static auto* locks = new QHash<QString, std::weak_ptr<LibraryLock>>();
    return *locks;
}

QString appFolderOf(const QString& root) { return root + QStringLiteral("/Tarnwick"); }

// Why a lock that QLockFile itself would not take over is stale after all, or none when it is
// (or may be) held. A lock of another computer is never stale unasked: it says which.
std::optional<QString> staleBecause(const QLockFile& file, const QString& path, const std::optional<QString>& takeOverFrom) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!file.getLockInfo(&pid, &host, &app)) {
        // One that cannot be read may be another account's live lock: held. Only an empty one,
        // long past the moment its owner writes itself into it, has no owner.
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && info.size() == 0 &&
            info.lastModified().msecsTo(QDateTime::currentDateTime()) > kOwnerlessGraceMs) {
            return QStringLiteral("a lock without an owner");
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

[[noreturn]] void refuseFolder(const QString& what, const QString& path, int error) {
    throw LibraryNotWritableError(what + path + (error != 0 ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) : QString()),
                                  error);
}

} // namespace

std::optional<QString> LibraryNotWritableError::reason() const {
    switch (m_errorCode) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("the folder is not writable");
    default:
        return std::nullopt;
    }
}

QString LibraryNotWritableError::advice() const {
    if (m_errorCode == ENOSPC || m_errorCode == EDQUOT) return QStringLiteral("Free some space on that disk, then try again.");
    return QStringLiteral("Make the folder writable, or choose a library folder you can write to.");
}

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
    // A copy put back by a file-sync tool still names this process.
    qint64 pid = 0;
    QString host;
    QString app;
    return QLockFile(m_path).getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid() &&
           host == QSysInfo::machineHostName();
}

std::shared_ptr<LibraryLock> LibraryLock::confirm(const QString& root) {
    std::shared_ptr<LibraryLock> lock = held(root);
    if (!lock || lock->stillOnDisk()) return lock;
    struct stat info {};
    if (::lstat(QFile::encodeName(lock->m_path).constData(), &info) != 0 && errno == ENOENT) {
        auto file = std::make_unique<QLockFile>(lock->m_path);
        file->setStaleLockTime(0);
        if (file->tryLock(0)) {
            // The old handle's file is gone: unlocking it would remove the new one by name.
            (void)lock->m_file.release();
            lock->m_file = std::move(file);
            lock->noteIdentity();
            Log::warn(kTag, QStringLiteral("The library's lock file had been removed; this window took the library again: ") +
                                Log::path(root));
            return lock;
        }
    }
    Log::warn(kTag, QStringLiteral("The library's lock file was removed and another process holds the library now; "
                                   "this window stops writing to it: ") +
                        Log::path(root));
    return nullptr;
}

std::shared_ptr<LibraryLock> LibraryLock::ensureConfirmed(const QString& root) {
    // A library folder that is gone (its drive) is no other process's: the next write says so.
    if (!QFileInfo(appFolderOf(root)).isDir()) return nullptr;
    std::shared_ptr<LibraryLock> lock = confirm(root);
    if (!lock) throw LibraryLostError();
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
    QLockFile& file = *lock->m_file;
    bool taken = file.tryLock(0);
    if (!taken && file.error() == QLockFile::LockFailedError) {
        if (const std::optional<QString> reason = staleBecause(file, lock->m_path, takeOverFrom)) {
            // QLockFile's own removal fails while a live holder has the file locked.
            Log::warn(kTag, QStringLiteral("Taking over a stale library lock: ") + *reason);
            taken = file.removeStaleLockFile() && file.tryLock(0);
        }
    }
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
    // is gone (the library folder was removed) or now someone else's is left as it is, and so is
    // the handle of ours (closing it through the lock object would do the removal). Nothing is
    // logged here: the last share may go at program exit.
    qint64 pid = 0;
    QString host;
    QString app;
    if (m_file->getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid()) {
        m_file->unlock();
        return;
    }
    (void)m_file.release();
}

} // namespace tarnwick
