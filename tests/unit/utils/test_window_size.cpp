/*
 * Checks how a window width is sorted into compact, medium or expanded, and how that class picks a
 * number of columns. The rows sit close to both borders and include widths that are no ordinary
 * number, so each width must end in a defined class.
 */
#include "utils/window_size.h"

#include <QtTest>

#include <cmath>
#include <limits>

using tarnwick::WindowSize;

// Lets the enum be the type of a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(tarnwick::WindowSize)

class TestWindowSize : public QObject {
    Q_OBJECT
private slots:
    void classOfWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<WindowSize>("expected");
        QTest::newRow("zero") << 0.0 << WindowSize::compact;
        QTest::newRow("599.9") << 599.9 << WindowSize::compact;
        // Both borders belong to medium: 600 opens it and 840 still counts, so expanded starts
        // just above 840.
        QTest::newRow("600") << 600.0 << WindowSize::medium;
        QTest::newRow("700") << 700.0 << WindowSize::medium;
        QTest::newRow("840") << 840.0 << WindowSize::medium;
        QTest::newRow("840.1") << 840.1 << WindowSize::expanded;
        QTest::newRow("1600") << 1600.0 << WindowSize::expanded;
        // Comparisons such as < and <= are false for NaN, so it can meet neither an upper limit of
        // compact nor one of medium; the class expected for it is expanded.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << WindowSize::expanded;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << WindowSize::expanded;
    }
    // Compares the text forms so that a failure names the classes. This tells them apart because
    // textForm pins three different texts.
    void classOfWidth() {
        QFETCH(double, width);
        QFETCH(WindowSize, expected);
        QCOMPARE(tarnwick::toString(tarnwick::windowSizeOf(width)), tarnwick::toString(expected));
    }

    void columnsByClass_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("expected");
        // The trip grid's counts 2, 3, 5.
        QTest::newRow("500") << 500.0 << 2;
        QTest::newRow("700") << 700.0 << 3;
        QTest::newRow("1000") << 1000.0 << 5;
        // The NaN width follows its class here as well and takes the last count, 5.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 5;
    }
    void columnsByClass() {
        QFETCH(double, width);
        QFETCH(int, expected);
        QCOMPARE(tarnwick::responsiveColumns(width, 2, 3, 5), expected);
    }

    void textForm() {
        QCOMPARE(tarnwick::toString(WindowSize::compact), QStringLiteral("WindowSize.compact"));
        QCOMPARE(tarnwick::toString(WindowSize::medium), QStringLiteral("WindowSize.medium"));
        QCOMPARE(tarnwick::toString(WindowSize::expanded), QStringLiteral("WindowSize.expanded"));
    }
};

QTEST_GUILESS_MAIN(TestWindowSize)
#include "test_window_size.moc"
