#include "venues/services/venue_storage_service.h"

#include "core/files/strict_files.h"
#include "core/http/http_client.h"
#include "core/http/service_config.h"
#include "core/sql/sql_error.h"
#include "exceptions/exceptions.h"
#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "services/sync_lock.h"
#include "utils/log.h"
#include "venues/data/venue_database.h"
#include "venues/data/venues_dao.h"
#include "venues/services/venue_image_service.h"
#include "venues/models/venue_position.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <limits>

#include <sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("VenueStorage");
constexpr int kPopularCount = 50;
// Fifty venues with their boundaries and image names fit in far less.
constexpr qint64 kPopularReplyLimit = HttpClient::kVenueListMaxBodyBytes;

QString appFolderOf(const QString& root) {
    return root + QStringLiteral("/Tarnwick");
}

QString lockPathOf(const QString& root) {
    return appFolderOf(root) + QStringLiteral("/.lock");
}

// A venue file with its boundary is well under this; a larger one is no venue.
constexpr qint64 kMaxVenueFileBytes = 16 * 1024 * 1024;

const QUuid kLegacyVenueNamespace(QStringLiteral("5d0f7b1e-7c2a-4a51-9a39-2f6e0c8b4d13"));

// Strict UTF-8: a legacy file with broken bytes is quarantined rather than read half-replaced.
// Only a regular file is read (a FIFO would hang the start, a link to a device eat memory).
QString readUtf8File(const QString& path) {
    const QByteArray bytes = readRegularFile(path, kMaxVenueFileBytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) throw FormatError(QStringLiteral("The file is not valid UTF-8"));
    return text;
}

// A free name in the quarantine folder: the file's own name, else "<base>-<n><ext>", so an earlier
// quarantined file is never overwritten.
QString freeQuarantineName(const QString& folder, const QString& fileName) {
    const QString first = folder + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink()) return first;
    const QString ext = PhotoLibraryService::lowerCaseExtension(fileName).isEmpty()
                            ? QString()
                            : fileName.mid(fileName.lastIndexOf(QLatin1Char('.')));
    const QString base = fileName.left(fileName.size() - ext.size());
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('-') + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

// Out of the coroutines: g++ 12 cannot build a QStringLiteral of split literals there.
QString newerCatalogueText() {
    return QStringLiteral("The venue catalogue in this library was written by a newer version of Tarnwick, so "
                          "venues are not available here. Update Tarnwick to use them; your catches and trips are "
                          "not affected.");
}

// Why a catalogue that is not damaged still could not be opened, as the angler is told.
QString unopenedCatalogueText(const QString& file, const std::exception_ptr& error) {
    const QFileInfo info(file);
    QString why;
    // Opened as SQLite opens it, for the system's own answer.
    const int fd = info.isDir() ? -1 : ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    const bool refusedAccess = fd < 0 && (errno == EACCES || errno == EPERM);
    if (fd >= 0) ::close(fd);
    if (info.isDir()) {
        why = QStringLiteral("venue.db is a folder");
    } else if (refusedAccess) {
        why = QStringLiteral("Tarnwick may not read and write venue.db");
    } else {
        why = QStringLiteral("venue.db could not be read: ") + errorText(error);
    }
    return QStringLiteral("The venue catalogue in this library could not be opened (") + why +
           QStringLiteral("), so venues are not available here; your catches and trips are not affected.");
}

} // namespace

VenueStorageService& VenueStorageService::instance() {
    static VenueStorageService service;
    return service;
}

VenueStorageService::VenueStorageService() = default;
VenueStorageService::~VenueStorageService() = default;

QCoro::Task<void> VenueStorageService::dropDatabase() {
    m_dao = nullptr;
    std::shared_ptr<VenueDatabase> db = std::move(m_db);
    if (!db) co_return;
    co_await db->close();
}

QCoro::Task<void> VenueStorageService::configure(QString root) {
    if (m_db && m_root == root) co_return;
    // The library is taken before anything of it, or of the one held now, is touched: a library
    // open in another window leaves this service as it was.
    std::shared_ptr<LibraryLock> lock = LibraryLock::acquire(root);

    std::exception_ptr failure;
    try {
        co_await dropDatabase();
        m_lock = std::move(lock);
        m_root = root;
        m_unavailable.reset();
        openDatabase(root);
        VenueImageService::instance().configure(appFolderOf(root) + QStringLiteral("/venue_images"));
        Log::info(kTag, QStringLiteral("Configured with path: ") + Log::path(root));
        co_await openCatalogue(root);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;

    // Nothing half-opened stays behind: the next configure of this folder starts afresh.
    try {
        co_await dropDatabase();
    } catch (...) {
    }
    m_root.reset();
    m_lock.reset();
    m_unavailable.reset();
    VenueImageService::instance().reset();
    std::rethrow_exception(failure);
}

void VenueStorageService::openDatabase(const QString& root) {
    m_db = VenueDatabase::forPath(appFolderOf(root) + QStringLiteral("/venue.db"));
    // Every write of the catalogue first confirms that the library is still this process's.
    m_db->connection().setWriteGuard(LibraryLock::writeGuard(m_lock));
    m_dao = &m_db->venuesDao();
    ++m_generation;
}

// The catalogue can be downloaded again; the journal beside it is the log. So a catalogue that
// cannot be read never keeps the library from opening: a damaged file is set aside and a new one
// made, one of a newer version is left as it is and the catalogue stays unavailable.
QCoro::Task<void> VenueStorageService::openCatalogue(QString root) {
    enum class Refused { no, damaged, newer, other };
    Refused refused = Refused::no;
    std::exception_ptr error;
    try {
        // Its first statement opens the file.
        co_await _migrateLegacyJsonIfPresent(root);
    } catch (const SqlMigrationError& e) {
        refused = e.storedVersion() > e.schemaVersion() ? Refused::newer : Refused::other;
        error = std::current_exception();
    } catch (const SqlError& e) {
        const int code = e.resultCode() & 0xff;
        refused = code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Refused::damaged : Refused::other;
        error = std::current_exception();
    } catch (const std::exception&) {
        // An upgrade that meets rows it cannot read, among others.
        refused = Refused::other;
        error = std::current_exception();
    }
    if (refused == Refused::no) co_return;
    co_await dropDatabase();

    const QString file = appFolderOf(root) + QStringLiteral("/venue.db");
    if (refused == Refused::newer) {
        m_unavailable = newerCatalogueText();
        Log::warn(kTag, QStringLiteral("Venue database of a newer version left untouched; the catalogue is unavailable"), error);
        m_notice = m_unavailable;
        co_return;
    }
    if (refused == Refused::other) {
        // Nothing says the file is damaged (a folder in its place, permissions, an upgrade that
        // failed): it is left as it is, and the library opens without venues.
        m_unavailable = unopenedCatalogueText(file, error);
        Log::warn(kTag, QStringLiteral("Venue database could not be opened and was left as it is; the catalogue is unavailable"),
                  error);
        m_notice = m_unavailable;
        co_return;
    }

    // Renamed beside it with its companions (a journal left beside a new file would be played
    // into it), under a name no earlier one has.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = file + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = file + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(file, aside)) {
        throw FileSystemError(QStringLiteral("Could not set the damaged venue database aside: ") + file);
    }
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const QString from = file + QLatin1String(companion);
        if (QFileInfo::exists(from)) QFile::rename(from, aside + QLatin1String(companion));
    }
    const QString asideName = QFileInfo(aside).fileName();
    Log::warn(kTag, QStringLiteral("Set a damaged venue database aside as ") + asideName + QStringLiteral(" and made a new one"),
              error);
    m_notice = QStringLiteral("The venue catalogue in your library was damaged. It was set aside as ") + asideName +
               QStringLiteral(" and a new, empty one was made; your catches and trips are not affected.");
    openDatabase(root);
    co_await _migrateLegacyJsonIfPresent(root);
}

std::optional<QString> VenueStorageService::takeNotice() {
    std::optional<QString> notice = std::move(m_notice);
    m_notice.reset();
    return notice;
}

QCoro::Task<void> VenueStorageService::_resetForTesting() {
    co_await dropDatabase();
    m_root.reset();
    m_unavailable.reset();
    m_notice.reset();
    m_lock.reset();
    m_quarantined = 0;
    VenueImageService::instance().reset();
}

QCoro::Task<QList<Venue>> VenueStorageService::loadAll() {
    if (!m_dao) co_return QList<Venue>{};
    QElapsedTimer timer;
    timer.start();
    QList<Venue> venues = co_await m_dao->getAll();
    std::stable_sort(venues.begin(), venues.end(), [](const Venue& a, const Venue& b) { return a.name < b.name; });
    Log::info(kTag, QStringLiteral("Loaded ") + QString::number(venues.size()) + QStringLiteral(" venues in ") +
                        QString::number(timer.elapsed()) + QStringLiteral("ms"));
    co_return venues;
}

QCoro::Task<void> VenueStorageService::save(Venue venue) {
    // Not stored is not silently dropped while the catalogue is unavailable.
    if (m_unavailable) throw StateError(*m_unavailable);
    if (!m_dao) co_return;
    const QString name = venue.name;
    co_await m_dao->upsert(std::move(venue));
    Log::info(kTag, QStringLiteral("Saved venue: ") + name);
}

QCoro::Task<void> VenueStorageService::deleteVenue(QString name) {
    if (m_unavailable) throw StateError(*m_unavailable);
    if (!m_dao) co_return;
    co_await m_dao->deleteByName(name);
    Log::info(kTag, QStringLiteral("Deleted venue: ") + name);
}

QCoro::Task<QList<Venue>> VenueStorageService::findInBounds(double north, double east, double south, double west) {
    if (!m_dao) co_return QList<Venue>{};
    co_return co_await m_dao->findInBounds(north, east, south, west);
}

QCoro::Task<void> VenueStorageService::_migrateLegacyJsonIfPresent(QString root) {
    if (!m_dao) co_return;
    m_quarantined = 0;
    VenuesDao& dao = *m_dao;
    // Outside the guarded part: these failures (the first statement opens the file) reach configure.
    const std::optional<QString> mark = co_await dao.getMigrationState();
    if (mark == QStringLiteral("done")) co_return;
    const QString appFolder = appFolderOf(root);
    const QString venuesFolder = appFolder + QStringLiteral("/venues");
    if (!QDir(venuesFolder).exists()) {
        co_await dao.setMigrationState();
        co_return;
    }

    SyncLock lock(lockPathOf(root));
    if (!co_await lock.acquire()) {
        Log::warn(kTag, QStringLiteral("Could not acquire sync lock for legacy JSON migration; will retry next launch"));
        co_return;
    }

    std::exception_ptr failure;
    try {
        QElapsedTimer timer;
        timer.start();
        // QDir lists a folder it cannot read as empty, which would mark the venues imported.
        QList<QFileInfo> files;
        for (const QString& name : listFolderStrict(venuesFolder)) {
            const QFileInfo entry(venuesFolder + QLatin1Char('/') + name);
            if (entry.isDir()) continue;
            if (PhotoLibraryService::lowerCaseExtension(name) == QStringLiteral(".json")) files.append(entry);
        }

        QList<Venue> kept;
        int shared = 0;
        // Files that may go once the kept venues are stored: read ones, and unreadable ones that
        // have a copy in the quarantine folder. A file that could not be put aside stays.
        QStringList deletable;
        const QString quarantineFolder = appFolder + QStringLiteral("/quarantine");
        for (const QFileInfo& file : files) {
            const QString path = file.filePath();
            try {
                const json::Json object = json::parse(readUtf8File(path));
                if (!object.is_object()) throw FormatError(QStringLiteral("The venue file does not hold a JSON object"));
                Venue venue = Venue::fromJson(object);
                // A venue off the earth is put aside like a damaged file: the others are stored.
                if (const auto problem = venuePositionProblem(venue)) {
                    throw FormatError(QStringLiteral("The venue ") + venue.name + QStringLiteral(": ") + *problem);
                }
                // A venue read without an identifier is keyed by its file, so a run stopped after
                // the write and repeated replaces it instead of storing it twice.
                if (!json::has(object, "id"))
                    venue.id = QUuid::createUuidV5(kLegacyVenueNamespace, file.fileName()).toString(QUuid::WithoutBraces);
                if (venue.visibility == VenueVisibility::personal) {
                    // What the database would refuse is refused here, per file, so one bad file
                    // cannot fail the whole import at every start.
                    m_db->venues().validateIntegrity(venueToCompanion(venue), true);
                    bboxForVenue(venue);
                    kept.append(std::move(venue));
                } else {
                    ++shared;
                }
                deletable.append(path);
            } catch (const std::exception& e) {
                Log::warn(kTag, QStringLiteral("Corrupt venue file quarantined during migration: ") + Log::path(path), e);
                ++m_quarantined;
                if (!QDir(quarantineFolder).exists() && !QDir().mkpath(quarantineFolder)) {
                    throw FileSystemError(QStringLiteral("Could not create the quarantine folder"));
                }
                const QString target = freeQuarantineName(quarantineFolder, file.fileName());
                // Anything but a regular file is moved as it stands or left: copying a FIFO or a
                // link to a device never ends.
                if (!isRegularFileItself(path)) {
                    renameEntry(path, target);
                    continue;
                }
                if (QFile::rename(path, target)) continue;
                if (QFile::copy(path, target)) {
                    QFile::remove(path);
                    deletable.append(path);
                }
            }
        }

        co_await dao.upsertMany(kept);
        for (const QString& path : deletable) {
            if (QFileInfo::exists(path)) QFile::remove(path);
        }
        QDir().rmdir(venuesFolder);
        co_await dao.setMigrationState();
        Log::info(kTag, QStringLiteral("Legacy JSON migration complete in ") + QString::number(timer.elapsed()) +
                            QStringLiteral("ms: ") + QString::number(kept.size()) + QStringLiteral(" personal kept, ") +
                            QString::number(shared) + QStringLiteral(" shared discarded, ") +
                            QString::number(m_quarantined) + QStringLiteral(" quarantined"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Log::warn(kTag, QStringLiteral("Legacy JSON migration failed; will retry next launch"), failure);
    co_await lock.release();
}

QCoro::Task<void> VenueStorageService::syncPopularVenues(QString countryCode) {
    if (!m_dao) co_return;
    const QString root = *m_root;
    const quint64 generation = m_generation;

    SyncLock lock(lockPathOf(root));
    if (!co_await lock.acquire()) {
        Log::warn(kTag, QStringLiteral("Could not acquire sync lock, skipping sync"));
        co_return;
    }

    std::exception_ptr failure;
    try {
        QElapsedTimer timer;
        timer.start();
        QUrl url = ServiceConfig::serviceUrl(QStringLiteral("/api/venues/popular"));
        url.setQuery(QStringLiteral("countryCode=") + QString::fromLatin1(QUrl::toPercentEncoding(countryCode)) +
                         QStringLiteral("&limit=") + QString::number(kPopularCount),
                     QUrl::StrictMode);
        // The limit covers the whole request, not only idle gaps.
        const HttpResponse response = co_await HttpClient::send("GET", url, {}, {}, m_popularTimeout, kPopularReplyLimit);
        if (response.status != 200) {
            Log::warn(kTag, QStringLiteral("Popular venue sync got HTTP ") + QString::number(response.status) +
                                QStringLiteral(", skipping"));
        } else {
            const json::Json body = json::parse(response.body);
            if (!body.is_array()) throw FormatError(QStringLiteral("The popular venues are not a JSON array"));
            // The database may have been switched while the request ran, or while a step of its
            // own awaited: the step holds the database it started on, and writes nothing once
            // another is open.
            const auto sameDatabase = [this, generation] {
                if (!m_dao || m_generation != generation) {
                    throw StateError(QStringLiteral("The library folder changed during the download"));
                }
            };
            sameDatabase();
            const std::shared_ptr<VenueDatabase> db = m_db;
            VenuesDao& dao = db->venuesDao();
            QHash<QString, qint64> stored;
            const QList<IdAndVersion> known = co_await dao.allIdsAndVersions();
            sameDatabase();
            for (const IdAndVersion& entry : known) stored.insert(entry.id, entry.version.value_or(0));

            QList<Venue> changed;
            int added = 0;
            int updated = 0;
            int unchanged = 0;
            for (const json::Json& element : body) {
                if (!element.is_object()) throw FormatError(QStringLiteral("A popular venue is not a JSON object"));
                Venue venue = _venueFromServerJson(element, countryCode);
                if (const auto problem = venuePositionProblem(venue)) {
                    Log::warn(kTag, QStringLiteral("Skipped popular venue ") + venue.name + QStringLiteral(": ") + *problem);
                    continue;
                }
                const qint64 serverVersion = venue.publishedVersion.value_or(1);
                const auto it = stored.constFind(venue.id);
                if (it == stored.cend()) {
                    ++added;
                    changed.append(std::move(venue));
                } else if (it.value() < serverVersion) {
                    ++updated;
                    changed.append(std::move(venue));
                } else {
                    ++unchanged;
                }
            }
            co_await dao.upsertMany(changed);
            Log::info(kTag, QStringLiteral("Popular sync (") + countryCode + QStringLiteral(") completed in ") +
                                QString::number(timer.elapsed()) + QStringLiteral("ms: ") + QString::number(added) +
                                QStringLiteral(" new, ") + QString::number(updated) + QStringLiteral(" updated, ") +
                                QString::number(unchanged) + QStringLiteral(" unchanged"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Log::warn(kTag, QStringLiteral("Popular venue sync failed — offline?"), failure);
    co_await lock.release();
}

Venue VenueStorageService::_venueFromServerJson(const json::Json& object, const QString& countryCode) {
    Venue v;
    v.id = json::optString(object, "id").value_or(QString());
    v.name = json::requireString(object, "name");
    if (const auto typeName = json::optString(object, "type")) {
        const auto type = venueTypeByName(typeName->toLower());
        if (!type) throw FormatError(QStringLiteral("Unknown venue type: ") + *typeName);
        v.type = *type;
    } else {
        v.type = VenueType::lake;
    }
    v.region = json::optString(object, "region").value_or(QString());
    if (const auto code = json::optString(object, "countryCode")) {
        v.country = *code;
    } else {
        v.country = json::optString(object, "country").value_or(countryCode);
    }
    v.latitude = json::requireNumber(object, "latitude");
    v.longitude = json::requireNumber(object, "longitude");
    v.description = json::optString(object, "description").value_or(QString());
    v.fishSpecies = json::optStringList(object, "fishSpecies").value_or(QStringList());
    v.boundaryPoints = venueBoundaryFromJson(object);
    v.publishedBy = json::optString(object, "publisherName");
    if (const auto publishedAt = json::optString(object, "publishedAt")) v.publishedAt = DateTime::tryParse(*publishedAt);
    v.publishedVersion = json::optInteger(object, "version");
    v.imagePaths = json::optStringList(object, "imageFilenames").value_or(QStringList());
    const qint64 ranking = json::optInteger(object, "ranking").value_or(0);
    if (ranking < std::numeric_limits<int>::min() || ranking > std::numeric_limits<int>::max())
        throw FormatError(QStringLiteral("\"ranking\" is out of range"));
    v.ranking = int(ranking);
    v.hidden = false;
    v.visibility = VenueVisibility::shared;
    v.isDownloaded = true;
    return v;
}

} // namespace tarnwick
