// Narrowing the trip list, and the lists of choices of the filter panel.

#include "domain/trip_filters.h"
#include "support/journal_builders.h"

#include <QtTest>

using namespace tarnwick;

// The data tables below carry these types as column values, which pass from addColumn to QFETCH
// through Qt's metatype system, so they are declared to it here. The macro specialises a template
// of the global namespace and therefore has to stand outside the namespaces, which is why the
// tarnwick types are written with their full names.
Q_DECLARE_METATYPE(tarnwick::TripFilters)
Q_DECLARE_METATYPE(tarnwick::TripList)
Q_DECLARE_METATYPE(QList<int>)

namespace {

DateTime at(int y, int mo, int d, int h = 0, int mi = 0) { return DateTime::local(y, mo, d, h, mi); }

TripWithCatches entry(const FishingTripPtr& trip, const QList<CatchPtr>& catches) { return TripWithCatches(trip, catches); }

// Reduces a list to its ids in list order, so one comparison checks both which trips passed and
// that filtering kept their order. The trip with the empty id appears as an empty string.
QStringList tripIds(const TripList& list) {
    QStringList ids;
    for (const TripWithCatches& e : list) ids.append(e.trip()->id);
    return ids;
}

// A small log, newest first, as buildTripList would give it.
TripListPtr fixture() {
    // The first four trips surround 10 March 2024: the next midnight, 23:59, the day's own
    // midnight, and one microsecond before it, so a date bound that is off by one step changes a
    // result. "lough a" and "pike" differ from their neighbours by case alone, and two trips have
    // no venue.
    return std::make_shared<TripList>(TripList{
        entry(tripRecord("next-midnight").on(at(2024, 3, 11)).venue("Lough A"), {catchRecord("n1").species("Pike")}),
        entry(tripRecord("late").on(at(2024, 3, 10, 23, 59)).venue("Lough A"), {catchRecord("l1").species("Roach")}),
        entry(tripRecord("midnight").on(at(2024, 3, 10)).venue("Lough A"), {catchRecord("m1").species("Roach")}),
        entry(tripRecord("just-before").on(at(2024, 3, 10).addMicroseconds(-1)).venue("River B"),
              {catchRecord("b1").species("Perch")}),
        entry(tripRecord("mixed").on(at(2023, 8, 5)).venue("Lough A"),
              {catchRecord("x1").species("Pike").method("Lure"), catchRecord("x2").species("Perch").method("Float")}),
        entry(tripRecord("other-case").on(at(2023, 6, 2)).venue("lough a"), {catchRecord("o1").species("pike")}),
        entry(tripRecord("no-venue").on(at(2023, 6, 1)), {catchRecord("v1").species("Pike")}),
        entry(tripRecord("").on(at(2023, 3, 20)), {catchRecord("u1").species("Pike").method("Lure")}),
    });
}

} // namespace

// Each slot runs once per row of the matching _data function. The filter tests look at pointers as
// well as ids, because callers may rely on list identity: a restricting filter gives a new list,
// and one that restricts nothing gives the input object back. The extract tests feed small
// hand-made lists and check the distinct, sorted choices.
class TestTripFilters : public QObject {
    Q_OBJECT

private slots:
    void filterTrips_data() {
        QTest::addColumn<TripFilters>("filters");
        QTest::addColumn<QStringList>("expected");

        TripFilters f;
        // Four trips fall in 2023. Only "mixed" also has the venue spelled this way; "other-case"
        // is at "lough a" and stays out.
        f.year = 2023;
        f.venueName = QStringLiteral("Lough A");
        QTest::newRow("year and venue, exact case") << f << QStringList{"mixed"};

        // The same variable serves all rows, so it is cleared before each new one; otherwise the
        // year and venue above would still narrow this row.
        f = {};
        f.species = QStringLiteral("Pike");
        QTest::newRow("species keeps a day with another species too")
            << f << QStringList{"next-midnight", "mixed", "no-venue", ""};

        f = {};
        // A trip without a venue cannot match a venue filter, so "no-venue" and the trip with the
        // empty id drop out here although they pass other filters.
        f.venueName = QStringLiteral("Lough A");
        QTest::newRow("venue drops made-up and venueless trips")
            << f << QStringList{"next-midnight", "late", "midnight", "mixed"};

        f = {};
        // The lower bound is inclusive: the trip at exactly 00:00 passes, and "just-before", one
        // microsecond earlier, does not.
        f.startDate = at(2024, 3, 10);
        QTest::newRow("start date at midnight keeps that midnight")
            << f << QStringList{"next-midnight", "late", "midnight"};

        f = {};
        // The end date is given as a midnight but stands for the whole day: 23:59 on the 10th
        // passes, while 00:00 on the 11th is already outside.
        f.endDate = at(2024, 3, 10);
        QTest::newRow("end date includes its whole day only")
            << f << QStringList{"late", "midnight", "just-before", "mixed", "other-case", "no-venue", ""};

        f = {};
        // Equal bounds select one full day, from 00:00 up to but not including the next midnight,
        // rather than a single instant.
        f.startDate = at(2024, 3, 10);
        f.endDate = at(2024, 3, 10);
        QTest::newRow("one day") << f << QStringList{"late", "midnight"};

        f = {};
        // With no year set, March 2024 and 20 March 2023 both match; the latter is the trip with
        // the empty id.
        f.month = 3;
        QTest::newRow("month of any year") << f << QStringList{"next-midnight", "late", "midnight", "just-before", ""};

        f = {};
        f.method = QStringLiteral("Lure");
        QTest::newRow("method") << f << QStringList{"mixed", ""};

        f = {};
        // "mixed" has a Pike taken by Lure and a Perch taken by Float. No single catch is a Pike
        // by Float, yet the trip passes, because each criterion is looked for among all its
        // catches separately.
        f.species = QStringLiteral("Pike");
        f.method = QStringLiteral("Float");
        QTest::newRow("species and method need not be the same catch") << f << QStringList{"mixed"};

        f = {};
        f.venueName = QStringLiteral("Nowhere");
        QTest::newRow("nothing passes") << f << QStringList{};

        f = {};
        // Season and weather are set next to a year, so the filter does restrict, but the year
        // alone decides: these trips are in March and still pass with summer chosen.
        f.season = Season::summer;
        f.weatherGroup = WeatherGroup::wet;
        f.year = 2024;
        QTest::newRow("season and weather do not restrict")
            << f << QStringList{"next-midnight", "late", "midnight", "just-before"};
    }

    void filterTrips() {
        QFETCH(TripFilters, filters);
        QFETCH(QStringList, expected);
        const TripListPtr input = fixture();
        // The namespace is spelled out because the slot of the same name would otherwise hide the
        // function under test.
        const TripListPtr result = tarnwick::filterTrips(input, filters);
        QCOMPARE(tripIds(*result), expected);
        QVERIFY(result.get() != input.get());
        QCOMPARE(input->size(), 8);
        // Entries keep all their catches.
        for (const TripWithCatches& e : *result) {
            // Filtering chooses trips, not catches: in the Pike row this trip still has its Perch.
            if (e.trip()->id == QLatin1String("mixed")) QCOMPARE(e.catches().size(), 2);
        }
    }

    // No applied criterion: the very same list object, not a copy.
    void unfilteredIsTheSameList_data() {
        QTest::addColumn<TripFilters>("filters");
        QTest::newRow("nothing set") << TripFilters{};
        TripFilters season;
        season.season = Season::winter;
        QTest::newRow("season only") << season;
        TripFilters weather;
        weather.weatherGroup = WeatherGroup::stormy;
        QTest::newRow("weather only") << weather;
    }

    void unfilteredIsTheSameList() {
        QFETCH(TripFilters, filters);
        const TripListPtr input = fixture();
        // Checked together with the pointer below, so that restricts() and the shortcut in
        // filterTrips stay in agreement about which criteria count.
        QVERIFY(!filters.restricts());
        QCOMPARE(tarnwick::filterTrips(input, filters).get(), input.get());
    }

    void extractTripSpecies_data() {
        QTest::addColumn<TripList>("trips");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << TripList{} << QStringList{};
        // "pike" occurs twice and is listed once, while "Pike" is a separate choice. Capitals have
        // lower code units than small letters, so "Zander" comes before "bream".
        QTest::newRow("two cases, code-unit order")
            << TripList{entry(tripRecord("a"), {catchRecord("1").species("pike"), catchRecord("2").species("bream")}),
                        entry(tripRecord("b"), {catchRecord("3").species("Pike"), catchRecord("4").species("Zander"),
                                                catchRecord("5").species("pike")})}
            << QStringList{"Pike", "Zander", "bream", "pike"};
        QTest::newRow("none and empty skipped")
            << TripList{entry(tripRecord("a"), {catchRecord("1"), catchRecord("2").species(""), catchRecord("3").species("Perch")})}
            << QStringList{"Perch"};
    }

    void extractTripSpecies() {
        QFETCH(TripList, trips);
        QFETCH(QStringList, expected);
        QCOMPARE(tarnwick::extractTripSpecies(trips), expected);
    }

    void extractTripVenueNames_data() {
        QTest::addColumn<TripList>("trips");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << TripList{} << QStringList{};
        // An empty venue name is kept as a choice, unlike an empty species. Trip 3 has no venue at
        // all and adds nothing.
        QTest::newRow("distinct, none dropped, empty kept, code-unit order")
            << TripList{entry(tripRecord("1").venue("lough a"), {catchRecord("c")}),
                        entry(tripRecord("2").venue("Lough A"), {catchRecord("c")}),
                        entry(tripRecord("3"), {catchRecord("c")}),
                        entry(tripRecord("4").venue(""), {catchRecord("c")}),
                        entry(tripRecord("5").venue("Lough A"), {catchRecord("c")}),
                        entry(tripRecord("6").venue("Ballyquirke"), {catchRecord("c")})}
            << QStringList{"", "Ballyquirke", "Lough A", "lough a"};
    }

    void extractTripVenueNames() {
        QFETCH(TripList, trips);
        QFETCH(QStringList, expected);
        QCOMPARE(tarnwick::extractTripVenueNames(trips), expected);
    }

    void extractTripYears_data() {
        QTest::addColumn<TripList>("trips");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("empty") << TripList{} << QList<int>{};
        // The year is that of the local date: 23:59 on 31 December 2023 still counts as 2023. The
        // two trips of 2024 give one entry.
        QTest::newRow("distinct, ascending")
            << TripList{entry(tripRecord("1").on(at(2024, 1, 1)), {catchRecord("c")}),
                        entry(tripRecord("2").on(at(2021, 7, 1)), {catchRecord("c")}),
                        entry(tripRecord("3").on(at(2023, 12, 31, 23, 59)), {catchRecord("c")}),
                        entry(tripRecord("4").on(at(2024, 6, 1)), {catchRecord("c")})}
            << QList<int>{2021, 2023, 2024};
    }

    void extractTripYears() {
        QFETCH(TripList, trips);
        QFETCH(QList<int>, expected);
        QCOMPARE(tarnwick::extractTripYears(trips), expected);
    }
};

// Runs the slots under a core application, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTripFilters)
#include "test_trip_filters.moc"
