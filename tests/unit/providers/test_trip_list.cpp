// The trip list built from the stored trips and catches, and its month calendar.

#include "domain/trip_with_catches.h"
#include "support/journal_builders.h"

#include <QtTest>

using namespace tarnwick;

// The input columns hold lists of record pointers, so a row passes on the same records it was
// built with.
Q_DECLARE_METATYPE(QList<tarnwick::CatchPtr>)
Q_DECLARE_METATYPE(QList<tarnwick::FishingTripPtr>)

namespace {

// "tripId|trip date|catch ids" per entry, the made-up trips with an empty id.
QStringList describe(const TripList& list) {
    // One line holds all that the table tests compare: the order of entries, the trip's own date
    // with its time of day, and the order of its catches. A stored trip at 18:00 reads
    // "evening|2024-05-01 18:00:00.000|y"; a made-up one begins with the bar.
    QStringList lines;
    for (const TripWithCatches& entry : list) {
        QStringList ids;
        for (const CatchPtr& c : entry.catches()) ids.append(c->id);
        lines.append(entry.trip()->id + QLatin1Char('|') + entry.trip()->date.toString() + QLatin1Char('|') +
                     ids.join(QLatin1Char(',')));
    }
    return lines;
}

DateTime at(int y, int mo, int d, int h = 0, int mi = 0) { return DateTime::local(y, mo, d, h, mi); }

} // namespace

// The catches drive the list: buildTripList groups them by calendar day and gives each group the
// stored trip of that day, or a made-up one. selectMonth then picks one month out of the finished
// list. The tables compare text, while madeUpTripAndSharedRecords compares addresses, which text
// cannot show.
class TestTripList : public QObject {
    Q_OBJECT

private slots:
    void buildTripList_data() {
        QTest::addColumn<QList<FishingTripPtr>>("trips");
        QTest::addColumn<QList<CatchPtr>>("catches");
        QTest::addColumn<QStringList>("expected");

        const FishingTripPtr may1 = tripRecord("t1").on(at(2024, 5, 1));
        // A stored trip makes no entry by itself; without catches the result is an empty list.
        QTest::newRow("no catches, trips stored") << QList<FishingTripPtr>{may1} << QList<CatchPtr>{} << QStringList{};
        // Both catches are on 2 May, and the one from 09:00 stays ahead of the one from 07:00,
        // because their order in the input counts and not their time. The made-up trip is dated to
        // the day's midnight.
        QTest::newRow("day without a stored trip")
            << QList<FishingTripPtr>{}
            << QList<CatchPtr>{catchRecord("b").on(at(2024, 5, 2, 9)), catchRecord("a").on(at(2024, 5, 2, 7))}
            << QStringList{"|2024-05-02 00:00:00.000|b,a"};
        // Only twenty minutes lie between these catches, but midnight does too, so they form two
        // entries. The newer day comes first although its catch is second in the input.
        QTest::newRow("23:50 and 00:10 are two days")
            << QList<FishingTripPtr>{}
            << QList<CatchPtr>{catchRecord("late").on(at(2024, 5, 1, 23, 50)), catchRecord("early").on(at(2024, 5, 2, 0, 10))}
            << QStringList{"|2024-05-02 00:00:00.000|early", "|2024-05-01 00:00:00.000|late"};
        // Both trips belong to 1 May, so the second takes the place of the first for that day. Its
        // date keeps the 08:00 and is not cut to midnight.
        QTest::newRow("two stored trips of a day: the later in the list wins")
            << QList<FishingTripPtr>{tripRecord("first").on(at(2024, 5, 1)), tripRecord("second").on(at(2024, 5, 1, 8))}
            << QList<CatchPtr>{catchRecord("c").on(at(2024, 5, 1, 10))}
            << QStringList{"second|2024-05-01 08:00:00.000|c"};
        // The catch falls on 1 May, so "t1" gets its entry while the trip of 3 May is dropped.
        QTest::newRow("stored trip without catches is left out")
            << QList<FishingTripPtr>{may1, tripRecord("empty").on(at(2024, 5, 3))}
            << QList<CatchPtr>{catchRecord("c").on(at(2024, 5, 1, 10))}
            << QStringList{"t1|2024-05-01 00:00:00.000|c"};
        // A stored trip is ordered by its own date-time, a made-up one by its day's midnight.
        QTest::newRow("newest first, stored trip ordered by its time of day")
            << QList<FishingTripPtr>{tripRecord("evening").on(at(2024, 5, 1, 18))}
            << QList<CatchPtr>{catchRecord("x").on(at(2024, 4, 30, 12)), catchRecord("y").on(at(2024, 5, 1, 19)),
                               catchRecord("z").on(at(2024, 5, 2, 6))}
            << QStringList{"|2024-05-02 00:00:00.000|z", "evening|2024-05-01 18:00:00.000|y",
                           "|2024-04-30 00:00:00.000|x"};
        // "b1" stands between the two catches of 1 May in the input, yet they end up in one entry,
        // with "a1" from 12:00 still before "a2" from 08:00.
        QTest::newRow("catches of a day keep list order across other days")
            << QList<FishingTripPtr>{}
            << QList<CatchPtr>{catchRecord("a1").on(at(2024, 5, 1, 12)), catchRecord("b1").on(at(2024, 6, 1, 12)),
                               catchRecord("a2").on(at(2024, 5, 1, 8))}
            << QStringList{"|2024-06-01 00:00:00.000|b1", "|2024-05-01 00:00:00.000|a1,a2"};
        // Dublin leaves summer time on 27 October 2024: the day is 25 hours long.
        QTest::newRow("daylight saving day")
            << QList<FishingTripPtr>{}
            << QList<CatchPtr>{catchRecord("m").on(at(2024, 10, 27, 0, 30)), catchRecord("n").on(at(2024, 10, 27, 23, 30))}
            << QStringList{"|2024-10-27 00:00:00.000|m,n"};
    }

    void buildTripList() {
        QFETCH(QList<FishingTripPtr>, trips);
        QFETCH(QList<CatchPtr>, catches);
        QFETCH(QStringList, expected);
        const TripListPtr list = tarnwick::buildTripList(trips, catches);
        QCOMPARE(describe(*list), expected);
    }

    // The made-up trip carries the first catch's position and nothing else; the stored records are
    // shared, not copied, and the inputs are left alone.
    void madeUpTripAndSharedRecords() {
        // The first catch in the list is the later one of the day, and the two positions differ,
        // so the 53.1 and -7.2 expected below show that the position is chosen by list order and
        // not by time.
        const CatchPtr first = catchRecord("first").on(at(2024, 5, 2, 9)).at(53.1, -7.2);
        const CatchPtr second = catchRecord("second").on(at(2024, 5, 2, 7)).at(54.0, -8.0);
        const FishingTripPtr stored = tripRecord("t").on(at(2024, 5, 1)).venue("Lough A");
        const CatchPtr onStored = catchRecord("s").on(at(2024, 5, 1, 12));
        const QList<FishingTripPtr> trips{stored};
        const QList<CatchPtr> catches{first, second, onStored};

        const TripListPtr list = tarnwick::buildTripList(trips, catches);
        QCOMPARE(list->size(), 2);
        // Entry 0 is the made-up trip, since 2 May is newer than the stored trip of 1 May. The
        // reference points into the list, which has to stay alive while it is used.
        const FishingTrip& madeUp = *list->at(0).trip();
        QCOMPARE(madeUp.id, QString());
        QCOMPARE(madeUp.date, at(2024, 5, 2));
        QCOMPARE(madeUp.latitude, 53.1);
        QCOMPARE(madeUp.longitude, -7.2);
        QVERIFY(!madeUp.venueName && !madeUp.weatherCode && !madeUp.temperatureHighCelsius && !madeUp.conditions);
        // Addresses are compared, not contents, so an equal copy of a record would fail here.
        QCOMPARE(list->at(0).catches().first().get(), first.get());
        QCOMPARE(list->at(1).trip().get(), stored.get());
        QCOMPARE(trips.size(), 1);
        QCOMPARE(catches.size(), 3);
        QCOMPARE(catches.first().get(), first.get());
    }

    void selectMonth_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("expectedDays");

        // The catch at 23:59 on 31 May belongs to May, and the one at 00:00 on 1 June does not.
        // The catch of 1 May shows under its stored trip "t501".
        QTest::newRow("May 2024, newest first") << 2024 << 5 << QStringList{"2024-05-31 00:00:00.000|c531", "2024-05-01 00:00:00.000|t501"};
        // The trip is at 14:30, but its calendar key is 00:00 of 10 June, so a lookup by plain day
        // finds it.
        QTest::newRow("stored trip with a time keyed by its midnight")
            << 2024 << 6 << QStringList{"2024-06-10 00:00:00.000|t610", "2024-06-01 00:00:00.000|c601"};
        QTest::newRow("month without trips") << 2024 << 7 << QStringList{};
        QTest::newRow("same month, other year") << 2023 << 5 << QStringList{"2023-05-15 00:00:00.000|c2305"};
        // A month outside 1 to 12 gives an empty calendar instead of a failure.
        QTest::newRow("month 0") << 2024 << 0 << QStringList{};
        QTest::newRow("month 13") << 2024 << 13 << QStringList{};
    }

    void selectMonth() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QStringList, expectedDays);

        // All rows read the same log of five catches on five days, two of which have a stored
        // trip; the other three get made-up ones.
        const TripListPtr list = tarnwick::buildTripList(
            {tripRecord("t501").on(at(2024, 5, 1)), tripRecord("t610").on(at(2024, 6, 10, 14, 30))},
            {catchRecord("c501").on(at(2024, 5, 1, 9)), catchRecord("c531").on(at(2024, 5, 31, 23, 59)),
             catchRecord("c610").on(at(2024, 6, 10, 7)), catchRecord("c2305").on(at(2023, 5, 15, 7)),
             catchRecord("c601").on(at(2024, 6, 1, 0, 0))});
        const CalendarMonth calendar = tarnwick::selectMonth(*list, YearMonth{year, month});

        QStringList days;
        for (const auto& [day, entry] : calendar.entries()) {
            // Made-up trips share the empty id, so their first catch names them in the text.
            days.append(day.toString() + QLatin1Char('|') + (entry.trip()->id.isEmpty() ? entry.catches().first()->id : entry.trip()->id));
            // Lookup by day has to lead to the very entry that iteration yields. The loop binds by
            // reference for this reason; a copied pair would have another address.
            QCOMPARE(calendar.value(day), &entry);
        }
        QCOMPARE(days, expectedDays);
    }
};

QTEST_GUILESS_MAIN(TestTripList)
#include "test_trip_list.moc"
