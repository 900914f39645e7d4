/*
 * Checks the rules for distance, outlines, nearby venues and clusters on points laid out by
 * metres. The helper moved places a point at a known distance on the WGS84 ellipsoid, so each
 * expected result can be worked out from the metres in the test. distanceKm gives whole
 * kilometres, and that rounding decides which venues count as near and which of them tie. The
 * tests are pure calculation and share only the constant origin.
 */
#include "domain/geo_rules.h"

#include <GeographicLib/Geodesic.hpp>

#include <QtTest>

using namespace tarnwick;

namespace {

const GeoPoint kOrigin{53.4, -7.9};

// The point `metres` from `from` along the given bearing, on the same ellipsoid.
GeoPoint moved(const GeoPoint& from, double metres, double bearing = 45.0) {
    GeoPoint to;
    // Direct takes the bearing in degrees clockwise from north and writes the end point into its
    // last two arguments.
    GeographicLib::Geodesic::WGS84().Direct(from.latitude, from.longitude, bearing, metres, to.latitude, to.longitude);
    return to;
}

// The name doubles as the id, so results can be identified by name alone. Without an outline
// argument the venue has only its centre.
Venue venueAt(const QString& name, const GeoPoint& centre, std::optional<QList<GeoPoint>> outline = std::nullopt) {
    return Venue{.id = name, .name = name, .type = VenueType::lake, .region = "", .country = "IE",
                 .latitude = centre.latitude, .longitude = centre.longitude, .description = "", .fishSpecies = {},
                 .boundaryPoints = std::move(outline)};
}

} // namespace

class TestGeoRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows lie on both sides of a half kilometre: 0.499 km rounds to 0 and 0.501 km to 1. None
    // sits on the half itself, where a tiny floating-point error could tip the result either way.
    void distance_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("km");
        QTest::newRow("same place") << 0.0 << 0.0;
        QTest::newRow("499 m") << 499.0 << 0.0;
        QTest::newRow("501 m") << 501.0 << 1.0;
        QTest::newRow("1499 m") << 1499.0 << 1.0;
        QTest::newRow("1501 m") << 1501.0 << 2.0;
        QTest::newRow("10.4 km") << 10400.0 << 10.0;
        QTest::newRow("10.6 km") << 10600.0 << 11.0;
    }
    void distance() {
        QFETCH(double, metres);
        QFETCH(double, km);
        const GeoPoint other = moved(kOrigin, metres);
        QCOMPARE(distanceKm(kOrigin, other), km);
        // Swapping the two points must not change the distance.
        QCOMPARE(distanceKm(other, kOrigin), km);
    }

    void distanceEdges() {
        // Nearly antipodal points, where Vincenty's iteration fails, still give a distance.
        const double d = distanceKm(GeoPoint{0.0, 0.0}, GeoPoint{0.5, 179.7});
        // Half the way round the Earth is about 20,000 km, so the band only asks for a plausible
        // distance, not an exact one.
        QVERIFY(d > 19000.0 && d < 20100.0);
        // No finite distance comes out for a latitude beyond the pole: 0.
        QCOMPARE(distanceKm(GeoPoint{91.0, 0.0}, GeoPoint{0.0, 0.0}), 0.0);
        // A NaN carried through the calculation would not compare equal to 0, so this case needs
        // an answer of its own.
        QCOMPARE(distanceKm(GeoPoint{qQNaN(), 0.0}, GeoPoint{0.0, 0.0}), 0.0);
    }

    void pointInPolygon_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<bool>("inside");
        QTest::newRow("centre") << 0.5 << 0.5 << true;
        QTest::newRow("east of it") << 1.5 << 0.5 << false;
        QTest::newRow("beyond longitude") << 0.5 << 1.5 << false;
        QTest::newRow("west of it") << 0.5 << -0.5 << false;
    }
    void pointInPolygon() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(bool, inside);
        // Corners are latitude, then longitude. The first corner is not repeated at the end: the
        // edge from the last one back to it is implied.
        const QList<GeoPoint> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        QCOMPARE(isPointInPolygon(square, lat, lng), inside);
    }

    void pointInPolygonShapes() {
        QVERIFY(!isPointInPolygon({}, 0.5, 0.5));
        // A concave outline: the notch is outside.
        const QList<GeoPoint> u{{0, 0}, {0, 3}, {3, 3}, {3, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}};
        // The U has a base from latitude 0 to 1 and two arms up to latitude 3, at longitudes 0 to
        // 1 and 2 to 3. The three points lie in the base, in the notch and in the right arm; a
        // bounding box would accept all three.
        QVERIFY(isPointInPolygon(u, 0.5, 1.5));
        QVERIFY(!isPointInPolygon(u, 2.0, 1.5));
        QVERIFY(isPointInPolygon(u, 2.0, 2.5));
    }

    void nearbyVenues() {
        // A triangle with corners 300 m from the origin, which therefore lies inside it.
        const QList<GeoPoint> around{moved(kOrigin, 300, 0), moved(kOrigin, 300, 120), moved(kOrigin, 300, 240)};
        const QList<Venue> venues{
            venueAt("far", moved(kOrigin, 10600)),
            venueAt("ten", moved(kOrigin, 10400)),
            // Far centre, but its outline holds the position.
            venueAt("outline", moved(kOrigin, 50000), around),
            // Its two-point outline is ignored: the centre distance decides.
            venueAt("two points", moved(kOrigin, 3000), QList<GeoPoint>{around[0], around[1]}),
            venueAt("near", moved(kOrigin, 1200)),
        };
        const QList<NearbyVenue> nearby = findNearbyVenues(venues, kOrigin.latitude, kOrigin.longitude);
        QStringList names;
        QList<double> distances;
        for (const NearbyVenue& n : nearby) {
            names << n.venue.name;
            distances << n.distanceKm;
        }
        // Sorted by distance, not input order. The venue whose outline holds the position counts
        // as 0 km although its centre is 50 km off. 10.4 km rounds to 10 and stays; 10.6 km rounds
        // to 11 and is left out.
        QCOMPARE(names, (QStringList{"outline", "near", "two points", "ten"}));
        QCOMPARE(distances, (QList<double>{0.0, 1.0, 3.0, 10.0}));
        QVERIFY(findNearbyVenues({}, 0, 0).isEmpty());
    }

    void nearestVenueName() {
        const QList<Venue> venues{
            venueAt("a", moved(kOrigin, 3200, 10)),
            venueAt("b", moved(kOrigin, 2600, 200)), // also 3 whole km: the earlier one wins
            venueAt("c", moved(kOrigin, 4000, 90)),
        };
        // 3200 m and 2600 m both round to 3 km. Comparing unrounded distances would pick "b"
        // instead.
        QCOMPARE(findNearestVenueName(venues, kOrigin.latitude, kOrigin.longitude), std::optional<QString>("a"));
        // Here the nearest venue comes second in the list, so returning the first one in range
        // would fail.
        QCOMPARE(findNearestVenueName({venueAt("c", moved(kOrigin, 4000)), venueAt("d", moved(kOrigin, 1000))},
                                      kOrigin.latitude, kOrigin.longitude),
                 std::optional<QString>("d"));
        // Outlines play no part, and 10.6 km is too far.
        const QList<GeoPoint> around{moved(kOrigin, 300, 0), moved(kOrigin, 300, 120), moved(kOrigin, 300, 240)};
        QVERIFY(!findNearestVenueName({venueAt("x", moved(kOrigin, 10600), around)}, kOrigin.latitude, kOrigin.longitude));
        QVERIFY(!findNearestVenueName({}, kOrigin.latitude, kOrigin.longitude));
    }

    void clusters_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("centres");
        QTest::newRow("1.2 km apart") << 1200.0 << 1;
        QTest::newRow("1.6 km apart") << 1600.0 << 2;
    }
    void clusters() {
        QFETCH(double, metres);
        QFETCH(int, centres);
        const GeoPoint second = moved(kOrigin, metres);
        const QList<GeoPoint> result = clusterLocations({kOrigin, second});
        QCOMPARE(result.size(), centres);
        // The centre is the first point itself, not an average: when the 1.2 km pair merges, a
        // mean would shift this latitude.
        QCOMPARE(result.first().latitude, kOrigin.latitude);
    }

    void clustersKeepInputOrder() {
        const GeoPoint east = moved(kOrigin, 5000, 90);
        // The third point is 800 m from east and the fourth 900 m from the origin, so each joins
        // an existing centre. The centres come out in the order they first appeared, east before
        // the origin.
        const QList<GeoPoint> result = clusterLocations({east, kOrigin, moved(east, 800), moved(kOrigin, 900)});
        QCOMPARE(result.size(), 2);
        QCOMPARE(result[0].longitude, east.longitude);
        QCOMPARE(result[1].longitude, kOrigin.longitude);
        QVERIFY(clusterLocations({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGeoRules)
#include "test_geo_rules.moc"
