// The holders between the venue library, the catalogue and the map, over a real library and the
// local stand-in: the catalogue search's inputs, the update check, the suggestions, the viewport
// list's call counter and reset, and replies that land after their holder is gone.
#include "venues/providers/venue_sharing_provider.h"

#include "core/http/service_config.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/venue_catalogue_routes.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "venues/services/venue_storage_service.h"

#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// One constant for queueing replies, counting requests and reading the in-flight figures, so these
// cannot drift apart onto different paths.
const QString kNearby = QStringLiteral("/api/venues/nearby");

QStringList names(const QList<VenuePtr>& venues) {
    QStringList out;
    for (const auto& v : venues) out << v->name;
    return out;
}

CatalogueJson catalogueVenue(const QString& id, double lat, double lng) {
    CatalogueJson v = CatalogueJson::object();
    v["id"] = id.toStdString();
    v["name"] = ("Catalogue " + id).toStdString();
    v["type"] = "lake";
    v["countryCode"] = "IE";
    v["latitude"] = lat;
    v["longitude"] = lng;
    return v;
}

// Answers a bounds query when told to, so a test decides in which order answers land.
struct HeldQuery : QObject {
    Q_OBJECT
public:
    QList<Venue> answer;
    // Remembers a release that came before the wait. Without it, wait() would then sit on a signal
    // that had already been emitted and never end.
    bool released = false;
    void release(QList<Venue> venues) {
        // The answer and the flag are set before the signal, because a waiting coroutine may
        // resume inside the emission and reads the answer at once.
        answer = std::move(venues);
        released = true;
        Q_EMIT releasedSignal();
    }
    QCoro::Task<QList<Venue>> wait() {
        // Suspends until release() is called. The coroutine uses this object again when it
        // resumes, so a test may delete a HeldQuery after its waiter has finished, not before.
        if (!released) co_await qCoro(this, &HeldQuery::releasedSignal);
        co_return answer;
    }
Q_SIGNALS:
    void releasedSignal();
};

} // namespace

class TestVenueSharingProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<StandInServer> m_server;
    // Shared with the route handler, so a test that replaces venues() after init() changes what
    // the running server answers.
    std::shared_ptr<VenueCatalogue> m_catalogue;

    // Stores venues and catches through the real services before a container exists. The
    // preference comes last and names the same folder, which is how the container's settings lead
    // it to the data written here.
    void seed(const QList<Venue>& venues, const QList<CatchPtr>& catches = {}) {
        runTask(VenueStorageService::instance().configure(m_library->root()));
        for (const Venue& v : venues) runTask(VenueStorageService::instance().save(v));
        runTask(DatabaseService::instance().configure(m_library->root()));
        for (const CatchPtr& c : catches) runTask(DatabaseService::instance().saveCatch(c));
        m_platform->preferences->data().values.insert("library_root_path", m_library->root());
    }
    // Waits for settings first, then for the expected list sizes. Tests call it before they count
    // requests or start lookups, so that the library's own loading does not set off a
    // recomputation in the middle of a check.
    void waitLoaded(ProviderContainer& c, int venues, int catches = 0) {
        QTRY_VERIFY(c.read(settingsProvider)->isLoaded);
        QTRY_COMPARE(c.read(venueListProvider)->size(), venues);
        QTRY_COMPARE(c.read(catchProvider)->size(), catches);
    }
    // The value once its computation has ended (loading and refreshing over).
    template <class P>
    auto settled(ProviderContainer& c, const P& provider) {
        // Both flags have to be clear. After an invalidation the earlier value or error stays
        // readable while the repeat runs, so waiting for loading alone would hand back the old
        // result. After 5 seconds it warns and returns whatever is there, leaving the verdict to
        // the caller's checks.
        const bool ended = QTest::qWaitFor([&] { return !c.read(provider).isLoading() && !c.read(provider).isRefreshing(); }, 5000);
        if (!ended) qWarning("the async value did not settle");
        return c.read(provider);
    }
    // One entry of level 1000 or higher makes this false; lower levels, such as warnings about a
    // failed lookup, would pass if they are logged below that.
    static bool noErrorsLogged(const LogCapture& log) {
        for (const auto& e : log.entries()) {
            if (e.level >= 1000) return false;
        }
        return true;
    }

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        m_catalogue = std::make_shared<VenueCatalogue>(standInCatalogueVenues());
        m_server->addRouteHandler(venueCatalogueRoutes(m_catalogue));
        // The origin is read after listen() has succeeded, so the services are pointed at a server
        // that is already accepting requests.
        ServiceConfig::setServiceOrigin(m_server->origin());
    }
    void cleanup() {
        // The replaced query captures local variables of the finished test by reference, so it
        // must be gone before another test runs. An empty function also brings back the real store
        // query, on which the later folder test depends.
        ViewportVenuesNotifier::_setQueryForTesting({});
        m_server.reset();
        m_library.reset();
        m_platform.reset();
        // The services are process-wide and would carry the old folder into the next test.
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
    }

    void catalogueSearchFollowsItsInputsAndOnlyTheHomeCountry() {
        seed({});
        ProviderContainer c;
        waitLoaded(c, 0);
        // The subscription keeps the search alive and makes it recompute when an input changes. It
        // has to stay in scope until the end of the test.
        auto sub = c.listen(sharedVenueResultsProvider, [](const auto&, const auto&) {});
        const auto first = settled(c, sharedVenueResultsProvider);
        QVERIFY(first.hasValue());
        // 20 is a full page, matching size=20 in the query. The country comes from the settings,
        // which this test has not touched yet.
        QCOMPARE(first.value().content.size(), 20);
        QCOMPARE(m_server->requests("GET", "/api/venues").last().query, QStringLiteral("page=0&size=20&countryCode=IE"));

        auto& settings = c.notifier(settingsProvider);
        // Theme and units are settings too, but not inputs of the search. If the search followed
        // the settings as a whole, these two changes would send further requests and the count
        // below would exceed 1.
        runTask(settings.setThemeMode(ThemeMode::dark));
        runTask(settings.setUnitSystem(UnitSystem::imperial));
        // Gives a recomputation that was merely scheduled the chance to start, so the count cannot
        // pass just because it was taken too early.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->requests("GET", "/api/venues").size(), 1);

        runTask(settings.setHomeCountry("GB"));
        // A changed input shows as loading, whereas a plain invalidation after an error shows as
        // refreshing with the error kept, as the next test checks.
        QVERIFY(c.read(sharedVenueResultsProvider).isLoading());
        settled(c, sharedVenueResultsProvider);
        QCOMPARE(m_server->requests("GET", "/api/venues").last().query, QStringLiteral("page=0&size=20&countryCode=GB"));

        // A single space is still search text: it is neither trimmed nor dropped, and arrives as
        // q=+. The three inputs change before the wait, and the last request must carry them
        // together.
        c.notifier(sharedVenueSearchProvider).set(" ");
        c.notifier(sharedVenueTypeFilterProvider).set(VenueType::river);
        c.notifier(sharedVenuePageProvider).set(1);
        settled(c, sharedVenueResultsProvider);
        QCOMPARE(m_server->requests("GET", "/api/venues").last().query,
                 QStringLiteral("page=1&size=20&q=+&type=river&countryCode=GB"));

        // An empty home country leaves countryCode out of the query altogether instead of sending
        // it blank. Search text, type and page keep their values.
        runTask(settings.setHomeCountry(""));
        settled(c, sharedVenueResultsProvider);
        QCOMPARE(m_server->requests("GET", "/api/venues").last().query, QStringLiteral("page=1&size=20&q=+&type=river"));
    }

    void aRetryKeepsTheErrorUntilTheRepeatEnds() {
        seed({});
        ProviderContainer c;
        waitLoaded(c, 0);
        // A scripted reply stays in force until clearScripts(), unlike an enqueued one, which is
        // used up by one request. It is set before listen(), because listening starts the search.
        m_server->script("GET", "/api/venues", StandInReply::json(500, "{}"));
        auto sub = c.listen(sharedVenueResultsProvider, [](const auto&, const auto&) {});
        const auto failed = settled(c, sharedVenueResultsProvider);
        QCOMPARE(failed.errorText(), QStringLiteral("Search failed: 500"));
        m_server->clearScripts();
        // The delay of 100 ms keeps the repeat on the wire long enough for the read below to catch
        // it in progress. The body has no total, which must come out as 0.
        m_server->enqueue("GET", "/api/venues", StandInReply::json(200, R"({"content":[]})").withDelay(std::chrono::milliseconds(100)));
        c.invalidate(sharedVenueResultsProvider);
        const auto during = c.read(sharedVenueResultsProvider);
        QVERIFY(during.hasError());
        QVERIFY(during.isRefreshing());
        const auto after = settled(c, sharedVenueResultsProvider);
        QVERIFY(after.hasValue());
        QCOMPARE(after.value().totalElements, 0);
    }

    void updateCheckAsksOnlyForDownloadedVersionedVenues() {
        // Each of these two venues meets one half of the condition: one has a published version
        // but was not downloaded, the other was downloaded but has no version. Neither may be
        // asked about, and with nobody left to ask about no request goes out.
        Venue personal = makeVenue("p", "Personal", 53, -7);
        personal.publishedVersion = 2;
        Venue unversioned = makeVenue("u", "Unversioned", 53, -7);
        unversioned.isDownloaded = true;
        seed({personal, unversioned});
        ProviderContainer c;
        waitLoaded(c, 2);
        {
            auto sub = c.listen(venueUpdateCheckProvider, [](const auto&, const auto&) {});
            const auto none = settled(c, venueUpdateCheckProvider);
            QCOMPARE(none.value(), QSet<QString>());
            QCOMPARE(m_server->requestCount("/api/venues/check-updates"), 0);

            Venue derg = makeVenue("ie-lough-derg", "Lough Derg", 52.9, -8.3);
            derg.isDownloaded = true;
            derg.publishedVersion = 1;
            Venue corrib = makeVenue("ie-lough-corrib", "Lough Corrib", 53.4, -9.2);
            corrib.isDownloaded = true;
            corrib.publishedVersion = 2;
            // The check is being watched, so changes to the venue list set it off again without an
            // explicit invalidation.
            runTask(c.notifier(venueListProvider).upsertVenue(derg));
            runTask(c.notifier(venueListProvider).upsertVenue(corrib));
            const auto found = settled(c, venueUpdateCheckProvider);
            QCOMPARE(found.value(), QSet<QString>{"ie-lough-derg"});
            // The last request is compared, since the first upsert may have caused one of its own.
            // The ids arrive in sorted order although the venues were stored the other way round,
            // which keeps the body predictable.
            QCOMPARE(m_server->requests("POST", "/api/venues/check-updates").last().body,
                     QByteArray(R"([{"id":"ie-lough-corrib","version":2},{"id":"ie-lough-derg","version":1}])"));
        }
        // Unwatched it is dropped; watched again it asks again.
        const int asked = m_server->requestCount("/api/venues/check-updates");
        auto again = c.listen(venueUpdateCheckProvider, [](const auto&, const auto&) {});
        settled(c, venueUpdateCheckProvider);
        QCOMPARE(m_server->requestCount("/api/venues/check-updates"), asked + 1);
    }

    void suggestionsFromUnmatchedCatches() {
        // Library: one venue near Dublin. Catches: one near it (matched), two near Lough Ennell
        // (one place), one at a far point where the catalogue knows two venues.
        const Venue home = makeVenue("home", "Home Pond", 53.35, -6.26);
        m_catalogue->venues() = {
            catalogueVenue("ennell", 53.47, -7.40),
            catalogueVenue("home", 53.4701, -7.4001), // already in the library by id
            catalogueVenue("west", 54.0, -9.0),
        };
        // The two Ennell catches differ by 0.0081 degrees of latitude, about 0.9 km, and count as
        // one place. The first catch is about 110 m from the home venue and so is no unmatched
        // place.
        seed({home}, {catchRecord("near-home").at(53.351, -6.26),
                      catchRecord("ennell-1").at(53.4701, -7.4002).on(DateTime::local(2024, 6, 1)),
                      catchRecord("ennell-2").at(53.462, -7.40).on(DateTime::local(2024, 6, 2)),
                      catchRecord("west").at(54.0, -9.0001)});
        ProviderContainer c;
        waitLoaded(c, 1, 4);
        const QList<GeoPoint> places = c.read(unmatchedCatchLocationsProvider);
        QCOMPARE(places.size(), 2);
        // The place keeps the position of one of its catches, here 53.4701 from the first; an
        // average of the two would be 53.46605.
        QCOMPARE(places.at(0).latitude, 53.4701);
        QCOMPARE(places.at(1).latitude, 54.0);

        // The first place's lookup fails on the wire; the suggestion of the second still comes.
        m_server->enqueue("GET", kNearby, StandInReply::json(200, "not json"));
        LogCapture log;
        auto sub = c.listen(suggestedVenuesProvider, [](const auto&, const auto&) {});
        auto first = settled(c, suggestedVenuesProvider);
        QStringList ids;
        for (const auto& p : first.value()) ids << p.venue.id;
        QCOMPARE(ids, QStringList{"west"});
        const auto failures = log.startingWith("VenueSharing", "Nearby lookup failed for (53.4701,-7.4002): ");
        QCOMPARE(failures.size(), 1);
        // Lookups go out one after another, never two at once, even with several places to ask
        // about.
        QCOMPARE(m_server->maxInFlight(kNearby), 1);

        // Again with answers: each catalogue venue once, none of the library's.
        m_server->clearRequests();
        c.invalidate(suggestedVenuesProvider);
        const auto second = settled(c, suggestedVenuesProvider);
        ids.clear();
        for (const auto& p : second.value()) ids << p.venue.id;
        QCOMPARE(ids, (QStringList{"ennell", "west"}));
        QCOMPARE(m_server->requestCount(kNearby), 2);
        QCOMPARE(m_server->maxInFlight(kNearby), 1);
    }

    void computationsReplacedDuringALookupGiveWayToTheNewest() {
        // New catches replace the computation twice while the first one's lookup is on the wire:
        // both newer ones wait at the lookup gate. The answer lets the middle one in, which gives
        // way at once; the newest one must be let in once, and only once.
        m_catalogue->venues() = {catalogueVenue("west", 54.0, -9.0)};
        seed({}, {catchRecord("west").at(54.0, -9.0001)});
        ProviderContainer c;
        waitLoaded(c, 0, 1);
        // The first answer is unusable on purpose, so the suggestion checked at the end must come
        // from a later lookup. The delay leaves time for both replacements.
        m_server->enqueue("GET", kNearby, StandInReply::json(200, "not json").withDelay(std::chrono::milliseconds(150)));
        auto sub = c.listen(suggestedVenuesProvider, [](const auto&, const auto&) {});
        // Replacing earlier would miss the case, because the first computation must already hold
        // the gate when the others arrive.
        QTRY_COMPARE(m_server->inFlight(kNearby), 1);
        for (int replaced = 0; replaced < 2; ++replaced) {
            c.invalidate(suggestedVenuesProvider);
            // Reading after each invalidation brings the new computation into being, so the two do
            // not merge into a single replacement.
            QVERIFY(c.read(suggestedVenuesProvider).isLoading());
        }
        const auto last = settled(c, suggestedVenuesProvider);
        QStringList ids;
        for (const auto& p : last.value()) ids << p.venue.id;
        QCOMPARE(ids, QStringList{"west"});
        // The first computation's request and the newest one's: the middle one asked nothing.
        QCOMPARE(m_server->requestCount(kNearby), 2);
        QCOMPARE(m_server->maxInFlight(kNearby), 1);
        // A second admission of the newest computation would come after the value has settled, so
        // the count is taken once more a little later.
        QTest::qWait(50);
        QCOMPARE(m_server->requestCount(kNearby), 2);
    }

    void noUnmatchedPlacesNoLookups() {
        // The catch is about 6 km from the venue and still counts as matched, so matching a catch
        // to a library reaches much further than the nearness check in the next test.
        seed({makeVenue("home", "Home", 53.35, -6.26)}, {catchRecord("c").at(53.40, -6.30)});
        ProviderContainer c;
        waitLoaded(c, 1, 1);
        QVERIFY(c.read(unmatchedCatchLocationsProvider).isEmpty());
        auto sub = c.listen(suggestedVenuesProvider, [](const auto&, const auto&) {});
        QVERIFY(settled(c, suggestedVenuesProvider).value().isEmpty());
        QCOMPARE(m_server->requestCount(kNearby), 0);
    }

    // At 53 degrees north one degree of longitude is about 67 km, so 0.021 degrees is 1.4 km and
    // 0.027 is 1.8 km. For a venue without a boundary the limit lies between these two.
    void hasCatchNearVenueUsesOneKilometre() {
        const Venue v = makeVenue("v", "V", 53.0, -7.0);
        QVERIFY(_hasCatchNearVenue(v, {catchRecord("a").at(53.0, -6.979)}));  // 1.4 km
        QVERIFY(!_hasCatchNearVenue(v, {catchRecord("a").at(53.0, -6.973)})); // 1.8 km
        // The catch is about 11 km from the centre but inside the triangle: at latitude 53.1 it
        // spans about 0.07 degrees to either side of -7.0. The boundary counts, not just the
        // centre.
        const Venue big = makeVenue("b", "B", 53.0, -7.0, QList<GeoPoint>{{52.9, -7.2}, {52.9, -6.8}, {53.2, -7.0}});
        QVERIFY(_hasCatchNearVenue(big, {catchRecord("a").at(53.1, -7.0)}));
    }

    void viewportDropsLateAnswersAndResets() {
        seed({});
        ProviderContainer c;
        waitLoaded(c, 0);
        QList<HeldQuery*> held;
        ViewportVenuesNotifier::_setQueryForTesting([&held](double, double, double, double) {
            auto* q = new HeldQuery;
            held.append(q);
            return q->wait();
        });
        auto& viewport = c.notifier(venuesInViewportProvider);
        // The lambdas are kept in named variables because a coroutine lambda reaches its captures
        // through the closure object, which must outlive the suspension. The bounds go in as
        // north, south, east, west.
        bool aDone = false, bDone = false;
        auto runA = [&]() -> QCoro::Task<void> { co_await viewport.setBounds(54, 53, -6, -7); aDone = true; };
        auto runB = [&]() -> QCoro::Task<void> { co_await viewport.setBounds(52, 51, -8, -9); bDone = true; };
        auto a = runA();
        auto b = runB();
        // The tasks run up to their first suspension when called, so both queries are held
        // already. Index 0 is the older call, index 1 the newer.
        QCOMPARE(held.size(), 2);
        held[1]->release({makeVenue("b", "In B", 51.5, -8.5)});
        QTRY_VERIFY(bDone);
        // The older call is answered last. Its bounds are no longer the current ones, so its venue
        // must not replace the newer list, although the call itself still has to finish.
        held[0]->release({makeVenue("a", "In A", 53.5, -6.5)});
        QTRY_VERIFY(aDone);
        QCOMPARE(names(*c.read(venuesInViewportProvider)), QStringList{"In B"});

        // A reset while a query is in flight empties the list and drops the answer.
        bool cDone = false;
        auto runC = [&]() -> QCoro::Task<void> { co_await viewport.setBounds(54, 53, -6, -7); cDone = true; };
        auto cTask = runC();
        // Called between the query and its answer. The list is empty at once, and must still be
        // empty after the answer has come in.
        viewport.reset();
        QVERIFY(c.read(venuesInViewportProvider)->isEmpty());
        held[2]->release({makeVenue("c", "In C", 53.5, -6.5)});
        QTRY_VERIFY(cDone);
        QVERIFY(c.read(venuesInViewportProvider)->isEmpty());
        qDeleteAll(held);
    }

    void viewportQueriesTheStoreAndResetsOnAnotherFolder() {
        seed({makeVenue("in", "Inside", 53.5, -6.5), makeVenue("out", "Outside", 51.0, -9.0)});
        ProviderContainer c;
        waitLoaded(c, 2);
        auto& viewport = c.notifier(venuesInViewportProvider);
        runTask(viewport.setBounds(54, 53, -6, -7));
        QCOMPARE(names(*c.read(venuesInViewportProvider)), QStringList{"Inside"});
        // Noted after one finished query, so the checks below show what else raises the counter: a
        // theme change does not, while the reset for another folder adds exactly one.
        const int calls = viewport.callCounter();
        // Other settings leave it; another folder empties it.
        runTask(c.notifier(settingsProvider).setThemeMode(ThemeMode::light));
        QCOMPARE(viewport.callCounter(), calls);
        TempLibrary other;
        runTask(c.notifier(settingsProvider).setLibraryRootPath(other.root()));
        QVERIFY(c.read(venuesInViewportProvider)->isEmpty());
        QCOMPARE(viewport.callCounter(), calls + 1);
    }

    void aReplyAfterItsHolderIsGoneChangesNothing() {
        seed({});
        ProviderContainer c;
        waitLoaded(c, 0);
        HeldQuery* query = nullptr;
        ViewportVenuesNotifier::_setQueryForTesting([&query](double, double, double, double) {
            query = new HeldQuery;
            return query->wait();
        });
        auto& viewport = c.notifier(venuesInViewportProvider);
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> { co_await viewport.setBounds(54, 53, -6, -7); done = true; };
        auto task = run();
        // The holder is invalidated while setBounds() is suspended, so the coroutine resumes in a
        // holder that has been given up.
        c.invalidate(venuesInViewportProvider);
        // Capturing starts before the release, so an error raised as the coroutine resumes is
        // caught.
        LogCapture log;
        query->release({makeVenue("a", "Late", 53.5, -6.5)});
        QTRY_VERIFY(done);
        QVERIFY(c.read(venuesInViewportProvider)->isEmpty());
        QVERIFY(noErrorsLogged(log));
        delete query;

        // The catalogue search: its element is invalidated while the reply is on its way.
        m_server->script("GET", "/api/venues", StandInReply::json(200, R"({"content":[]})").withDelay(std::chrono::milliseconds(150)));
        {
            // The inner scope ends the subscription while the reply is still 150 ms away; the
            // invalidation after it then discards the search itself.
            auto results = c.listen(sharedVenueResultsProvider, [](const auto&, const auto&) {});
            QVERIFY(c.read(sharedVenueResultsProvider).isLoading());
        }
        c.invalidate(sharedVenueResultsProvider);
        // Waiting for the request to arrive comes first, because nothing is in flight before that
        // either and the next check would pass too soon.
        QTRY_COMPARE(m_server->requestCount("/api/venues"), 1);
        QTRY_COMPARE(m_server->inFlight("/api/venues"), 0);
        // The server being finished does not mean the client has handled the reply, so it gets a
        // moment before the log is judged.
        QTest::qWait(50);
        QVERIFY(noErrorsLogged(log));
    }
};

// Runs the tests under a QCoreApplication, which gives timers, sockets and coroutines an event
// loop without a display. The .moc include below is needed because the Q_OBJECT classes are
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestVenueSharingProvider)
#include "test_venue_sharing_provider.moc"
