// The venue web client against the local stand-in: the exact query text and headers of each
// endpoint, the strict reader of venue packages, and what each call makes of failures.
#include "venues/services/venue_api_service.h"

#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "services/auth_service.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/venue_catalogue_routes.h"

#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

// Test data columns travel through QVariant, so these optionals must be known to Qt's meta-type
// system, and QFETCH has to name exactly the type that addColumn was given.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<tarnwick::VenueType>)

namespace {

// LogCapture is filtered by this tag, so it must match the one the service logs under; otherwise
// the message lists below come back empty.
const QString kTag = QStringLiteral("VenueApiService");

// The base object the strict reader accepts as it stands. Tests patch a fresh copy, so one change
// cannot leak into another. Latitude is written as the integer 53 and longitude as a real, which
// shows that both number forms are read as coordinates.
json::Json minimalPackage() {
    return json::parse(QByteArray(R"({"id":"v1","name":"Lough A","type":"lake","latitude":53,"longitude":-6.5})"));
}

// Builds the reply body of the search endpoint. A count that is not given is left out of the
// object altogether, not sent as null, which lets a test reach the client's own fallback for the
// totals.
QByteArray pageOf(const QList<json::Json>& venues, std::optional<int> pages = std::nullopt,
                  std::optional<int> total = std::nullopt) {
    json::Json body = json::Json::object();
    body["content"] = json::Json::array();
    for (const auto& v : venues) body["content"].push_back(v);
    if (pages) body["totalPages"] = *pages;
    if (total) body["totalElements"] = *total;
    return json::dump(body);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so recorded
// requests, scripted replies and the sign-in state start afresh. Scripted replies stand in for the
// catalogue routes; where nothing is scripted, the catalogue itself answers.
class TestVenueApiService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    // The client holds on to the auth service, and both talk to this server, so the members are
    // declared in the order they are built and are destroyed in reverse.
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<VenueApiService> m_api;

    // Returns the single request the server has recorded, so it suits only tests that made exactly
    // one call. The checks sit in lambdas because a failing QCOMPARE executes a bare return, which
    // would not compile in a function that returns a value.
    StandInRequest onlyRequest(const QString& path) {
        const auto requests = m_server->requests();
        [&] { QCOMPARE(requests.size(), 1); }();
        // The failed check above leaves only its lambda, so the count is tested again here;
        // without this, first() would be called on an empty list when no request arrived.
        if (requests.size() != 1) return {};
        [&] { QCOMPARE(requests.first().path, path); }();
        return requests.first();
    }

private slots:
    // The server listens before its origin is passed on, and the origin is set before the services
    // are built. If listen() fails, QVERIFY leaves init() and Qt Test skips the test body.
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        // The account routes are what lets headersPerEndpoint sign in.
        AccountRoutes::install(*m_server);
        m_server->addRouteHandler(venueCatalogueRoutes(std::make_shared<VenueCatalogue>(standInCatalogueVenues())));
        ServiceConfig::setServiceOrigin(m_server->origin());
        m_auth = std::make_unique<AuthService>();
        m_api = std::make_unique<VenueApiService>(*m_auth);
    }
    // Runs after a failed test too. The timeout override is static and would outlive the client,
    // slowing or failing later tests, so it is taken back first; then the objects go in reverse
    // order of building, users before what they use.
    void cleanup() {
        VenueApiService::_setTimeoutForTesting(std::nullopt);
        m_api.reset();
        m_auth.reset();
        m_server.reset();
        m_platform.reset();
    }

    // Each row must stream its values in the order of the addColumn calls, while the expected text
    // has an order of its own: page, size, q, type, region, countryCode.
    void searchQueryTextIsFormEncodedInOrder_data() {
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<int>("page");
        QTest::addColumn<std::optional<QString>>("query");
        QTest::addColumn<std::optional<QString>>("region");
        QTest::addColumn<int>("size");
        QTest::addColumn<std::optional<VenueType>>("type");
        QTest::addColumn<QString>("expected");
        using OS = std::optional<QString>;
        // Typed empty optionals: a plain std::nullopt in a row has a different type from the
        // column, and Qt Test does not accept that.
        const OS none;
        const std::optional<VenueType> anyType;
        QTest::newRow("country only") << OS("IE") << 0 << none << none << 20 << anyType << "page=0&size=20&countryCode=IE";
        // Only an empty query is dropped. A single blank counts as a query and is sent as q=+.
        QTest::newRow("a blank is a plus") << OS("IE") << 0 << OS(" ") << none << 20 << anyType
                                           << "page=0&size=20&q=+&countryCode=IE";
        QTest::newRow("plus sign encoded") << none << 0 << OS("a+b c") << none << 20 << anyType << "page=0&size=20&q=a%2Bb+c";
        // The letter U+00E4 is two bytes in UTF-8, C3 and A4, and each byte is escaped on its own.
        QTest::newRow("umlaut as UTF-8") << none << 0 << OS(QStringLiteral("Lough \u00e4")) << none << 20 << anyType
                                         << "page=0&size=20&q=Lough+%C3%A4";
        // Of these characters only ~ - . and _ pass unescaped; the asterisk becomes %2A.
        QTest::newRow("reserved characters") << none << 0 << OS("a/b:c?d&e=f#~-._*") << none << 20 << anyType
                                             << "page=0&size=20&q=a%2Fb%3Ac%3Fd%26e%3Df%23~-._%2A";
        QTest::newRow("empty query and country sent not") << OS("") << 0 << OS("") << none << 20 << anyType
                                                           << "page=0&size=20";
        // Region differs from query and country here: an absent region leaves the key out, while
        // an empty one still sends "region=".
        QTest::newRow("empty region is sent empty") << OS("IE") << 0 << none << OS("") << 20 << anyType
                                                     << "page=0&size=20&region=&countryCode=IE";
        QTest::newRow("all keys in order") << OS("GB") << 3 << OS("tr out") << OS("Co. Clare") << 10
                                           << std::optional<VenueType>(VenueType::reservoir)
                                           << "page=3&size=10&q=tr+out&type=reservoir&region=Co.+Clare&countryCode=GB";
    }
    // The reply plays no part. The raw query text is compared, undecoded, so a change of key order
    // or of escaping fails even when the meaning stays the same.
    void searchQueryTextIsFormEncodedInOrder() {
        QFETCH(std::optional<QString>, country);
        QFETCH(int, page);
        QFETCH(std::optional<QString>, query);
        QFETCH(std::optional<QString>, region);
        QFETCH(int, size);
        QFETCH(std::optional<VenueType>, type);
        QFETCH(QString, expected);
        runTask(m_api->searchVenues(country, page, query, region, size, type));
        QCOMPARE(onlyRequest(QStringLiteral("/api/venues")).query, expected);
    }

    void headersPerEndpoint() {
        // Signed out: the search and the single venue carry the content type only.
        runTask(m_api->searchVenues(QStringLiteral("IE")));
        runTask(m_api->getVenue(QStringLiteral("ie-lough-derg")));
        // The position of this call matters: the two venue requests before it are made signed out,
        // the four after it signed in, and the indexes below rely on that.
        runTask(m_auth->loginWithEmailPassword(QStringLiteral("a@b.ie"), QStringLiteral("pw")));
        // Can be read only after the login, since the token is dereferenced without a check.
        const QByteArray bearer = "Bearer " + m_auth->token()->toUtf8();
        runTask(m_api->searchVenues(QStringLiteral("IE")));
        runTask(m_api->getVenue(QStringLiteral("ie-lough-derg")));
        runTask(m_api->findNearbyVenues(53, -6));
        runTask(m_api->checkUpdates({{QStringLiteral("ie-lough-derg"), 1}}));

        QList<StandInRequest> venueRequests;
        // The login request is recorded by the same server, so the venue calls are picked out by
        // path. They keep their order: 0 and 1 signed out, 2 and 3 signed in, then nearby and the
        // update check.
        for (const auto& r : m_server->requests()) {
            if (r.path.startsWith(QLatin1String("/api/venues"))) venueRequests.append(r);
        }
        // Stops the test before the fixed indexes below could run past the list.
        QCOMPARE(venueRequests.size(), 6);
        for (int i : {0, 1}) {
            QVERIFY(!venueRequests[i].hasHeader("Authorization"));
            QCOMPARE(venueRequests[i].header("Content-Type"), QByteArray("application/json"));
        }
        // The same two endpoints as 0 and 1, now with the token: they attach it when there is one
        // and work without it when there is none.
        for (int i : {2, 3}) {
            QCOMPARE(venueRequests[i].header("Authorization"), bearer);
            QCOMPARE(venueRequests[i].header("Content-Type"), QByteArray("application/json"));
        }
        // Sent while signed in, yet without the token: the nearby search and the update check
        // leave it out whatever the sign-in state.
        const StandInRequest& nearby = venueRequests[4];
        QVERIFY(!nearby.hasHeader("Authorization"));
        QVERIFY(!nearby.hasHeader("Content-Type"));
        const StandInRequest& check = venueRequests[5];
        QCOMPARE(check.method, QByteArray("POST"));
        QVERIFY(!check.hasHeader("Authorization"));
        QCOMPARE(check.header("Content-Type"), QByteArray("application/json"));
        // An exact byte comparison, so the key order (id, then version) and the absence of blanks
        // are part of what is checked.
        QCOMPARE(check.body, QByteArray(R"([{"id":"ie-lough-derg","version":1}])"));
    }

    // The query and the log must write a double the same way: whole numbers keep one decimal (53
    // becomes 53.0), others take the shortest text that reads back to the same value, and small
    // exponents have no padding zero (5e-7, not 5e-07).
    void nearbyQueryAndLogTexts_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("log");
        QTest::newRow("defaults keep one decimal") << 53.0 << -6.0 << 1.0 << 5 << "lat=53.0&lng=-6.0&radiusKm=1.0&size=5"
                                                   << "Finding nearby venues at 53.0,-6.0 radius=1.0km";
        QTest::newRow("shortest round trip") << 53.3498 << -6.2603 << 10.0 << 10
                                             << "lat=53.3498&lng=-6.2603&radiusKm=10.0&size=10"
                                             << "Finding nearby venues at 53.3498,-6.2603 radius=10.0km";
        QTest::newRow("tiny value in exponent form") << 5e-7 << 0.1 << 2.5 << 1 << "lat=5e-7&lng=0.1&radiusKm=2.5&size=1"
                                                     << "Finding nearby venues at 5e-7,0.1 radius=2.5km";
    }
    // The rows use places and radii where the catalogue has no venue, so the second message always
    // reports 0. The first message gives the search, the second its result; value() yields an
    // empty string if one is missing, so the comparison fails instead of reading past the list.
    void nearbyQueryAndLogTexts() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, radius);
        QFETCH(int, size);
        QFETCH(QString, query);
        QFETCH(QString, log);
        LogCapture capture;
        runTask(m_api->findNearbyVenues(lat, lng, radius, size));
        QCOMPARE(onlyRequest(QStringLiteral("/api/venues/nearby")).query, query);
        QCOMPARE(capture.messages(kTag).value(0), log);
        QCOMPARE(capture.messages(kTag).value(1), QStringLiteral("Found 0 nearby venues"));
    }

    void nearbyFindsCatalogueVenuesInServiceOrder() {
        LogCapture capture;
        // Beside Lough Ennell near Mullingar: the lough, the canal and Lough Owel, nearest first.
        const auto found = runTask(m_api->findNearbyVenues(53.48, -7.40, 12.0, 10));
        QStringList ids;
        for (const auto& p : found) ids << p.venue.id;
        // Compared as a list, so the order is checked along with the members.
        QCOMPARE(ids, (QStringList{"ie-lough-ennell", "ie-royal-canal-mullingar", "ie-lough-owel"}));
        QVERIFY(capture.contains(kTag, QStringLiteral("Found 3 nearby venues")));
        QVERIFY(!found.first().pois.isEmpty());
    }

    void searchPageAndLog() {
        LogCapture capture;
        // Three venues and no totals in the body: the client then reports 1 page and takes the
        // number of venues, 3, as the total.
        m_server->script("GET", QStringLiteral("/api/venues"),
                         StandInReply::json(200, pageOf({minimalPackage(), minimalPackage(), minimalPackage()})));
        const auto result = runTask(m_api->searchVenues(QStringLiteral("IE"), 0, QStringLiteral("derg"), std::nullopt,
                                                        20, VenueType::lake));
        QCOMPARE(result.content.size(), 3);
        QCOMPARE(result.totalPages, 1);
        QCOMPARE(result.totalElements, 3);
        // The whole list is compared, so a search logs exactly one message under this tag. The
        // type is written with its enum name in front, and absent filters as null.
        QCOMPARE(capture.messages(kTag),
                 QStringList{"Search venues: q=derg type=VenueType.lake region=null country=IE -> 3 results"});

        // Totals that are sent win over the count: one venue in the content, but 4 pages and 61
        // elements.
        m_server->script("GET", QStringLiteral("/api/venues"), StandInReply::json(200, pageOf({minimalPackage()}, 4, 61)));
        const auto second = runTask(m_api->searchVenues(std::nullopt, 1));
        QCOMPARE(second.totalPages, 4);
        QCOMPARE(second.totalElements, 61);
        QCOMPARE(capture.messages(kTag).last(),
                 QStringLiteral("Search venues: q=null type=null region=null country=null -> 1 results"));
    }

    // Covers the optional keys: which are read, under which field they land, and which are
    // ignored. The bare package at the end fixes the defaults.
    void readerTakesWhatTheTableAllows() {
        json::Json object = minimalPackage();
        // A null countryCode counts as absent, so the reader goes on to "country" and finds GB.
        object["countryCode"] = nullptr;
        object["country"] = "GB";
        // Ranking and hidden are local matters: the values sent here are ignored and the venue
        // keeps 0 and false.
        object["ranking"] = 12;
        object["hidden"] = true;
        // Each pair is latitude first, then longitude, as the two checks on the points confirm.
        object["boundaryPoints"] = json::parse(QByteArray("[[53,-6],[53.1,-6.2]]"));
        object["publisherName"] = "Club";
        object["publishedAt"] = "2025-03-01T10:00:00Z";
        object["version"] = 4;
        object["imageFilenames"] = json::parse(QByteArray(R"(["a.jpg"])"));
        // A null label and an empty tag list are both accepted; leaving tags out is not, as a
        // rejection row shows.
        object["pois"] = json::parse(QByteArray(R"([{"type":"parking","label":null,"tags":[],"latitude":53,"longitude":-6}])"));
        const VenuePackage p = VenueApiService::_venuePackageFromServerJson(object);
        QCOMPARE(p.venue.country, QStringLiteral("GB"));
        QCOMPARE(p.venue.ranking, 0);
        QVERIFY(!p.venue.hidden);
        QVERIFY(p.venue.visibility == VenueVisibility::shared);
        QVERIFY(!p.venue.isDownloaded);
        QCOMPARE(p.venue.boundaryPoints->size(), 2);
        QCOMPARE(p.venue.boundaryPoints->at(0).latitude, 53.0);
        QCOMPARE(p.venue.boundaryPoints->at(1).longitude, -6.2);
        QCOMPARE(*p.venue.publishedBy, QStringLiteral("Club"));
        QVERIFY(p.venue.publishedAt->isUtc());
        QCOMPARE(*p.venue.publishedVersion, qint64(4));
        QCOMPARE(p.venue.imagePaths, QStringList{"a.jpg"});
        QCOMPARE(p.pois.size(), 1);

        // With nothing but the required keys, the country falls back to IE and the region to an
        // empty string, while boundary and publishing date stay unset rather than empty.
        const VenuePackage bare = VenueApiService::_venuePackageFromServerJson(minimalPackage());
        QCOMPARE(bare.venue.country, QStringLiteral("IE"));
        QCOMPARE(bare.venue.region, QString());
        QVERIFY(!bare.venue.boundaryPoints);
        QVERIFY(bare.venue.fishSpecies.isEmpty());
        QVERIFY(bare.pois.isEmpty());
        QVERIFY(!bare.venue.publishedAt);
    }

    // Each row spoils one key of an otherwise valid package, so a rejection can only come from
    // that key. A null stands for a missing required value.
    void readerRejections_data() {
        QTest::addColumn<QByteArray>("patch"); // merged into the minimal package
        QTest::newRow("type in capitals") << QByteArray(R"({"type":"Reservoir"})");
        QTest::newRow("unknown type") << QByteArray(R"({"type":"pond"})");
        QTest::newRow("id missing") << QByteArray(R"({"id":null})");
        QTest::newRow("name a number") << QByteArray(R"({"name":5})");
        QTest::newRow("latitude missing") << QByteArray(R"({"latitude":null})");
        QTest::newRow("latitude as text") << QByteArray(R"({"latitude":"53"})");
        // The version must be written as an integer: 3.0 and 1e2 are whole numbers, but JSON
        // parses them as reals and the reader refuses them.
        QTest::newRow("version a real 3.0") << QByteArray(R"({"version":3.0})");
        QTest::newRow("version in exponent form") << QByteArray(R"({"version":1e2})");
        QTest::newRow("species not all text") << QByteArray(R"({"fishSpecies":["Pike",3]})");
        QTest::newRow("boundary point not numbers") << QByteArray(R"({"boundaryPoints":[["53","-6"]]})");
        QTest::newRow("boundary not an array") << QByteArray(R"({"boundaryPoints":{"a":1}})");
        QTest::newRow("point of interest without tags")
            << QByteArray(R"({"pois":[{"type":"parking","latitude":53,"longitude":-6}]})");
        QTest::newRow("publishedAt not a date") << QByteArray(R"({"publishedAt":"last Tuesday"})");
        QTest::newRow("region a list") << QByteArray(R"({"region":["Clare"]})");
    }
    void readerRejections() {
        QFETCH(QByteArray, patch);
        json::Json object = minimalPackage();
        const json::Json changes = json::parse(patch);
        // Assigns key by key, so a null in the patch stays in the object as a null value instead
        // of removing the key.
        for (auto it = changes.begin(); it != changes.end(); ++it) object[it.key()] = it.value();
        // Checked first on the reader alone, then through the client, to show that searchVenues
        // passes the error on and does not swallow it.
        QVERIFY_THROWS_EXCEPTION(FormatError, VenueApiService::_venuePackageFromServerJson(object));
        // Through the search: one bad package fails the whole page.
        m_server->script("GET", QStringLiteral("/api/venues"),
                         StandInReply::json(200, pageOf({minimalPackage(), object})));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(m_api->searchVenues(QStringLiteral("IE"))));
    }

    // The endpoints treat a bad status differently: search and single venue throw HttpError,
    // nearby and update check log a warning and return an empty result. A 200 reply of the wrong
    // shape throws FormatError in each list call tried here.
    void failuresPerEndpoint() {
        LogCapture capture;
        const QString search = QStringLiteral("/api/venues");
        m_server->script("GET", search, StandInReply::json(503, "{}"));
        try {
            runTask(m_api->searchVenues(QStringLiteral("IE")));
            QFAIL("no error");
        } catch (const HttpError& e) {
            QCOMPARE(e.text(), QStringLiteral("Search failed: 503"));
        }
        // Valid JSON, but an array where the search expects an object; the next reply is not JSON
        // at all. Both end as the same FormatError.
        m_server->script("GET", search, StandInReply::json(200, "[]"));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(m_api->searchVenues(QStringLiteral("IE"))));
        m_server->script("GET", search, StandInReply::json(200, "not json"));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(m_api->searchVenues(QStringLiteral("IE"))));

        try {
            // Nothing is scripted for this id, so the 404 comes from the catalogue routes.
            runTask(m_api->getVenue(QStringLiteral("no-such-venue")));
            QFAIL("no error");
        } catch (const HttpError& e) {
            QCOMPARE(e.text(), QStringLiteral("Venue not found: 404"));
        }

        m_server->script("GET", QStringLiteral("/api/venues/nearby"), StandInReply::json(404, "{}"));
        QVERIFY(runTask(m_api->findNearbyVenues(53, -6)).isEmpty());
        // The caller sees only an empty list; the status is found in the log alone, at level 900.
        QCOMPARE(capture.messagesAt(kTag, 900), QStringList{"Nearby venues failed: status 404"});
        m_server->script("GET", QStringLiteral("/api/venues/nearby"), StandInReply::json(200, "{}"));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(m_api->findNearbyVenues(53, -6)));

        const QString check = QStringLiteral("/api/venues/check-updates");
        m_server->script("POST", check, StandInReply::json(500, "{}"));
        QVERIFY(runTask(m_api->checkUpdates({{QStringLiteral("a"), 1}})).isEmpty());
        // The capture still holds the nearby warning from above, hence last().
        QCOMPARE(capture.messagesAt(kTag, 900).last(), QStringLiteral("Check updates failed: status 500"));
        m_server->script("POST", check, StandInReply::json(200, R"(["a","b"])"));
        QCOMPARE(runTask(m_api->checkUpdates({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}})),
                 (QSet<QString>{"a", "b"}));
        QVERIFY(capture.contains(kTag, QStringLiteral("Checking updates for 2 venues")));
        // One entry that is not text fails the whole answer; the valid "a" is not returned.
        m_server->script("POST", check, StandInReply::json(200, R"(["a",1])"));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(m_api->checkUpdates({{QStringLiteral("a"), 1}})));
    }

    // A venue whose centre or outline lies off the earth is left out of a list with a warning, the
    // rest of the list kept; asked for alone it fails, so nothing can store it.
    void venuesOffTheEarthAreSkipped_data() {
        QTest::addColumn<QByteArray>("change");
        QTest::newRow("latitude 1e300") << QByteArray(R"({"latitude":1e300})");
        QTest::newRow("latitude -999") << QByteArray(R"({"latitude":-999})");
        QTest::newRow("longitude 5000") << QByteArray(R"({"longitude":5000})");
        // The first point is valid and only the second lies outside, so checking just the start of
        // the outline would not be enough.
        QTest::newRow("boundary beyond a pole") << QByteArray(R"({"boundaryPoints":[[53,-6.5],[90.5,-6.5]]})");
        QTest::newRow("boundary beyond the date line") << QByteArray(R"({"boundaryPoints":[[53,-6.5],[53,-180.25]]})");
    }
    void venuesOffTheEarthAreSkipped() {
        QFETCH(QByteArray, change);
        json::Json bad = minimalPackage();
        bad["id"] = "bad";
        bad["name"] = "Off the map";
        bad.update(json::parse(change));
        // Exactly on the limits, latitude -90 and longitude 180: this venue must be kept, so the
        // range includes its ends.
        json::Json edge = minimalPackage();
        edge["id"] = "edge";
        edge["latitude"] = -90;
        edge["longitude"] = 180;
        LogCapture capture;

        // The bad venue sits between two good ones, which shows that reading goes on after it and
        // that the order is kept.
        m_server->script("GET", QStringLiteral("/api/venues"), StandInReply::json(200, pageOf({minimalPackage(), bad, edge})));
        QStringList ids;
        for (const auto& p : runTask(m_api->searchVenues(QStringLiteral("IE"))).content) ids << p.venue.id;
        QCOMPARE(ids, (QStringList{"v1", "edge"}));

        // The nearby endpoint answers with a plain array, not with the page object of the search.
        m_server->script("GET", QStringLiteral("/api/venues/nearby"),
                         StandInReply::json(200, json::dump(json::Json::array({bad, minimalPackage()}))));
        ids.clear();
        for (const auto& p : runTask(m_api->findNearbyVenues(53, -6))) ids << p.venue.id;
        QCOMPARE(ids, QStringList{"v1"});
        // One warning from each of the two lists. Only the beginning of the text is compared,
        // because the rest depends on which part of the venue is off.
        QCOMPARE(capture.messagesAt(kTag, 900).size(), 2);
        for (const QString& warning : capture.messagesAt(kTag, 900)) {
            QVERIFY2(warning.startsWith(QStringLiteral("Skipped venue Off the map: its ")), qPrintable(warning));
        }

        m_server->script("GET", QStringLiteral("/api/venues/bad"), StandInReply::json(200, json::dump(bad)));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(m_api->getVenue(QStringLiteral("bad"))));
    }

    // A list of venues carries every outline: twenty lakes of 800 points each (some 380 KB) is an
    // ordinary answer of the search and the nearby search, not an oversized one.
    void venueListsTakeTheLargeReplyLimit_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("search") << "/api/venues";
        QTest::newRow("nearby") << "/api/venues/nearby";
    }
    void venueListsTakeTheLargeReplyLimit() {
        QFETCH(QString, path);
        QList<json::Json> lakes;
        for (int i = 0; i < 20; ++i) {
            json::Json lake = minimalPackage();
            lake["id"] = "lake-" + std::to_string(i);
            // The odd step sizes give the coordinates many decimals, for example 53.00012345 for
            // the second point, which makes the text long enough to pass the default limit.
            json::Json outline = json::Json::array();
            for (int p = 0; p < 800; ++p)
                outline.push_back(json::Json::array({53.0 + p * 0.00012345, -6.5 - i * 0.0101 - p * 0.00006789}));
            lake["boundaryPoints"] = std::move(outline);
            lakes.append(std::move(lake));
        }
        const bool search = path == QLatin1String("/api/venues");
        json::Json list = json::Json::array();
        for (const json::Json& lake : lakes) list.push_back(lake);
        QByteArray body = search ? pageOf(lakes, 1, 20) : json::dump(list);
        // Makes sure the body really exceeds the default limit; with a smaller one the test would
        // pass even if the client never asked for the larger limit.
        QVERIFY(body.size() > HttpClient::kDefaultMaxBodyBytes);
        m_server->script("GET", path, StandInReply::json(200, body));
        // Reads body by reference to the path chosen for the row and gives both endpoints one
        // result type, so the checks below serve either.
        const auto fetch = [&] {
            return search ? runTask(m_api->searchVenues(QStringLiteral("IE"))).content
                          : runTask(m_api->findNearbyVenues(53, -6.5, 10, 20));
        };
        const QList<VenuePackage> found = fetch();
        QCOMPARE(found.size(), 20);
        QCOMPARE(found.last().venue.boundaryPoints->size(), 800);

        // The larger limit is still a limit.
        body = search ? pageOf({}) : QByteArray("[]");
        // Inserted after the opening bracket, so the body stays valid and empty in content. With
        // 17 MiB of blanks against a limit of 16 MiB, size is the only thing that can fail it.
        body.insert(1, " " + QByteArray(17 * 1024 * 1024, ' ')); // whitespace is valid JSON padding
        m_server->script("GET", path, StandInReply::json(200, body));
        try {
            fetch();
            QFAIL("an oversized list was read");
        } catch (const NetworkError& e) {
            QCOMPARE(e.text(), QStringLiteral("NetworkException: The reply is larger than 16 MiB"));
        }
    }

    void eachRequestHasAWholeRequestLimit() {
        // 200 ms keeps the test short. The override is static and applies to both calls below;
        // cleanup() removes it.
        VenueApiService::_setTimeoutForTesting(std::chrono::milliseconds(200));
        m_server->script("GET", QStringLiteral("/api/venues/nearby"), StandInReply::never());
        QVERIFY_THROWS_EXCEPTION(TimeoutError, runTask(m_api->findNearbyVenues(53, -6)));
        // A reply that trickles past the limit fails as well.
        m_server->script("GET", QStringLiteral("/api/venues"),
                         StandInReply::json(200, pageOf({})).withDelay(std::chrono::milliseconds(1000)));
        QVERIFY_THROWS_EXCEPTION(TimeoutError, runTask(m_api->searchVenues(QStringLiteral("IE"))));
    }

    // Uses its own server whose handler answers any path with the same venue, so an id the
    // catalogue does not know still gets a reply and the recorded path can be examined.
    void theIdIsOnePathSegment() {
        StandInServer server;
        QVERIFY(server.listen());
        server.addRouteHandler([](const StandInRequest&) -> std::optional<StandInReply> {
            return StandInReply::json(200, json::dump(minimalPackage()));
        });
        // The client was built in init() with the other origin, so this works only because the
        // origin is looked up when a request is made.
        ServiceConfig::setServiceOrigin(server.origin());
        const auto p = runTask(m_api->getVenue(QStringLiteral("a/../b?x#y")));
        QCOMPARE(p.venue.id, QStringLiteral("v1"));
        QCOMPARE(server.requests().size(), 1);
        const StandInRequest request = server.requests().first();
        // No "..", "?" or "#" took effect: the whole id arrived as the last path segment.
        QCOMPARE(QUrl::fromPercentEncoding(request.path.toUtf8()), QStringLiteral("/api/venues/a/../b?x#y"));
        // An unescaped question mark would have moved the rest of the id into the query.
        QCOMPARE(request.query, QString());
        // The local server goes away at the end of the function. If a check above fails, this line
        // is not reached, but init() sets the origin again for the next test.
        ServiceConfig::setServiceOrigin(m_server->origin());
    }

    void theStandInCatalogueReadsStrictly() {
        // Every venue of the developer catalogue passes the strict reader, page by page.
        int seen = 0;
        // Pages count from 0, so with 3 pages the loop reads 0, 1 and 2 and stops when page + 1
        // reaches 3. A reply with no pages ends it after the first request.
        for (int page = 0;; ++page) {
            const auto result = runTask(m_api->searchVenues(std::nullopt, page));
            seen += int(result.content.size());
            if (page + 1 >= result.totalPages) {
                // A venue skipped by the reader would leave the count below the total, so this
                // also catches entries that are dropped without an exception.
                QCOMPARE(seen, result.totalElements);
                break;
            }
        }
        // An empty catalogue would satisfy the comparison above with 0 and 0; this lower bound
        // rules that out.
        QVERIFY(seen >= 30);
    }
};

QTEST_GUILESS_MAIN(TestVenueApiService)
#include "test_venue_api_service.moc"
