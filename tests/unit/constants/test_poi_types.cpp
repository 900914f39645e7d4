/*
 * Checks the lookup that gives a place type its label, icon and colour, the fallback for types
 * outside the table, and three built-in lists of catch options. The lookup test is data-driven:
 * lookup_data fills the rows and QtTest runs lookup once for each. Expected values are written out
 * here instead of being read from the table, so changing an entry means changing it in both
 * places.
 */
#include "constants/catch_options.h"
#include "constants/poi_types.h"

#include <QtTest>

using namespace tarnwick;

class TestPoiTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookup_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        // Colours are written as 0xAARRGGBB, the form QColor::rgba gives back; the leading FF
        // means fully opaque.
        QTest::addColumn<uint>("color");
        QTest::newRow("fishing_spot") << "fishing_spot" << "Fishing Spot" << "phishing" << 0xFF4CAF50u;
        QTest::newRow("parking") << "parking" << "Parking" << "local_parking" << 0xFF607D8Bu;
        QTest::newRow("kayak_launch") << "kayak_launch" << "Kayak Launch" << "kayaking" << 0xFFFF9800u;
        QTest::newRow("boat_ramp") << "boat_ramp" << "Boat Ramp" << "directions_boat" << 0xFF3F51B5u;
        QTest::newRow("swim_area") << "swim_area" << "Swim Area" << "pool" << 0xFF00BCD4u;
        QTest::newRow("picnic_area") << "picnic_area" << "Picnic Area" << "deck" << 0xFF795548u;
        QTest::newRow("viewpoint") << "viewpoint" << "Viewpoint" << "landscape" << 0xFF009688u;
        QTest::newRow("toilet") << "toilet" << "Toilet" << "wc" << 0xFF9E9E9Eu;
        // From here on the keys are not in the table: the label repeats the key unchanged, and
        // icon and colour are shared. Matching is exact, so "Parking" gets "place" and not
        // "local_parking".
        QTest::newRow("case-sensitive: Parking is custom") << "Parking" << "Parking" << "place" << 0xFF673AB7u;
        QTest::newRow("custom tag") << "Jetty" << "Jetty" << "place" << 0xFF673AB7u;
        QTest::newRow("empty key") << "" << "" << "place" << 0xFF673AB7u;
    }
    void lookup() {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(uint, color);
        const PoiTypeInfo info = getPoiTypeInfo(type);
        QCOMPARE(info.type, type);
        QCOMPARE(info.label, label);
        QCOMPARE(info.icon, icon);
        QCOMPARE(info.color.rgba(), QRgb(color));
        const PoiTypeInfo again = getPoiTypeInfo(type);
        QCOMPARE(again.label, info.label);
        QCOMPARE(again.color, info.color);
    }

    void tableOrder() {
        QStringList keys;
        for (const PoiTypeInfo& info : poiTypes)
            keys << info.type;
        // Lists compare position by position, so a moved entry fails here just as a renamed one
        // does.
        QCOMPARE(keys, (QStringList{"fishing_spot", "parking", "kayak_launch", "boat_ramp", "swim_area", "picnic_area",
                                    "viewpoint", "toilet"}));
    }

    void catchOptions() {
        QCOMPARE(builtInMethods, (QStringList{"Bottom", "Feeder", "Float", "Fly", "Lure", "Spinning"}));
        QCOMPARE(builtInBaits, (QStringList{"Boilie", "Bread", "Maggot", "Spinner", "Sweetcorn", "Worm"}));
        QCOMPARE(builtInRigs, (QStringList{"Carolina rig", "Drop shot", "Hair rig", "Ledger", "Paternoster", "Waggler"}));
    }
};

QTEST_GUILESS_MAIN(TestPoiTypes)
#include "test_poi_types.moc"
