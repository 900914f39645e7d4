#include "services/imported_photo_index.h"

#include "exceptions/exceptions.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tarnwick {

QCoro::Task<std::shared_ptr<ImportedPhotoIndex>> ImportedPhotoIndex::fromJournal() {
    DatabaseService& database = DatabaseService::instance();
    QCoro::Task<QList<CatchPtr>> readingCatches = database.getAllCatches();
    QCoro::Task<QList<PendingPhotoPtr>> readingPending = database.getAllPendingPhotos();
    const QList<CatchPtr> catches = co_await std::move(readingCatches);
    const QList<PendingPhotoPtr> pending = co_await std::move(readingPending);

    QStringList paths;
    for (const CatchPtr& record : catches) paths.append(record->imagePaths);
    for (const PendingPhotoPtr& photo : pending) paths.append(photo->imagePath);
    auto index = std::make_shared<ImportedPhotoIndex>();
    index->addKnownPaths(paths);
    co_return index;
}

void ImportedPhotoIndex::addKnownPaths(const QStringList& relativePaths) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    for (const QString& relative : relativePaths) {
        if (m_paths.contains(relative)) continue;
        m_paths.insert(relative);
        QFileInfo file;
        try {
            file = library.resolvePhoto(relative);
        } catch (const TarnwickError&) {
            continue; // a stored path outside the library (or no library yet) names no file to compare
        }
        if (!file.isFile()) continue;
        addFile(file.absoluteFilePath(), file.size(), std::nullopt);
    }
}

void ImportedPhotoIndex::addCopy(const QString& relativePath, const QString& sourceFile) {
    m_paths.insert(relativePath);
    const QFileInfo source(sourceFile);
    const QString copy = PhotoLibraryService::instance()._root() + QStringLiteral("/Tarnwick/") + relativePath;
    addFile(copy, source.size(), m_sourceHashes.value(sourceFile));
}

void ImportedPhotoIndex::addFile(const QString& file, qint64 size, std::optional<QByteArray> hash) {
    Known known{file, std::move(hash), false};
    known.hashTried = known.hash.has_value();
    m_bySize[size].append(std::move(known));
}

QCoro::Task<std::optional<QByteArray>> ImportedPhotoIndex::hashFile(QString path) {
    // Reading a 4 MB photo takes a while; the pool keeps the window live meanwhile.
    QFuture<std::optional<QByteArray>> hashing = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file)) return std::nullopt;
        return hash.result();
    });
    std::optional<QByteArray> result = co_await hashing;
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> ImportedPhotoIndex::sourceHash(const QString& sourceFile) {
    if (auto cached = m_sourceHashes.constFind(sourceFile); cached != m_sourceHashes.constEnd()) {
        std::optional<QByteArray> known = *cached;
        co_return known;
    }
    ++m_hashesMade;
    std::optional<QByteArray> hash = co_await hashFile(sourceFile);
    m_sourceHashes.insert(sourceFile, hash);
    co_return hash;
}

QCoro::Task<bool> ImportedPhotoIndex::contains(QString sourceFile) {
    const QFileInfo source(sourceFile);
    if (!source.isFile()) co_return false;
    const qint64 size = source.size();
    if (!m_bySize.contains(size)) co_return false;

    const std::optional<QByteArray> wanted = co_await sourceHash(sourceFile);
    if (!wanted) co_return false;
    // Index by position: the list may grow while a hash is awaited.
    for (qsizetype i = 0; i < m_bySize.value(size).size(); ++i) {
        Known candidate = m_bySize.value(size).at(i);
        if (!candidate.hashTried) {
            ++m_hashesMade;
            candidate.hash = co_await hashFile(candidate.file);
            candidate.hashTried = true;
            m_bySize[size][i] = candidate;
        }
        if (candidate.hash && *candidate.hash == *wanted) co_return true;
    }
    co_return false;
}

QCoro::Task<bool> ImportedPhotoIndex::containsAnyOf(QList<PhotoImportEntry> group) {
    for (const PhotoImportEntry& entry : group) {
        const bool known = co_await contains(entry.path);
        if (known) co_return true;
    }
    co_return false;
}

} // namespace tarnwick
