/*
 * Talks to the venue catalogue over HTTP and turns its JSON answers into VenuePackage values. Each
 * request builds its address or body with a static helper, awaits HttpClient, checks for status
 * 200 and then parses. Search and single fetch send the auth headers and throw on another status;
 * the nearby search and update check send none and answer such a status with an empty result. All
 * three venue requests share one reader, followed by a position check that drops a venue from a
 * list but makes a single fetch fail. Malformed JSON content throws on every path.
 */
#include "venues/services/venue_api_service.h"
#include "venues/models/venue.h"

#include "core/http/service_config.h"
#include "core/number_text.h"
#include "exceptions/exceptions.h"
#include "models/record_json.h"
#include "services/auth_service.h"
#include "utils/log.h"
#include "venues/models/venue_position.h"

#include <limits>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("VenueApiService");
constexpr std::chrono::milliseconds kDefaultTimeout{std::chrono::seconds(15)};
// Shared by the whole process and read anew for each request, so a change affects the next
// request; nullopt brings back the 15 seconds.
std::optional<std::chrono::milliseconds> g_timeoutOverride;

std::chrono::milliseconds requestTimeout() { return g_timeoutOverride.value_or(kDefaultTimeout); }

// The largest answer read per endpoint. A list of venues carries every venue's outline (twenty
// lakes of 800 points make some 380 KB), so the search and the nearby search take the limit of
// the popular-venue download; one venue and the update check stay at the client's default.
constexpr qint64 kVenueListReplyLimit = HttpClient::kVenueListMaxBodyBytes;

// The query must arrive already encoded, as addParam leaves it. Strict mode takes the percent
// signs as written instead of trying to repair them.
QUrl endpoint(const QString& path, const QString& query = {}) {
    QUrl url = ServiceConfig::serviceUrl(path);
    if (!query.isEmpty()) url.setQuery(query, QUrl::StrictMode);
    return url;
}

// Both sides are encoded before joining, so a value such as "a&b" goes out as "a%26b" and cannot
// start another parameter.
void addParam(QString& query, const QString& key, const QString& value) {
    if (!query.isEmpty()) query += QLatin1Char('&');
    query += VenueApiService::formEncode(key) + QLatin1Char('=') + VenueApiService::formEncode(value);
}

// For log lines only; in a request an unset value is left out, not written as "null".
QString nullOr(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

// A value of the table that may be absent or null, else must be text.
std::optional<QString> optText(const json::Json& object, std::string_view key) {
    return json::optString(object, key);
}

// An absent list becomes an empty one, so callers need not tell the two apart.
QStringList optTextList(const json::Json& object, std::string_view key) {
    return json::optStringList(object, key).value_or(QStringList());
}


json::Json parseBody(const QByteArray& body) { return json::parse(body); }

// The fallback stands in for a missing number only; a number that is present but unusable throws.
int pageCount(const json::Json& object, std::string_view key, int fallback) {
    const auto value = json::optInteger(object, key);
    if (!value) return fallback;
    // Checked in the wide type before narrowing: 2147483648 throws here, where the cast to a
    // 32-bit int would change its value.
    if (*value < 0 || *value > std::numeric_limits<int>::max()) {
        throw FormatError(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key.data(), qsizetype(key.size()))));
    }
    return int(*value);
}

// A venue whose position or boundary lies off the earth is left out of a list with a warning;
// the rest of the list is used.
bool onEarth(const VenuePackage& package) {
    // Used as the filter of both list requests, and it logs the reason itself so the loops need
    // not.
    const auto problem = venuePositionProblem(package.venue);
    if (problem) Log::warn(kTag, QStringLiteral("Skipped venue ") + package.venue.name + QStringLiteral(": ") + *problem);
    return !problem;
}

} // namespace

// Built on first use and kept for the rest of the process, holding a reference to the one
// AuthService.
VenueApiService& VenueApiService::_instance() {
    static VenueApiService instance(AuthService::_instance());
    return instance;
}

VenueApiService::VenueApiService(AuthService& auth) : m_auth(auth) {}

void VenueApiService::_setTimeoutForTesting(std::optional<std::chrono::milliseconds> limit) { g_timeoutOverride = limit; }

HttpHeaders VenueApiService::_authHeaders() const { return m_auth.authHeaders(); }

// Encodes in the style of HTML forms, byte by byte over UTF-8: "Lough Ree" becomes "Lough+Ree" and
// "é" becomes "%C3%A9". The plus sign for a space is right in a query but not in a path, which is
// why getVenue encodes its id differently.
QString VenueApiService::formEncode(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and b >> 4 would index
        // before the hex table.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

// Page and size are always sent. Query and country are left out when empty, while a region is sent
// whenever it is set. Page 0, size 20, query "pike lake" and no other filter give
// "page=0&size=20&q=pike+lake".
QString VenueApiService::searchQueryText(const std::optional<QString>& countryCode, int page,
                                         const std::optional<QString>& query, const std::optional<QString>& region,
                                         int size, const std::optional<VenueType>& type) {
    QString q;
    addParam(q, QStringLiteral("page"), QString::number(page));
    addParam(q, QStringLiteral("size"), QString::number(size));
    if (query && !query->isEmpty()) addParam(q, QStringLiteral("q"), *query);
    if (type) addParam(q, QStringLiteral("type"), valueName(*type));
    if (region) addParam(q, QStringLiteral("region"), *region);
    if (countryCode && !countryCode->isEmpty()) addParam(q, QStringLiteral("countryCode"), *countryCode);
    return q;
}

// The doubles go through shortestNumberText, the same form that findNearbyVenues logs, so the log
// shows the coordinates as sent.
QString VenueApiService::nearbyQueryText(double latitude, double longitude, double radiusKm, int size) {
    QString q;
    addParam(q, QStringLiteral("lat"), shortestNumberText(latitude));
    addParam(q, QStringLiteral("lng"), shortestNumberText(longitude));
    addParam(q, QStringLiteral("radiusKm"), shortestNumberText(radiusKm));
    addParam(q, QStringLiteral("size"), QString::number(size));
    return q;
}

// One venue "a1" at version 3 gives [{"id":"a1","version":3}]. Starting from an explicit array
// makes an empty list come out as [] and not null.
QByteArray VenueApiService::checkUpdatesBody(const QList<VenueVersion>& venues) {
    json::Json array = json::Json::array();
    for (const VenueVersion& v : venues) {
        json::Json entry = json::Json::object();
        entry["id"] = json::toStd(v.id);
        entry["version"] = v.version;
        array.push_back(std::move(entry));
    }
    return json::dump(array);
}

// Id, name, type and both coordinates are required and throw when missing; the other venue fields
// have a default or stay unset. Positions are not judged here, so each caller must run
// venuePositionProblem on the result.
VenuePackage VenueApiService::_venuePackageFromServerJson(const json::Json& object) {
    if (!object.is_object()) throw FormatError(QStringLiteral("A venue package is not a JSON object"));
    Venue v;
    v.id = json::requireString(object, "id");
    v.name = json::requireString(object, "name");
    const QString typeName = json::requireString(object, "type");
    const auto type = venueTypeByName(typeName);
    // An unknown type is an error and not a skipped venue: in a list it makes the whole answer
    // fail, unlike a bad position.
    if (!type) throw FormatError(QStringLiteral("Unknown venue type: ") + typeName);
    v.type = *type;
    v.region = optText(object, "region").value_or(QString());
    // "countryCode" wins over "country", and "IE" is used only when neither is there.
    if (const auto code = optText(object, "countryCode")) {
        v.country = *code;
    } else {
        v.country = optText(object, "country").value_or(QStringLiteral("IE"));
    }
    v.latitude = json::requireNumber(object, "latitude");
    v.longitude = json::requireNumber(object, "longitude");
    v.description = optText(object, "description").value_or(QString());
    v.fishSpecies = optTextList(object, "fishSpecies");
    v.boundaryPoints = venueBoundaryFromJson(object);
    v.publishedBy = optText(object, "publisherName");
    v.publishedAt = record_json::optDate(object, "publishedAt");
    v.publishedVersion = json::optInteger(object, "version");
    v.imagePaths = optTextList(object, "imageFilenames");
    // Fixed by the reader whatever the object holds.
    v.hidden = false;
    // Catalogue venues always read as shared and not yet downloaded; storeCataloguePackage sets
    // the downloaded mark when it puts one in the library.
    v.visibility = VenueVisibility::shared;
    v.isDownloaded = false;
    v.ranking = 0;

    // Moves the venue out, so v must not be read below this line.
    VenuePackage package{std::move(v), {}};
    // A package without "pois" is valid and has no points, but a value of another kind, or one bad
    // element, rejects the whole package.
    if (json::has(object, "pois")) {
        const json::Json& pois = object.at("pois");
        if (!pois.is_array()) throw FormatError(QStringLiteral("\"pois\" is not an array"));
        for (const json::Json& poi : pois) {
            if (!poi.is_object()) throw FormatError(QStringLiteral("A point of interest is not a JSON object"));
            package.pois.append(PoiData::fromJson(poi));
        }
    }
    return package;
}

// The optionals are taken by value because the coroutine still needs them after the await, for the
// log line, when the caller's arguments may be gone.
QCoro::Task<VenueSearchResult> VenueApiService::searchVenues(std::optional<QString> countryCode, int page,
                                                             std::optional<QString> query,
                                                             std::optional<QString> region, int size,
                                                             std::optional<VenueType> type) {
    const QUrl url = endpoint(QStringLiteral("/api/venues"),
                              searchQueryText(countryCode, page, query, region, size, type));
    // The auth headers and the timeout are read when the request is made, so nothing from an
    // earlier request is reused.
    const HttpResponse response =
        co_await HttpClient::send("GET", url, _authHeaders(), {}, requestTimeout(), kVenueListReplyLimit);
    if (response.status != 200) {
        throw HttpError(QStringLiteral("Search failed: ") + QString::number(response.status));
    }
    const json::Json body = parseBody(response.body);
    if (!body.is_object()) throw FormatError(QStringLiteral("The search answer is not a JSON object"));
    // Looks for the key before at(), which would otherwise throw the JSON library's own exception
    // instead of a FormatError.
    if (!body.contains("content") || !body.at("content").is_array()) {
        throw FormatError(QStringLiteral("The search answer has no \"content\" array"));
    }
    VenueSearchResult result;
    for (const json::Json& element : body.at("content")) {
        // Not guarded by a try: one malformed element ends the search with an error, while an
        // off-earth venue is only skipped.
        VenuePackage package = _venuePackageFromServerJson(element);
        if (onEarth(package)) result.content.append(std::move(package));
    }
    result.totalPages = pageCount(body, "totalPages", 1);
    // Without a total from the server the count of kept venues is used: 20 received with 1 skipped
    // gives 19. A total the server does send is kept as it is, skipped venues included.
    result.totalElements = pageCount(body, "totalElements", int(result.content.size()));

    Log::info(kTag, QStringLiteral("Search venues: q=") + nullOr(query) + QStringLiteral(" type=") +
                        (type ? textForm(*type) : QStringLiteral("null")) + QStringLiteral(" region=") +
                        nullOr(region) + QStringLiteral(" country=") + nullOr(countryCode) + QStringLiteral(" -> ") +
                        QString::number(result.content.size()) + QStringLiteral(" results"));
    co_return result;
}

QCoro::Task<VenuePackage> VenueApiService::getVenue(QString id) {
    // One path segment whatever the id holds: "/", "?", "#" and ".." cannot change the address.
    const QString path = QStringLiteral("/api/venues/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    const HttpResponse response = co_await HttpClient::send("GET", endpoint(path), _authHeaders(), {}, requestTimeout());
    if (response.status != 200) {
        throw HttpError(QStringLiteral("Venue not found: ") + QString::number(response.status));
    }
    VenuePackage package = _venuePackageFromServerJson(parseBody(response.body));
    // With a single venue there is nothing else to return, so a bad position throws here instead
    // of being skipped. The update run catches this and counts the venue as failed.
    if (const auto problem = venuePositionProblem(package.venue)) {
        throw FormatError(QStringLiteral("The venue ") + package.venue.name + QStringLiteral(" cannot be used: ") + *problem);
    }
    co_return package;
}

QCoro::Task<QList<VenuePackage>> VenueApiService::findNearbyVenues(double latitude, double longitude,
                                                                   double radiusKm, int size) {
    const QUrl url = endpoint(QStringLiteral("/api/venues/nearby"), nearbyQueryText(latitude, longitude, radiusKm, size));
    Log::info(kTag, QStringLiteral("Finding nearby venues at ") + shortestNumberText(latitude) + QLatin1Char(',') +
                        shortestNumberText(longitude) + QStringLiteral(" radius=") + shortestNumberText(radiusKm) +
                        QStringLiteral("km"));
    // A public endpoint: neither the token nor a content type goes with it.
    const HttpResponse response = co_await HttpClient::send("GET", url, {}, {}, requestTimeout(), kVenueListReplyLimit);
    // Only a status other than 200 becomes an empty list, which the caller cannot tell from no
    // venues nearby; an unreadable answer still throws.
    if (response.status != 200) {
        Log::warn(kTag, QStringLiteral("Nearby venues failed: status ") + QString::number(response.status));
        co_return QList<VenuePackage>();
    }
    const json::Json body = parseBody(response.body);
    if (!body.is_array()) throw FormatError(QStringLiteral("The nearby answer is not a JSON array"));
    QList<VenuePackage> packages;
    // An upper bound, since venues off the earth are left out below.
    packages.reserve(qsizetype(body.size()));
    for (const json::Json& element : body) {
        VenuePackage package = _venuePackageFromServerJson(element);
        if (onEarth(package)) packages.append(std::move(package));
    }
    Log::info(kTag, QStringLiteral("Found ") + QString::number(packages.size()) + QStringLiteral(" nearby venues"));
    co_return packages;
}

// Returns the ids the server names, without comparing them to the list that was sent. A status
// other than 200 gives the same empty set as no updates.
QCoro::Task<QSet<QString>> VenueApiService::checkUpdates(QList<VenueVersion> venues) {
    Log::info(kTag, QStringLiteral("Checking updates for ") + QString::number(venues.size()) + QStringLiteral(" venues"));
    // Only the content type is sent, so these headers do not depend on who is signed in and one
    // shared constant serves every call.
    static const HttpHeaders headers{{"Content-Type", "application/json"}};
    const HttpResponse response = co_await HttpClient::send("POST", endpoint(QStringLiteral("/api/venues/check-updates")),
                                                            headers, checkUpdatesBody(venues), requestTimeout());
    if (response.status != 200) {
        Log::warn(kTag, QStringLiteral("Check updates failed: status ") + QString::number(response.status));
        co_return QSet<QString>();
    }
    const json::Json body = parseBody(response.body);
    if (!body.is_array()) throw FormatError(QStringLiteral("The update answer is not a JSON array"));
    QSet<QString> ids;
    for (const json::Json& element : body) {
        // The type is tested before get(), so a number or null in the array gives a FormatError
        // and the ids read so far are discarded.
        if (!element.is_string()) throw FormatError(QStringLiteral("The update answer holds a value that is not text"));
        ids.insert(json::fromStd(element.get<std::string>()));
    }
    co_return ids;
}

} // namespace tarnwick
