// The popular-venue download against the local stand-in of the web service.
#include "venues/services/venue_storage_service.h"

#include "venues/data/venues_dao.h"

#include "core/http/service_config.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "support/venue_routes.h"

#include <QFile>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The log checks filter by this tag, so lines from other parts of the program do not disturb the
// counts.
const QString kTag = QStringLiteral("VenueStorage");
const QString kPath = QStringLiteral("/api/venues/popular");
// Expected for quite different causes: an answer that never comes, a body that cannot be read, and
// a catalogue closed during the download. A status other than 200 has its own text.
const QString kFailed = QStringLiteral("Popular venue sync failed — offline?");

// A later venue with the same id replaces the earlier one, so the map can be smaller than the
// list. QMap keeps its keys sorted, which lets a test compare keys() without depending on the
// order of loading.
QMap<QString, Venue> byId(const QList<Venue>& venues) {
    QMap<QString, Venue> out;
    for (const Venue& v : venues) out.insert(v.id, v);
    return out;
}

} // namespace

// Each test scripts what the server answers, runs one download to its end with sync(), and then
// judges it by the stored venues and the log. The service is a single instance shared by all the
// tests, so init() and cleanup() reset it around each test and each data row.
class TestPopularVenueSync : public QObject {
    Q_OBJECT

    VenueStorageService& service = VenueStorageService::instance();
    // Lives on past cleanup(), which still looks in it for the lock file; the next init() replaces
    // it.
    std::unique_ptr<TempLibrary> m_lib;
    std::unique_ptr<StandInServer> m_server;

    // Takes a JSON value, so it can send just well-formed bodies; tests that need a broken one
    // script the server directly with raw bytes.
    void serve(const json::Json& body, int status = 200) {
        m_server->script("GET", kPath, StandInReply::json(status, jsonBody(body)));
    }
    // Reads from whichever library the service is set to at that moment, which matters in the test
    // that switches libraries.
    QList<Venue> stored() { return runTask(service.loadAll()); }
    void sync(const QString& country = QStringLiteral("IE")) { runTask(service.syncPopularVenues(country)); }

private slots:
    // The order counts: the server listens before its origin is asked for and handed to
    // ServiceConfig, and the service is reset before it is set to the new library.
    void init() {
        m_lib = std::make_unique<TempLibrary>();
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        ServiceConfig::setServiceOrigin(m_server->origin());
        runTask(service._resetForTesting());
        runTask(service.configure(m_lib->root()));
    }
    // The time limit is put back because aHangingAnswerEndsAtTheLimit shortens it to 300 ms in the
    // shared service, where it could cut off later downloads.
    void cleanup() {
        runTask(service._resetForTesting());
        service._setPopularTimeoutForTesting(std::chrono::seconds(10));
        QVERIFY2(!m_lib->exists(QStringLiteral("Tarnwick/.lock")), "the lock is released in every case");
        m_server.reset();
    }

    // Covers each outcome of the version check: 3 against 3 and 5 against 2 keep the stored copy,
    // 3 against 4 replaces it, a copy saved without setting a version is replaced, and an id not
    // yet stored is added. That makes the 1 new, 2 updated, 2 unchanged in the log.
    void newAndNewerVenuesAreStoredOlderOnesKept() {
        Venue same = makeVenue(QStringLiteral("same"), QStringLiteral("Same"), 53, -7);
        same.publishedVersion = 3;
        Venue newer = makeVenue(QStringLiteral("newer"), QStringLiteral("Newer (old copy)"), 53, -7);
        newer.publishedVersion = 3;
        // Set so that the update can be seen to clear it: the server's copy replaces the whole
        // venue, and a hidden one comes back into view.
        newer.hidden = true;
        Venue unversioned = makeVenue(QStringLiteral("unversioned"), QStringLiteral("Unversioned"), 53, -7);
        Venue ahead = makeVenue(QStringLiteral("ahead"), QStringLiteral("Ahead"), 53, -7);
        ahead.publishedVersion = 5;
        for (const Venue& v : {same, newer, unversioned, ahead}) runTask(service.save(v));
        serve(json::Json::array({
            serverVenue(QStringLiteral("same"), QStringLiteral("Same (server)"), 3),
            serverVenue(QStringLiteral("newer"), QStringLiteral("Newer"), 4),
            serverVenue(QStringLiteral("unversioned"), QStringLiteral("Unversioned (server)")),
            serverVenue(QStringLiteral("ahead"), QStringLiteral("Ahead (server)"), 2),
            serverVenue(QStringLiteral("fresh"), QStringLiteral("Fresh"), 1),
        }));
        LogCapture log;

        sync();

        const auto venues = byId(stored());
        QCOMPARE(venues.size(), 5);
        QCOMPARE(venues[QStringLiteral("same")].name, QStringLiteral("Same"));
        QCOMPARE(venues[QStringLiteral("ahead")].name, QStringLiteral("Ahead"));
        QCOMPARE(venues[QStringLiteral("unversioned")].name, QStringLiteral("Unversioned (server)"));
        // venues is const, so operator[] returns a copy and adds nothing for a missing key; the
        // reference keeps that copy alive. A missing id would give a default Venue and fail on its
        // name.
        const Venue& updated = venues[QStringLiteral("newer")];
        QCOMPARE(updated.name, QStringLiteral("Newer"));
        QCOMPARE(updated.publishedVersion, std::optional<qint64>(4));
        QVERIFY(!updated.hidden);
        QVERIFY(updated.visibility == VenueVisibility::shared);
        QVERIFY(updated.isDownloaded);
        QVERIFY(venues.contains(QStringLiteral("fresh")));
        // The line holds a running time that differs from run to run, so its start and its end are
        // matched separately.
        const auto done = log.startingWith(kTag, QStringLiteral("Popular sync (IE) completed in "));
        QCOMPARE(done.size(), 1);
        QVERIFY2(done.first().message.endsWith(QStringLiteral("ms: 1 new, 2 updated, 2 unchanged")), qPrintable(done.first().message));
    }

    // The library folder is switched while a step of the download waits on its store (as a slower
    // store would make it): the step keeps the catalogue it started on alive, so nothing dangles;
    // that catalogue, closed by the switch, refuses the step, and the download writes into
    // neither library.
    void aSwitchWhileAStepWaitsLeavesNothingDangling_data() {
        // The number of the hook call at which the library is switched: 1 is before the read, 2
        // before the write.
        QTest::addColumn<int>("step");
        QTest::newRow("reading the stored versions") << 1;
        QTest::newRow("writing the new venues") << 2;
    }
    void aSwitchWhileAStepWaitsLeavesNothingDangling() {
        QFETCH(int, step);
        TempLibrary other;
        serve(json::Json::array({serverVenue(QStringLiteral("a"), QStringLiteral("A"), 1),
                                 serverVenue(QStringLiteral("b"), QStringLiteral("B"), 1)}));
        int steps = 0;
        // The hook is awaited, so the switch has finished by the time the held step goes on. Calls
        // with another number pass straight through.
        setVenueStepHookForTesting([&]() -> QCoro::Task<void> {
            if (++steps == step) co_await service.configure(other.root());
        });
        LogCapture log;
        sync();
        // The hook refers to local variables of this function, so it is removed before the first
        // check that could return early.
        setVenueStepHookForTesting({});
        // Shows where the download stopped: with step 1 the refused read ends it and the write is
        // never reached, with step 2 the write itself is refused.
        QCOMPARE(steps, step);
        QCOMPARE(service.libraryRoot(), std::optional<QString>(other.root()));
        QVERIFY(stored().isEmpty());
        QCOMPARE(log.count(kTag, kFailed), 1);
        // stored() has so far looked into the other library; the service now goes back to the
        // first one to show that nothing was written there either.
        runTask(service._resetForTesting());
        runTask(service.configure(m_lib->root()));
        QVERIFY(stored().isEmpty());
    }

    // A venue off the earth (it would put an endless box into the spatial index) is skipped with a
    // warning; the rest of the list is stored.
    void venuesOffTheEarthAreSkipped_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QByteArray>("boundary");
        QTest::newRow("latitude 1e300") << 1e300 << -6.2 << QByteArray();
        QTest::newRow("latitude -999") << -999.0 << -6.2 << QByteArray();
        QTest::newRow("longitude 5000") << 53.3 << 5000.0 << QByteArray();
        // The venue's own position is valid in this row and the next; one corner of the boundary
        // is out of range, so the corners must be checked as well.
        QTest::newRow("boundary beyond a pole") << 53.3 << -6.2 << QByteArray("[[53.3,-6.2],[-91,-6.2]]");
        QTest::newRow("boundary beyond the date line") << 53.3 << -6.2 << QByteArray("[[53.3,-6.2],[53.3,181]]");
    }
    void venuesOffTheEarthAreSkipped() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QByteArray, boundary);
        json::Json bad = serverVenue(QStringLiteral("bad"), QStringLiteral("Off the map"), 1, latitude, longitude);
        if (!boundary.isEmpty()) bad["boundaryPoints"] = json::parse(boundary);
        // The bad venue stands between two good ones, so reading must go on after it. The last one
        // lies exactly at 90 and -180, which shows that the limits themselves are allowed.
        serve(json::Json::array({serverVenue(QStringLiteral("a"), QStringLiteral("A")), bad,
                                 serverVenue(QStringLiteral("edge"), QStringLiteral("Edge"), 1, 90, -180)}));
        LogCapture log;

        sync();

        QCOMPARE(byId(stored()).keys(), (QStringList{"a", "edge"}));
        // The text is matched up to "its " because what follows depends on which value was out of
        // range.
        const auto skipped = log.startingWith(kTag, QStringLiteral("Skipped popular venue Off the map: its "));
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(skipped.first().level, 900);
        QVERIFY(log.startingWith(kTag, kFailed).isEmpty());
        // The skipped venue appears in none of the three counts: three were sent and 2 are new.
        const auto done = log.startingWith(kTag, QStringLiteral("Popular sync (IE) completed in "));
        QCOMPARE(done.size(), 1);
        QVERIFY2(done.first().message.endsWith(QStringLiteral("ms: 2 new, 0 updated, 0 unchanged")), qPrintable(done.first().message));
    }

    void theRequestAsksForFiftyWithoutHeadersAndEncodesTheCountry_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "IE" << "countryCode=IE&limit=50";
        // Unencoded, the & would start another parameter and the # would cut off the rest of the
        // query, limit included.
        QTest::newRow("needs encoding") << "I&E=1 #" << "countryCode=I%26E%3D1%20%23&limit=50";
    }
    void theRequestAsksForFiftyWithoutHeadersAndEncodesTheCountry() {
        QFETCH(QString, country);
        QFETCH(QString, query);
        // An empty list is enough, since this test looks at the request and not at what is stored.
        serve(json::Json::array());
        sync(country);
        const auto requests = m_server->requests("GET", kPath);
        QCOMPARE(requests.size(), 1);
        // The raw query pins the exact encoding, and the decoded value below shows that the
        // country arrives as it was given.
        QCOMPARE(requests.first().query, query);
        QCOMPARE(requests.first().queryValue(QStringLiteral("countryCode")), std::optional<QString>(country));
        QVERIFY(!requests.first().hasHeader("Authorization"));
    }

    // Leniency has set forms: the type is matched whatever its case, a missing type becomes lake,
    // an unreadable date is dropped, and the country asked for fills in just where the venue names
    // none. Thus "cap" stays IE and the later venue GB, though FR was requested.
    void theServiceFormIsReadLeniently() {
        json::Json capital = serverVenue(QStringLiteral("cap"), QStringLiteral("Capital"));
        capital["type"] = "Reservoir";
        json::Json bare = json::Json::object({{"name", "No id"}, {"latitude", 52.0}, {"longitude", -8}});
        // Neither this venue nor the one before it has an id, so both fall on the same key and the
        // later one in the list is kept.
        json::Json bareLater = json::Json::object({{"name", "No id, later"}, {"latitude", 52.5}, {"longitude", -8},
                                                   {"country", "GB"}, {"publishedAt", "not a date"}, {"ranking", 9}});
        m_server->addRouteHandler(popularVenuesRoute({{QStringLiteral("FR"), {capital, bare, bareLater}}}));

        sync(QStringLiteral("FR"));

        const auto venues = byId(stored());
        QCOMPARE(venues.size(), 2);
        QVERIFY(venues[QStringLiteral("cap")].type == VenueType::reservoir);
        QCOMPARE(venues[QStringLiteral("cap")].country, QStringLiteral("IE"));
        const Venue& noId = venues[QString()];
        QCOMPARE(noId.name, QStringLiteral("No id, later"));
        QCOMPARE(noId.country, QStringLiteral("GB"));
        QVERIFY(noId.type == VenueType::lake);
        QVERIFY(!noId.publishedAt);
        QCOMPARE(noId.ranking, 9);

        // In the first run the later venue hid this one. With that venue deleted and bare sent
        // alone, its missing country can be seen to become FR.
        runTask(service.deleteVenue(QStringLiteral("No id, later")));
        m_server->clearScripts();
        serve(json::Json::array({bare}));
        sync(QStringLiteral("FR"));
        QCOMPARE(byId(stored())[QString()].country, QStringLiteral("FR"));
    }

    // These faults refuse the whole list, even when a good venue comes first, unlike a venue off
    // the earth, which is skipped by itself.
    void aRefusedAnswerWritesNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("warning");
        // The body is a valid list, so the status alone must stop it from being stored.
        QTest::newRow("500") << 500 << QByteArray(R"([{"id":"a","name":"A","latitude":1,"longitude":2}])")
                             << "Popular venue sync got HTTP 500, skipping";
        QTest::newRow("204") << 204 << QByteArray() << "Popular venue sync got HTTP 204, skipping";
        QTest::newRow("not an array") << 200 << QByteArray(R"({"venues":[]})") << kFailed;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << kFailed;
        QTest::newRow("an element that is not an object")
            << 200 << QByteArray(R"([{"id":"a","name":"A","latitude":1,"longitude":2}, 7])") << kFailed;
        // An unknown type is an error, while a missing one is read as lake in
        // theServiceFormIsReadLeniently.
        QTest::newRow("a type that names no water")
            << 200 << QByteArray(R"([{"id":"a","name":"A","latitude":1,"longitude":2},{"id":"b","name":"B","type":"pond","latitude":1,"longitude":2}])")
            << kFailed;
        // 2.0 equals a whole number but is written as a floating-point one, and the version must
        // be a JSON integer.
        QTest::newRow("a version that is no integer")
            << 200 << QByteArray(R"([{"id":"a","name":"A","latitude":1,"longitude":2,"version":2.0}])") << kFailed;
        QTest::newRow("a three-letter country")
            << 200 << QByteArray(R"([{"id":"a","name":"A","latitude":1,"longitude":2},{"id":"b","name":"B","countryCode":"IRL","latitude":1,"longitude":2}])")
            << kFailed;
    }
    void aRefusedAnswerWritesNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, warning);
        m_server->script("GET", kPath, StandInReply::json(status, body));
        LogCapture log;

        sync();

        QVERIFY(stored().isEmpty());
        QVERIFY2(log.contains(kTag, warning), qPrintable(log.messages(kTag).join(QLatin1Char('\n'))));
        // A refused download must not write the completion line either.
        QVERIFY(log.startingWith(kTag, QStringLiteral("Popular sync (")).isEmpty());
    }

    // The server takes the request and never answers, so the time limit is what ends sync(); 300
    // ms keeps the test short.
    void aHangingAnswerEndsAtTheLimit() {
        service._setPopularTimeoutForTesting(std::chrono::milliseconds(300));
        m_server->script("GET", kPath, StandInReply::never());
        LogCapture log;

        sync();

        QVERIFY(log.contains(kTag, kFailed));
        QVERIFY(stored().isEmpty());
    }

    // The lock is tried before the network is used: with the lock file already there, no request
    // reaches the server.
    void aHeldLockSkipsTheDownload() {
        m_lib->writeFile(QStringLiteral("Tarnwick/.lock"), "taken");
        serve(json::Json::array({serverVenue(QStringLiteral("a"), QStringLiteral("A"))}));
        LogCapture log;

        sync();

        QVERIFY(log.contains(kTag, QStringLiteral("Could not acquire sync lock, skipping sync")));
        QCOMPARE(m_server->requestCount(kPath), 0);
        QVERIFY(stored().isEmpty());
        // The test made this lock file itself, so it removes it; otherwise cleanup() would report
        // a lock that was not released.
        QFile::remove(m_lib->appPath(QStringLiteral(".lock")));
    }
};

QTEST_GUILESS_MAIN(TestPopularVenueSync)
#include "test_popular_venue_sync.moc"
