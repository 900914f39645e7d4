#pragma once
// The venue library's store: opens "venue.db" in the library's application folder, imports the
// angler's own venues once from the legacy venue files, serves the library's reads and writes and
// the map's visible-area query, and downloads a country's popular venues from the web service.
// Before the first configure, reads give empty lists and writes store nothing.

#include "core/json/json.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tarnwick {

class LibraryLock;
class VenueDatabase;
class VenuesDao;

class VenueStorageService {
public:
    // The one venue storage service of the program, made on first use.
    static VenueStorageService& instance();

    VenueStorageService(const VenueStorageService&) = delete;
    VenueStorageService& operator=(const VenueStorageService&) = delete;
    ~VenueStorageService();

    // Opens the venue database of a library folder (closing the previous one) and runs the legacy
    // import. The same folder again does nothing. The library's lock is taken first:
    // LibraryInUseError, with the previous database kept, when another process has the library.
    // A damaged venue.db is set aside beside itself and a new one made; one of a newer version is
    // left untouched and the catalogue stays unavailable (reads empty, writes refused). Either is
    // told once through takeNotice(). Any other failure drops the half-opened database and
    // forgets the folder, so the next configure tries again; the error reaches the caller.
    QCoro::Task<void> configure(QString root);

    // Every stored venue, by name in UTF-16 code-unit order.
    QCoro::Task<QList<Venue>> loadAll();
    QCoro::Task<void> save(Venue venue);
    // Removes every stored venue of this exact name.
    QCoro::Task<void> deleteVenue(QString name);
    QCoro::Task<QList<Venue>> findInBounds(double north, double east, double south, double west);

    // Downloads the country's popular venues and stores new ones and newer versions, holding the
    // library's lock file. Never throws: every failure is logged.
    QCoro::Task<void> syncPopularVenues(QString countryCode);

    // The one-time import of the legacy venue files (from configure only).
    QCoro::Task<void> _migrateLegacyJsonIfPresent(QString root);
    // The web service's lenient venue form. FormatError on a present value of the wrong type, a
    // missing name or position, or an unknown type.
    static Venue _venueFromServerJson(const json::Json& object, const QString& countryCode);

    std::optional<QString> libraryRoot() const { return m_root; }
    // Why the catalogue of the configured library cannot be used, when it cannot.
    const std::optional<QString>& unavailableReason() const { return m_unavailable; }
    // What the last configure has to tell the angler once (a catalogue set aside or unavailable).
    std::optional<QString> takeNotice();
    bool isConfigured() const { return m_db != nullptr; }
    qint64 quarantinedCount() const { return m_quarantined; }

    // Closes the database and forgets the folder (tests start from an unconfigured service).
    QCoro::Task<void> _resetForTesting();
    // The whole-request limit of the popular-venue download (10 seconds; tests shorten it).
    void _setPopularTimeoutForTesting(std::chrono::milliseconds limit) { m_popularTimeout = limit; }

private:
    VenueStorageService();
    QCoro::Task<void> dropDatabase();
    void openDatabase(const QString& root);
    QCoro::Task<void> openCatalogue(QString root);

    // Declared first so that it goes last, after the database is closed.
    std::shared_ptr<LibraryLock> m_lock;
    // Shared with a download's step, which keeps it alive across its awaits.
    std::shared_ptr<VenueDatabase> m_db;
    VenuesDao* m_dao = nullptr;
    std::optional<QString> m_root;
    std::optional<QString> m_unavailable;
    std::optional<QString> m_notice;
    qint64 m_quarantined = 0;
    // Counts the databases opened, so a download that outlived a switch of folder writes nothing.
    quint64 m_generation = 0;
    std::chrono::milliseconds m_popularTimeout{std::chrono::seconds(10)};
};

} // namespace tarnwick
