/*
 * Checks that a date is cut down to local midnight of its own calendar day and that "today" is
 * decided by comparing calendar fields. Day arithmetic is tested across a clock change, and the
 * current time is replaced by a fixed one that cleanup() takes away after each test.
 */
#include "core/time/date_time.h"
#include "utils/date_utils.h"

#include <QtTest>

using namespace tarnwick;

class TestDateUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    // Rows carry microseconds since the epoch, which don't say whether the value was local or UTC.
    // The utc column restores that when the test rebuilds the date.
    void normalizeDate_data() {
        QTest::addColumn<qint64>("inputUs");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<int>("day");
        const auto us = [](const DateTime& d) { return d.microsecondsSinceEpoch(); };
        QTest::newRow("late evening") << us(DateTime::local(2024, 5, 17, 23, 59, 59, 999)) << false << 17;
        QTest::newRow("midnight") << us(DateTime::local(2024, 5, 17)) << false << 17;
        // 23:30 UTC on 17 May is already 18 May in Dublin; a UTC value keeps its UTC day.
        QTest::newRow("utc by its own day") << us(DateTime::utc(2024, 5, 17, 23, 30)) << true << 17;
    }
    void normalizeDate() {
        QFETCH(qint64, inputUs);
        QFETCH(bool, utc);
        QFETCH(int, day);
        const DateTime input = DateTime::fromMicrosecondsSinceEpoch(inputUs, utc ? DateTime::Kind::Utc : DateTime::Kind::Local);
        const DateTime n = tarnwick::normalizeDate(input);
        // The result is local even for UTC input: 23:30 UTC on the 17th becomes local midnight of
        // the 17th.
        QVERIFY(!n.isUtc());
        QVERIFY(n == DateTime::local(2024, 5, day));
        QCOMPARE(n.hour(), 0);
        QCOMPARE(n.minute(), 0);
        QCOMPARE(n.microsecond() + n.millisecond() + n.second(), 0);
    }

    void midnightsAcrossDaylightSaving() {
        // Dublin's clocks went forward on 31 March 2024: that day has 23 hours.
        const DateTime a = tarnwick::normalizeDate(DateTime::local(2024, 3, 31, 12));
        const DateTime b = tarnwick::normalizeDate(DateTime::local(2024, 4, 1, 0, 0, 0, 1));
        QVERIFY(b == DateTime::local(2024, 4, 1));
        // Needs a local time zone that changes its clocks that night, such as Dublin. The product
        // is 82,800,000,000, too big for 32 bits, so the first factor is made a qint64.
        QCOMPARE(b.microsecondsSince(a), qint64(23) * 3600 * 1000000);
        QVERIFY(tarnwick::normalizeDate(DateTime::local(2024, 3, 31, 23, 59, 59, 999)) == a);
    }

    void isToday() {
        // Now is ten past midnight on 17 May 2024. The rejected local dates each differ from it in
        // just one field: day, year or month.
        Clock::setNowForTesting([] { return DateTime::local(2024, 5, 17, 0, 10); });
        QVERIFY(tarnwick::isToday(DateTime::local(2024, 5, 17, 23, 59)));
        QVERIFY(!tarnwick::isToday(DateTime::local(2024, 5, 16, 23, 59)));
        QVERIFY(!tarnwick::isToday(DateTime::local(2023, 5, 17, 12)));
        QVERIFY(!tarnwick::isToday(DateTime::local(2024, 6, 17, 12)));
        // Reckoned by its own UTC fields: 23:30 UTC on 16 May is 00:30 local on the 17th.
        QVERIFY(!tarnwick::isToday(DateTime::utc(2024, 5, 16, 23, 30)));
    }
};

QTEST_GUILESS_MAIN(TestDateUtils)
#include "test_date_utils.moc"
