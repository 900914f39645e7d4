#include "services/library_lock.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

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

} // namespace

LibraryInUseError::LibraryInUseError()
    : LibraryInUseError(QStringLiteral("This library is open in another Tarnwick window.")) {}

LibraryInUseError::LibraryInUseError(QString message) : StateError(std::move(message)) {}

// Shown as it stands, without the "Bad state" prefix of other state errors.
QString LibraryInUseError::text() const { return message(); }

LibraryHeldElsewhereError::LibraryHeldElsewhereError(QString host)
    : LibraryInUseError(QStringLiteral("This library is open in Tarnwick on another computer (") + host + QStringLiteral(").")),
      m_host(std::move(host)) {}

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

std::shared_ptr<LibraryLock> LibraryLock::acquire(const QString& root, const std::optional<QString>& takeOverFrom) {
    const QString appFolder = appFolderOf(root);
    if (!QFileInfo(appFolder).isDir() && !QDir().mkpath(appFolder)) {
        throw FileSystemError(QStringLiteral("Could not create the application folder ") + appFolder);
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
            throw FileSystemError(QStringLiteral("Could not write the library's lock file ") + lock->m_path);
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
