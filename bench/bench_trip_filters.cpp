// Rebuilding the trip list and filtering it by a venue and a species, as the trips screen does
// after every change of the log: 10,000 trips with 30,000 catches. Prints the time of one
// recomputation (the goal is well under one 16 ms frame) and, as a baseline measured in the same
// run, the time of reducing every date to its day alone. Then the search as the trips screen runs
// it on each keystroke over the whole list (goal under 4 ms), against formatting every day's
// date anew per keystroke, and the one-off cost of the search's texts after a list change.

#include "domain/trip_filters.h"
#include "domain/trip_with_catches.h"
#include "screens/fishing_trips_screen_model.h"
#include "utils/date_utils.h"
#include "widgets/journal_text.h"
#include "widgets/trip_card_list_model.h"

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

// Typing two queries letter by letter, as the search field hands them over.
QStringList keystrokes() {
    QStringList out;
    for (const QString& word : {QStringLiteral("lough derg"), QStringLiteral("sat, mar")})
        for (qsizetype n = 1; n <= word.size(); ++n) out << word.left(n);
    return out;
}

// The search as it was: every text lower-cased and every date formatted on each keystroke.
TripListPtr searchFormattingEveryDate(const TripListPtr& list, const QString& query) {
    const QString q = query.toLower();
    auto shown = std::make_shared<TripList>();
    for (const TripWithCatches& entry : *list) {
        const bool hit = (entry.trip()->venueName && entry.trip()->venueName->toLower().contains(q)) ||
                         std::any_of(entry.catches().begin(), entry.catches().end(),
                                     [&q](const CatchPtr& c) { return c->species && c->species->toLower().contains(q); }) ||
                         formatJournalDate(entry.trip()->date.toLocal(), DateForm::yMMMEd).toLower().contains(q);
        if (hit) shown->append(entry);
    }
    return shown;
}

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

    // The search over the whole list, as with no filter set.
    const TripListPtr list = buildTripList(trips, catches);
    const QStringList typed = keystrokes();
    std::vector<double> indexBuild, keystroke, oldKeystroke;
    qsizetype matches = 0;
    TripCardListModel grid;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const TripSearchIndex index(list);
        indexBuild.push_back(timer.nsecsElapsed() / 1e6);
        for (const QString& query : typed) {
            timer.restart();
            const TripListPtr shown = index.search(query);
            grid.setEntries(shown);
            keystroke.push_back(timer.nsecsElapsed() / 1e6);
            matches += shown->size();
        }
        for (const QString& query : typed) {
            timer.restart();
            const TripListPtr shown = searchFormattingEveryDate(list, query);
            grid.setEntries(shown);
            oldKeystroke.push_back(timer.nsecsElapsed() / 1e6);
            matches -= shown->size();
        }
    }
    if (matches != 0) {
        std::puts("the search and the baseline disagree");
        return 1;
    }
    std::printf("search keystroke       median %7.2f ms  (worst %.2f) over %lld keystrokes at %d trips (goal < 4 ms)\n",
                median(keystroke), *std::max_element(keystroke.begin(), keystroke.end()),
                static_cast<long long>(keystroke.size()), kTrips);
    std::printf("search texts, once per list change  median %7.2f ms\n", median(indexBuild));
    std::printf("baseline: every date formatted per keystroke  median %7.2f ms; keystroke / baseline = %.2f\n",
                median(oldKeystroke), median(keystroke) / median(oldKeystroke));
    return 0;
}
