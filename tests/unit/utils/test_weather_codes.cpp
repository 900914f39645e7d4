/*
 * Checks the lookup of a weather code's wording and icon, and the label that counts catches. The
 * code rows compare both lookups with fixed texts, while tableAndUnknownCodes walks the whole
 * table and tries codes that have no entry. Icons are compared down to their UTF-16 units, because
 * a missing variation selector can hardly be seen on screen.
 */
#include "utils/catch_labels.h"
#include "utils/weather_codes.h"

#include <QtTest>

using namespace tarnwick;

class TestWeatherCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("icon");
        QTest::newRow("0") << 0 << "Clear sky" << QString::fromUtf8("\u2600\uFE0F");
        QTest::newRow("1") << 1 << "Mainly clear" << QString::fromUtf8("\U0001F324\uFE0F");
        // U+26C5 stands here without the U+FE0F that follows the other icons; tableAndUnknownCodes
        // holds the whole table to that one exception.
        QTest::newRow("2 without selector") << 2 << "Partly cloudy" << QString::fromUtf8("\u26C5");
        QTest::newRow("3") << 3 << "Overcast" << QString::fromUtf8("\u2601\uFE0F");
        QTest::newRow("48") << 48 << "Depositing rime fog" << QString::fromUtf8("\U0001F32B\uFE0F");
        QTest::newRow("57") << 57 << "Dense freezing drizzle" << QString::fromUtf8("\U0001F326\uFE0F");
        QTest::newRow("67") << 67 << "Heavy freezing rain" << QString::fromUtf8("\U0001F327\uFE0F");
        QTest::newRow("77") << 77 << "Snow grains" << QString::fromUtf8("\U0001F328\uFE0F");
        QTest::newRow("82") << 82 << "Violent rain showers" << QString::fromUtf8("\U0001F327\uFE0F");
        QTest::newRow("86") << 86 << "Heavy snow showers" << QString::fromUtf8("\U0001F328\uFE0F");
        QTest::newRow("99") << 99 << "Thunderstorm with heavy hail" << QString::fromUtf8("\u26C8\uFE0F");
    }
    // The lookups return optionals. value_or turns a missing entry into the text "none", so a lost
    // code fails as a readable comparison instead of an access to an empty optional.
    void codes() {
        QFETCH(int, code);
        QFETCH(QString, condition);
        QFETCH(QString, icon);
        QCOMPARE(wmoCodeToCondition(code).value_or("none"), condition);
        QCOMPARE(wmoCodeToIcon(code).value_or("none"), icon);
    }

    // Code 4 lies between known codes yet has no entry, and a missing code gives a missing answer;
    // neither falls back to a neighbour or a default text.
    void tableAndUnknownCodes() {
        QCOMPARE(wmoCodes().size(), 28);
        QVERIFY(!wmoCodeToCondition(4));
        QVERIFY(!wmoCodeToIcon(4));
        QVERIFY(!wmoCodeToCondition(std::nullopt));
        QVERIFY(!wmoCodeToIcon(std::nullopt));
        QCOMPARE(wmoCodeToIcon(2)->size(), 1); // a single UTF-16 unit, no selector
        for (const WmoCode& entry : wmoCodes())
            QCOMPARE(entry.icon.endsWith(QChar(0xFE0F)), entry.code != 2);
    }

    void catchCount_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "0 catches";
        QTest::newRow("1") << 1 << "1 catch";
        QTest::newRow("2") << 2 << "2 catches";
        // The singular belongs to exactly 1, not to a magnitude of 1, so -1 takes the plural just
        // as 0 does.
        QTest::newRow("-1") << -1 << "-1 catches";
    }
    void catchCount() {
        QFETCH(int, n);
        QFETCH(QString, label);
        QCOMPARE(catchCountLabel(n), label);
    }
};

QTEST_GUILESS_MAIN(TestWeatherCodes)
#include "test_weather_codes.moc"
