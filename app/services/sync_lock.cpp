#include "services/sync_lock.h"

#include "core/time/date_time.h"
#include "exceptions/exceptions.h"
#include "utils/log.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("SyncLock");

// The modification time of the directory entry itself (a link is not followed), in microseconds
// since the epoch; none when there is no entry.
std::optional<qint64> entryModifiedUs(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileSystemError(QStringLiteral("Could not read the lock file: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
#if defined(__APPLE__)
    const auto& ts = st.st_mtimespec;
#else
    const auto& ts = st.st_mtim;
#endif
    return static_cast<qint64>(ts.tv_sec) * 1000000 + static_cast<qint64>(ts.tv_nsec) / 1000;
}

bool entryExists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QCoro::Task<bool> SyncLock::acquire() {
    try {
        if (const auto modifiedUs = entryModifiedUs(m_path)) {
            const qint64 ageUs = DateTime::now().microsecondsSinceEpoch() - *modifiedUs;
            const qint64 wholeMinutes = ageUs / (60LL * 1000000); // truncated toward zero
            if (ageUs >= 0 && wholeMinutes < kStaleAfterMinutes) {
                Log::warn(kTag, QStringLiteral("Lock already held (age: ") + QString::number(ageUs / 1000000) +
                                    QStringLiteral("s)"));
                co_return false;
            }
            // Old, or stamped in the future: a clock change or a copied library must not block
            // the downloads for hours.
            Log::warn(kTag, QStringLiteral("Removing stale lock (age: ") + QString::number(wholeMinutes) +
                                QStringLiteral("m)"));
            // Remove the entry (a link itself, never its target) so the create below is a fresh one.
            if (!QFile::remove(m_path) && entryExists(m_path)) {
                throw FileSystemError(QStringLiteral("Could not remove the stale lock file"));
            }
        }

        QFile file(m_path);
        // Exclusive create: fails on any existing entry, a link included, so nothing is written
        // through a link and a taker that got in between keeps its lock.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw FileSystemError(QStringLiteral("Could not create the lock file: ") + file.errorString());
        }
        const QByteArray text = DateTime::now().toIso8601String().toUtf8();
        const bool written = file.write(text) == text.size() && file.flush();
        file.close();
        if (!written) {
            QFile::remove(m_path);
            throw FileSystemError(QStringLiteral("Could not write the lock file"));
        }
        Log::info(kTag, QStringLiteral("Lock acquired"));
        co_return true;
    } catch (const std::exception& e) {
        Log::error(kTag, QStringLiteral("Failed to acquire lock: ") + errorText(e), std::current_exception());
    } catch (...) {
        Log::error(kTag, QStringLiteral("Failed to acquire lock: ") + errorText(std::current_exception()),
                   std::current_exception());
    }
    co_return false;
}

QCoro::Task<void> SyncLock::release() {
    try {
        if (!entryExists(m_path)) co_return;
        if (!QFile::remove(m_path)) {
            throw FileSystemError(QStringLiteral("Could not delete the lock file"));
        }
        Log::info(kTag, QStringLiteral("Lock released"));
    } catch (const std::exception& e) {
        Log::error(kTag, QStringLiteral("Failed to release lock: ") + errorText(e), std::current_exception());
    } catch (...) {
        Log::error(kTag, QStringLiteral("Failed to release lock: ") + errorText(std::current_exception()),
                   std::current_exception());
    }
}

} // namespace tarnwick
