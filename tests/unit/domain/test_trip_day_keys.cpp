// The trip list reduces every date to its day through a cache of the zone's offsets; around the
// Dublin clock changes (and far from them) each entry must hold exactly the catches whose
// normalizeDate is its day, as the plain rule gives.

#include "domain/trip_with_catches.h"
#include "support/journal_builders.h"
#include "utils/date_utils.h"

#include <QSet>
#include <QtTest>

using namespace tarnwick;

class TestTripDayKeys : public QObject {
    Q_OBJECT

private slots:
    void daysMatchNormalizeDate_data() {
        QTest::addColumn<qint64>("fromSeconds");
        QTest::addColumn<qint64>("stepSeconds");
        QTest::addColumn<int>("count");
        const qint64 spring = DateTime::utc(2024, 3, 24).secondsSinceEpochTruncated();
        const qint64 autumn = DateTime::utc(2024, 10, 20).secondsSinceEpochTruncated();
        QTest::newRow("a fortnight over clocks going forward") << spring << qint64(17 * 60) << 1200;
        QTest::newRow("a fortnight over clocks going back") << autumn << qint64(17 * 60) << 1200;
        QTest::newRow("every second around the change back") << DateTime::utc(2024, 10, 27, 0, 50).secondsSinceEpochTruncated()
                                                             << qint64(1) << 1500;
        QTest::newRow("before 1970, daily at odd times") << DateTime::utc(1965, 1, 1).secondsSinceEpochTruncated()
                                                         << qint64(86400 + 3607) << 800;
    }
    void daysMatchNormalizeDate() {
        QFETCH(qint64, fromSeconds);
        QFETCH(qint64, stepSeconds);
        QFETCH(int, count);
        QList<CatchPtr> catches;
        QSet<qint64> days;
        for (int i = 0; i < count; ++i) {
            const DateTime date = DateTime::fromSecondsSinceEpoch(fromSeconds + i * stepSeconds);
            catches << catchRecord(QString::number(i)).on(date);
            days.insert(normalizeDate(date).microsecondsSinceEpoch());
        }
        // Shuffled, so the cache is asked out of order too.
        for (int i = 0; i < catches.size(); i += 7) catches.swapItemsAt(i, catches.size() - 1 - i);
        const TripListPtr list = buildTripList({}, catches);
        QCOMPARE(list->size(), days.size());
        for (const TripWithCatches& entry : *list)
            for (const CatchPtr& item : entry.catches()) QCOMPARE(normalizeDate(item->date), entry.trip()->date);
        for (qsizetype i = 1; i < list->size(); ++i) QVERIFY((*list)[i - 1].trip()->date.isAfter((*list)[i].trip()->date));
    }
};

QTEST_MAIN(TestTripDayKeys)
#include "test_trip_day_keys.moc"
