// The trip page's view-model over real holders: the day's library venue by exact name, the sorted
// library names, the map's first view (fit, one point, the trip's own position) and outline, and
// the day opened by date as the journal's tabs open it.

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "screens/trip_detail_page_model.h"
#include "services/database_service.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/services/venue_storage_service.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

// Runs the trip page's model against real providers that store their data in a temporary library.
// Each test writes venues, trips and catches through the notifiers of a fresh container, then
// gives a model a date and compares what it exposes. The model gets no container of its own, so
// init has to publish one app-wide before a page is made. Every write is waited for, so a page
// built afterwards works on complete data.
class TestTripDetailPageModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<TempLibrary> m_library;
    // Declared last and so destroyed first, which is the order cleanup uses too: the holders go
    // before the library and the platform.
    std::unique_ptr<ProviderContainer> m_container;

    void addVenue(const QString& name, VenueType type, double lat, double lng, QList<GeoPoint> outline = {}) {
        Venue venue;
        venue.name = name;
        venue.type = type;
        venue.latitude = lat;
        venue.longitude = lng;
        venue.country = QStringLiteral("IE");
        // Without an outline the field keeps its default instead of being assigned an empty list.
        if (!outline.isEmpty()) venue.boundaryPoints = outline;
        runTask(m_container->notifier(venueListProvider).upsertVenue(venue));
    }
    void addTrip(FishingTripPtr trip) { runTask(m_container->notifier(fishingTripProvider).addTrip(trip)); }
    void addCatch(CatchPtr record) { runTask(m_container->notifier(catchProvider).addCatch(record)); }

    // A page on the listed day of the date.
    std::unique_ptr<TripDetailPageModel> pageOn(const DateTime& day) {
        auto page = std::make_unique<TripDetailPageModel>();
        page->setDay(day.toQDateTime());
        return page;
    }

    // The comparison covers the whole map, so a missing or additional key fails it as well as a
    // wrong coordinate.
    static QVariantMap point(double lat, double lng) { return {{"latitude", lat}, {"longitude", lng}}; }

private Q_SLOTS:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_log = std::make_unique<LogCapture>();
        m_library = std::make_unique<TempLibrary>();
        // Both services are process-wide instances that outlive a test, so they are pointed at the
        // new root before each test and each data row, ahead of the container whose providers use
        // them.
        runTask(DatabaseService::instance().configure(m_library->root()));
        runTask(VenueStorageService::instance().configure(m_library->root()));
        m_container = std::make_unique<ProviderContainer>();
        // Only a raw pointer is handed over; m_container remains the owner.
        setAppContainer(m_container.get());
    }
    void cleanup() {
        // Cleared before the container is destroyed, so that nothing can reach a dead container
        // through the app-wide pointer.
        setAppContainer(nullptr);
        m_container.reset();
        m_library.reset();
        m_log.reset();
        m_platform.reset();
    }

    // An empty tripVenue stands for a trip without a venue: the test then leaves the trip's field
    // unset.
    void theDaysVenueIsMatchedExactly_data() {
        QTest::addColumn<QString>("tripVenue");
        QTest::addColumn<bool>("inLibrary");
        QTest::newRow("same name") << "Lough Ree" << true;
        QTest::newRow("other case") << "lough ree" << false;
        QTest::newRow("unknown") << "Marsh Lake" << false;
        QTest::newRow("none") << "" << false;
    }
    // The trip lies exactly on Lough Ree's coordinates in every row, so a venue matched by
    // position instead of by name would break the three rows that expect none.
    void theDaysVenueIsMatchedExactly() {
        QFETCH(QString, tripVenue);
        QFETCH(bool, inLibrary);
        addVenue("Lough Ree", VenueType::lake, 53.5, -8.0);
        addVenue("anglers' pool", VenueType::canal, 53.0, -7.0);
        addVenue("Zulu Water", VenueType::reservoir, 52.0, -7.0);
        FishingTripPtr trip = tripRecord("t1").on(DateTime::local(2024, 5, 1)).at(53.5, -8.0);
        if (!tripVenue.isEmpty()) trip->venueName = tripVenue;
        addTrip(trip);
        addCatch(catchRecord("c1").on(DateTime::local(2024, 5, 1, 9)).at(53.5, -8.0));

        const auto page = pageOn(DateTime::local(2024, 5, 1));
        QCOMPARE(page->hasLibraryVenue(), inLibrary);
        QCOMPARE(page->venueName(), tripVenue); // the title shows the name either way
        // The order is by character code, where capitals come before small letters: "Z" (90)
        // precedes "a" (97). Sorting without regard to case would put "anglers' pool" first, and
        // insertion order would put it second.
        QCOMPARE(page->venueNames(), (QStringList{"Lough Ree", "Zulu Water", "anglers' pool"}));
        if (inLibrary) QCOMPARE(page->libraryVenue()->name, QString("Lough Ree"));
    }

    void theMapsFirstView() {
        // One catch, no outline: centred on the catch.
        addTrip(tripRecord("t1").on(DateTime::local(2024, 5, 1)).at(50.0, -5.0));
        // The catch is well away from the trip at 50.0, -5.0, so a centre taken from the trip
        // instead of the catch would show.
        addCatch(catchRecord("c1").on(DateTime::local(2024, 5, 1, 9)).at(53.1, -6.1));
        auto page = pageOn(DateTime::local(2024, 5, 1));
        QVERIFY(page->mapFitPoints().isEmpty());
        QCOMPARE(page->mapCentre(), point(53.1, -6.1));
        QVERIFY(page->venueOutline().isEmpty());

        // Two catches: the fit takes both, in catch order.
        addCatch(catchRecord("c2").on(DateTime::local(2024, 5, 1, 11)).at(53.2, -6.3));
        // The same page is asked again without another setDay, so the model has to pick up a catch
        // added while it is open. A fit needs at least two points; with one, the list stays empty
        // and the centre is used.
        QCOMPARE(page->mapFitPoints(), (QVariantList{point(53.1, -6.1), point(53.2, -6.3)}));
        QCOMPARE(page->catchPoints().size(), 2);
    }

    void aVenueOutlineNeedsThreePoints() {
        addVenue("Two Points", VenueType::river, 53.0, -6.0, {{53.0, -6.0}, {53.1, -6.1}});
        addVenue("Round Lough", VenueType::lake, 54.0, -7.0, {{54.0, -7.0}, {54.1, -7.0}, {54.1, -7.1}});
        // The name is the only link between trip and venue, so it must equal the library's
        // spelling exactly.
        addTrip(tripRecord("t1").on(DateTime::local(2024, 5, 1)).at(53.0, -6.0).venue("Two Points"));
        addTrip(tripRecord("t2").on(DateTime::local(2024, 5, 2)).at(54.0, -7.0).venue("Round Lough"));
        addCatch(catchRecord("c1").on(DateTime::local(2024, 5, 1, 9)).at(53.05, -6.05));
        // This catch coincides with none of the outline's corners, so the fit holds four different
        // points: 1 catch + 3 corners.
        addCatch(catchRecord("c2").on(DateTime::local(2024, 5, 2, 9)).at(54.05, -7.05));

        const auto river = pageOn(DateTime::local(2024, 5, 1));
        QVERIFY(river->venueOutline().isEmpty());
        QVERIFY(river->mapFitPoints().isEmpty()); // one catch, nothing added
        const auto lough = pageOn(DateTime::local(2024, 5, 2));
        const QVariantMap outline = lough->venueOutline();
        QCOMPARE(outline.value("points").toList().size(), 3);
        QVERIFY(outline.value("isArea").toBool());
        QCOMPARE(lough->mapFitPoints().size(), 4); // the catch, then the outline
    }

    // The trip alone is enough to list the day. With no catch to centre on, the map falls back to
    // the trip's own position.
    void aDayWithoutCatchesCentresOnTheTrip() {
        addTrip(tripRecord("t1").on(DateTime::local(2024, 5, 1)).at(52.5, -8.5));
        const auto page = pageOn(DateTime::local(2024, 5, 1));
        QCOMPARE(page->catchCountText(), QString("0 catches"));
        QVERIFY(page->catchPoints().isEmpty());
        QCOMPARE(page->mapCentre(), point(52.5, -8.5));
        QCOMPARE(page->title(), QString("May 1, 2024"));
    }

    // No trip is stored here: catches alone make the two days. The days are handed over newest
    // first, so May 3 is entry 1 of 2 and next() moves to the older May 1, the last one.
    void daysOpenTheListedEntries() {
        addCatch(catchRecord("c1").on(DateTime::local(2024, 5, 1, 9)));
        addCatch(catchRecord("c2").on(DateTime::local(2024, 5, 3, 9)));
        TripDetailPageModel page;
        page.setDays(QVariantList{DateTime::local(2024, 5, 3).toQDateTime(), DateTime::local(2024, 5, 1).toQDateTime()});
        page.setDay(DateTime::local(2024, 5, 3).toQDateTime());
        page.setTrip(QVariant()); // a property not given changes nothing
        QCOMPARE(page.counterText(), QString("1 / 2"));
        QCOMPARE(page.title(), QString("May 3, 2024"));
        page.next();
        QCOMPARE(page.title(), QString("May 1, 2024"));
        QVERIFY(!page.hasNext());
        // Two catches are stored, but only the one from May 1 belongs to the entry now open.
        QCOMPARE(page.catchValues().size(), 1);
    }
};

// The class is defined in a source file, so its generated moc code has to be included below it;
// otherwise the Q_OBJECT parts would not link.
QTEST_MAIN(TestTripDetailPageModel)
#include "test_trip_detail_page_model.moc"
