#pragma once
// The library's advisory lock file ("Tarnwick/.lock"), taken by the venue storage's legacy import
// and popular-venue download so that two runs do not write the venue database at once. Only the
// file's existence and its modification time count; the text (the local time it was taken) is
// for people.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tarnwick {

class SyncLock {
public:
    // A lock modified fewer whole minutes ago than this is held.
    static constexpr qint64 kStaleAfterMinutes = 5;

    explicit SyncLock(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // True when taken. A held lock (younger than five whole minutes) gives false and is left alone;
    // a stale one, or one whose modification time lies in the future (a changed clock, a copied
    // library), is removed and taken with an exclusive create, so an existing link is never written
    // through. Never throws: every error is logged and gives false.
    QCoro::Task<bool> acquire();
    // Deletes the lock file when it exists, whoever took it. Never throws.
    QCoro::Task<void> release();

private:
    QString m_path;
};

} // namespace tarnwick
