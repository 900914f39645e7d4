#pragma once
// The client of the web service's venue catalogue: search page by page, one venue by id, venues
// near a position, and which downloaded venues have a newer version. Every venue the service
// sends goes through one strict reader. It keeps no state between requests and never retries.

#include "core/http/http_client.h"
#include "core/json/json.h"
#include "venues/models/venue_package.h"
#include "venues/models/venue_type.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tarnwick {

class AuthService;

// One page of a catalogue search.
struct VenueSearchResult {
    QList<VenuePackage> content; // in the order the service sent them
    int totalPages = 1;
    int totalElements = 0;
};

// One entry of an update check: a downloaded venue and the version it holds.
struct VenueVersion {
    QString id;
    qint64 version = 0;
};

class VenueApiService {
public:
    // The one client of the program, made on first use with the program's account client. Requests
    // go to ServiceConfig's service origin (the build's, fixed for a run; tests point it at their
    // stand-in), which is https unless it is on this machine, so the token never travels in clear.
    static VenueApiService& _instance();

    // A client of its own (tests); the program uses _instance() only.
    explicit VenueApiService(AuthService& auth);
    VenueApiService(const VenueApiService&) = delete;
    VenueApiService& operator=(const VenueApiService&) = delete;

    // GET /api/venues. Fails with HttpError "Search failed: <status>", TimeoutError, NetworkError
    // or FormatError (one rejected package fails the page).
    QCoro::Task<VenueSearchResult> searchVenues(std::optional<QString> countryCode, int page = 0,
                                                std::optional<QString> query = std::nullopt,
                                                std::optional<QString> region = std::nullopt, int size = 20,
                                                std::optional<VenueType> type = std::nullopt);
    // GET /api/venues/<id>. Fails with HttpError "Venue not found: <status>" and the errors above.
    QCoro::Task<VenuePackage> getVenue(QString id);
    // GET /api/venues/nearby, without any header. A status other than 200 gives an empty list
    // (logged); a time-out, a transport error or an unreadable answer fails.
    QCoro::Task<QList<VenuePackage>> findNearbyVenues(double latitude, double longitude, double radiusKm = 1.0,
                                                      int size = 5);
    // POST /api/venues/check-updates. A status other than 200 gives an empty set (logged).
    QCoro::Task<QSet<QString>> checkUpdates(QList<VenueVersion> venues);

    // The strict reader of one venue package object; FormatError on anything it refuses.
    static VenuePackage _venuePackageFromServerJson(const json::Json& object);
    // The headers of the search and the single-venue request: those of the account client.
    HttpHeaders _authHeaders() const;

    // The query texts as sent (form encoding, keys in order).
    static QString searchQueryText(const std::optional<QString>& countryCode, int page,
                                   const std::optional<QString>& query, const std::optional<QString>& region,
                                   int size, const std::optional<VenueType>& type);
    static QString nearbyQueryText(double latitude, double longitude, double radiusKm, int size);
    // The update check's body: [{"id":…,"version":…},…], compact.
    static QByteArray checkUpdatesBody(const QList<VenueVersion>& venues);
    // Letters, digits and -._~ kept, a blank as "+", everything else %XX of its UTF-8.
    static QString formEncode(const QString& text);

    // The whole-request limit (15 seconds; tests shorten it).
    static void _setTimeoutForTesting(std::optional<std::chrono::milliseconds> limit);

private:
    AuthService& m_auth;
};

} // namespace tarnwick
