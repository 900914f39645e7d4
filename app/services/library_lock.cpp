#include "services/library_lock.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("LibraryLock");

// Writing the owner takes microseconds; a lock file still without one after this long was left
// by a crash (or a power cut) between its creation and its first write.
constexpr qint64 kOwnerlessGraceMs = 10000;

// The libraries this process holds, by the real path of their application folder.
// Never destroyed: the services that hold shares are themselves static and may let go at exit.
QHash<QString, std::weak_ptr<LibraryLock>>& heldLocks() {
    static auto* locks = new QHash<QString, std::weak_ptr<LibraryLock>>();
    return *locks;
}

QString appFolderOf(const QString& root) { return root + QStringLiteral("/Tarnwick"); }

bool isOwnerless(const QLockFile& file, const QString& path) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (file.getLockInfo(&pid, &host, &app)) return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile()) return false;
    return info.lastModified().msecsTo(QDateTime::currentDateTime()) > kOwnerlessGraceMs;
}

} // namespace

LibraryInUseError::LibraryInUseError()
    : StateError(QStringLiteral("This library is open in another Tarnwick window.")) {}

// Shown as it stands, without the "Bad state" prefix of other state errors.
QString LibraryInUseError::text() const { return message(); }

LibraryLock::LibraryLock(QString key, QString path)
    : m_key(std::move(key)), m_path(std::move(path)), m_file(std::make_unique<QLockFile>(m_path)) {
    // Held for the whole run, so its age tells nothing: only an owner that is no longer running
    // (on this host) makes it stale. A lock of another host is never taken over.
    m_file->setStaleLockTime(0);
}

std::shared_ptr<LibraryLock> LibraryLock::held(const QString& root) {
    const QString key = QFileInfo(appFolderOf(root)).canonicalFilePath();
    if (key.isEmpty()) return nullptr;
    return heldLocks().value(key).lock();
}

std::shared_ptr<LibraryLock> LibraryLock::acquire(const QString& root) {
    const QString appFolder = appFolderOf(root);
    if (!QFileInfo(appFolder).isDir() && !QDir().mkpath(appFolder)) {
        throw FileSystemError(QStringLiteral("Could not create the application folder ") + appFolder);
    }
    const QString key = QFileInfo(appFolder).canonicalFilePath();
    if (std::shared_ptr<LibraryLock> share = heldLocks().value(key).lock()) return share;

    std::shared_ptr<LibraryLock> lock(new LibraryLock(key, key + QLatin1Char('/') + QLatin1String(kFileName)));
    bool taken = lock->m_file->tryLock(0);
    if (!taken && isOwnerless(*lock->m_file, lock->m_path)) {
        Log::warn(kTag, QStringLiteral("Removing a library lock without an owner"));
        QFile::remove(lock->m_path);
        taken = lock->m_file->tryLock(0);
    }
    if (!taken) {
        const QFileInfo file(lock->m_path);
        if (!file.exists() && !file.isSymLink()) {
            throw FileSystemError(QStringLiteral("Could not write the library's lock file ") + lock->m_path);
        }
        qint64 pid = 0;
        QString host;
        QString app;
        if (lock->m_file->getLockInfo(&pid, &host, &app)) {
            Log::warn(kTag, QStringLiteral("The library is held by process ") + QString::number(pid) +
                                QStringLiteral(" (") + app + QStringLiteral(") on ") + host);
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
