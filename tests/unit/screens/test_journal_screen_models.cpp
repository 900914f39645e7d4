// The Home and Catches tabs' view-models over a real journal in a temporary library: the search
// rule, the card lines, the filter chips and the order in which "clear all" resets the holders,
// the calendar list's header, the home figures, the pending banner, the personal-best order and
// the species statistics.

#include "core/state/app_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "providers/statistics_provider.h"
#include "providers/sync_provider.h"
#include "providers/trip_filter_provider.h"
#include "screens/fishing_trips_screen_model.h"
#include "screens/home_screen_model.h"
#include "screens/species_stats_screen_model.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "ui/app_navigator.h"
#include "venues/services/venue_storage_service.h"
#include "widgets/calendar_month_handle.h"
#include "widgets/journal_links.h"
#include "widgets/journal_text.h"
#include "widgets/trip_card_grid_model.h"

#include <QQuickItem>
#include <QtTest>

using namespace tarnwick;

namespace {

// The hour defaults to midnight, which suits trip days and date bounds; catches pass an hour, so
// that several catches of one day have a definite order.
DateTime at(int y, int mo, int d, int h = 0) { return DateTime::local(y, mo, d, h); }

// Stands for the window's page stack: keeps what was pushed.
class RecordingHost : public QQuickItem {
    Q_OBJECT
public:
    // Parallel to `properties`: each push adds one entry to both, so the same position in the two
    // lists describes the same page.
    QStringList pages;
    QList<QVariantMap> properties;
    // Keeps only what follows the last slash of the page's address, so a test can compare with
    // plain "TripDetailPage.qml" wherever the QML files live.
    Q_INVOKABLE void pushPage(const QVariant& page, const QVariant& props) {
        pages << page.toString().section('/', -1);
        properties << props.toMap();
    }
    // Does nothing, so `pages` is a history of pushes, not the present depth of a stack.
    Q_INVOKABLE void popPage() {}
};

// Reads the keys in row order, so one comparison checks both which days are shown and how they are
// sorted. The keys carry months and days without leading zeros, as in "trip_card_2024-5-2".
QStringList cardKeys(const TripCardListModel& model) {
    QStringList keys;
    for (int i = 0; i < model.count(); ++i) keys << model.data(model.index(i), TripCardListModel::KeyRole).toString();
    return keys;
}

// An absent value and an empty text both come out as an empty string here; a test that must tell
// them apart has to look at the QVariant itself.
QString role(const TripCardListModel& model, int row, int r) { return model.data(model.index(row), r).toString(); }

} // namespace

// Each test, and each data row, runs between its own init() and cleanup(), with a new library and
// container. The service instances, the navigator and the clock belong to the whole process, so
// whatever init() sets on them has to be undone in cleanup(). View-models are locals of the tests
// and are gone before the container is.
class TestJournalScreenModels : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    // Declared before the container, so that even plain member destruction takes the providers
    // down before the folder they work on.
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<ProviderContainer> m_container;
    // Held by value and shared by all tests, unlike the pointers above, which is why init() has to
    // empty its two lists.
    RecordingHost m_host;

    // Valid only between init() and cleanup(); outside them the pointer is null.
    ProviderContainer& c() { return *m_container; }
    // Goes through the notifier and not straight to the database, so the providers publish the
    // change and models that already exist can follow it. The tests look at the result right after
    // the call.
    void addCatch(const CatchPtr& record) { runTask(c().notifier(catchProvider).addCatch(record)); }
    void addTrip(const FishingTripPtr& trip) { runTask(c().notifier(fishingTripProvider).addTrip(trip)); }

private slots:
    // The order matters: the clock is fixed first, the database is pointed at the temporary folder
    // before a container exists that could load from it, and the container is made known before a
    // test builds its first view-model.
    void init() {
        // Noon on May 10, 2024 is "now" for every test until it sets another time; the calendar
        // tests rely on May being the present month.
        Clock::setNowForTesting([] { return at(2024, 5, 10, 12); });
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        // A failed check in init() makes Qt Test skip the test function, so no test goes on
        // without a usable folder.
        QVERIFY(m_library->isValid());
        runTask(DatabaseService::instance().configure(m_library->root()));
        m_container = std::make_unique<ProviderContainer>();
        // The view-models are built without arguments, so this is how they get at the container;
        // it has to be set before the first of them is made.
        setAppContainer(m_container.get());
        m_host.pages.clear();
        m_host.properties.clear();
        AppNavigator::instance()->setHost(&m_host);
    }
    // Takes things down in the reverse order: the navigator and the app container pointer let go
    // first, so neither is left pointing at something destroyed, then the container goes before
    // the library folder.
    void cleanup() {
        AppNavigator::instance()->setHost(nullptr);
        setAppContainer(nullptr);
        m_container.reset();
        m_library.reset();
        m_platform.reset();
        // These two are process-wide instances that outlive the container, so their state is reset
        // by hand or it would reach the next test.
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
        Clock::reset();
    }

    // The expected keys stand newest first. Every row runs against the same three days, which
    // searchRule() sets up afresh each time.
    void searchRule_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("empty: every day") << "" << QStringList{"trip_card_2024-5-2", "trip_card_2024-4-9", "trip_card_2024-3-2"};
        // Each day matches for another reason: "Marsh Lake" on May 2, "Marlin" on April 9 and the
        // date text "Sat, Mar 2, 2024" on March 2.
        QTest::newRow("mar: date, venue and species") << "mar"
            << QStringList{"trip_card_2024-5-2", "trip_card_2024-4-9", "trip_card_2024-3-2"};
        QTest::newRow("MAR: the same") << "MAR"
            << QStringList{"trip_card_2024-5-2", "trip_card_2024-4-9", "trip_card_2024-3-2"};
        // The blank is part of what is looked for. Only the date has one before "Mar"; "Marsh
        // Lake" and "Marlin" begin their texts, so trimming the query would bring all three days
        // back.
        QTest::newRow("leading blank is kept") << " mar" << QStringList{"trip_card_2024-3-2"};
        // The comma and the blank must match too: the text searched is "Tue, Apr 9, 2024", in any
        // letter case.
        QTest::newRow("by weekday text") << "tue, apr" << QStringList{"trip_card_2024-4-9"};
        // Found inside "Marsh Lake", across the blank between its words, so a query is one piece
        // of text and need not start at a word.
        QTest::newRow("venue only") << "h la" << QStringList{"trip_card_2024-5-2"};
        QTest::newRow("species only") << "PIK" << QStringList{"trip_card_2024-5-2"};
        QTest::newRow("year: every day") << "2024" << QStringList{"trip_card_2024-5-2", "trip_card_2024-4-9", "trip_card_2024-3-2"};
        // May 2 has both "Marsh Lake" and "Pike", but each text is searched by itself; joined
        // together they would match.
        QTest::newRow("across two texts: none") << "lake pike" << QStringList{};
        QTest::newRow("nothing") << "zz" << QStringList{};
    }
    void searchRule() {
        QFETCH(QString, query);
        QFETCH(QStringList, keys);
        // Only May 2 has a trip record. The other two days get their cards from catches alone,
        // which the search must cover as well.
        addTrip(tripRecord("may").on(at(2024, 5, 2)).venue("Marsh Lake"));
        addCatch(catchRecord("a").on(at(2024, 5, 2, 9)).species("Pike"));
        addCatch(catchRecord("b").on(at(2024, 4, 9, 9)).species("Marlin"));
        addCatch(catchRecord("c").on(at(2024, 3, 2, 9)).species("Perch")); // Sat, Mar 2, 2024

        FishingTripsScreenModel model;
        model.setSearchQuery(query);
        QCOMPARE(cardKeys(*model.grid()), keys);
        // The empty view is chosen only when nothing matches, and its text repeats the query as
        // typed, letter case and blanks included.
        if (keys.isEmpty()) {
            QCOMPARE(model.emptyKind(), QStringLiteral("search"));
            QCOMPARE(model.emptyText(), QStringLiteral("No results for \"") + query + QLatin1Char('"'));
        } else {
            QCOMPARE(model.emptyKind(), QString());
        }
        // The search list is the filtered list itself while the query is empty.
        const TripListPtr list = c().read(filteredTripListProvider);
        // Compares addresses, not contents: an empty query has to hand back the very same list
        // object, so an equal copy would fail here.
        QCOMPARE(applyTripSearch(list, QString()).get(), list.get());
    }

    // The search keeps its texts between keystrokes; a change of the log or of the filters must
    // still reach them.
    void searchFollowsTheLogAndTheFilters() {
        // March 7 has a venue and three catches whose last one brings a second species; March 9
        // has no venue and one catch without a species. The queries below tell the two days apart
        // by these texts.
        addTrip(tripRecord("v").on(at(2024, 3, 7)).venue("Lough Derg"));
        addCatch(catchRecord("v1").on(at(2024, 3, 7, 9)).species("Pike"));
        addCatch(catchRecord("v2").on(at(2024, 3, 7, 10)).species("Pike"));
        addCatch(catchRecord("v3").on(at(2024, 3, 7, 11)).species("Roach"));
        addCatch(catchRecord("n1").on(at(2024, 3, 9, 9)).species("Bream"));
        addCatch(catchRecord("n2").on(at(2024, 3, 9, 10)));

        FishingTripsScreenModel model;
        const TripCardListModel& grid = *model.grid();
        struct Step {
            const char* query;
            QStringList keys;
        };
        // The query first grows and narrows, then goes back to empty and on to an unrelated word.
        // "ro" drops March 9, as "Bream" holds no "ro", while "roax" leaves nothing; the next
        // steps fail if a result is only narrowed from the one before.
        const Step typed[] = {
            {"r", {"trip_card_2024-3-9", "trip_card_2024-3-7"}},     // bream, derg, roach, mar
            {"ro", {"trip_card_2024-3-7"}},                          // a later catch of the day
            {"roa", {"trip_card_2024-3-7"}},
            {"roax", {}},
            {"", {"trip_card_2024-3-9", "trip_card_2024-3-7"}},
            {"THU", {"trip_card_2024-3-7"}},                         // Thu, Mar 7, 2024
        };
        // One model takes all the steps, so texts kept from an earlier query are used again by the
        // later ones.
        for (const Step& step : typed) {
            model.setSearchQuery(QString::fromUtf8(step.query));
            QCOMPARE(cardKeys(grid), step.keys);
        }

        // A new catch, a renamed venue and a filter, each while a query stands.
        model.setSearchQuery(QStringLiteral("tench"));
        // Starts with no match, so the card that appears after the new catch can only come from
        // the change of the log; the query is not set again.
        QCOMPARE(cardKeys(grid), QStringList{});
        addCatch(catchRecord("t1").on(at(2024, 3, 9, 11)).species("Tench"));
        QCOMPARE(cardKeys(grid), QStringList{"trip_card_2024-3-9"});

        model.setSearchQuery(QStringLiteral("lough"));
        QCOMPARE(cardKeys(grid), QStringList{"trip_card_2024-3-7"});
        // The same id and day with another venue: the old name must stop matching and the new one
        // must start to.
        FishingTripPtr renamed = tripRecord("v").on(at(2024, 3, 7)).venue("River Suck");
        runTask(c().notifier(fishingTripProvider).updateTrip(renamed));
        QCOMPARE(cardKeys(grid), QStringList{});
        model.setSearchQuery(QStringLiteral("suck"));
        QCOMPARE(cardKeys(grid), QStringList{"trip_card_2024-3-7"});

        model.setSearchQuery(QStringLiteral("mar"));
        // "mar" matches both days through their dates, so what disappears next is the work of the
        // species filter alone.
        QCOMPARE(cardKeys(grid), (QStringList{"trip_card_2024-3-9", "trip_card_2024-3-7"}));
        model.setSpeciesFilter(QStringLiteral("Tench"));
        QCOMPARE(cardKeys(grid), QStringList{"trip_card_2024-3-9"});
        // A null QVariant lifts the filter, while the query stays in force.
        model.setSpeciesFilter(QVariant());
        QCOMPARE(cardKeys(grid), (QStringList{"trip_card_2024-3-9", "trip_card_2024-3-7"}));
    }

    void cardLines() {
        FishingTripPtr venueTrip = tripRecord("v").on(at(2024, 3, 7)).venue("Lough Derg");
        venueTrip->weatherCode = 61;
        venueTrip->conditions = QStringLiteral("Rain");
        venueTrip->temperatureLowCelsius = 8;
        venueTrip->temperatureHighCelsius = 14;
        // Has neither a venue nor a high temperature, so its card has to fall back on species for
        // the second line and go without a weather line.
        FishingTripPtr lowOnly = tripRecord("l").on(at(2024, 3, 8));
        lowOnly->temperatureLowCelsius = 4;
        addTrip(venueTrip);
        addTrip(lowOnly);
        addCatch(catchRecord("v1").on(at(2024, 3, 7, 9)).species("Pike"));
        addCatch(catchRecord("l1").on(at(2024, 3, 8, 9)).species("Roach"));
        addCatch(catchRecord("l2").on(at(2024, 3, 8, 10)));
        addCatch(catchRecord("l3").on(at(2024, 3, 8, 11)).species("Roach"));
        addCatch(catchRecord("l4").on(at(2024, 3, 8, 12)).species("Bream"));
        addCatch(catchRecord("l5").on(at(2024, 3, 8, 13)).species("Tench"));
        addCatch(catchRecord("n1").on(at(2024, 3, 9, 9)));

        FishingTripsScreenModel model;
        const TripCardListModel& grid = *model.grid();
        QCOMPARE(cardKeys(grid), (QStringList{"trip_card_2024-3-9", "trip_card_2024-3-8", "trip_card_2024-3-7"}));
        // No venue, no species, no weather: only the date line.
        QCOMPARE(role(grid, 0, TripCardListModel::DateShortRole), QStringLiteral("Mar 9"));
        QCOMPARE(role(grid, 0, TripCardListModel::VenueLineRole), QString());
        QCOMPARE(role(grid, 0, TripCardListModel::WeatherLineRole), QString());
        // The first two distinct species; a low without a high gives no temperatures.
        QCOMPARE(role(grid, 1, TripCardListModel::VenueLineRole), QStringLiteral("Roach, Bream"));
        QCOMPARE(role(grid, 1, TripCardListModel::WeatherLineRole), QString());
        // The species list is not cut to two as the line is; it holds every distinct species, in
        // the order of the day's catches.
        QCOMPARE(grid.data(grid.index(1), TripCardListModel::SpeciesRole).toStringList(),
                 (QStringList{"Roach", "Bream", "Tench"}));
        // Counts all catches of the day, the one without a species and the second Roach included.
        QCOMPARE(role(grid, 1, TripCardListModel::CatchLabelRole), QStringLiteral("5 catches"));
        // The venue takes the place of the species, so "Pike" does not show in this line.
        QCOMPARE(role(grid, 2, TripCardListModel::VenueLineRole), QStringLiteral("Lough Derg"));
        // Checks only the end of the line; what stands before the condition's name is left open.
        QVERIFY(role(grid, 2, TripCardListModel::WeatherLineRole).endsWith(QStringLiteral(" Rain 8°C / 14°C")));
        QCOMPARE(role(grid, 2, TripCardListModel::DateDayRole), QStringLiteral("Thu, Mar 7"));

        // The model is already built, so its rows have to take up the new unit by themselves. The
        // degrees are rounded: 8°C is 46.4°F and gives 46, 14°C is 57.2°F and gives 57.
        runTask(c().notifier(settingsProvider).setUnitSystem(UnitSystem::imperial));
        QVERIFY(role(grid, 2, TripCardListModel::WeatherLineRole).endsWith(QStringLiteral(" Rain 46°F / 57°F")));

        // Trips without a venue: the whole list, filters or not; the newest first.
        c().notifier(tripYearFilterProvider).set(2023);
        // The log holds nothing for 2023, so the year filter leaves no card, yet both days without
        // a venue still count: March 8, whose trip names none, and March 9, which has catches
        // only.
        QCOMPARE(model.noVenueCount(), 2);
        // The trip page on the first of them, paging through all of them.
        model.openNoVenueTrips();
        QCOMPARE(m_host.pages, QStringList{"TripDetailPage.qml"});
        QCOMPARE(m_host.properties.first().value("days").toList().size(), 2);
        // The page opens on the newest of the two, and the list passed with it is what it pages
        // through; the year filter is still set at this point.
        QCOMPARE(m_host.properties.first().value("day"), m_host.properties.first().value("days").toList().first());
    }

    // The grid's table: the cards in rows of `columns`, the last row's spare cells empty, and
    // every change of the list or of the column count reaching the view.
    void gridCellsLayTheCardsInRows() {
        // Seven cards, which three columns do not divide evenly; only the newest day has Pike, so
        // a search can single it out later.
        for (int day = 1; day <= 7; ++day)
            addCatch(catchRecord(QStringLiteral("d%1").arg(day)).on(at(2024, 3, day, 9)).species(day == 7 ? "Pike" : "Roach"));
        FishingTripsScreenModel model;
        TripCardGridModel cells;
        // Without a source there are no rows and no columns, whatever column count is set.
        QCOMPARE(cells.rowCount(), 0);
        QCOMPARE(cells.columnCount(), 0);
        QSignalSpy resets(&cells, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&cells, &TripCardGridModel::countChanged);
        cells.setColumns(3);
        cells.setSource(model.grid());
        QCOMPARE(cells.count(), 7);
        // Setting the columns changed no card count, so the one signal comes from the source with
        // its seven cards.
        QCOMPARE(counts.size(), 1);
        // Seven cards at three a row are rounded up to three rows; the last holds one card and two
        // spare cells.
        QCOMPARE(cells.rowCount(), 3);
        QCOMPARE(cells.columnCount(), 3);
        // Reads a cell through the table's own row and column, so it tests the step from a cell to
        // its card.
        const auto key = [&](int row, int column) {
            return cells.data(cells.index(row, column), TripCardListModel::KeyRole).toString();
        };
        // Newest first, left to right.
        QCOMPARE(key(0, 0), QStringLiteral("trip_card_2024-3-7"));
        // A cell shows card row * columns + column: here 0 * 3 + 2 = 2, the third newest day. Cell
        // (2, 0) below is card 6, the last one.
        QCOMPARE(key(0, 2), QStringLiteral("trip_card_2024-3-5"));
        QCOMPARE(key(2, 0), QStringLiteral("trip_card_2024-3-1"));
        QCOMPARE(cells.data(cells.index(0, 0), TripCardListModel::VenueLineRole).toString(), QStringLiteral("Pike"));
        QCOMPARE(cells.data(cells.index(1, 1), TripCardListModel::CatchCountRole).toInt(), 1);
        // The spare cells: every role empty, and no card behind them.
        for (const int role : {int(TripCardListModel::KeyRole), int(TripCardListModel::DateShortRole),
                               int(TripCardListModel::PhotoPathRole)}) {
            // Has to be a real empty string and not an invalid QVariant, which would reach QML as
            // undefined and not fit a string property.
            const QVariant value = cells.data(cells.index(2, 2), role);
            QCOMPARE(value.metaType(), QMetaType::fromType<QString>());
            QVERIFY(value.toString().isEmpty());
        }
        // A number role gives 0 in a spare cell, so that its type stays a number too.
        QCOMPARE(cells.data(cells.index(2, 1), TripCardListModel::CatchCountRole), QVariant(0));
        struct Cell {
            int row, column, card;
        };
        // Cell (1, 2) is 1 * 3 + 2 = 5, while (2, 1) would be 7, one past the last card. Cell (0,
        // 3) would work out as 3, a card that exists, so the column needs its own bound; checking
        // the result alone would let it through.
        for (const Cell& cell : {Cell{0, 0, 0}, Cell{1, 2, 5}, Cell{2, 0, 6}, Cell{2, 1, -1}, Cell{3, 0, -1},
                                 Cell{0, 3, -1}, Cell{-1, 0, -1}})
            QCOMPARE(cells.cardIndex(cell.row, cell.column), cell.card);
        // The same role names as the list, so a card delegate can read either model.
        QCOMPARE(cells.roleNames(), model.grid()->roleNames());

        // Five columns: two rows, laid out again.
        const qsizetype before = resets.size();
        // Seven cards at five a row make two rows. Card 6 moves to 1 * 5 + 1, cell (1, 1), and (1,
        // 2) becomes spare.
        cells.setColumns(5);
        QCOMPARE(resets.size(), before + 1);
        QCOMPARE(cells.rowCount(), 2);
        QCOMPARE(key(1, 1), QStringLiteral("trip_card_2024-3-1"));
        QCOMPARE(cells.cardIndex(1, 2), -1);
        // The count is raised to one, which keeps the division by the columns valid and puts each
        // card in a row of its own.
        cells.setColumns(0); // never fewer than one
        QCOMPARE(cells.columns(), 1);
        QCOMPARE(cells.rowCount(), 7);
        cells.setColumns(3);

        // A search gives a new list: the table follows it.
        model.setSearchQuery(QStringLiteral("pike"));
        // Four resets since `before`: the changes to five, to one and to three columns, then the
        // new list from the search.
        QCOMPARE(resets.size(), before + 4);
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.rowCount(), 1);
        QCOMPARE(key(0, 0), QStringLiteral("trip_card_2024-3-7"));
        model.setSearchQuery(QString());
        QCOMPARE(cells.count(), 7);

        // A change of the texts in place reaches the rows of the cards it changed.
        QSignalSpy changes(&cells, &QAbstractItemModel::dataChanged);
        runTask(c().notifier(settingsProvider).setUnitSystem(UnitSystem::imperial));
        // No reset this time: the cards stay where they are, and a view keeps its delegates and
        // its position.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].toModelIndex(), cells.index(0, 0));
        // The range is a rectangle between two corners, so it runs to the end of the last row and
        // takes in the spare cells.
        QCOMPARE(changes[0][1].toModelIndex(), cells.index(2, 2));
        // Names only the role that depends on the unit, so a view need not read the others again.
        QCOMPARE(changes[0][2].value<QList<int>>(), QList<int>{TripCardListModel::WeatherLineRole});

        // Without a list: no cells.
        cells.setSource(nullptr);
        QCOMPARE(cells.rowCount(), 0);
        QCOMPARE(cells.columnCount(), 0);
        QCOMPARE(cells.count(), 0);
        // A list that goes away takes its cells with it, and the view is told.
        {
            FishingTripsScreenModel other;
            cells.setSource(other.grid());
            QCOMPARE(cells.count(), 7);
            // Emptied while `other` still lives, so the signals counted after the block come from
            // its destruction alone.
            counts.clear();
            resets.clear();
        }
        // The table drops its source when that is destroyed; holding on to it would leave a
        // dangling pointer behind the next read.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(cells.rowCount(), 0);
        QCOMPARE(cells.count(), 0);
    }

    void filterChipsAndClearOrder() {
        addTrip(tripRecord("a").on(at(2023, 6, 1)).venue("Lough A"));
        addTrip(tripRecord("b").on(at(2024, 4, 1)).venue("Lough B"));
        addCatch(catchRecord("a1").on(at(2023, 6, 1, 9)).species("Pike"));
        addCatch(catchRecord("b1").on(at(2024, 4, 1, 9)).species("Perch"));
        FishingTripsScreenModel model;
        QCOMPARE(model.years(), (QVariantList{2023, 2024}));
        QCOMPARE(model.venueNames(), (QStringList{"Lough A", "Lough B"}));

        // Two years in a row: the second replaces the first, so the chip reads "2024" and not
        // both.
        model.setYearFilter(2023);
        model.setYearFilter(2024);
        model.setVenueFilter(QStringLiteral("Lough B"));
        model.setSpeciesFilter(QStringLiteral("Perch"));
        QCOMPARE(model.yearChip(), QStringLiteral("2024"));
        QCOMPARE(model.venueChip(), QStringLiteral("Lough B"));
        QVERIFY(model.filterActive());
        QCOMPARE(cardKeys(*model.grid()), QStringList{"trip_card_2024-4-1"});

        // A null QVariant is how the view lifts a single filter.
        model.setVenueFilter(QVariant()); // deleting the venue chip leaves the others
        QVERIFY(model.venueFilter().isNull());
        QCOMPARE(model.yearFilter().toInt(), 2024);
        QCOMPARE(model.speciesFilter().toString(), QStringLiteral("Perch"));

        // No match: the filters' empty view.
        model.setSpeciesFilter(QStringLiteral("Pike"));
        // Pike was caught only in 2023 while the year filter still asks for 2024. With no query
        // typed, the filters are given as the cause.
        QCOMPARE(model.emptyKind(), QStringLiteral("filters"));
        QCOMPARE(model.emptyText(), QStringLiteral("No trips match your filters"));

        // "Clear all" resets all nine holders, in their fixed order.
        c().notifier(tripSeasonFilterProvider).set(Season::summer);
        // Set through the notifiers, not the view-model. The year 2024 and the species Pike still
        // stand from above, so with these all nine holders have a value to lose.
        c().notifier(tripMonthFilterProvider).set(6);
        c().notifier(tripVenueFilterProvider).set(QStringLiteral("Lough A"));
        c().notifier(tripMethodFilterProvider).set(QStringLiteral("Lure"));
        c().notifier(tripWeatherFilterProvider).set(WeatherGroup::wet);
        c().notifier(tripStartDateFilterProvider).set(at(2023, 1, 1));
        c().notifier(tripEndDateFilterProvider).set(at(2025, 1, 1));
        QStringList order;
        // Declared after `order`, so the listeners, which write to it by reference, are destroyed
        // before it. The vector keeps the subscriptions alive through the reset.
        std::vector<Subscription> subscriptions;
        const auto track = [&](const auto& provider, const char* name) {
            using V = typename std::decay_t<decltype(provider)>::Value;
            // The holders have different value types, so the listener's argument type is taken
            // from each provider; the values themselves are ignored and only the name is noted.
            subscriptions.push_back(c().listen(provider, [&order, name](const V&, const V&) { order << name; }));
        };
        // Listening starts after the values were set, so `order` sees nothing but the reset.
        track(tripSeasonFilterProvider, "season");
        track(tripMonthFilterProvider, "month");
        track(tripYearFilterProvider, "year");
        track(tripVenueFilterProvider, "venue");
        track(tripSpeciesFilterProvider, "species");
        track(tripMethodFilterProvider, "method");
        track(tripWeatherFilterProvider, "weather");
        track(tripStartDateFilterProvider, "start");
        track(tripEndDateFilterProvider, "end");
        model.clearAllFilters();
        // Compares the whole list, so a holder that is left out, reset twice or reset out of turn
        // fails the test.
        QCOMPARE(order, (QStringList{"season", "month", "year", "venue", "species", "method", "weather", "start", "end"}));
        QVERIFY(!model.filterActive());
        QCOMPARE(model.grid()->count(), 2);
    }

    void noTripsHidesEverythingElse() {
        FishingTripsScreenModel model;
        c().notifier(tripYearFilterProvider).set(2024);
        // A journal without trips wins over an active filter: no empty text is chosen for the
        // list, although the year filter leaves nothing.
        QVERIFY(!model.hasTrips());
        QCOMPARE(model.emptyKind(), QString());
    }

    void calendarList() {
        addCatch(catchRecord("m1").on(at(2024, 5, 3, 9)).species("Pike"));
        addCatch(catchRecord("m2").on(at(2024, 5, 8, 9)).species("Perch"));
        addCatch(catchRecord("m3").on(at(2024, 5, 8, 10)));
        addCatch(catchRecord("j1").on(at(2024, 6, 1, 9)));
        FishingTripsScreenModel model; // opens on the present month, May 2024
        // Sessions are days, not catches: three catches on May 3 and 8 make two, and the June one
        // lies outside the month.
        QCOMPARE(model.listHeader(), QStringLiteral("2 sessions this month"));
        QCOMPARE(cardKeys(*model.calendarCards()), (QStringList{"trip_card_2024-5-8", "trip_card_2024-5-3"}));

        model.calendarDaySelected(at(2024, 5, 8, 0).toQDateTime());
        QCOMPARE(model.listHeader(), QStringLiteral("Wed, May 8, 2024"));
        QCOMPARE(cardKeys(*model.calendarCards()), QStringList{"trip_card_2024-5-8"});
        // A day without a trip can be selected too; its empty text speaks of the day, while an
        // empty month has another one below.
        model.calendarDaySelected(at(2024, 5, 9).toQDateTime());
        QCOMPARE(model.listEmptyText(), QStringLiteral("No session on this day"));

        // A month step: year (only across a year end), month, selection none.
        model.calendarMonthChanged(6);
        // The selection is cleared as its own step after the month. If May 9 stayed selected, the
        // header would go on showing that day in place of the month's count.
        model.calendarSelectionChanged(QVariant());
        QVERIFY(model.selectedDate().isNull());
        // One session takes the singular; zero, just below, takes the plural.
        QCOMPARE(model.listHeader(), QStringLiteral("1 session this month"));
        model.calendarMonthChanged(7);
        QCOMPARE(model.listHeader(), QStringLiteral("0 sessions this month"));
        QCOMPARE(model.listEmptyText(), QStringLiteral("No sessions this month"));

        // Across a year end the year comes first, then the month, the order in which the calendar
        // reports a step.
        model.calendarYearChanged(2025);
        model.calendarMonthChanged(1);
        QCOMPARE(model.year(), 2025);
        QCOMPARE(model.month(), 1);

        // A filter that leaves nothing in the month: its map is empty.
        model.calendarYearChanged(2024);
        model.calendarMonthChanged(5);
        model.setSpeciesFilter(QStringLiteral("Tench"));
        // No Tench was caught, so May's two sessions drop out of the calendar list as well; the
        // filters hold for both views.
        QCOMPARE(model.listHeader(), QStringLiteral("0 sessions this month"));
        QVERIFY(model.filterActive());
    }

    void homeFigures() {
        // 12 catches, 10 of them of 3 species, over 4 days at A, A, B and one without venue.
        addTrip(tripRecord("d1").on(at(2024, 4, 1)).venue("A"));
        addTrip(tripRecord("d2").on(at(2024, 4, 2)).venue("A"));
        addTrip(tripRecord("d3").on(at(2024, 4, 3)).venue("B"));
        // Five Pike, three Perch and two Roach make the ten with a species; the two empty entries
        // stand for catches without one.
        const QStringList species{"Pike", "Perch", "Roach", "Pike", "Perch", "Pike", "Roach", "Pike", "Perch", "Pike", "", ""};
        for (int i = 0; i < species.size(); ++i) {
            // The remainder spreads the catches over April 1 to 4, and the hours run from 9 to 20,
            // so none slips into the next day. April 4 has no trip record and becomes the session
            // without a venue.
            CatchPtr item = catchRecord(QStringLiteral("c%1").arg(i)).on(at(2024, 4, 1 + i % 4, 9 + i));
            if (!species[i].isEmpty()) item->species = species[i];
            addCatch(item);
        }
        HomeScreenModel home;
        QCOMPARE(home.catchCount(), 12);
        // Counts distinct names and leaves out the catches without a species, which still count in
        // the twelve.
        QCOMPARE(home.speciesCount(), 3);
        QCOMPARE(home.sessionCount(), 4);
        // Venue "A" was fished on two days and counts once; the day without a venue adds nothing.
        QCOMPARE(home.venueCount(), 2);
        QCOMPARE(home.pendingCount(), 0);

        auto photo = std::make_shared<PendingPhoto>();
        photo->imagePath = QStringLiteral("photos/pending/a.jpg");
        runTask(c().notifier(pendingPhotoProvider).addPendingPhoto(photo));
        QCOMPARE(home.pendingCount(), 1);
        QCOMPARE(home.pendingTitle(), QStringLiteral("1 photo need attention"));
        // The wording is a plain function of the count, so other numbers can be checked without
        // adding photos.
        QCOMPARE(pendingBannerTitle(3), QStringLiteral("3 photos need attention"));

        // Pages: the settings and the species page (pending photos are not part of this build).
        home.openSettings();
        home.openSpeciesStats();
        QCOMPARE(m_host.pages, (QStringList{"SettingsScreen.qml", "SpeciesStatsScreen.qml"}));
        home.seeAllTrips();
        // Shown by the tab index, which becomes 1, and not by a pushed page.
        QCOMPARE(c().read(navigationIndexProvider), 1);
    }

    // The figures follow each publication at once; the cards are made once the work queued by
    // then is done, so the journal's two loads (its trips, then its catches, as at start) make
    // them once, over both.
    void homeCardsOnceAfterTheLoads() {
        // Made while the journal is still empty, so it has to learn of everything through the
        // publications that follow.
        HomeScreenModel home;
        // Written straight to the database, past the notifiers, so no provider knows of the trip
        // or the catch until the two loads below.
        runTask(DatabaseService::instance().saveTrip(tripRecord("d1").on(at(2024, 4, 1)).venue("A")));
        runTask(DatabaseService::instance().saveCatch(catchRecord("c1").on(at(2024, 4, 1, 9)).species("Pike").weight(3000)));
        QSignalSpy cardResets(home.recentTrips(), &QAbstractItemModel::modelReset);
        QSignalSpy bestResets(home.personalBests(), &QAbstractItemModel::modelReset);
        // Started without runTask(), to keep the event loop from turning between the loads and the
        // checks that follow.
        auto trips = c().notifier(fishingTripProvider).loadTrips();
        auto catches = c().notifier(catchProvider).loadCatches();
        // Both loads must be finished already; otherwise the figures checked next would depend on
        // timing.
        QVERIFY(trips.isReady() && catches.isReady());
        QCOMPARE(home.sessionCount(), 1);
        QCOMPARE(home.catchCount(), 1);
        QCOMPARE(home.speciesCount(), 1);
        // The figures are current, but the work that makes the cards is still queued, as no event
        // has been handled yet.
        QCOMPARE(home.recentTrips()->count(), 0);
        // Handles events until the count is right, which lets the queued work run.
        QTRY_COMPARE(home.recentTrips()->count(), 1);
        QCOMPARE(role(*home.recentTrips(), 0, TripCardListModel::CatchLabelRole), QStringLiteral("1 catch"));
        QCOMPARE(home.personalBests()->count(), 1);
        // One reset for two publications; a card list rebuilt on each load would give two.
        QCOMPARE(cardResets.size(), 1);
        QCOMPARE(bestResets.size(), 1);
    }

    void recentTripsAndMiniCalendar() {
        // Seven days with a catch each, two more than the recent list shows, so the two oldest
        // must be left out.
        for (int d = 1; d <= 7; ++d) addCatch(catchRecord(QStringLiteral("c%1").arg(d)).on(at(2024, 12, d, 9)));
        HomeScreenModel home;
        QCOMPARE(cardKeys(*home.recentTrips()),
                 (QStringList{"trip_card_2024-12-7", "trip_card_2024-12-6", "trip_card_2024-12-5", "trip_card_2024-12-4",
                              "trip_card_2024-12-3"}));

        // Moved to December before the calendar is made, as it opens on the month that is current
        // at that moment.
        Clock::setNowForTesting([] { return at(2024, 12, 20, 12); });
        MiniCalendarSectionModel calendar;
        QCOMPARE(calendar.title(), QStringLiteral("December 2024"));
        QVERIFY(!calendar.openDay(at(2024, 12, 20).toQDateTime())); // no trip: nothing
        // Only the day counts: the time given is 15:00, while the catch was at 9:00.
        QVERIFY(calendar.openDay(at(2024, 12, 3, 15).toQDateTime()));
        calendar.nextMonth();
        QCOMPARE(calendar.title(), QStringLiteral("January 2025"));
        // The month's trips are passed on as a handle, and calendarMonthOf() takes the map, one
        // entry a day, back out of it.
        QVERIFY(calendarMonthOf(calendar.trips())->isEmpty());
        calendar.prevMonth();
        // The step back from January has to take the year with it.
        QCOMPARE(calendar.calYear(), 2024);
        QCOMPARE(calendarMonthOf(calendar.trips())->size(), 7);
        calendar.prevMonth();
        calendar.prevMonth();
        QCOMPARE(calendar.calMonth(), 10);
        // A new trip of the shown month redraws it.
        calendar.nextMonth();
        calendar.nextMonth();
        // December is shown again after the two steps. The new day lies after the clock's December
        // 20 and is counted all the same, giving 7 + 1 entries.
        addCatch(catchRecord("late").on(at(2024, 12, 24, 9)));
        QCOMPARE(calendarMonthOf(calendar.trips())->size(), 8);
    }

    void personalBestOrderAndGallery() {
        // The heaviest pike is neither the first nor the newest, so picking either end of the list
        // would fail.
        addCatch(catchRecord("p1").on(at(2024, 4, 1, 9)).species("Pike").weight(5000));
        addCatch(catchRecord("p2").on(at(2024, 4, 2, 9)).species("Pike").weight(7000));
        addCatch(catchRecord("p3").on(at(2024, 4, 3, 9)).species("Pike").weight(6000));
        addCatch(catchRecord("p4").on(at(2024, 4, 4, 9)).species("Pike"));
        // Has a length but no weight, which is enough for a card; lengths are in millimetres, so
        // 800 reads "80.0 cm".
        addCatch(catchRecord("e1").on(at(2024, 4, 1, 10)).species("Eel").length(800));
        addCatch(catchRecord("b1").on(at(2024, 4, 1, 11)).species("Bream").weight(5000));
        addCatch(catchRecord("r1").on(at(2024, 4, 1, 12)).species("Rudd")); // neither: no card
        HomeScreenModel home;
        const PersonalBestListModel& bests = *home.personalBests();
        QStringList order;
        for (int i = 0; i < bests.count(); ++i) order << bests.data(bests.index(i), PersonalBestListModel::SpeciesRole).toString();
        // By weight, heaviest first: Pike with 7000 g, Bream with 5000 g, then Eel, which has
        // none.
        QCOMPARE(order, (QStringList{"Pike", "Bream", "Eel"}));
        QCOMPARE(bests.data(bests.index(0), PersonalBestListModel::WeightTextRole).toString(), QStringLiteral("7.00 kg"));
        QCOMPARE(bests.data(bests.index(2), PersonalBestListModel::LengthTextRole).toString(), QStringLiteral("80.0 cm"));
        // Rudd counts as a species although it has no card, so this figure can be higher than the
        // number of personal bests.
        QCOMPARE(home.speciesCount(), 4);

        // The heaviest pike is its third newest catch.
        const PersonalBest pike = *c().read(pbBySpeciesProvider)->value("Pike");
        // The gallery holds all catches of the species, newest first: April 4, 3, 2 and 1. The
        // heaviest, of April 2, is therefore at index 2, and the pike without a weight is in the
        // list too.
        const SpeciesGallery gallery = speciesGallery(c(), QStringLiteral("Pike"), pike.heaviest);
        QCOMPARE(gallery.index, 2);
        QCOMPARE(gallery.catches.size(), 4);
        const SpeciesGallery unknown = speciesGallery(c(), QStringLiteral("Zander"), pike.heaviest);
        // A species without catches gives a gallery of just the catch that was passed in, so there
        // is something to show at index 0.
        QCOMPARE(unknown.catches.size(), 1);
        QCOMPARE(unknown.index, 0);
    }

    void speciesStatistics() {
        for (int i = 0; i < 3; ++i)
            addCatch(catchRecord(QStringLiteral("p%1").arg(i)).on(at(2024, 4, 1 + i, 9)).species("Pike").method("Lure"));
        addCatch(catchRecord("e").on(at(2024, 4, 5, 9)).species("Eel").length(700));
        SpeciesStatsScreenModel stats;
        QCOMPARE(stats.speciesCount(), 2);
        QCOMPARE(stats.totalCatches(), 4);
        QCOMPARE(stats.topSpecies(), QStringLiteral("Pike"));
        const SpeciesStatsListModel& list = *stats.species();
        // The share is measured against the most caught species, not the total: Pike has 3 / 3 and
        // Eel 1 / 3, though there are four catches.
        QCOMPARE(list.data(list.index(0), SpeciesStatsListModel::FractionRole).toDouble(), 1.0);
        QCOMPARE(list.data(list.index(1), SpeciesStatsListModel::FractionRole).toDouble(), 1.0 / 3);
        QCOMPARE(list.data(list.index(0), SpeciesStatsListModel::TopMethodRole).toString(), QStringLiteral("Lure"));
        QCOMPARE(list.data(list.index(0), SpeciesStatsListModel::WeightTextRole).toString(), QString());
        // A card can be opened only if a weight or a length was recorded; the pike have neither,
        // and openSpecies() reports this by returning false.
        QVERIFY(!list.data(list.index(0), SpeciesStatsListModel::TappableRole).toBool());
        QVERIFY(!stats.openSpecies(0)); // no weight, no length: the card does nothing
        QCOMPARE(list.data(list.index(1), SpeciesStatsListModel::LengthTextRole).toString(), QStringLiteral("70.0 cm"));
        QVERIFY(stats.openSpecies(1));
        // The row is read again from the same list, so the new unit must reach it in place: 700 mm
        // / 25.4 is 27.56, shown as "27.6 in".
        runTask(c().notifier(settingsProvider).setUnitSystem(UnitSystem::imperial));
        QCOMPARE(list.data(list.index(1), SpeciesStatsListModel::LengthTextRole).toString(), QStringLiteral("27.6 in"));
    }
};

// Supplies main() with the application object and the event loop that queued work needs. The
// include after it is required because classes with Q_OBJECT are defined in this .cpp and not in a
// header.
QTEST_MAIN(TestJournalScreenModels)
#include "test_journal_screen_models.moc"
