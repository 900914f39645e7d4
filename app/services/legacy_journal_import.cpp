#include "services/legacy_journal_import.h"

#include "core/files/strict_files.h"
#include "core/json/json.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "exceptions/exceptions.h"
#include "utils/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("DatabaseService");

// A record file is a few kilobytes; anything near this is no record.
constexpr qint64 kMaxRecordFileBytes = 16 * 1024 * 1024;

// Identifiers of records read without one are made from where the record stands, so a run that is
// stopped after its commit and repeated replaces those records instead of adding them again.
const QUuid kLegacyRecordNamespace(QStringLiteral("ef09056b-313b-4ca0-afb6-435211c40563"));

json::Json readJsonObject(const QString& path) {
    const QByteArray bytes = readRegularFile(path, kMaxRecordFileBytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("The file is not UTF-8 text"));
    json::Json value = json::parse(text);
    if (!value.is_object())
        throw FormatError(QStringLiteral("The top level of the file is not a JSON object"));
    return value;
}

// Records without an identifier would all land on the key "" and replace each other.
template <typename Ptr>
void giveIdentifier(const Ptr& record, const QString& subFolder, const QString& fileName) {
    if (record->id.isEmpty())
        record->id = QUuid::createUuidV5(kLegacyRecordNamespace, subFolder + QLatin1Char('/') + fileName).toString(QUuid::WithoutBraces);
}

} // namespace

QString freeNameIn(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName)))
        return fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("-%1").arg(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

LegacyJournalImport::LegacyJournalImport(JournalDatabase& database, QString appFolder, int& quarantinedCount)
    : m_database(database), m_appFolder(std::move(appFolder)), m_dataFolder(m_appFolder + QStringLiteral("/data")),
      m_quarantineFolder(m_appFolder + QStringLiteral("/quarantine")), m_quarantined(quarantinedCount) {}

void LegacyJournalImport::run() {
    QElapsedTimer stopwatch;
    stopwatch.start();
    QList<CatchPtr> catches;
    QList<FishingTripPtr> trips;
    QList<PoiPtr> pois;
    QList<PendingPhotoPtr> pending;

    // A data folder that cannot be listed is no empty journal: the run fails and is retried.
    try {
        listFolderStrict(m_dataFolder);
    } catch (const FileSystemError& e) {
        throw FileSystemError(QStringLiteral("Could not list the legacy folder data/: ") + e.message());
    }
    loadFolder(QStringLiteral("catches"), &Catch::fromJson, catches);
    loadFolder(QStringLiteral("trips"), &FishingTrip::fromJson, trips);
    loadFolder(QStringLiteral("pois"), &Poi::fromJson, pois);
    loadFolder(QStringLiteral("pending"), &PendingPhoto::fromJson, pending);

    m_database.transaction([&] {
        m_database.catchesDao().upsertMany(catches);
        m_database.tripsDao().upsertMany(trips);
        m_database.poisDao().upsertMany(pois);
        m_database.pendingPhotosDao().upsertMany(pending);
    });

    putDataFolderAway();
    m_database.setMigrationState(QLatin1String(kMarkerKey), QLatin1String(kMarkerDone));

    Log::info(kTag, QStringLiteral("JSON \u2192 SQLite migration complete in %1ms: %2 catches, %3 trips, %4 pois, %5 pending, %6 quarantined")
                        .arg(stopwatch.elapsed())
                        .arg(catches.size())
                        .arg(trips.size())
                        .arg(pois.size())
                        .arg(pending.size())
                        .arg(m_quarantined));
}

template <typename Reader, typename List>
void LegacyJournalImport::loadFolder(const QString& name, Reader reader, List& into) {
    const QString folder = m_dataFolder + QLatin1Char('/') + name;
    if (!folderExists(folder))
        return;
    // QDir lists an unreadable folder as empty; that must fail the run, not pass as "no records".
    QStringList names;
    try {
        names = listFolderStrict(folder);
    } catch (const FileSystemError& e) {
        throw FileSystemError(QStringLiteral("Could not list the legacy folder data/") + name + QStringLiteral(": ") + e.message());
    }
    for (const QString& fileName : names) {
        const QString path = folder + QLatin1Char('/') + fileName;
        // Sub-folders are not read; anything else ending in ".json" is read or quarantined.
        if (!path.endsWith(QLatin1String(".json"), Qt::CaseSensitive) || QFileInfo(path).isDir())
            continue;
        std::exception_ptr failure;
        try {
            auto record = reader(readJsonObject(path));
            giveIdentifier(record, name, fileName);
            into.append(std::move(record));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            quarantine(path, failure);
    }
}

void LegacyJournalImport::quarantine(const QString& filePath, std::exception_ptr error) {
    Log::warn(kTag, QStringLiteral("Corrupt file quarantined during migration: ") + filePath, error);
    ++m_quarantined;
    if (!QFileInfo(m_quarantineFolder).isDir() && !QDir().mkpath(m_quarantineFolder))
        throw FileSystemError(QStringLiteral("Could not create the quarantine folder"));
    // Never overwrite: files of one name from several sub-folders must all survive.
    const QString target = m_quarantineFolder + QLatin1Char('/') + freeNameIn(m_quarantineFolder, QFileInfo(filePath).fileName());
    // Anything but a regular file is moved as it stands or left: copying a FIFO or a link to a
    // device never ends.
    if (!isRegularFileItself(filePath)) {
        renameEntry(filePath, target);
        return;
    }
    if (QFile::rename(filePath, target))
        return;
    if (QFile::copy(filePath, target))
        QFile::remove(filePath);
}

void LegacyJournalImport::putDataFolderAway() {
    const QString backupName = QStringLiteral("data.backup.pre-sqlite");
    // An earlier backup is kept as it is; this data folder gets the next free numbered name
    // rather than being deleted with files that were never imported.
    QString target = m_appFolder + QLatin1Char('/') + backupName;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = m_appFolder + QLatin1Char('/') + backupName + QStringLiteral(".%1").arg(n);
    if (!QDir().rename(m_dataFolder, target))
        Log::warn(kTag, QStringLiteral("Could not rename data/ to backup; leaving it in place"),
                  std::make_exception_ptr(FileSystemError(QStringLiteral("Renaming data/ to ") + QFileInfo(target).fileName() +
                                                          QStringLiteral(" failed"))));
}

} // namespace tarnwick
