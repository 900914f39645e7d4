#pragma once
// Tells whether a source photo is already in the library, by its content: the library copies
// share the file's size and bytes, never its name (every copy is named by a fresh identifier).
// Sizes are compared first, then a cheap fingerprint (the first and last 64 KiB); equal
// fingerprints settle it when the modification times agree too (the library's copies keep their
// source's), else the whole contents are compared. Each file is fingerprinted and hashed at most
// once per run; whole-content hashes are read on Qt's global thread pool.
//
// It also knows which catch holds a library photo, so photos that group with photos imported
// before can join their catch.

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "models/catch.h"
#include "models/photo_import_entry.h"
#include "services/photo_library_service.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

class ImportedPhotoIndex {
public:
    // The photos of the journal's catches, then of its pending photos, read from the journal
    // store (not the holders, which may not have loaded yet); both reads run side by side.
    static QCoro::Task<std::shared_ptr<ImportedPhotoIndex>> fromJournal();
    // Reads the journal's records and the removed records' copies again (a run that finds the
    // journal changed by someone else since its last step), keeping this run's own copies and
    // the kept copies it took, and what it learnt of every file. Each read is a new generation.
    QCoro::Task<void> reloadJournal();
    int generation() const { return m_generation; }

    // The library-relative paths of the journal's photos (catches, pending photos), resolved
    // through the photo library. A path whose file is gone or that lies outside the library only
    // counts towards pathCount().
    void addKnownPaths(const QStringList& relativePaths);
    // A copy made (or being made) in this run from the source file: the source's bytes stand for
    // the copy's, so it need not be finished to be compared with. `copy` gives the content hash
    // when it was asked to hash while copying.
    void addCopy(const QString& relativePath, const QString& sourceFile, QFuture<PhotoCopyOutcome> copy = {});

    // The library path of a known photo with the source's content, or none. An unreadable source
    // is never known (its copy will fail on its own).
    QCoro::Task<std::optional<QString>> find(QString sourceFile);

    // Library copies that no record names but a removal left behind (kept for its Undo): a
    // source with the same content can be recorded under that copy instead of a second one.
    void addReusablePaths(const QStringList& relativePaths);
    // Such a copy with the source's content lying in `folderRelative` ("photos/2024/05"), taken
    // for this source (a known photo from then on), or none.
    QCoro::Task<std::optional<QString>> findReusable(QString sourceFile, QString folderRelative);
    QCoro::Task<bool> contains(QString sourceFile);
    // The library path of a photo with the source's content that a record of the journal names
    // (this run's copies not counted), or none.
    QCoro::Task<std::optional<QString>> findRecorded(QString sourceFile);
    // Whether a record of the journal (as last read) names the path.
    bool isRecorded(const QString& relativePath) const { return m_recorded.contains(relativePath); }
    // The source files of this run, so that copies can tell whether they are worth hashing.
    void expectSources(const QStringList& sourceFiles);
    // True when another source of this run or a known photo shares the source's size and
    // fingerprint: its copy is then hashed on the way, should the whole contents need comparing.
    bool worthHashing(const QString& sourceFile);

    // The catches read from the journal, and those a run added or changed since; the catch that
    // holds a library path, or none.
    void noteCatch(const CatchPtr& record);
    CatchPtr catchHolding(const QString& relativePath) const;

    // Distinct known library paths, and the paths themselves (what the journal's records name).
    int pathCount() const { return int(m_paths.size()); }
    const QSet<QString>& paths() const { return m_paths; }
    // Files fingerprinted / hashed whole so far in this run (tests check that sizes decide first).
    int fingerprintsMade() const { return m_fingerprintsMade; }
    int hashesMade() const { return m_hashesMade; }

    // SHA-256 of the file's bytes, read on the thread pool; none when it cannot be read.
    static QCoro::Task<std::optional<QByteArray>> hashFile(QString path);
    // A hash of the size and the first and last 64 KiB (the whole file when it is smaller).
    static std::optional<QByteArray> fingerprintFile(const QString& path, qint64 size);

private:
    // The first known photo with the source's content (only those a record names, this run's
    // copies not counted, when `recordedOnly`), kept copies never.
    QCoro::Task<std::optional<QString>> firstWithSameContent(QString sourceFile, bool recordedOnly);
    struct FileFacts {
        QString file; // absolute: the library file, or the source a copy of this run came from
        qint64 size = 0;
        qint64 modifiedNs = 0;
        std::optional<QByteArray> fingerprint;
        bool fingerprintTried = false;
        std::optional<QByteArray> hash;
        bool hashTried = false;
        QFuture<PhotoCopyOutcome> copy; // a copy of this run that hashes on the way
    };
    struct Known {
        QString relative;
        std::shared_ptr<FileFacts> facts;
        bool reusable = false; // a removed record's copy, not a known photo (until reused)
        bool own = false;      // a copy of this run, or a kept copy it took: no record's yet
    };
    QCoro::Task<bool> sameContent(std::shared_ptr<FileFacts> source, std::shared_ptr<FileFacts> candidate);
    std::shared_ptr<FileFacts> factsOf(const QString& file);
    std::optional<QByteArray> fingerprint(FileFacts& facts);
    QCoro::Task<std::optional<QByteArray>> hash(std::shared_ptr<FileFacts> facts);

    QSet<QString> m_paths;
    QSet<QString> m_recorded;
    int m_generation = 0;
    QHash<qint64, QList<Known>> m_bySize;
    QHash<QString, std::shared_ptr<FileFacts>> m_files;
    QHash<QString, CatchPtr> m_catchByPath;
    QHash<qint64, QStringList> m_sourcesBySize;
    int m_fingerprintsMade = 0;
    int m_hashesMade = 0;
};

// Where the photos of one group go when some of them were imported before: the known ones are
// dropped, and the new ones join the catch that holds the known ones (or make a catch of their
// own when none does).
struct GroupPlacement {
    QList<std::optional<QString>> known; // per photo of the group: its library path when known
    CatchPtr holder;                     // the catch holding a known photo of the group, if any
    QList<qsizetype> freshSlots;         // where each photo not imported before stands in `known`

    // Notes the group's next photo, with its library path when it was imported before.
    void add(const std::optional<QString>& path);
    // Takes the fresh photos whose copy failed out of the group; `failed` holds their indexes
    // among the fresh photos, in the order they were tried.
    void dropFresh(const QList<qsizetype>& failed);
    int newCount() const;
};

// The catch's photo paths with the group's new photos placed among its known ones in capture
// order (the group is in capture order): before the first known photo that follows them, else
// after the last one before them.
QStringList pathsInCaptureOrder(const QStringList& catchPaths, const QList<std::optional<QString>>& known,
                                const QStringList& newPaths);

// Appends the catch, or replaces the listed one of its id (a catch a run changed).
void appendCatchOnce(QList<CatchPtr>& list, const CatchPtr& record);

} // namespace tarnwick
