/*
 * Checks the text in which weights, lengths, temperatures, pressure and wind speeds are shown, and
 * how an angle becomes a compass point. Each slot ending in _data fills a table that Qt Test feeds
 * row by row to the slot of the same name without that ending. Many rows sit on a rounding tie or
 * on the border between two units, where a change in the formatting shows first. The compass point
 * comes by two routes, windDirectionToCompass and WindDirection::fromDegrees, and the tests hold
 * both to one answer.
 */
#include "models/wind_direction.h"
#include "utils/units.h"

#include <QtTest>

#include <cmath>

using namespace tarnwick;

class TestUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The column "b" matters just to the "range" rows, which need a second temperature; the other
    // rows fill it with 0.0 because each row must supply every column.
    void formatters_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("expected");
        const bool M = false, I = true;
        QTest::newRow("weight 12.4 g") << "weight" << M << 12.4 << 0.0 << "12 g";
        // 12.5 has an exact binary form, so this is a true tie: rounding half away from zero gives
        // 13, while half to even would give 12.
        QTest::newRow("weight 12.5 g ties away") << "weight" << M << 12.5 << 0.0 << "13 g";
        // The unit is chosen from the unrounded weight: 999.6 is below 1000 and stays in grams,
        // though it then rounds to "1000 g" and not "1.00 kg".
        QTest::newRow("weight 999.6 g stays grams") << "weight" << M << 999.6 << 0.0 << "1000 g";
        QTest::newRow("weight 1000 g") << "weight" << M << 1000.0 << 0.0 << "1.00 kg";
        QTest::newRow("weight 1125 g ties away") << "weight" << M << 1125.0 << 0.0 << "1.13 kg";
        QTest::newRow("weight 2500 g") << "weight" << M << 2500.0 << 0.0 << "2.50 kg";
        QTest::newRow("weight 0 g imperial") << "weight" << I << 0.0 << 0.0 << "0.0 oz";
        // 453 g is about 15.98 oz, which rounds to 16.0; the full sixteen ounces must carry into
        // the pound instead of showing "16.0 oz".
        QTest::newRow("weight 453 g carries") << "weight" << I << 453.0 << 0.0 << "1 lb 0.0 oz";
        QTest::newRow("weight 450 g") << "weight" << I << 450.0 << 0.0 << "15.9 oz";
        // 454 g is 0.408 g over a pound, about 0.014 oz, and the ounce part is left out. A carry,
        // as for 453 g, does write "0.0 oz".
        QTest::newRow("weight 454 g drops small rest") << "weight" << I << 454.0 << 0.0 << "1 lb";
        QTest::newRow("weight 500 g") << "weight" << I << 500.0 << 0.0 << "1 lb 1.6 oz";
        QTest::newRow("weight 5000 g") << "weight" << I << 5000.0 << 0.0 << "11 lb 0.4 oz";
        QTest::newRow("weight 907.18 g carries") << "weight" << I << 907.18 << 0.0 << "2 lb 0.0 oz";
        QTest::newRow("weight 907 g carries") << "weight" << I << 907.0 << 0.0 << "2 lb 0.0 oz";
        QTest::newRow("weight 905 g") << "weight" << I << 905.0 << 0.0 << "1 lb 15.9 oz";
        // What the angler typed as whole pounds, stored in grams.
        QTest::newRow("3 lb typed") << "weight" << I << 3 * 453.592 << 0.0 << "3 lb 0.0 oz";
        // Each weight from here on doubles the one before. Doubling changes just the binary
        // exponent of the stored number, so the rounding error of 3 * 453.592 comes back at larger
        // sizes.
        QTest::newRow("6 lb typed") << "weight" << I << 6 * 453.592 << 0.0 << "6 lb 0.0 oz";
        QTest::newRow("12 lb typed") << "weight" << I << 12 * 453.592 << 0.0 << "12 lb 0.0 oz";
        QTest::newRow("24 lb typed") << "weight" << I << 24 * 453.592 << 0.0 << "24 lb 0.0 oz";
        QTest::newRow("48 lb typed") << "weight" << I << 48 * 453.592 << 0.0 << "48 lb 0.0 oz";
        QTest::newRow("length 455 mm") << "length" << M << 455.0 << 0.0 << "45.5 cm";
        QTest::newRow("length 455 mm in") << "length" << I << 455.0 << 0.0 << "17.9 in";
        QTest::newRow("length 12.5 mm ties away") << "length" << M << 12.5 << 0.0 << "1.3 cm";
        QTest::newRow("temp 20") << "temp" << M << 20.0 << 0.0 << "20°C";
        QTest::newRow("temp 20 F") << "temp" << I << 20.0 << 0.0 << "68°F";
        QTest::newRow("temp -0.5") << "temp" << M << -0.5 << 0.0 << "-1°C";
        // -0.5°C is 31.1°F, so the conversion must come before the rounding: -1°C converted
        // afterwards would give 30°F.
        QTest::newRow("temp -0.5 F") << "temp" << I << -0.5 << 0.0 << "31°F";
        // -0.4 rounds to a negative zero, whose sign must not reach the text.
        QTest::newRow("temp -0.4 no minus zero") << "temp" << M << -0.4 << 0.0 << "0°C";
        QTest::newRow("temp 37.5") << "temp" << M << 37.5 << 0.0 << "38°C";
        QTest::newRow("temp 37.5 F") << "temp" << I << 37.5 << 0.0 << "100°F";
        QTest::newRow("range low first") << "range" << M << 8.0 << 15.0 << "8°C / 15°C";
        QTest::newRow("range F") << "range" << I << 8.0 << 15.0 << "46°F / 59°F";
        QTest::newRow("pressure") << "pressure" << M << 1013.5 << 0.0 << "1014 hPa";
        QTest::newRow("wind 10") << "wind" << M << 10.0 << 0.0 << "10.0 km/h";
        QTest::newRow("wind 10 mph") << "wind" << I << 10.0 << 0.0 << "6.2 mph";
        QTest::newRow("wind 0.25 ties away") << "wind" << M << 0.25 << 0.0 << "0.3 km/h";
    }
    // Any tag not named in the chain falls through to formatWindSpeed, so a new kind of row needs
    // its own branch. Pressure takes no unit system and reads the same in both.
    void formatters() {
        QFETCH(QString, what);
        QFETCH(bool, imperial);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, expected);
        const UnitSystem u = imperial ? UnitSystem::imperial : UnitSystem::metric;
        QString got;
        if (what == "weight")
            got = formatWeight(u, a);
        else if (what == "length")
            got = formatLength(u, a);
        else if (what == "temp")
            got = formatTemperature(u, a);
        else if (what == "range")
            got = formatTemperatureRange(u, a, b);
        else if (what == "pressure")
            got = formatPressure(a);
        else
            got = formatWindSpeed(u, a);
        QCOMPARE(got, expected);
    }

    void compass_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("point");
        QTest::newRow("0") << 0.0 << "N";
        QTest::newRow("350") << 350.0 << "N";
        QTest::newRow("22.4") << 22.4 << "N";
        // A sector is 45° wide and centred on its point, so N runs from 337.5 up to but not
        // including 22.5; a border belongs to the sector clockwise of it.
        QTest::newRow("22.5 boundary goes clockwise") << 22.5 << "NE";
        QTest::newRow("90") << 90.0 << "E";
        QTest::newRow("180") << 180.0 << "S";
        QTest::newRow("247.5") << 247.5 << "W";
        QTest::newRow("337.4") << 337.4 << "NW";
        QTest::newRow("337.5") << 337.5 << "N";
        QTest::newRow("-45") << -45.0 << "NW";
        QTest::newRow("-22.5") << -22.5 << "N";
        // -400 plus two full turns is 320, which lies between 292.5 and 337.5 and so is NW.
        QTest::newRow("-400") << -400.0 << "NW";
        QTest::newRow("720.1") << 720.1 << "N";
        // -1e-15 + 360 rounds to exactly 360.0 in a double, so a wrap into 0 to 360 can land on
        // its upper end; that too must read as N.
        QTest::newRow("tiny negative") << -1e-15 << "N";
    }
    void compass() {
        QFETCH(double, degrees);
        QFETCH(QString, point);
        QCOMPARE(windDirectionToCompass(degrees), point);
        // Both choices of a compass point agree for every finite angle.
        QCOMPARE(WindDirection::fromDegrees(degrees).label(), point);
    }

    // Covers six full turns in half degrees, 4321 angles. Both 0.5 and its multiples are exact in
    // binary, so d gathers no error and hits borders such as 22.5 precisely.
    void fromDegreesAgreesEverywhere() {
        for (double d = -1080.0; d <= 1080.0; d += 0.5)
            QCOMPARE(WindDirection::fromDegrees(d).label(), windDirectionToCompass(d));
    }
};

QTEST_GUILESS_MAIN(TestUnits)
#include "test_units.moc"
