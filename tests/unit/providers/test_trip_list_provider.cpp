// The trip list, calendars, filters and choice lists as derived values over the real catch and
// trip holders: what they give, and that they are computed again exactly when an input publishes.

#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/trip_filter_provider.h"
#include "providers/trip_list_provider.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/run_task.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace tarnwick;

using Setter = std::function<void(ProviderContainer&)>;
// Each row of filteredList_data carries the action that sets its filters, so the function type
// itself is a column value.
Q_DECLARE_METATYPE(Setter)

namespace {

DateTime at(int y, int mo, int d, int h = 0) { return DateTime::local(y, mo, d, h); }

// Made-up trips all have the empty id and would look alike, so they are written as a tilde and the
// id of their first catch, as in "~c3".
QStringList tripIds(const TripList& list) {
    QStringList ids;
    for (const TripWithCatches& e : list) ids.append(e.trip()->id.isEmpty() ? QStringLiteral("~") + e.catches().first()->id : e.trip()->id);
    return ids;
}

// The trip's address is part of each line, so two calendars match only if they hold the same trip
// objects on the same days.
QStringList calendarText(const CalendarMonth& month) {
    QStringList lines;
    for (const auto& [day, entry] : month.entries())
        lines.append(day.toString() + QLatin1Char('|') + QString::number(quintptr(entry.trip().get())));
    return lines;
}

} // namespace

// Changes enter through the notifiers of the catch, trip and filter holders, and the tests then
// read the derived values or count what a listener is told. Since lists are handed out as shared
// pointers, an unchanged pointer shows that nothing was computed anew, and a changed one that it
// was.
class TestTripListProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<ProviderContainer> m_container;

    ProviderContainer& c() { return *m_container; }
    // The task is run to its end here, so a test can check the derived values on the next line.
    // The trip helper below needs no task.
    void addCatch(const CatchPtr& record) { runTask(c().notifier(catchProvider).addCatch(record)); }
    void addTrip(const FishingTripPtr& trip) { c().notifier(fishingTripProvider).addTripToState(trip); }

    // 2024-05-01 at Lough A (Pike, Lure), 2024-05-20 at River B (Perch, Float), 2023-08-05 with a
    // made-up trip (Pike).
    void fillLog() {
        // Gives three entries, newest first: may20, may1 and ~c3. The catches at 09:00 join the
        // trips dated 00:00 because they share the calendar day; nothing is stored for 5 August
        // 2023.
        addTrip(tripRecord("may1").on(at(2024, 5, 1)).venue("Lough A"));
        addTrip(tripRecord("may20").on(at(2024, 5, 20)).venue("River B"));
        addCatch(catchRecord("c1").on(at(2024, 5, 1, 9)).species("Pike").method("Lure"));
        addCatch(catchRecord("c2").on(at(2024, 5, 20, 9)).species("Perch").method("Float"));
        addCatch(catchRecord("c3").on(at(2023, 8, 5, 9)).species("Pike"));
    }

private slots:
    // Called before each row as well as each test, so filters set by one row do not reach the
    // next.
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_container = std::make_unique<ProviderContainer>();
    }
    // The container goes first, so the holders are torn down while the platform set up before them
    // still exists.
    void cleanup() {
        m_container.reset();
        m_platform.reset();
    }

    void recomputedWhenAnInputPublishesOnly() {
        int told = 0;
        // This first list is the baseline: as long as later reads return the same pointer, the
        // value has been kept and not rebuilt.
        const TripListPtr empty = c().read(tripListProvider);
        QVERIFY(empty->isEmpty());
        auto subscription = c().listen(tripListProvider, [&told](const TripListPtr&, const TripListPtr&) { ++told; });

        QCOMPARE(c().read(tripListProvider).get(), empty.get());
        // Filters are no input of the plain trip list. Setting two of them must leave both the
        // pointer and the count untouched.
        c().notifier(tripVenueFilterProvider).set(QStringLiteral("Lough A"));
        c().notifier(tripSeasonFilterProvider).set(Season::summer);
        QCOMPARE(c().read(tripListProvider).get(), empty.get());
        QCOMPARE(told, 0);

        // One added catch means exactly one notification. No trip is stored for the day yet, so
        // the entry has a made-up trip.
        addCatch(catchRecord("c1").on(at(2024, 5, 1, 9)).at(53.0, -7.0));
        const TripListPtr withCatch = c().read(tripListProvider);
        QCOMPARE(told, 1);
        QCOMPARE(tripIds(*withCatch), QStringList{"~c1"});

        // The stored trip takes the place of the made-up one for the same day. The new list holds
        // this very record, as the address check shows.
        const FishingTripPtr stored = tripRecord("may1").on(at(2024, 5, 1)).venue("Lough A");
        addTrip(stored);
        QCOMPARE(told, 2);
        const TripListPtr withTrip = c().read(tripListProvider);
        QVERIFY(withTrip.get() != withCatch.get());
        QCOMPARE(withTrip->first().trip().get(), stored.get());
        QCOMPARE(c().read(tripListProvider).get(), withTrip.get());
    }

    void calendarFollowsTheList() {
        const YearMonth may{2024, 5};
        // The callback does nothing; the listener is there so that the May calendar is already
        // being watched, while still empty, when the log fills.
        auto subscription = c().listen(calendarTripsProvider(may), [](const CalendarMonth&, const CalendarMonth&) {});
        QVERIFY(c().read(calendarTripsProvider(may)).isEmpty());
        fillLog();
        QCOMPARE(c().read(calendarTripsProvider(may)).size(), 2);
        QCOMPARE(c().read(calendarTripsProvider(YearMonth{2023, 8})).size(), 1);
        QVERIFY(c().read(calendarTripsProvider(YearMonth{2024, 13})).isEmpty());
        // Without c2 the stored trip of 20 May has no catches left. It leaves the trip list and
        // with it the calendar, so only 1 May remains.
        runTask(c().notifier(catchProvider).removeCatch(QStringLiteral("c2")));
        const CalendarMonth after = c().read(calendarTripsProvider(may));
        QCOMPARE(after.size(), 1);
        QVERIFY(after.contains(at(2024, 5, 1)));
    }

    void filteredList_data() {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("expected"); // empty: the trip list itself

        QTest::newRow("nothing") << Setter([](ProviderContainer&) {}) << false << QStringList{};
        QTest::newRow("season alone") << Setter([](ProviderContainer& c) { c.notifier(tripSeasonFilterProvider).set(Season::winter); })
                                      << false << QStringList{};
        QTest::newRow("weather alone") << Setter([](ProviderContainer& c) { c.notifier(tripWeatherFilterProvider).set(WeatherGroup::wet); })
                                       << false << QStringList{};
        // The made-up trip of 2023 has no venue and cannot pass, so one trip is left.
        QTest::newRow("venue") << Setter([](ProviderContainer& c) { c.notifier(tripVenueFilterProvider).set(QStringLiteral("Lough A")); })
                               << true << QStringList{"may1"};
        QTest::newRow("species") << Setter([](ProviderContainer& c) { c.notifier(tripSpeciesFilterProvider).set(QStringLiteral("Pike")); })
                                 << true << QStringList{"may1", "~c3"};
        QTest::newRow("year") << Setter([](ProviderContainer& c) { c.notifier(tripYearFilterProvider).set(2023); }) << true
                              << QStringList{"~c3"};
        QTest::newRow("month") << Setter([](ProviderContainer& c) { c.notifier(tripMonthFilterProvider).set(8); }) << true
                               << QStringList{"~c3"};
        QTest::newRow("method") << Setter([](ProviderContainer& c) { c.notifier(tripMethodFilterProvider).set(QStringLiteral("Float")); })
                                << true << QStringList{"may20"};
        // The trip of 1 May is before the bound, and so is the one from 2023.
        QTest::newRow("start date") << Setter([](ProviderContainer& c) { c.notifier(tripStartDateFilterProvider).set(at(2024, 5, 2)); })
                                    << true << QStringList{"may20"};
        // A midnight end date keeps the trip of that day, and everything older with it.
        QTest::newRow("end date") << Setter([](ProviderContainer& c) { c.notifier(tripEndDateFilterProvider).set(at(2024, 5, 1)); })
                                  << true << QStringList{"may1", "~c3"};
        // River B has only the Perch, so both criteria together leave nothing. The row is active,
        // so here the empty list is the actual expected result.
        QTest::newRow("venue and species, nothing left")
            << Setter([](ProviderContainer& c) {
                   c.notifier(tripVenueFilterProvider).set(QStringLiteral("River B"));
                   c.notifier(tripSpeciesFilterProvider).set(QStringLiteral("Pike"));
               })
            << true << QStringList{};
    }

    void filteredList() {
        QFETCH(Setter, set);
        QFETCH(bool, active);
        QFETCH(QStringList, expected);
        fillLog();
        set(c());
        // Both lists are read after the filters are set, so their pointers can be compared
        // directly: equal when no applied criterion is set, different otherwise, even if the
        // filtered list is empty.
        const TripListPtr all = c().read(tripListProvider);
        const TripListPtr filtered = c().read(filteredTripListProvider);
        QCOMPARE(c().read(tripFilterActiveProvider), active);
        if (!active) {
            QCOMPARE(filtered.get(), all.get());
        } else {
            QVERIFY(filtered.get() != all.get());
            QCOMPARE(tripIds(*filtered), expected);
        }
        // The calendar shows the list in use; the choices come from the whole list.
        for (const YearMonth month : {YearMonth{2024, 5}, YearMonth{2023, 8}}) {
            // The expected month is built directly with selectMonth from the list that should be
            // in use, so the provider is held to the same rule as the plain function.
            const CalendarMonth expectedMonth = selectMonth(active ? *filtered : *all, month);
            QCOMPARE(calendarText(c().read(filteredCalendarTripsProvider(month))), calendarText(expectedMonth));
        }
        // These three stay the same in every row, even where the filter leaves no trip, so the
        // panel can still offer a way to another choice.
        QCOMPARE(c().read(tripSpeciesListProvider), (QStringList{"Perch", "Pike"}));
        QCOMPARE(c().read(tripVenueNamesProvider), (QStringList{"Lough A", "River B"}));
        QCOMPARE(c().read(tripYearsProvider), (QList<int>{2023, 2024}));
    }

    // Clearing the applied filter gives back the trip list itself, and the watched calendar
    // switches lists both ways; a filter change does not recompute the trip list.
    void clearingGivesTheListBack() {
        fillLog();
        const YearMonth may{2024, 5};
        const TripListPtr all = c().read(tripListProvider);
        int told = 0;
        auto subscription = c().listen(filteredTripListProvider, [&told](const TripListPtr&, const TripListPtr&) { ++told; });
        // The value -1 means that the listener has not run yet, which differs from a calendar with
        // no days.
        qsizetype mayDays = -1;
        auto calendar = c().listen(filteredCalendarTripsProvider(may),
                                   [&mayDays](const CalendarMonth&, const CalendarMonth& next) { mayDays = next.size(); });
        QCOMPARE(c().read(filteredCalendarTripsProvider(may)).size(), 2);
        // River B keeps only 20 May, so May goes from two days to one. The counts are checked
        // without waiting, so the listeners must have run by the time set() returns.
        c().notifier(tripVenueFilterProvider).set(QStringLiteral("River B"));
        QCOMPARE(told, 1);
        QCOMPARE(mayDays, 1);
        QCOMPARE(tripIds(*c().read(filteredTripListProvider)), QStringList{"may20"});
        // No value means no criterion, unlike an empty name. Both listeners are told a second time
        // and May is back to two days.
        c().notifier(tripVenueFilterProvider).set(std::nullopt);
        QCOMPARE(told, 2);
        QCOMPARE(mayDays, 2);
        QCOMPARE(c().read(filteredTripListProvider).get(), all.get());
        QCOMPARE(c().read(tripListProvider).get(), all.get());
        // Season is watched but changes nothing while no applied filter is set.
        c().notifier(tripSeasonFilterProvider).set(Season::spring);
        QCOMPARE(told, 2);
    }
};

QTEST_GUILESS_MAIN(TestTripListProvider)
#include "test_trip_list_provider.moc"
