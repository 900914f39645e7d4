/*
 * Pins down the exact text that doubles turn into and how halves are rounded. Three independent
 * functions are covered, each by a table and a slot that compares one row: the shortest text that
 * reads back as the same number, a text with a fixed number of decimals, and rounding to a whole
 * number. In both kinds of rounding a tie goes away from zero, and a tie is judged by the value
 * the double really holds, not by the decimal written in the source.
 */
#include "core/number_text.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarnwick;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void shortestText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.0";
        // The shortest text keeps the sign of a negative zero, whereas the fixed-decimal text
        // below drops it.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("whole") << 95.0 << "95.0";
        QTest::newRow("whole large") << 500000.0 << "500000.0";
        QTest::newRow("fraction") << 90.5 << "90.5";
        QTest::newRow("negative") << -180.25 << "-180.25";
        QTest::newRow("0.1") << 0.1 << "0.1";
        // The sum is not the double nearest to 0.3, so "0.3" would read back as another number and
        // all 17 digits are needed.
        QTest::newRow("shortest, not exact") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("position") << 53.3498 << "53.3498";
        QTest::newRow("1e-6 still plain") << 1e-6 << "0.000001";
        QTest::newRow("1.5e-6 plain") << 1.5e-6 << "0.0000015";
        // Plain notation reaches down to 1e-6; below that the text switches to an exponent without
        // padding zeros.
        QTest::newRow("1e-7 exponent") << 1e-7 << "1e-7";
        QTest::newRow("1.5e-7 exponent") << 1.5e-7 << "1.5e-7";
        QTest::newRow("negative tiny") << -2.5e-10 << "-2.5e-10";
        QTest::newRow("1e20 plain") << 1e20 << "100000000000000000000.0";
        QTest::newRow("below 1e21 plain") << 123456789012345680000.0 << "123456789012345680000.0";
        // At the upper end the switch comes at 1e21, and a positive exponent carries a plus sign.
        QTest::newRow("1e21 exponent") << 1e21 << "1e+21";
        QTest::newRow("1.5e21 exponent") << 1.5e21 << "1.5e+21";
        QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
        // One digit is enough here, because no other double is nearer to 5e-324.
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "5e-324";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void shortestText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(shortestNumberText(value), text);
        // Only finite values are read back as numbers; for NaN and the infinities the spelling is
        // all that is compared.
        if (std::isfinite(value)) QCOMPARE(text.toDouble(), value);
    }

    void fixedDecimals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Exact binary ties go away from zero (printf would give 0.2, 1.12, 2).
        QTest::newRow("0.25 tie") << 0.25 << 1 << "0.3";
        QTest::newRow("1.125 tie") << 1.125 << 2 << "1.13";
        // 12.5 / 10 is exactly 1.25 in binary, so this is a true tie and goes up to 1.3.
        QTest::newRow("12.5 mm in cm") << 12.5 / 10 << 1 << "1.3";
        QTest::newRow("2.5 whole") << 2.5 << 0 << "3";
        QTest::newRow("0.5 whole") << 0.5 << 0 << "1";
        QTest::newRow("-0.25 tie") << -0.25 << 1 << "-0.3";
        QTest::newRow("-1.125 tie") << -1.125 << 2 << "-1.13";
        QTest::newRow("-2.5 whole") << -2.5 << 0 << "-3";
        // Not ties: the double lies below or above the decimal written in the source.
        QTest::newRow("2.675 lies below") << 2.675 << 2 << "2.67";
        QTest::newRow("1.005 lies below") << 1.005 << 2 << "1.00";
        QTest::newRow("0.35 lies below") << 0.35 << 1 << "0.3";
        // Multiplying first would hide this: 0.15 * 10 comes out as exactly 1.5 in a double, which
        // would then round to 0.2 instead of 0.1.
        QTest::newRow("0.15 lies below") << 0.15 << 1 << "0.1";
        QTest::newRow("0.45 lies above") << 0.45 << 1 << "0.5";
        QTest::newRow("0.05 lies above") << 0.05 << 1 << "0.1";
        // The carry runs through every nine and adds a digit in front, so the text grows from two
        // whole digits to three.
        QTest::newRow("99.95 lies above, carries") << 99.95 << 1 << "100.0";
        QTest::newRow("9.995 lies below") << 9.995 << 2 << "9.99";
        QTest::newRow("carry into a new digit") << 9.96 << 1 << "10.0";
        QTest::newRow("length in inches") << 455 / 25.4 << 1 << "17.9";
        QTest::newRow("pads zeros") << 5.0 << 2 << "5.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("no decimals") << 123.456 << 0 << "123";
        // The sign is decided after rounding: -0.04 becomes zero at one decimal, and "-0.0" would
        // be misleading.
        QTest::newRow("small negative rounds to a plain zero") << -0.04 << 1 << "0.0";
        QTest::newRow("negative zero rounds to a plain zero") << -0.0 << 2 << "0.00";
        QTest::newRow("negative below half a step keeps no sign") << -0.004 << 2 << "0.00";
        QTest::newRow("negative of a whole step keeps its sign") << -0.05 << 1 << "-0.1";
        // From this size on the number of decimals is ignored and the text matches the shortest
        // form.
        QTest::newRow("huge falls back to exponent") << 1e21 << 2 << "1e+21";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1 << "NaN";
    }
    void fixedDecimals() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(toFixedAwayFromZero(value, decimals), text);
    }

    void wholeRounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.5") << 2.5 << 3.0;
        QTest::newRow("-2.5") << -2.5 << -3.0;
        QTest::newRow("-0.5") << -0.5 << -1.0;
        QTest::newRow("37.5") << 37.5 << 38.0;
        // This is the largest double below 0.5. Adding 0.5 and taking the floor would give 1,
        // because the sum itself rounds up to 1.0.
        QTest::newRow("just below a half") << 0.49999999999999994 << 0.0;
        QTest::newRow("2.4999") << 2.4999 << 2.0;
        // The value must come back unchanged; going through a 64-bit integer would overflow.
        QTest::newRow("beyond 64-bit integers") << 1e300 << 1e300;
    }
    void wholeRounding() {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(roundHalfAwayFromZero(value), rounded);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
