/*
 * Checks the plain functions behind the venue page: the map camera and overlay derived from a
 * venue's outline, type and position, and the removal and badge texts. The camera and overlay
 * tests are table-driven: each _data slot fills the rows that the slot of the same name fetches,
 * and venueWith() turns a row into a venue. No state passes between tests, and no window is
 * needed, hence the main without a GUI.
 */
#include "venues/screens/venue_profile_rules.h"

#include <QtTest>

#include <cmath>

using namespace tarnwick;

namespace {

// The fixed position 53.4, -9.3 differs from the centre of every outline in the camera rows, so a
// result shows whether the camera used the outline or fell back to the venue's own position.
Venue venueWith(std::optional<QList<GeoPoint>> outline, VenueType type = VenueType::lake) {
    Venue v;
    v.name = "Lough Corrib";
    v.type = type;
    v.latitude = 53.4;
    v.longitude = -9.3;
    v.boundaryPoints = std::move(outline);
    return v;
}

// A box of the given height (latitude) and width (longitude) with its south-west corner at 53, -9.
QList<GeoPoint> box(double height, double width) {
    return {{53.0, -9.0}, {53.0 + height, -9.0}, {53.0 + height, -9.0 + width}, {53.0, -9.0 + width}};
}

} // namespace

class TestVenueProfileRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void camera_data() {
        QTest::addColumn<std::optional<QList<GeoPoint>>>("outline");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("zoom");
        QTest::newRow("no boundary") << std::optional<QList<GeoPoint>>() << 53.4 << -9.3 << 13.0;
        // The midpoint of these two points would be 53.05, -9.05; expecting 53.4, -9.3 shows that
        // they are ignored.
        QTest::newRow("two points are none")
            << std::optional<QList<GeoPoint>>(QList<GeoPoint>{{53.0, -9.0}, {53.1, -9.1}}) << 53.4 << -9.3 << 13.0;
        // Three points pass the count, so the centre comes from the outline, but a span of 0 gives
        // no usable zoom and 13 is expected.
        QTest::newRow("identical points: span 0")
            << std::optional<QList<GeoPoint>>(QList<GeoPoint>{{53.2, -9.2}, {53.2, -9.2}, {53.2, -9.2}})
            << 53.2 << -9.2 << 13.0;
        // The larger span decides: 360 / 0.01 = 36000, and log2 of that is about 15.14. The centre
        // longitude is -9 + 0.0025 = -8.9975.
        QTest::newRow("0.01 high, 0.005 wide") << std::optional(box(0.01, 0.005)) << 53.005 << -8.9975
                                               << std::log2(36000.0);
        QTest::newRow("a span of 360 gives 1") << std::optional(box(10.0, 360.0)) << 58.0 << 171.0 << 1.0;
        // The centre is not wrapped to 180 degrees: -9 + 360 stays 351.
        QTest::newRow("wider than the world is clamped to 1") << std::optional(box(10.0, 720.0)) << 58.0 << 351.0 << 1.0;
        // 360 / 0.0001 has a log2 of about 21.8, so this row pins the upper limit of 18.
        QTest::newRow("a span of 0.0001 gives 18") << std::optional(box(0.0001, 0.0)) << 53.00005 << -9.0 << 18.0;
    }
    void camera() {
        QFETCH(std::optional<QList<GeoPoint>>, outline);
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        const VenueCamera camera = venueBoundsCamera(venueWith(outline));
        QCOMPARE(camera.centre.latitude, lat);
        QCOMPARE(camera.centre.longitude, lng);
        QVERIFY2(std::abs(camera.zoom - zoom) < 1e-9, qPrintable(QString::number(camera.zoom, 'g', 17)));
    }

    void overlay_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::newRow("lake without boundary: 500 m circle") << 0 << int(VenueType::lake) << int(VenueOverlay::Kind::circle);
        QTest::newRow("lake with two points: circle") << 2 << int(VenueType::lake) << int(VenueOverlay::Kind::circle);
        QTest::newRow("lake: polygon") << 5 << int(VenueType::lake) << int(VenueOverlay::Kind::polygon);
        QTest::newRow("reservoir: polygon") << 5 << int(VenueType::reservoir) << int(VenueOverlay::Kind::polygon);
        QTest::newRow("estuary: polygon") << 3 << int(VenueType::estuary) << int(VenueOverlay::Kind::polygon);
        QTest::newRow("river: line") << 5 << int(VenueType::river) << int(VenueOverlay::Kind::line);
        QTest::newRow("canal: line") << 5 << int(VenueType::canal) << int(VenueOverlay::Kind::line);
    }
    void overlay() {
        QFETCH(int, points);
        QFETCH(int, type);
        QFETCH(int, kind);
        QList<GeoPoint> outline;
        for (int i = 0; i < points; ++i) outline.append({53.0 + i * 0.01, -9.0 - i * 0.02});
        // Zero points become an absent outline, not an empty list.
        const VenueOverlay o = venueOverlay(
            venueWith(points ? std::optional(outline) : std::nullopt, static_cast<VenueType>(type)));
        QCOMPARE(int(o.kind), kind);
        if (o.kind == VenueOverlay::Kind::circle) {
            QCOMPARE(o.radiusMetres, 500.0);
            QCOMPARE(o.centre.latitude, 53.4);
            QCOMPARE(o.centre.longitude, -9.3);
        } else {
            QCOMPARE(o.points.size(), points);
            QCOMPARE(o.points.last().longitude, outline.last().longitude);
        }
    }

    void texts() {
        QCOMPARE(removeVenueText("Lough Mask"),
                 QString("This removes \"Lough Mask\" from your local catalog. It won't affect the shared version for other users."));
        Venue v = venueWith(std::nullopt);
        QCOMPARE(venueBadgeText(v), QString());
        v.visibility = VenueVisibility::shared;
        QCOMPARE(venueBadgeText(v), QString("Pending review"));
        v.isDownloaded = true;
        QCOMPARE(venueBadgeText(v), QString("Published"));
    }
};

QTEST_GUILESS_MAIN(TestVenueProfileRules)
#include "test_venue_profile_rules.moc"
