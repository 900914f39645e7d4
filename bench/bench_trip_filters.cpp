// Rebuilding the trip list and filtering it by a venue and a species, as the trips screen does
// after every change of the log: 10,000 trips with 30,000 catches. Prints the time of one
// recomputation (the goal is well under one 16 ms frame) and, as a baseline measured in the same
// run, the time of reducing every date to its day alone.

#include "domain/trip_filters.h"
#include "domain/trip_with_catches.h"
#include "utils/date_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int kTrips = 10000;
constexpr int kCatchesPerTrip = 3;
constexpr int kRounds = 15;

const QStringList kVenues{"Lough A", "Lough Derg", "River Suck", "Ballyquirke", "Lough Ree", "Grand Canal",
                          "River Shannon", "Lough Corrib"};
const QStringList kSpecies{"Pike", "Perch", "Bream", "Roach", "Rudd", "Tench", "Trout", "Zander", "Carp", "Eel"};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    // One trip per day going back from 2025-01-01, three catches during the day, the catches in
    // import order (oldest first) like the holders keep them.
    QList<FishingTripPtr> trips;
    QList<CatchPtr> catches;
    trips.reserve(kTrips);
    catches.reserve(kTrips * kCatchesPerTrip);
    const DateTime start = DateTime::local(2025, 1, 1);
    for (int i = kTrips - 1; i >= 0; --i) {
        auto trip = std::make_shared<FishingTrip>();
        trip->id = QStringLiteral("trip-%1").arg(i);
        trip->date = start.addDays(-i);
        trip->venueName = kVenues[i % kVenues.size()];
        trips.append(trip);
        for (int k = 0; k < kCatchesPerTrip; ++k) {
            auto c = std::make_shared<Catch>();
            c->id = QStringLiteral("catch-%1-%2").arg(i).arg(k);
            c->date = trip->date.addSeconds(6 * 3600 + k * 2700);
            c->species = kSpecies[(i + k) % kSpecies.size()];
            c->method = QStringLiteral("Lure");
            catches.append(c);
        }
    }

    TripFilters filters;
    filters.venueName = QStringLiteral("Lough Derg");
    filters.species = QStringLiteral("Pike");

    std::vector<double> build, filter, total, baseline;
    qsizetype kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const TripListPtr list = buildTripList(trips, catches);
        const double built = timer.nsecsElapsed() / 1e6;
        const TripListPtr filtered = filterTrips(list, filters);
        const double done = timer.nsecsElapsed() / 1e6;
        build.push_back(built);
        filter.push_back(done - built);
        total.push_back(done);
        kept = filtered->size();

        timer.restart();
        qint64 sink = 0;
        for (const CatchPtr& c : catches) sink += normalizeDate(c->date).microsecondsSinceEpoch();
        for (const FishingTripPtr& t : trips) sink += normalizeDate(t->date).microsecondsSinceEpoch();
        baseline.push_back(timer.nsecsElapsed() / 1e6);
        if (sink == 42) std::puts("");
    }

    std::printf("%d trips, %lld catches, %d rounds; %lld entries pass venue \"Lough Derg\" and species \"Pike\"\n",
                kTrips, static_cast<long long>(catches.size()), kRounds, static_cast<long long>(kept));
    std::printf("buildTripList          median %7.2f ms  (best %.2f)\n", median(build), *std::min_element(build.begin(), build.end()));
    std::printf("filterTrips            median %7.2f ms  (best %.2f)\n", median(filter), *std::min_element(filter.begin(), filter.end()));
    std::printf("per recomputation      median %7.2f ms  (best %.2f), %.0f%% of a 16 ms frame\n", median(total),
                *std::min_element(total.begin(), total.end()), median(total) / 16.0 * 100.0);
    std::printf("baseline: every date to its day  median %7.2f ms; recomputation / baseline = %.2f\n", median(baseline),
                median(total) / median(baseline));
    return 0;
}
