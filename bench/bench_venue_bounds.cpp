// findInBounds over 50,000 venues for city-sized boxes, beside a full scan of the same rows with
// plain box tests, in one run. Prints both times and their ratio.
#include "support/run_task.h"
#include "support/venue_fixtures.h"
#include "venues/data/venue_database.h"
#include "venues/data/venues_dao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarnwick;

namespace {

constexpr int kVenues = 50000;
constexpr int kQueries = 200;
// The scans are slow; a tenth of the boxes gives a steady figure.
constexpr int kScanQueries = 20;
// About 11 km by 10 km at Irish latitudes: a city and its edge.
constexpr double kBoxLat = 0.1;
constexpr double kBoxLng = 0.15;

struct Box {
    double north, east, south, west;
};

bool overlaps(const VenueBox& b, const Box& q) {
    return b.maxLat >= q.south && b.minLat <= q.north && b.maxLng >= q.west && b.minLng <= q.east;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = VenueDatabase::forPath(dir.path() + QStringLiteral("/venue.db"));
    VenuesDao& dao = db->venuesDao();
    QRandomGenerator rng(20240307);

    // Venues over Ireland; a third with an outline of a few points within 2 km of the centre.
    QList<Venue> venues;
    venues.reserve(kVenues);
    for (int i = 0; i < kVenues; ++i) {
        const double lat = 51.4 + rng.generateDouble() * 4.0;
        const double lng = -10.5 + rng.generateDouble() * 5.0;
        std::optional<QList<GeoPoint>> boundary;
        if (i % 3 == 0) {
            QList<GeoPoint> points;
            for (int p = 0; p < 6; ++p)
                points.append({lat + (rng.generateDouble() - 0.5) * 0.036, lng + (rng.generateDouble() - 0.5) * 0.06});
            boundary = points;
        }
        venues.append(testing::makeVenue(QStringLiteral("venue-%1").arg(i), QStringLiteral("Venue %1").arg(i), lat, lng, boundary));
    }
    QElapsedTimer timer;
    timer.start();
    runTask(dao.upsertMany(venues));
    std::printf("stored %d venues in %lld ms\n", kVenues, static_cast<long long>(timer.elapsed()));

    QList<Box> boxes;
    for (int q = 0; q < kQueries; ++q) {
        const double south = 51.5 + rng.generateDouble() * 3.7;
        const double west = -10.3 + rng.generateDouble() * 4.6;
        boxes.append({south + kBoxLat, west + kBoxLng, south, west});
    }

    // Indexed: the R*Tree join.
    qint64 indexedHits = 0;
    qint64 indexedHitsScanned = 0; // over the boxes the scans test too
    timer.restart();
    for (int q = 0; q < kQueries; ++q) {
        const Box& b = boxes[q];
        const qsizetype hits = runTask(dao.findInBounds(b.north, b.east, b.south, b.west)).size();
        indexedHits += hits;
        if (q < kScanQueries) indexedHitsScanned += hits;
    }
    const qint64 indexedNs = timer.nsecsElapsed();

    // Full scan: every row read and converted, then its box tested.
    qint64 scanHits = 0;
    timer.restart();
    for (int q = 0; q < kScanQueries; ++q) {
        const Box& b = boxes[q];
        for (const Venue& v : runTask(dao.getAll())) scanHits += overlaps(bboxForVenue(v), b) ? 1 : 0;
    }
    const qint64 scanNs = timer.nsecsElapsed();

    // Box tests alone over rows already in memory (the floor of any scan).
    const QList<Venue> loaded = runTask(dao.getAll());
    qint64 memoryHits = 0;
    timer.restart();
    for (int q = 0; q < kScanQueries; ++q) {
        const Box& b = boxes[q];
        for (const Venue& v : loaded) memoryHits += overlaps(bboxForVenue(v), b) ? 1 : 0;
    }
    const qint64 memoryNs = timer.nsecsElapsed();

    const double indexedMs = indexedNs / 1e6 / kQueries;
    const double scanMs = scanNs / 1e6 / kScanQueries;
    const double memoryMs = memoryNs / 1e6 / kScanQueries;
    std::printf("%d city-sized boxes, %.1f venues found per box on average\n", kQueries, double(indexedHits) / kQueries);
    std::printf("findInBounds (R*Tree join):        %8.3f ms per query\n", indexedMs);
    std::printf("full scan of the rows + box tests:  %8.3f ms per query  (%.1fx the indexed time)\n", scanMs, scanMs / indexedMs);
    std::printf("box tests over rows held in memory: %8.3f ms per query  (%.1fx the indexed time)\n", memoryMs, memoryMs / indexedMs);
    // The index rounds boxes outward to 32-bit floats, so it may find a venue on an edge the
    // exact test misses; never fewer.
    std::printf("hits over the first %d boxes: indexed %lld, scan %lld, in memory %lld\n", kScanQueries,
                static_cast<long long>(indexedHitsScanned), static_cast<long long>(scanHits),
                static_cast<long long>(memoryHits));
    return indexedHitsScanned >= scanHits ? 0 : 1;
}
