/*
 * Checks the arithmetic behind the map: projection and tile addresses, fitting a camera to a box,
 * and grouping, spreading and outlining markers. The tests call free functions with fixed input
 * and share no state, so they can run in any order and need no application object. Expected
 * results come from worked numbers, from round trips that must return to their start, or from a
 * slow reference computed in the test. Results in floating point are mostly compared within a
 * small tolerance.
 */
#include "map/marker_clustering.h"
#include "map/mercator.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarnwick::map;

// Lets fits_data() use the type as a table column. The macro must stand outside any namespace,
// hence the full name.
Q_DECLARE_METATYPE(tarnwick::map::LatLngBounds)

namespace {
// Stands for "no limit" where fitCamera() takes a minimum or maximum zoom.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

class TestMapMaths : public QObject {
    Q_OBJECT
private slots:
    void tileAddresses_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("mapZoom");
        QTest::addColumn<QString>("path");
        // The level drawn is the nearest whole zoom, never above 19.
        QTest::newRow("7/62/41") << 53.3 << -4.0 << 7.0 << "/api/tiles/7/62/41.png";
        QTest::newRow("7.4 draws 7") << 53.3 << -4.0 << 7.4 << "/api/tiles/7/62/41.png";
        QTest::newRow("origin corner") << 85.0 << -180.0 << 0.0 << "/api/tiles/0/0/0.png";
        // A zoom below zero is held at level 0, where a single tile covers the world.
        QTest::newRow("below zero") << 0.0 << 0.0 << -0.5 << "/api/tiles/0/0/0.png";
        // The column is (-7 + 180) / 360 * 2^19 = 251949.5, cut to 251949. The rows below keep
        // this address because the level stops at 19.
        QTest::newRow("19") << 53.0 << -7.0 << 19.0 << "/api/tiles/19/251949/170787.png";
        QTest::newRow("19.6 stays 19") << 53.0 << -7.0 << 19.6 << "/api/tiles/19/251949/170787.png";
        QTest::newRow("20 stays 19") << 53.0 << -7.0 << 20.0 << "/api/tiles/19/251949/170787.png";
        QTest::newRow("21 stays 19") << 53.0 << -7.0 << 21.0 << "/api/tiles/19/251949/170787.png";
        // The column is (151.2 + 180) / 360 * 1024 = 942.08, cut to 942. Rows count from the
        // north, so a southern place lies beyond 512.
        QTest::newRow("south-east") << -33.9 << 151.2 << 10.0 << "/api/tiles/10/942/614.png";
    }
    void tileAddresses() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, mapZoom);
        QFETCH(QString, path);
        const TileId t = tileOf({latitude, longitude}, tileZoomFor(mapZoom, 0, 19));
        QCOMPARE(tileUrl(QStringLiteral("/api/tiles/{z}/{x}/{y}.png"), t), path);
    }

    void projectionRoundTrips() {
        // Both hemispheres, the origin, and a point close to the latitude limit and the
        // antimeridian. The zoom of 11.3 shows that nothing depends on whole levels.
        for (const LatLng p : {LatLng{53.35, -7.5}, LatLng{-41.3, 174.8}, LatLng{0, 0}, LatLng{84.9, 179.9}}) {
            const LatLng back = unproject(project(p, 11.3), 11.3);
            QVERIFY(std::abs(back.latitude - p.latitude) < 1e-9);
            QVERIFY(std::abs(back.longitude - p.longitude) < 1e-9);
        }
        // The rotation of 33 degrees makes the round trip cover turning and turning back as well.
        const Camera cam{{53.35, -7.5}, 9.25, 33};
        const QSizeF view(640, 480);
        const QPointF s = toScreen(cam, view, {53.1, -7.9});
        const LatLng back = fromScreen(cam, view, s);
        QVERIFY(std::abs(back.latitude - 53.1) < 1e-9 && std::abs(back.longitude + 7.9) < 1e-9);
        // The camera's centre lands in the middle of the view whatever the zoom or rotation: 640 /
        // 2 and 480 / 2.
        QCOMPARE(toScreen(cam, view, cam.center), QPointF(320, 240));
    }

    void fits_data() {
        QTest::addColumn<LatLngBounds>("bounds");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("minZoom");
        QTest::addColumn<double>("maxZoom");
        QTest::addColumn<double>("zoom");
        const LatLngBounds point{53.3, -7.5, 53.3, -7.5};
        // Zero size, or no room left inside the padding: capped at the layer's maximum (20).
        QTest::newRow("one point") << point << 24.0 << kNaN << kNaN << 20.0;
        QTest::newRow("one point, max 17") << point << 50.0 << kNaN << 17.0 << 17.0;
        // 400 pixels on both sides of a 512-pixel view leave 512 - 800 = -288, so no zoom can be
        // derived from the room left.
        QTest::newRow("padding wider than view") << LatLngBounds{52, -9, 54, -6} << 400.0 << kNaN << kNaN << 20.0;
        QTest::newRow("padding wider, max 13") << LatLngBounds{52, -9, 54, -6} << 400.0 << kNaN << 13.0 << 13.0;
        // 340 degrees take about 242 pixels at zoom 0, so 512 pixels alone would give about zoom
        // 1.08. The minimum of 2 wins even though the box then overflows the view.
        QTest::newRow("min zoom raises") << LatLngBounds{-60, -170, 70, 170} << 0.0 << 2.0 << kNaN << 2.0;
        // A whole-world box in a 512-pixel square fits at zoom 1.
        QTest::newRow("world") << LatLngBounds{-kMaxLatitude, -180, kMaxLatitude, 180} << 0.0 << kNaN << kNaN << 1.0;
    }
    void fits() {
        QFETCH(LatLngBounds, bounds);
        QFETCH(double, padding);
        QFETCH(double, minZoom);
        QFETCH(double, maxZoom);
        QFETCH(double, zoom);
        const Camera c = fitCamera(bounds, QSizeF(512, 512), Padding::all(padding), 0, minZoom, maxZoom, 20.0);
        // The centre is checked too: a box without size or a view without room must not leak an
        // infinity or NaN into the camera.
        QVERIFY(std::isfinite(c.zoom) && std::isfinite(c.center.latitude) && std::isfinite(c.center.longitude));
        QVERIFY2(std::abs(c.zoom - zoom) < 1e-9, qPrintable(QString::number(c.zoom)));
    }

    void fitHoldsTheBoxInsideThePadding() {
        const LatLngBounds box{52.0, -9.0, 54.0, -6.0};
        const QSizeF view(800, 600);
        for (double rotation : {0.0, 30.0}) {
            // The padding is left 40, top 10, right 10, bottom 10. The uneven left side shows
            // whether the box is centred in the padded area or in the whole view.
            const Camera c = fitCamera(box, view, Padding{40, 10, 10, 10}, rotation, kNaN, kNaN, 20.0);
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            // All four corners are projected because under rotation any of them can be the
            // outermost on an axis.
            for (const LatLng p : {LatLng{52, -9}, LatLng{52, -6}, LatLng{54, -9}, LatLng{54, -6}}) {
                const QPointF s = toScreen(c, view, p);
                minX = std::min(minX, s.x());
                maxX = std::max(maxX, s.x());
                minY = std::min(minY, s.y());
                maxY = std::max(maxY, s.y());
            }
            // In an 800x600 view the right limit is 800 - 10 = 790 and the lower one 600 - 10 =
            // 590.
            QVERIFY(minX >= 40 - 1e-6 && maxX <= 790 + 1e-6 && minY >= 10 - 1e-6 && maxY <= 590 + 1e-6);
            // Tight on one axis.
            QVERIFY(std::abs(minX - 40) < 1e-6 || std::abs(minY - 10) < 1e-6);
        }
    }

    void visibleBoundsHoldTheRotatedCorners() {
        const QSizeF view(400, 200);
        const Camera flat{{53.35, -7.5}, 8, 0};
        const LatLngBounds b0 = visibleBounds(flat, view);
        // Without rotation the top left of the screen is the north-west corner of the bounds.
        QVERIFY(std::abs(b0.west - fromScreen(flat, view, {0, 0}).longitude) < 1e-9);
        QVERIFY(std::abs(b0.north - fromScreen(flat, view, {0, 0}).latitude) < 1e-9);
        Camera turned = flat;
        turned.rotation = 90;
        const LatLngBounds b90 = visibleBounds(turned, view);
        // Turned a quarter, the wide view stands on its side: taller box, narrower in longitude.
        QVERIFY(b90.north - b90.south > b0.north - b0.south);
        QVERIFY(b90.east - b90.west < b0.east - b0.west);
        for (const QPointF corner : {QPointF(0, 0), QPointF(400, 0), QPointF(0, 200), QPointF(400, 200)}) {
            const LatLng p = fromScreen(turned, view, corner);
            QVERIFY(p.latitude >= b90.south - 1e-12 && p.latitude <= b90.north + 1e-12);
            QVERIFY(p.longitude >= b90.west - 1e-12 && p.longitude <= b90.east + 1e-12);
        }
        // At 45 degrees the 400x200 view spans (400 + 200) * 0.707, about 424 pixels from north to
        // south, against 200 when flat.
        Camera diagonal = flat;
        diagonal.rotation = 45;
        const LatLngBounds b45 = visibleBounds(diagonal, view);
        QVERIFY(b45.north - b45.south > b0.north - b0.south);
    }

    void circleRadius() {
        // 156543.034 m per pixel at zoom 0 on the equator; halved per level; times cos(latitude).
        QVERIFY(std::abs(metresToPixels(156543.034, 0, 0) - 1.0) < 1e-12);
        // Ten levels make 2^10 = 1024, so 1000 m is about 6.54 pixels here.
        QVERIFY(std::abs(metresToPixels(1000, 0, 10) - 1000 * 1024 / 156543.034) < 1e-9);
        // cos(60°) is 0.5, so the same distance covers twice as many pixels as on the equator.
        QVERIFY(std::abs(metresToPixels(1000, 60, 10) - 2 * metresToPixels(1000, 0, 10)) < 1e-9);
    }

    void clustering() {
        // Zoom 10: 0.1° of longitude is about 73 px; the first three lie within 60 px of the first.
        const std::vector<LatLng> markers{{53.0, -7.0}, {53.0, -7.05}, {53.02, -7.0}, {53.0, -6.9}, {53.0, -6.86}, {55, -7}};
        const auto clusters = clusterMarkers(markers, 10, 60);
        QCOMPARE(clusters.size(), size_t(3));
        QCOMPARE(clusters[0].members, (std::vector<int>{0, 1, 2}));
        // Greedy in list order: marker 3 is 73 px from 0 and starts its own cluster with 4.
        QCOMPARE(clusters[1].members, (std::vector<int>{3, 4}));
        QCOMPARE(clusters[2].members, (std::vector<int>{5}));
        // A marker on its own keeps its exact position as the cluster's centre, with no rounding
        // through the projection.
        QCOMPARE(clusters[2].center, markers[5]);
        QCOMPARE(clusters[0].bounds, (LatLngBounds{53.0, -7.05, 53.02, -7.0}));
        // Close enough in, everything stands alone.
        QCOMPARE(clusterMarkers(markers, 16, 60).size(), markers.size());
    }

    // The grid must find exactly what comparing every pair finds, across cell edges, at the
    // antimeridian and with duplicates, at coarse and fine zooms.
    void clusteringMatchesThePlainGreedyRule() {
        // A fixed seed gives the same markers on every run, so a failure can be repeated.
        QRandomGenerator rng(7);
        std::vector<LatLng> markers;
        for (int i = 0; i < 1500; ++i)
            markers.push_back({53 + rng.generateDouble() * 1.5, -9 + rng.generateDouble() * 3});
        // Longitudes run from 179.995 to 180.005, on both sides of the antimeridian.
        for (int i = 0; i < 40; ++i) markers.push_back({-10 + rng.generateDouble() * 0.01, 179.995 + rng.generateDouble() * 0.01});
        // With the original this makes three markers at one place; all three must turn up as
        // members, at distance zero.
        markers.push_back(markers[3]);
        markers.push_back(markers[3]);
        // Computed once and given to both sides, so only the grouping is compared. Each level just
        // scales these positions by 2^zoom.
        const std::vector<QPointF> world0 = worldPixelsAtZoom0(markers);
        for (int zoom : {2, 7, 10, 13, 17}) {
            const double scale = std::exp2(zoom);
            std::vector<std::vector<int>> expected;
            std::vector<char> taken(markers.size(), 0);
            for (size_t i = 0; i < markers.size(); ++i) {
                if (taken[i]) continue;
                std::vector<int> members;
                // Starting at i is enough because every earlier marker is already taken. It also
                // makes marker i, at distance zero, the first member of its own cluster.
                for (size_t j = i; j < markers.size(); ++j) {
                    const QPointF d = (world0[j] - world0[i]) * scale;
                    // Squared distances avoid a root, and a marker at exactly 60 pixels still
                    // belongs.
                    if (!taken[j] && d.x() * d.x() + d.y() * d.y() <= 60.0 * 60.0) {
                        taken[j] = 1;
                        members.push_back(int(j));
                    }
                }
                expected.push_back(members);
            }
            const auto clusters = clusterMarkers(markers, world0, zoom, 60);
            // Must come before the loop: a mismatch ends the test here, so expected[c] is never
            // read past its end.
            QCOMPARE(clusters.size(), expected.size());
            for (size_t c = 0; c < clusters.size(); ++c) QCOMPARE(clusters[c].members, expected[c]);
        }
    }

    void spreading() {
        // Eight markers sit on one circle with the given radius, while twelve are laid out as a
        // spiral.
        const auto circle = spreadOffsets(8, 40);
        QCOMPARE(circle.size(), size_t(8));
        for (const QPointF& p : circle) QVERIFY(std::abs(std::hypot(p.x(), p.y()) - 40) < 1e-9);
        const auto spiral = spreadOffsets(12, 40);
        QCOMPARE(spiral.size(), size_t(12));
        // A spiral: each further out than the one before, and no two on top of each other.
        for (size_t i = 1; i < spiral.size(); ++i) {
            // Strictly growing distance from the centre also means that no two offsets can
            // coincide, neighbours or not.
            QVERIFY(std::hypot(spiral[i].x(), spiral[i].y()) > std::hypot(spiral[i - 1].x(), spiral[i - 1].y()));
            QVERIFY(QLineF(spiral[i], spiral[i - 1]).length() > 15);
        }
    }

    void hull() {
        // The corners of a unit square, a point inside it and a repeated corner. The inner point
        // must be dropped and the repeat counted once, leaving four.
        const auto h = convexHull({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}, {0, 0}});
        QCOMPARE(h.size(), size_t(4));
        QVERIFY(std::find(h.begin(), h.end(), LatLng{0.5, 0.5}) == h.end());
    }
};

QTEST_APPLESS_MAIN(TestMapMaths)
#include "test_map_maths.moc"
