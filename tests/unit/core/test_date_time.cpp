// Runs with TZ=Europe/Dublin: GMT in winter, IST (+01:00) from the last Sunday of March at 01:00 UTC
// to the last Sunday of October at 01:00 UTC.

#include "core/sql/sql_date_time.h"
#include "core/time/date_time.h"
#include "exceptions/exceptions.h"

#include <QtTest>

using tarnwick::Clock;
using tarnwick::DateTime;

// Lets QtTest keep DateTime values in data columns, as the addColumn<DateTime> and QFETCH calls
// below need.
Q_DECLARE_METATYPE(tarnwick::DateTime)

namespace tarnwick {
// Failure messages show the value as written.
char* toString(const DateTime& dt) { return qstrdup(dt.toIso8601String().toUtf8().constData()); }
} // namespace tarnwick

namespace {
// The LL makes the product 64-bit: 3,600,000,000 doesn't fit a 32-bit int.
constexpr qint64 kHourUs = 3600LL * 1000000;
}

// Where a test compares ISO texts it checks the kind as well: UTC values end in Z, local values
// have no suffix.
class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void civilFieldsCarryOver_data() {
        QTest::addColumn<QList<int>>("fields"); // year, month, day, hour, minute, second, ms, us
        QTest::addColumn<QString>("iso");
        QTest::newRow("plain") << QList<int>{2024, 5, 17, 6, 30, 0, 0, 0} << "2024-05-17T06:30:00.000Z";
        // Months count from 1 and carry into the year: month 13 is January of the next year, month
        // 0 is December of the year before, and -11 lies twelve months before January.
        QTest::newRow("month 13") << QList<int>{2023, 13, 1, 0, 0, 0, 0, 0} << "2024-01-01T00:00:00.000Z";
        QTest::newRow("month 0") << QList<int>{2024, 0, 15, 0, 0, 0, 0, 0} << "2023-12-15T00:00:00.000Z";
        QTest::newRow("month -11") << QList<int>{2024, -11, 1, 0, 0, 0, 0, 0} << "2023-01-01T00:00:00.000Z";
        QTest::newRow("month 25") << QList<int>{2022, 25, 1, 0, 0, 0, 0, 0} << "2024-01-01T00:00:00.000Z";
        // Day 0 is the day before the 1st, so the result depends on the length of the month
        // before: 29 February in 2024, 28 February in 2023.
        QTest::newRow("day 0 leap") << QList<int>{2024, 3, 0, 0, 0, 0, 0, 0} << "2024-02-29T00:00:00.000Z";
        QTest::newRow("day 0 common") << QList<int>{2023, 3, 0, 0, 0, 0, 0, 0} << "2023-02-28T00:00:00.000Z";
        QTest::newRow("day 0 of January") << QList<int>{2024, 1, 0, 0, 0, 0, 0, 0} << "2023-12-31T00:00:00.000Z";
        QTest::newRow("day 32") << QList<int>{2024, 1, 32, 0, 0, 0, 0, 0} << "2024-02-01T00:00:00.000Z";
        QTest::newRow("Feb 29 of a common year") << QList<int>{2023, 2, 29, 0, 0, 0, 0, 0} << "2023-03-01T00:00:00.000Z";
        QTest::newRow("hour 24") << QList<int>{2024, 12, 31, 24, 0, 0, 0, 0} << "2025-01-01T00:00:00.000Z";
        QTest::newRow("minute -1") << QList<int>{2024, 1, 1, 0, -1, 0, 0, 0} << "2023-12-31T23:59:00.000Z";
        // One microsecond less borrows through all the larger fields, up to the year.
        QTest::newRow("microsecond -1") << QList<int>{2024, 1, 1, 0, 0, 0, 0, -1} << "2023-12-31T23:59:59.999999Z";
        // 59 s plus 1000 ms makes 60 s, which carries on into the minute.
        QTest::newRow("ms 1000") << QList<int>{2024, 1, 1, 0, 0, 59, 1000, 0} << "2024-01-01T00:01:00.000Z";
        // The leap rule is applied to all years, and year 0 exists: it divides by 400 and has a 29
        // February, while 1900 divides by 100 but not by 400 and has none.
        QTest::newRow("year 0 is a leap year") << QList<int>{0, 2, 29, 0, 0, 0, 0, 0} << "0000-02-29T00:00:00.000Z";
        QTest::newRow("day 0 of year 0") << QList<int>{0, 1, 0, 0, 0, 0, 0, 0} << "-0001-12-31T00:00:00.000Z";
        QTest::newRow("negative year") << QList<int>{-44, 3, 15, 12, 0, 0, 0, 0} << "-0044-03-15T12:00:00.000Z";
        QTest::newRow("year 1900 not leap") << QList<int>{1900, 2, 29, 0, 0, 0, 0, 0} << "1900-03-01T00:00:00.000Z";
        // Beyond four digits the year is written with a sign and padded to six digits, a form that
        // parse reads back in roundTrips.
        QTest::newRow("six-digit year") << QList<int>{12345, 1, 1, 0, 0, 0, 0, 0} << "+012345-01-01T00:00:00.000Z";
        QTest::newRow("microseconds written") << QList<int>{2024, 5, 17, 6, 30, 0, 12, 345} << "2024-05-17T06:30:00.012345Z";
    }
    void civilFieldsCarryOver() {
        QFETCH(QList<int>, fields);
        QFETCH(QString, iso);
        const DateTime dt = DateTime::utc(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]);
        QCOMPARE(dt.toIso8601String(), iso);
        QVERIFY(dt.isUtc());
    }

    void epochAnchors() {
        QCOMPARE(DateTime::utc(1970).microsecondsSinceEpoch(), 0);
        // 30 years of 365 days plus 7 leap days reach 1 January 2000 at day 10957; January and the
        // leap February add 60, giving 11017.
        QCOMPARE(DateTime::utc(2000, 3, 1).microsecondsSinceEpoch(), 11017LL * 86400 * 1000000);
        // 1970 years of 365 days are 719050 days, and the years 0 to 1969 hold 478 leap days,
        // together 719528.
        QCOMPARE(DateTime::utc(0, 1, 1).microsecondsSinceEpoch(), -719528LL * 86400 * 1000000);
        // Weekdays count from Monday as 1 to Sunday as 7.
        QCOMPARE(DateTime::utc(2024, 5, 17).weekday(), 5);  // a Friday
        QCOMPARE(DateTime::utc(0, 1, 1).weekday(), 6);      // a Saturday
        // Before the epoch the two readers round differently. This moment is -0.5 ms and rounds
        // down to -1, while the -0.5 s on the next line is cut towards zero and gives 0.
        QCOMPARE(DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 500).millisecondsSinceEpoch(), -1);
        QCOMPARE(DateTime::utc(1969, 12, 31, 23, 59, 59, 500).secondsSinceEpochTruncated(), 0);
    }

    void fieldsReadBack() {
        // A date before 1970 has a negative count, so the time fields come out right only if the
        // division behind them rounds down.
        const DateTime dt = DateTime::local(-1, 12, 31, 23, 59, 58, 7, 9);
        QCOMPARE(dt.year(), -1);
        QCOMPARE(dt.month(), 12);
        QCOMPARE(dt.day(), 31);
        QCOMPARE(dt.hour(), 23);
        QCOMPARE(dt.minute(), 59);
        QCOMPARE(dt.second(), 58);
        QCOMPARE(dt.millisecond(), 7);
        QCOMPARE(dt.microsecond(), 9);
        // Year -1 is followed directly by year 0.
        QCOMPARE(dt.addDays(1).year(), 0);
        QCOMPARE(dt.addDays(1).day(), 1);
    }

    void localOffsetAndDaylightSaving() {
        QCOMPARE(DateTime::local(2024, 1, 15, 12).utcOffsetSeconds(), 0);
        QCOMPARE(DateTime::local(2024, 7, 15, 12).utcOffsetSeconds(), 3600);
        // In July Dublin is an hour ahead, so noon local is 11:00 UTC.
        QCOMPARE(DateTime::local(2024, 7, 15, 12).toUtc().hour(), 11);
        QCOMPARE(DateTime::utc(2024, 7, 15, 12).utcOffsetSeconds(), 0);
        // Clocks go forward at 01:00 on 31 March 2024: 01:30 does not exist and lands after the gap.
        const DateTime gap = DateTime::local(2024, 3, 31, 1, 30);
        // The missing time is read with the offset from before the change, 0, which makes it 01:30
        // UTC; by then summer time applies and the clock shows 02:30.
        QCOMPARE(gap.toIso8601String(), QStringLiteral("2024-03-31T02:30:00.000"));
        QCOMPARE(gap.toUtc().toIso8601String(), QStringLiteral("2024-03-31T01:30:00.000Z"));
        // Clocks go back at 02:00 on 27 October 2024: 01:30 happens twice; the first one is meant.
        const DateTime twice = DateTime::local(2024, 10, 27, 1, 30);
        // The first 01:30 still has offset +01:00, hence 00:30 UTC.
        QCOMPARE(twice.toUtc().toIso8601String(), QStringLiteral("2024-10-27T00:30:00.000Z"));
        QCOMPARE(twice.utcOffsetSeconds(), 3600);
        // One elapsed hour later the clock reads 01:30 again, now at offset 0. The local text is
        // the same for both moments, so it can't tell them apart.
        QCOMPARE(twice.addSeconds(3600).toIso8601String(), QStringLiteral("2024-10-27T01:30:00.000"));
        QCOMPARE(twice.addSeconds(3600).utcOffsetSeconds(), 0);
    }

    void calendarDaysKeepWallTime_data() {
        QTest::addColumn<DateTime>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<qint64>("elapsedHours");
        // Adding days moves the date and keeps the clock time, so the elapsed time varies: noon at
        // offset 0 to noon at +01:00 is only 23 hours.
        QTest::newRow("into summer time") << DateTime::local(2024, 3, 30, 12) << 1 << "2024-03-31T12:00:00.000" << 23LL;
        QTest::newRow("out of summer time") << DateTime::local(2024, 10, 26, 12) << 1 << "2024-10-27T12:00:00.000" << 25LL;
        // Midnight on 31 March comes before the change at 01:00, so the day back is a full 24
        // hours.
        QTest::newRow("midnight to midnight") << DateTime::local(2024, 3, 31) << -1 << "2024-03-30T00:00:00.000" << -24LL;
        // January 31 plus 30 days passes 29 February and lands on 1 March, as 2024 is a leap year.
        QTest::newRow("month end") << DateTime::local(2024, 1, 31, 8) << 30 << "2024-03-01T08:00:00.000" << 720LL;
        // The same dates as in the first row, but UTC has no clock change.
        QTest::newRow("utc is plain hours") << DateTime::utc(2024, 3, 30, 12) << 1 << "2024-03-31T12:00:00.000Z" << 24LL;
    }
    void calendarDaysKeepWallTime() {
        QFETCH(DateTime, start);
        QFETCH(int, days);
        QFETCH(QString, iso);
        QFETCH(qint64, elapsedHours);
        const DateTime moved = start.addDays(days);
        QCOMPARE(moved.toIso8601String(), iso);
        QCOMPARE(moved.kind(), start.kind());
        // Measures real elapsed time, which the ISO text can't show for a local value.
        QCOMPARE(moved.microsecondsSince(start), elapsedHours * kHourUs);
    }

    void addMonthsCarriesOver() {
        // The month is raised and the day kept, then the surplus carries over: 31 February 2024
        // becomes 2 March, not the last day of February.
        QCOMPARE(DateTime::local(2024, 1, 31).addMonths(1).toIso8601String(), QStringLiteral("2024-03-02T00:00:00.000"));
        QCOMPARE(DateTime::local(2024, 11, 15).addMonths(3).toIso8601String(), QStringLiteral("2025-02-15T00:00:00.000"));
        // March less three is month 0, which is December of the year before.
        QCOMPARE(DateTime::utc(2024, 3, 15).addMonths(-3).toIso8601String(), QStringLiteral("2023-12-15T00:00:00.000Z"));
    }

    void equalityNeedsSameKind() {
        const DateTime local = DateTime::local(2024, 1, 15, 12);
        QVERIFY(local == DateTime::local(2024, 1, 15, 12));
        // In January both show the same clock time and mean the same moment, yet they are unequal
        // because the kinds differ; isAtSameMomentAs leaves the kind out.
        QVERIFY(!(local == local.toUtc()));
        QVERIFY(local.isAtSameMomentAs(local.toUtc()));
        QCOMPARE(local.compareTo(local.addMicroseconds(1)), -1);
        // A default-constructed value is the epoch, of local kind.
        QVERIFY(DateTime() == DateTime::fromMicrosecondsSinceEpoch(0, DateTime::Kind::Local));
    }

    void writesIsoAsRecordsDo() {
        QCOMPARE(DateTime::local(2024, 5, 17, 6, 30).toIso8601String(), QStringLiteral("2024-05-17T06:30:00.000"));
        QCOMPARE(DateTime::local(2024, 1, 5, 6, 30, 1, 20).toIso8601String(), QStringLiteral("2024-01-05T06:30:01.020"));
        QCOMPARE(DateTime::utc(2024, 5, 17, 6, 30).toIso8601String(), QStringLiteral("2024-05-17T06:30:00.000Z"));
        // The fraction has three digits while the microseconds are 0 and six as soon as they
        // aren't.
        QCOMPARE(DateTime::local(2024, 5, 17, 6, 30, 0, 0, 1).toIso8601String(), QStringLiteral("2024-05-17T06:30:00.000001"));
        // The default text form of log entries.
        QCOMPARE(DateTime::local(2024, 5, 17, 6, 30).toString(), QStringLiteral("2024-05-17 06:30:00.000"));
        QCOMPARE(DateTime::utc(2024, 5, 17, 6, 30, 0, 5, 7).toString(), QStringLiteral("2024-05-17 06:30:00.005007Z"));
    }

    void hashFollowsEquality() {
        const DateTime local = DateTime::local(2024, 5, 17);
        QSet<DateTime> days{local, DateTime::local(2024, 5, 17), local.toUtc()};
        // The two equal local values count once; the UTC value for the same moment is a member of
        // its own.
        QCOMPARE(days.size(), 2);
        // A value reached by adding a day must hash like one built from its fields, or the set
        // would miss it.
        QVERIFY(days.contains(DateTime::local(2024, 5, 16).addDays(1)));
    }

    void roundTrips_data() {
        QTest::addColumn<DateTime>("value");
        QTest::newRow("local summer") << DateTime::local(2024, 5, 17, 6, 30);
        QTest::newRow("local winter with µs") << DateTime::local(2024, 12, 1, 23, 59, 59, 999, 999);
        QTest::newRow("utc") << DateTime::utc(2024, 5, 17, 6, 30, 1, 2, 3);
        QTest::newRow("year 0") << DateTime::utc(0, 6, 1);
        QTest::newRow("negative year") << DateTime::utc(-1234, 6, 1, 5);
        QTest::newRow("six digits") << DateTime::utc(123456, 6, 1);
        // Kept as UTC because the local text has no offset and would be read back as the first
        // 01:30.
        QTest::newRow("second occurrence of an hour") << DateTime::local(2024, 10, 27, 1, 30).addSeconds(3600).toUtc();
    }
    void roundTrips() {
        QFETCH(DateTime, value);
        // The comparison includes the kind, so text with Z must come back as UTC and text without
        // it as local.
        QCOMPARE(DateTime::parse(value.toIso8601String()), value);
    }

    void readsIsoForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iso"); // as written back
        QTest::newRow("date only is local midnight") << "2024-05-17" << "2024-05-17T00:00:00.000";
        QTest::newRow("no seconds") << "2024-05-17T06:30" << "2024-05-17T06:30:00.000";
        QTest::newRow("blank for T") << "2024-05-17 06:30:15" << "2024-05-17T06:30:15.000";
        QTest::newRow("short fraction") << "2024-05-17T06:30:15.5" << "2024-05-17T06:30:15.500";
        // Digits past the sixth are dropped, not rounded, which would give .123457; a comma works
        // as the decimal sign too.
        QTest::newRow("long fraction cut to µs") << "2024-05-17T06:30:15,123456789" << "2024-05-17T06:30:15.123456";
        QTest::newRow("Z") << "2024-05-17T06:30:00Z" << "2024-05-17T06:30:00.000Z";
        QTest::newRow("lower-case z") << "2024-05-17T06:30:00.250z" << "2024-05-17T06:30:00.250Z";
        QTest::newRow("+hh:mm") << "2024-05-17T06:30:00+02:00" << "2024-05-17T04:30:00.000Z";
        // A negative offset means the clock is behind UTC, so 1 h 30 min is added: 06:30 becomes
        // 08:00.
        QTest::newRow("-hhmm") << "2024-05-17T06:30:00-0130" << "2024-05-17T08:00:00.000Z";
        QTest::newRow("+hh") << "2024-05-17T06:30+02" << "2024-05-17T04:30:00.000Z";
        QTest::newRow("offset crosses the day") << "2024-01-01T00:30:00+01:00" << "2023-12-31T23:30:00.000Z";
        QTest::newRow("basic form") << "20240517T063000Z" << "2024-05-17T06:30:00.000Z";
        QTest::newRow("year 0") << "0000-01-01T00:00:00.000Z" << "0000-01-01T00:00:00.000Z";
        QTest::newRow("negative year") << "-0044-03-15T12:00:00.000Z" << "-0044-03-15T12:00:00.000Z";
        // Hour 24 is read as midnight of the next day only on the full hour; refusesOtherText has
        // 24:30 among its rows.
        QTest::newRow("hour 24") << "2024-05-17T24:00:00" << "2024-05-18T00:00:00.000";
    }
    void readsIsoForms() {
        QFETCH(QString, text);
        QFETCH(QString, iso);
        const DateTime dt = DateTime::parse(text);
        QCOMPARE(dt.toIso8601String(), iso);
        // Text with Z or an offset is converted to UTC and loses its original offset; text with
        // neither stays local.
        QCOMPARE(dt.isUtc(), iso.endsWith(QLatin1Char('Z')));
    }

    // Parsing is stricter than building from fields: month 13 or 30 February carries over in
    // DateTime::utc but is refused as text.
    void refusesOtherText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("one-digit month") << "2024-5-17";
        QTest::newRow("dangling T") << "2024-05-17T";
        QTest::newRow("month 13") << "2024-13-01";
        QTest::newRow("Feb 30") << "2024-02-30";
        QTest::newRow("day 0") << "2024-05-00";
        QTest::newRow("hour 25") << "2024-05-17T25:00";
        QTest::newRow("minute 60") << "2024-05-17T06:60";
        QTest::newRow("24:30") << "2024-05-17T24:30";
        QTest::newRow("offset hours 25") << "2024-05-17T06:30:00+25:00";
        QTest::newRow("zone name") << "2024-05-17T06:30:00 UTC";
        QTest::newRow("trailing text") << "2024-05-17x";
        QTest::newRow("other order") << "17/05/2024";
        QTest::newRow("leading blank") << " 2024-05-17";
        // Only ASCII digits count as digits; a test with QChar::isDigit would accept these too.
        QTest::newRow("full-width digits") << QString::fromUtf8("\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-05-17");
        QTest::newRow("empty fraction") << "2024-05-17T06:30:00.";
    }
    void refusesOtherText() {
        QFETCH(QString, text);
        // The two entry points must agree on bad text: one returns an empty optional, the other
        // throws.
        QVERIFY(!DateTime::tryParse(text).has_value());
        QVERIFY_THROWS_EXCEPTION(tarnwick::FormatError, DateTime::parse(text));
    }

    // Stored seconds come from a file anyone may have edited: a value whose milliseconds would wrap
    // around into range must be refused, not read as a date near 1970.
    void storedSecondsOutOfRange_data() {
        QTest::addColumn<qint64>("seconds");
        // Times 1000 this goes just past 2^64, so a wrapped 64-bit product would be a small
        // positive number that looks valid.
        QTest::newRow("milliseconds wrap to 448") << qint64(18446744073709552LL);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
        // The limit is 100,000,000 days from the epoch. One second more is refused, while
        // storedSecondsReadBack accepts the limit itself.
        QTest::newRow("just past the range") << qint64(100000000LL * 86400 + 1);
    }
    void storedSecondsOutOfRange() {
        QFETCH(qint64, seconds);
        QVERIFY_THROWS_EXCEPTION(tarnwick::FormatError, tarnwick::sqlDateTimeFromSeconds(seconds));
    }

    void storedSecondsReadBack() {
        QCOMPARE(tarnwick::sqlDateTimeFromSeconds(1715923815), DateTime::fromMillisecondsSinceEpoch(1715923815000LL));
        // One day before the epoch. The expected value is turned to local because stored seconds
        // are read as local values and equality compares the kind.
        QCOMPARE(tarnwick::sqlDateTimeFromSeconds(-86400), DateTime::utc(1969, 12, 31).toLocal());
        QCOMPARE(tarnwick::sqlDateTimeFromSeconds(100000000LL * 86400).millisecondsSinceEpoch(), 100000000LL * 86400000);
    }

    void qDateTimeAtTheViewEdge() {
        // QDateTime keeps milliseconds but no microseconds, so the value is chosen without any to
        // survive the way there and back.
        const DateTime local = DateTime::local(2024, 5, 17, 6, 30, 0, 250);
        const QDateTime q = local.toQDateTime();
        QCOMPARE(q.timeSpec(), Qt::LocalTime);
        QCOMPARE(q.time(), QTime(6, 30, 0, 250));
        QCOMPARE(DateTime::fromQDateTime(q), local);
        QCOMPARE(DateTime::fromQDateTime(DateTime::utc(2024, 1, 1).toQDateTime()), DateTime::utc(2024, 1, 1));
    }

    void clockSeam() {
        Clock::setNowForTesting([] { return DateTime::utc(2024, 7, 1, 9); });
        // The replacement clock gives a UTC value, but now() returns a local one: 09:00 UTC on 1
        // July is 10:00 in Dublin.
        QCOMPARE(DateTime::now(), DateTime::utc(2024, 7, 1, 9).toLocal());
        QCOMPARE(DateTime::now().hour(), 10);
        // Puts the real clock back; the replacement would otherwise stay in force beyond this
        // test.
        Clock::reset();
        QVERIFY(DateTime::now().year() >= 2024);
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_date_time.moc"
