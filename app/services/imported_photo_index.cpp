/*
 * Tells whether a photo to be imported is already in the library, judging by content and not by
 * name. Known photos are filed by size in m_bySize; a source meets only entries of its own size,
 * first by a fingerprint of both ends, then by modification time or SHA-256. Findings are kept in
 * one shared FileFacts per path, so repeated questions need no second read. reloadJournal fills
 * the index from the records; addCopy and findReusable add what the current run copies or takes.
 * The functions at the end place new photos among known ones.
 */
#include "services/imported_photo_index.h"

#include "core/files/strict_files.h"
#include "exceptions/exceptions.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Bytes read from each end of a file for its fingerprint. A file of up to twice this, 131072
// bytes, is covered whole.
constexpr qint64 kFingerprintPart = 64 * 1024;

} // namespace

QCoro::Task<std::shared_ptr<ImportedPhotoIndex>> ImportedPhotoIndex::fromJournal() {
    auto index = std::make_shared<ImportedPhotoIndex>();
    co_await index->reloadJournal();
    co_return index;
}

// Both reads are awaited before any member is touched. From there on nothing suspends, so no other
// coroutine on this thread meets a half-built index. m_files and m_sourcesBySize stay, and with
// them the fingerprints and hashes already made.
QCoro::Task<void> ImportedPhotoIndex::reloadJournal() {
    DatabaseService& database = DatabaseService::instance();
    QCoro::Task<QList<CatchPtr>> readingCatches = database.getAllCatches();
    QCoro::Task<QList<PendingPhotoPtr>> readingPending = database.getAllPendingPhotos();
    const QList<CatchPtr> catches = co_await std::move(readingCatches);
    const QList<PendingPhotoPtr> pending = co_await std::move(readingPending);

    // Set aside before the clearing, because the journal cannot give back entries that no record
    // names yet.
    QList<Known> own;
    for (const QList<Known>& sized : std::as_const(m_bySize)) {
        for (const Known& entry : sized) {
            if (entry.own) own.append(entry);
        }
    }
    m_paths.clear();
    m_recorded.clear();
    m_bySize.clear();
    m_catchByPath.clear();

    QStringList paths;
    for (const CatchPtr& record : catches) paths.append(record->imagePaths);
    for (const PendingPhotoPtr& photo : pending) paths.append(photo->imagePath);
    // Recorded paths go in first: the two later steps skip what m_paths already holds, so a record
    // wins over this run's own entry and over a removed photo.
    addKnownPaths(paths);
    for (const QString& path : std::as_const(paths)) m_recorded.insert(path);
    for (const CatchPtr& record : catches) noteCatch(record);
    // This run's copies not recorded yet, and the kept copies it took and no record names yet.
    for (const Known& entry : std::as_const(own)) {
        // A path that a record names by now was entered above without the own mark, so
        // findRecorded can return it.
        if (m_paths.contains(entry.relative)) continue;
        m_paths.insert(entry.relative);
        m_bySize[entry.facts->size].append(entry);
    }
    addReusablePaths(PhotoLibraryService::instance().removedPhotoPaths());
    ++m_generation;
}

void ImportedPhotoIndex::addKnownPaths(const QStringList& relativePaths) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    for (const QString& relative : relativePaths) {
        if (m_paths.contains(relative)) continue;
        // Entered before the file is looked for: a recorded path counts as taken even when its
        // file is gone, and only the comparison by content goes without it.
        m_paths.insert(relative);
        QFileInfo file;
        try {
            file = library.resolvePhoto(relative);
        } catch (const TarnwickError&) {
            continue; // a stored path outside the library (or no library yet) names no file to compare
        }
        if (!file.isFile()) continue;
        const std::shared_ptr<FileFacts> facts = factsOf(file.absoluteFilePath());
        m_bySize[facts->size].append(Known{relative, facts});
    }
}

// Kept files of removed photos are filed as reusable but stay out of m_paths, so find passes over
// them and only findReusable hands them out. `seen` stops a path listed twice from being filed
// twice.
void ImportedPhotoIndex::addReusablePaths(const QStringList& relativePaths) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    QSet<QString> seen;
    for (const QString& relative : relativePaths) {
        if (m_paths.contains(relative) || seen.contains(relative)) continue; // named by a record again (an Undo)
        seen.insert(relative);
        QFileInfo file;
        try {
            file = library.resolvePhoto(relative);
        } catch (const TarnwickError&) {
            continue;
        }
        if (!file.isFile()) continue;
        const std::shared_ptr<FileFacts> facts = factsOf(file.absoluteFilePath());
        m_bySize[facts->size].append(Known{relative, facts, true});
    }
}

// Looks for a kept file with the source's content in the wanted folder and claims it, so that no
// new copy is needed. The result is the file's relative path, or none when the source is not a
// regular file or nothing matches.
QCoro::Task<std::optional<QString>> ImportedPhotoIndex::findReusable(QString sourceFile, QString folderRelative) {
    const std::shared_ptr<FileFacts> source = factsOf(sourceFile);
    if (source->size < 0 || !m_bySize.contains(source->size)) co_return std::nullopt;
    for (qsizetype i = 0; i < m_bySize.value(source->size).size(); ++i) {
        // A copy, not a reference: the list may grow or be rebuilt while sameContent is awaited.
        const Known candidate = m_bySize.value(source->size).at(i);
        if (!candidate.reusable || candidate.facts == source) continue;
        // The part before the last slash must be the wanted folder: "a/b/c.jpg" matches only
        // "a/b".
        if (candidate.relative.section(QLatin1Char('/'), 0, -2) != folderRelative) continue;
        if (!co_await sameContent(source, candidate.facts)) continue;
        // Looked at again after the awaits, with nothing between this and the caller's claim: a
        // clean-up may have removed it meanwhile.
        if (!QFileInfo(candidate.facts->file).isFile()) continue;
        // Taken: a second source with this content finds it as a known photo.
        QList<Known>& list = m_bySize[source->size];
        // Found again by path, since its position may have changed during the await. The own mark
        // carries the entry through the next reloadJournal until a record names it.
        for (Known& entry : list) {
            if (entry.relative != candidate.relative) continue;
            entry.reusable = false;
            entry.own = true;
        }
        m_paths.insert(candidate.relative);
        co_return candidate.relative;
    }
    co_return std::nullopt;
}

// Goes from cheap to costly: the fingerprints rule out most different files after two short reads,
// and whole files are hashed only when the ends agree and the times do not settle it. Callers pass
// files of equal size. A file that cannot be read equals nothing.
QCoro::Task<bool> ImportedPhotoIndex::sameContent(std::shared_ptr<FileFacts> source, std::shared_ptr<FileFacts> candidate) {
    const std::optional<QByteArray> wanted = fingerprint(*source);
    if (!wanted || fingerprint(*candidate) != wanted) co_return false;
    // The library's copies keep their source's modification time: an unchanged photo.
    if (source->modifiedNs != 0 && source->modifiedNs == candidate->modifiedNs) co_return true;
    const std::optional<QByteArray> sourceHash = co_await hash(source);
    if (!sourceHash) co_return false;
    const std::optional<QByteArray> candidateHash = co_await hash(candidate);
    co_return candidateHash == sourceHash;
}

// Files the new copy under the facts of its source, so it can be compared before the copy has been
// written. A later file with the same content is then found as known, while the source itself is
// not, because a file is never matched with its own facts.
void ImportedPhotoIndex::addCopy(const QString& relativePath, const QString& sourceFile,
                                 QFuture<PhotoCopyOutcome> copy) {
    m_paths.insert(relativePath);
    const std::shared_ptr<FileFacts> facts = factsOf(sourceFile);
    if (copy.isValid() && !facts->hashTried) facts->copy = std::move(copy);
    m_bySize[facts->size].append(Known{relativePath, facts, false, true});
}

// Announces the sources still to come, so worthHashing can see that two of them may be twins
// before either is in the library.
void ImportedPhotoIndex::expectSources(const QStringList& sourceFiles) {
    for (const QString& file : sourceFiles) m_sourcesBySize[factsOf(file)->size].append(file);
}

// Gives the same object for the same path each time, which is why comparing the pointers is enough
// to tell a file from itself. Size and time are those of the first look; a later change on disk is
// not noticed.
std::shared_ptr<ImportedPhotoIndex::FileFacts> ImportedPhotoIndex::factsOf(const QString& file) {
    if (auto known = m_files.constFind(file); known != m_files.constEnd()) return *known;
    auto facts = std::make_shared<FileFacts>();
    // Through the name's own bytes: a source's name need not be valid UTF-8.
    const std::optional<tarnwick::FileFacts> info = statFile(file);
    facts->file = file;
    // -1 stands for a missing file or anything but a regular one; the find methods turn it away at
    // once. A time of 0 means unknown and is not used for comparison.
    facts->size = info && info->regular ? info->size : -1;
    facts->modifiedNs = info ? info->modifiedNs : 0;
    m_files.insert(file, facts);
    return facts;
}

namespace {

// Opens through the name's own bytes (QFile would re-encode a name that is not valid UTF-8).
bool openForReading(QFile& file, const QString& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return false;
}

} // namespace

// Hashes the first and last 64 KiB. With 200000 bytes the second read starts at 134464; with
// 100000 the remaining 34464 bytes follow the first read, so the whole file counts. An empty file
// has a valid fingerprint, but nothing read from a file of known size is a failure.
std::optional<QByteArray> ImportedPhotoIndex::fingerprintFile(const QString& path, qint64 size) {
    QFile file;
    if (!openForReading(file, path)) return std::nullopt;
    QByteArray ends = file.read(kFingerprintPart);
    if (ends.isEmpty() && size > 0) return std::nullopt;
    if (size > 2 * kFingerprintPart) {
        if (!file.seek(size - kFingerprintPart)) return std::nullopt;
        ends += file.read(kFingerprintPart);
    } else {
        ends += file.readAll();
    }
    // Two seeded 64-bit hashes of the ends: fast on every photo, and never stored, so a
    // cryptographic hash would only cost time here.
    const size_t first = qHashBits(ends.constData(), size_t(ends.size()), size_t(size));
    // The same bytes under another seed, so two files must collide in both hashes to pass as
    // alike. The size is part of both seeds.
    const size_t second = qHashBits(ends.constData(), size_t(ends.size()), size_t(0x9E3779B97F4A7C15ull ^ quint64(size)));
    QByteArray fingerprint;
    fingerprint.append(reinterpret_cast<const char*>(&first), sizeof first);
    fingerprint.append(reinterpret_cast<const char*>(&second), sizeof second);
    return fingerprint;
}

// Runs on the caller's thread, as it reads 128 KiB at most from a file of unchanged size. A
// failure is remembered too and not tried again.
std::optional<QByteArray> ImportedPhotoIndex::fingerprint(FileFacts& facts) {
    if (!facts.fingerprintTried) {
        facts.fingerprintTried = true;
        ++m_fingerprintsMade;
        facts.fingerprint = fingerprintFile(facts.file, facts.size);
    }
    return facts.fingerprint;
}

QCoro::Task<std::optional<QByteArray>> ImportedPhotoIndex::hashFile(QString path) {
    // Reading a 7 MB photo takes a while; the pool keeps the window live meanwhile.
    QFuture<std::optional<QByteArray>> hashing = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file;
        if (!openForReading(file, path)) return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file)) return std::nullopt;
        return hash.result();
    });
    std::optional<QByteArray> result = co_await hashing;
    co_return result;
}

// Takes the hash made during the copy if there is one, else reads the file. The shared pointer is
// held by value so the facts outlive the awaits.
QCoro::Task<std::optional<QByteArray>> ImportedPhotoIndex::hash(std::shared_ptr<FileFacts> facts) {
    if (!facts->hashTried && facts->copy.isValid()) {
        // Hashed while it was copied: no second pass over the file.
        QFuture<PhotoCopyOutcome> copy = facts->copy;
        const PhotoCopyOutcome outcome = co_await copy;
        // Checked again because another caller may have settled the hash during the await. A copy
        // that brought no hash falls through to reading the file.
        if (outcome.contentHash && !facts->hashTried) {
            facts->hash = outcome.contentHash;
            facts->hashTried = true;
        }
    }
    if (!facts->hashTried) {
        facts->hashTried = true;
        ++m_hashesMade;
        facts->hash = co_await hashFile(facts->file);
    }
    std::optional<QByteArray> result = facts->hash;
    co_return result;
}

QCoro::Task<std::optional<QString>> ImportedPhotoIndex::find(QString sourceFile) {
    return firstWithSameContent(std::move(sourceFile), false);
}

// Like find, but leaves out this run's copies and accepts only paths the journal named at the last
// reload.
QCoro::Task<std::optional<QString>> ImportedPhotoIndex::findRecorded(QString sourceFile) {
    return firstWithSameContent(std::move(sourceFile), true);
}

QCoro::Task<std::optional<QString>> ImportedPhotoIndex::firstWithSameContent(QString sourceFile, bool recordedOnly) {
    const std::shared_ptr<FileFacts> source = factsOf(sourceFile);
    if (source->size < 0 || !m_bySize.contains(source->size)) co_return std::nullopt;
    const std::optional<QByteArray> wanted = fingerprint(*source);
    if (!wanted) co_return std::nullopt;

    // Index by position: the list may grow while a hash is awaited.
    for (qsizetype i = 0; i < m_bySize.value(source->size).size(); ++i) {
        const Known candidate = m_bySize.value(source->size).at(i);
        // Skips the source itself and kept files nobody has claimed, which do not count as photos
        // in the library.
        if (candidate.facts == source || candidate.reusable) continue;
        if (recordedOnly && (candidate.own || !m_recorded.contains(candidate.relative))) continue;
        if (co_await sameContent(source, candidate.facts)) co_return candidate.relative;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ImportedPhotoIndex::contains(QString sourceFile) {
    const std::optional<QString> known = co_await find(std::move(sourceFile));
    co_return known.has_value();
}

// Tells whether a full hash of the source could be needed: true when another known file or
// expected source has the same size and fingerprint. A photo of unique size is answered without
// reading it.
bool ImportedPhotoIndex::worthHashing(const QString& sourceFile) {
    const std::shared_ptr<FileFacts> source = factsOf(sourceFile);
    QList<std::shared_ptr<FileFacts>> others;
    for (const Known& known : m_bySize.value(source->size)) others.append(known.facts);
    for (const QString& file : m_sourcesBySize.value(source->size)) others.append(factsOf(file));
    // Takes out the source's own entries, which expectSources or addCopy may have added, or it
    // would match itself.
    others.removeAll(source);
    if (others.isEmpty()) return false;
    const std::optional<QByteArray> mine = fingerprint(*source);
    if (!mine) return false;
    for (const std::shared_ptr<FileFacts>& other : others) {
        if (fingerprint(*other) == mine) return true;
    }
    return false;
}

// When two records name the same path, the one noted last holds it.
void ImportedPhotoIndex::noteCatch(const CatchPtr& record) {
    for (const QString& path : record->imagePaths) m_catchByPath.insert(path, record);
}

CatchPtr ImportedPhotoIndex::catchHolding(const QString& relativePath) const {
    return m_catchByPath.value(relativePath);
}

// Keeps `freshSlots` as the positions of the empty entries in `known`: adding A, none, B, none
// gives 1 and 3.
void GroupPlacement::add(const std::optional<QString>& path) {
    if (!path) freshSlots.append(known.size());
    known.append(path);
}

// `failed` holds positions in freshSlots, not in known, in ascending order. With known A, none, B,
// none and failed 0, slot 1 goes and the remaining slot 3 becomes 2.
void GroupPlacement::dropFresh(const QList<qsizetype>& failed) {
    // From the last slot back, so the slots still to remove keep their places.
    for (auto it = failed.crbegin(); it != failed.crend(); ++it) {
        known.removeAt(freshSlots.at(*it));
        freshSlots.removeAt(*it);
        for (qsizetype k = *it; k < freshSlots.size(); ++k) --freshSlots[k];
    }
}

int GroupPlacement::newCount() const {
    int count = 0;
    for (const std::optional<QString>& path : known) count += path ? 0 : 1;
    return count;
}

// A record already listed is replaced where it stands, so the list keeps its order and shows the
// newer state.
void appendCatchOnce(QList<CatchPtr>& list, const CatchPtr& record) {
    for (CatchPtr& listed : list) {
        if (listed->id == record->id) {
            listed = record;
            return;
        }
    }
    list.append(record);
}

// Inserts each new path behind the known photo before it in the group, leaving the catch's own
// order alone. For catch paths a, b, a group of none, a, none, b and new paths x, y the result is
// x, a, y, b.
QStringList pathsInCaptureOrder(const QStringList& catchPaths, const QList<std::optional<QString>>& known,
                                const QStringList& newPaths) {
    QStringList merged = catchPaths;
    // New photos ahead of the first known one go right before it; if the catch holds none of the
    // group, they go to the end.
    qsizetype cursor = merged.size();
    for (const std::optional<QString>& path : known) {
        if (!path) continue;
        if (const qsizetype at = merged.indexOf(*path); at >= 0) {
            cursor = at;
            break;
        }
    }
    qsizetype next = 0;
    for (const std::optional<QString>& path : known) {
        if (path) {
            // A known photo that belongs to another catch leaves the cursor where it is.
            if (const qsizetype at = merged.indexOf(*path); at >= 0) cursor = at + 1;
        } else if (next < newPaths.size()) {
            merged.insert(cursor++, newPaths.at(next++));
        }
    }
    return merged;
}

} // namespace tarnwick
