#pragma once
// Tells whether a source photo is already in the library, by its content: the library copies
// share the file's size and bytes, never its name (every copy is named by a fresh identifier).
// Sizes are compared first; content hashes are made only when sizes match, each library file
// and each source hashed at most once per run. Hashing runs on Qt's global thread pool.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "models/photo_import_entry.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

class ImportedPhotoIndex {
public:
    // The photos of the journal's catches, then of its pending photos, read from the journal
    // store (not the holders, which may not have loaded yet); both reads run side by side.
    static QCoro::Task<std::shared_ptr<ImportedPhotoIndex>> fromJournal();

    // The library-relative paths of the journal's photos (catches, pending photos), resolved
    // through the photo library. A path whose file is gone or that lies outside the library only
    // counts towards pathCount().
    void addKnownPaths(const QStringList& relativePaths);
    // A copy just made into the library from the source file; the source's hash, when it was
    // made, stands for the copy's.
    void addCopy(const QString& relativePath, const QString& sourceFile);

    // True when a known library file has the source's size and content. An unreadable source is
    // never known (its copy will fail on its own).
    QCoro::Task<bool> contains(QString sourceFile);
    // True when any photo of the group is known: such a group makes no catch.
    QCoro::Task<bool> containsAnyOf(QList<PhotoImportEntry> group);

    // Distinct known library paths.
    int pathCount() const { return int(m_paths.size()); }
    // Files hashed so far in this run (tests check that sizes decide first).
    int hashesMade() const { return m_hashesMade; }

    // SHA-256 of the file's bytes, read on the thread pool; none when it cannot be read.
    static QCoro::Task<std::optional<QByteArray>> hashFile(QString path);

private:
    struct Known {
        QString file; // absolute
        std::optional<QByteArray> hash;
        bool hashTried = false;
    };
    QCoro::Task<std::optional<QByteArray>> sourceHash(const QString& sourceFile);
    void addFile(const QString& file, qint64 size, std::optional<QByteArray> hash);

    QSet<QString> m_paths;
    QHash<qint64, QList<Known>> m_bySize;
    QHash<QString, std::optional<QByteArray>> m_sourceHashes;
    int m_hashesMade = 0;
};

} // namespace tarnwick
