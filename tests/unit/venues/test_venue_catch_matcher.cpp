// The catch-by-catch answers of the venue matcher (recent venues, venues with catches, unmatched
// places) against the plain rules worked out afresh over the whole lists: randomised libraries
// with a fixed seed, put through the changes a journal sees (catches added, inserted, deleted,
// moved, redated, a reload, a changed venue list), with equal dates, repeated positions and
// catches on both sides of each whole-kilometre edge.
#include "venues/providers/venue_catch_matcher.h"

#include "domain/geo_rules.h"
#include "support/journal_builders.h"
#include "support/venue_fixtures.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace tarnwick;
using namespace tarnwick::testing;

Q_DECLARE_METATYPE(QList<tarnwick::CatchPtr>)
Q_DECLARE_METATYPE(QList<tarnwick::VenuePtr>)

namespace {

bool measurableForDistance(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0;
}

// Which catches belong to a venue: inside its boundary of 3 or more points, or at most 2 whole km
// from its centre (a distance that cannot be computed does not count).
bool belongs(const Venue& v, const Catch& c) {
    if (v.boundaryPoints && v.boundaryPoints->size() >= 3 && isPointInPolygon(*v.boundaryPoints, c.latitude, c.longitude))
        return true;
    if (!measurableForDistance(v.latitude, v.longitude) || !measurableForDistance(c.latitude, c.longitude)) return false;
    return distanceKm(GeoPoint{v.latitude, v.longitude}, GeoPoint{c.latitude, c.longitude}) <= 2.0;
}

QList<VenuePtr> plainRecent(const QList<VenuePtr>& venues, const QList<CatchPtr>& catches) {
    struct Fished {
        VenuePtr venue;
        DateTime latest;
    };
    QList<Fished> fished;
    for (const VenuePtr& v : venues) {
        std::optional<DateTime> latest;
        for (const CatchPtr& c : catches) {
            if (belongs(*v, *c) && (!latest || c->date.isAfter(*latest))) latest = c->date;
        }
        if (latest) fished.append({v, *latest});
    }
    std::stable_sort(fished.begin(), fished.end(), [](const Fished& a, const Fished& b) { return a.latest.isAfter(b.latest); });
    QList<VenuePtr> recent;
    for (qsizetype i = 0; i < fished.size() && i < 3; ++i) recent.append(fished.at(i).venue);
    return recent;
}

QBitArray plainWithCatches(const QList<VenuePtr>& venues, const QList<CatchPtr>& catches) {
    QBitArray has(venues.size());
    for (qsizetype i = 0; i < venues.size(); ++i) {
        for (const CatchPtr& c : catches) {
            if (belongs(*venues.at(i), *c)) {
                has.setBit(i);
                break;
            }
        }
    }
    return has;
}

QList<GeoPoint> plainUnmatched(const QList<VenuePtr>& venues, const QList<CatchPtr>& catches) {
    const QList<Venue> library = venueValues(venues);
    QList<GeoPoint> unmatched;
    for (const CatchPtr& c : catches) {
        if (findNearbyVenues(library, c->latitude, c->longitude).isEmpty()) unmatched.append(GeoPoint{c->latitude, c->longitude});
    }
    return clusterLocations(unmatched);
}

QString text(const QList<GeoPoint>& points) {
    QStringList parts;
    for (const GeoPoint& p : points) parts << QString::number(p.latitude, 'g', 17) + "," + QString::number(p.longitude, 'g', 17);
    return parts.join(" ");
}
QString text(const QList<VenuePtr>& venues) {
    QStringList parts;
    for (const VenuePtr& v : venues) parts << v->name;
    return parts.join(", ");
}

// The latitude north of `from` where distanceKm turns from `km` to km + 1, to a few millimetres.
double roundingEdge(const GeoPoint& from, double km) {
    double inside = 0.0, outside = 0.2;
    for (int i = 0; i < 60; ++i) {
        const double mid = (inside + outside) / 2;
        (distanceKm(from, GeoPoint{from.latitude + mid, from.longitude}) <= km ? inside : outside) = mid;
    }
    return from.latitude + inside;
}

class Fixture {
public:
    explicit Fixture(quint32 seed) : m_random(seed) {}

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QList<VenuePtr> venues(int count) {
        QList<VenuePtr> list;
        for (int i = 0; i < count; ++i) {
            const double lat = uniform(53.0, 53.5), lng = uniform(-8.0, -7.2);
            std::optional<QList<GeoPoint>> boundary;
            if (i % 4 == 0) {
                boundary = QList<GeoPoint>{{lat - 0.02, lng - 0.01}, {lat + 0.03, lng + 0.04}, {lat - 0.01, lng + 0.05}};
            } else if (i % 7 == 0) {
                boundary = QList<GeoPoint>{{lat, lng}, {lat + 0.05, lng}}; // two points: no boundary
            }
            list.append(makeVenuePtr(makeVenue(QString::number(i), QStringLiteral("Venue %1").arg(i), lat, lng, boundary)));
        }
        return list;
    }

    // A catch near a venue, near an earlier catch, on a rounding edge or anywhere; the dates come
    // from a few days so that equal latest dates are common.
    CatchPtr catchNear(const QList<VenuePtr>& venues, const QList<CatchPtr>& earlier) {
        const QString id = QStringLiteral("c%1").arg(++m_made);
        double lat = uniform(52.8, 53.7), lng = uniform(-8.3, -6.9);
        const int kind = pick(8);
        if (kind <= 1 && !venues.isEmpty()) {
            const Venue& v = *venues.at(pick(int(venues.size())));
            lat = v.latitude + uniform(-0.03, 0.03);
            lng = v.longitude + uniform(-0.05, 0.05);
        } else if (kind == 2 && !earlier.isEmpty()) {
            const Catch& c = *earlier.at(pick(int(earlier.size())));
            lat = c.latitude + (pick(3) == 0 ? 0.0 : uniform(-0.02, 0.02));
            lng = c.longitude + (pick(3) == 0 ? 0.0 : uniform(-0.02, 0.02));
        } else if (kind == 3 && !venues.isEmpty()) {
            const Venue& v = *venues.at(pick(int(venues.size())));
            const double edge = roundingEdge(GeoPoint{v.latitude, v.longitude}, pick(2) == 0 ? 10.0 : 2.0);
            lat = edge + (pick(2) == 0 ? 1e-7 : -1e-7);
            lng = v.longitude;
        } else if (kind == 4 && !earlier.isEmpty()) {
            const Catch& c = *earlier.at(pick(int(earlier.size())));
            lat = roundingEdge(GeoPoint{c.latitude, c.longitude}, 1.0) + (pick(2) == 0 ? 1e-7 : -1e-7);
            lng = c.longitude;
        }
        return CatchBuilder(id).at(lat, lng).on(DateTime::local(2024, 5, 1 + pick(6), 9 + pick(2)));
    }

private:
    std::mt19937 m_random;
    int m_made = 0;
};

} // namespace

class TestVenueCatchMatcher : public QObject {
    Q_OBJECT

    static void compareWithPlainRules(const VenueCatchMatcher& matcher, const QList<VenuePtr>& venues,
                                      const QList<CatchPtr>& catches, const QString& step) {
        const QByteArray where = step.toUtf8();
        QVERIFY2(text(*matcher.recentVenues()) == text(plainRecent(venues, catches)),
                 where + ": recent " + text(*matcher.recentVenues()).toUtf8() + " != " + text(plainRecent(venues, catches)).toUtf8());
        QVERIFY2(matcher.venuesWithCatches() == plainWithCatches(venues, catches), where + ": venues with catches");
        QVERIFY2(text(matcher.unmatchedPlaces()) == text(plainUnmatched(venues, catches)),
                 where + ": unmatched " + text(matcher.unmatchedPlaces()).toUtf8() + " != " +
                     text(plainUnmatched(venues, catches)).toUtf8());
    }

private slots:
    void matchesThePlainRulesThroughEveryChange_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("venueCount");
        QTest::addColumn<int>("catchCount");
        QTest::newRow("a few venues, many unmatched") << 7u << 4 << 60;
        QTest::newRow("a crowded library") << 11u << 30 << 70;
        QTest::newRow("no venue at all") << 23u << 0 << 50;
        QTest::newRow("mid-sized") << 2024u << 15 << 100;
    }
    void matchesThePlainRulesThroughEveryChange() {
        QFETCH(quint32, seed);
        QFETCH(int, venueCount);
        QFETCH(int, catchCount);
        Fixture fixture(seed);
        QList<VenuePtr> venues = fixture.venues(venueCount);
        QList<CatchPtr> catches;
        for (int i = 0; i < catchCount; ++i) catches.append(fixture.catchNear(venues, catches));

        VenueCatchMatcher matcher;
        const auto apply = [&](const QString& step) {
            matcher.update(std::make_shared<const QList<VenuePtr>>(venues), std::make_shared<const QList<CatchPtr>>(catches));
            compareWithPlainRules(matcher, venues, catches, step);
        };
        // The same venue list object throughout, so that only catch changes reach the matcher.
        auto venueList = std::make_shared<const QList<VenuePtr>>(venues);
        const auto applyCatches = [&](const QString& step) {
            matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(catches));
            compareWithPlainRules(matcher, venues, catches, step);
        };
        apply("first build");
        venueList = std::make_shared<const QList<VenuePtr>>(venues);
        applyCatches("new venue list object");

        for (int round = 0; round < 100; ++round) {
            const QString step = QStringLiteral("round %1").arg(round);
            const int change = fixture.pick(8);
            if (change == 0 || catches.isEmpty()) {
                catches.append(fixture.catchNear(venues, catches)); // as a sync adds them
            } else if (change == 1) {
                catches.insert(fixture.pick(int(catches.size()) + 1), fixture.catchNear(venues, catches));
            } else if (change == 2) {
                catches.removeAt(fixture.pick(int(catches.size())));
            } else if (change == 3) {
                // Moved: a new record of the same catch at another place.
                const int at = fixture.pick(int(catches.size()));
                Catch moved = *catches.at(at);
                const CatchPtr place = fixture.catchNear(venues, catches);
                moved.latitude = place->latitude;
                moved.longitude = place->longitude;
                catches[at] = std::make_shared<Catch>(moved);
            } else if (change == 4) {
                // Redated to the same time as another catch.
                const int at = fixture.pick(int(catches.size()));
                Catch redated = *catches.at(at);
                redated.date = catches.at(fixture.pick(int(catches.size())))->date;
                catches[at] = std::make_shared<Catch>(redated);
            } else if (change == 5 && catches.size() > 1) {
                catches.swapItemsAt(fixture.pick(int(catches.size())), fixture.pick(int(catches.size())));
            } else if (change == 6) {
                // Several at once, apart from each other.
                catches.removeFirst();
                catches.append(fixture.catchNear(venues, catches));
                catches.insert(int(catches.size()) / 2, fixture.catchNear(venues, catches));
            } else {
                // The first catch redated to the latest moment of all: it leads the recent venues.
                Catch first = *catches.first();
                first.date = DateTime::local(2024, 5, 6, 10);
                catches[0] = std::make_shared<Catch>(first);
            }
            applyCatches(step);
        }

        // A reload: every record new, same content.
        QList<CatchPtr> reloaded;
        for (const CatchPtr& c : catches) reloaded.append(std::make_shared<Catch>(*c));
        catches = reloaded;
        applyCatches("reload");
        // The venue list changes: one venue more, the first one gone.
        venues.append(fixture.venues(1));
        if (venues.size() > 1) venues.removeFirst();
        apply("venue list changed");
        venueList = std::make_shared<const QList<VenuePtr>>(venues);
        catches.append(fixture.catchNear(venues, catches));
        applyCatches("after the venue change");
        catches.clear();
        applyCatches("every catch deleted");
    }

    // Positions the distance rule cannot measure take the rule's own fallback (every distance to
    // them is 0), and many inserts at one place lay the order keys anew.
    void matchesThePlainRulesAtTheOddEdges_data() {
        QTest::addColumn<QList<VenuePtr>>("venues");
        QTest::addColumn<QList<CatchPtr>>("catches");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QList<VenuePtr> one{makeVenuePtr(makeVenue("a", "A", 53.2, -7.5))};
        const CatchPtr far1 = CatchBuilder("f1").at(53.0, -9.0);
        const CatchPtr far2 = CatchBuilder("f2").at(53.3, -9.4);
        const CatchPtr lost = CatchBuilder("nan").at(nan, -7.5);
        const CatchPtr beyond = CatchBuilder("beyond").at(53.2, 187.0);
        QTest::newRow("no position, no venue, first") << QList<VenuePtr>() << QList<CatchPtr>{lost, far1, far2};
        QTest::newRow("no position, no venue, last") << QList<VenuePtr>() << QList<CatchPtr>{far1, far2, lost};
        QTest::newRow("no position with a venue") << one << QList<CatchPtr>{far1, lost, far2};
        QTest::newRow("longitude past the date line") << one << QList<CatchPtr>{beyond, far1, CatchBuilder("b2").at(53.2, -173.0)};
        QTest::newRow("venue without a position") << QList<VenuePtr>{makeVenuePtr(makeVenue("n", "N", nan, -7.5))} << QList<CatchPtr>{far1, far2};
    }
    void matchesThePlainRulesAtTheOddEdges() {
        QFETCH(QList<VenuePtr>, venues);
        QFETCH(QList<CatchPtr>, catches);
        VenueCatchMatcher matcher;
        const auto venueList = std::make_shared<const QList<VenuePtr>>(venues);
        QList<CatchPtr> shown;
        // One by one, then all at once in reverse order, then deleted from the front.
        for (const CatchPtr& c : catches) {
            shown.append(c);
            matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(shown));
            compareWithPlainRules(matcher, venues, shown, QStringLiteral("added %1").arg(c->id));
        }
        std::reverse(shown.begin(), shown.end());
        matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(shown));
        compareWithPlainRules(matcher, venues, shown, QStringLiteral("reversed"));
        while (!shown.isEmpty()) {
            shown.removeFirst();
            matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(shown));
            compareWithPlainRules(matcher, venues, shown, QStringLiteral("deleted, %1 left").arg(shown.size()));
        }
    }

    void manyInsertsAtOnePlaceKeepTheOrder() {
        const auto venueList = std::make_shared<const QList<VenuePtr>>();
        QList<CatchPtr> catches{CatchBuilder("first").at(53.0, -8.0), CatchBuilder("last").at(53.5, -7.0)};
        VenueCatchMatcher matcher;
        matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(catches));
        // Always right after the first: the gap between two keys runs out and they are laid anew.
        for (int i = 0; i < 70; ++i) {
            catches.insert(1, CatchBuilder(QStringLiteral("in%1").arg(i)).at(53.0 + 0.02 * (i % 30), -8.0 + 0.015 * i));
            matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(catches));
        }
        compareWithPlainRules(matcher, {}, catches, QStringLiteral("after the inserts"));
    }

    void theRecentListStaysTheSameObjectWhileItsContentDoes() {
        const QList<VenuePtr> venues{makeVenuePtr(makeVenue("a", "A", 53.2, -7.5)), makeVenuePtr(makeVenue("b", "B", 53.4, -7.5))};
        const auto venueList = std::make_shared<const QList<VenuePtr>>(venues);
        QList<CatchPtr> catches{CatchBuilder("a1").at(53.2, -7.5).on(DateTime::local(2024, 5, 2, 9)),
                                CatchBuilder("b1").at(53.4, -7.5).on(DateTime::local(2024, 5, 1, 9))};
        VenueCatchMatcher matcher;
        matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(catches));
        const VenueList before = matcher.recentVenues();
        QCOMPARE(text(*before), QStringLiteral("A, B"));
        // An older catch at A and one far from both: the recent venues stay as they were.
        catches.append(CatchBuilder("a0").at(53.201, -7.5).on(DateTime::local(2024, 4, 1, 9)));
        catches.append(CatchBuilder("x").at(52.0, -9.0));
        matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(catches));
        QVERIFY(matcher.recentVenues() == before);
        // A newer catch at B puts B first: a new list.
        catches.append(CatchBuilder("b2").at(53.4, -7.5).on(DateTime::local(2024, 5, 3, 9)));
        matcher.update(venueList, std::make_shared<const QList<CatchPtr>>(catches));
        QCOMPARE(text(*matcher.recentVenues()), QStringLiteral("B, A"));
    }
};

QTEST_GUILESS_MAIN(TestVenueCatchMatcher)
#include "test_venue_catch_matcher.moc"
