// The venue state the venues screen and the venue page recompute after a change: the filtered
// My Venues list with a search text over 10,000 library venues and 30,000 catches, and the
// catches of one venue over the same 30,000 catches. Both run through the real holders in a root
// container over a library made in the run. Prints the median of a few recomputations against a
// goal of one 16 ms frame, with a plain walk over the same venues as a baseline.

#include "core/state/provider_container.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "support/fake_platform.h"
#include "support/run_task.h"
#include "venues/data/venue_database.h"
#include "venues/data/venues_dao.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/providers/venue_list_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarnwick;

namespace {

int kVenues = 10000;
int kCatches = 30000;
constexpr int kRounds = 15;

const QStringList kWords{"Lough", "River", "Upper", "Lower", "Black", "Glen", "Bally", "Kil", "Carrow", "Inish"};
const QStringList kRegions{"Clare", "Galway", "Mayo", "Cork", "Kerry", "Sligo", "Donegal", "Meath"};
const QStringList kSpecies{"Pike", "Perch", "Bream", "Roach", "Brown Trout", "Tench", "Rudd"};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A venue grid over Ireland (100 by 100, about 3 km apart), every tenth with an outline.
QList<Venue> makeVenues() {
    QList<Venue> venues;
    venues.reserve(kVenues);
    for (int i = 0; i < kVenues; ++i) {
        Venue v;
        v.id = QStringLiteral("venue-%1").arg(i);
        v.name = kWords[i % kWords.size()] + QLatin1Char(' ') + kWords[(i / 10) % kWords.size()] +
                 QStringLiteral("more %1").arg(i);
        v.type = VenueType(i % 5);
        v.region = kRegions[i % kRegions.size()];
        v.country = QStringLiteral("IE");
        v.latitude = 51.5 + (i / 100) * 0.03;
        v.longitude = -10.0 + (i % 100) * 0.045;
        v.fishSpecies = {kSpecies[i % kSpecies.size()], kSpecies[(i + 3) % kSpecies.size()]};
        v.ranking = i % 97;
        if (i % 10 == 0) {
            v.boundaryPoints = QList<GeoPoint>{{v.latitude - 0.01, v.longitude - 0.015},
                                               {v.latitude - 0.01, v.longitude + 0.015},
                                               {v.latitude + 0.01, v.longitude + 0.015},
                                               {v.latitude + 0.01, v.longitude - 0.015}};
        }
        venues.append(v);
    }
    return venues;
}

// Catches spread over the same area, a few days apart.
QList<CatchPtr> makeCatches() {
    QList<CatchPtr> catches;
    catches.reserve(kCatches);
    const DateTime start = DateTime::local(2015, 1, 1, 9);
    for (int i = 0; i < kCatches; ++i) {
        auto c = std::make_shared<Catch>();
        c->id = QStringLiteral("catch-%1").arg(i);
        c->title = QStringLiteral("Catch %1").arg(i);
        c->latitude = 51.5 + double((i * 7919) % 3000) / 1000.0;
        c->longitude = -10.0 + double((i * 104729) % 4500) / 1000.0;
        c->date = start.addSeconds(qint64(i) * 9000);
        c->species = kSpecies[i % kSpecies.size()];
        c->weightGrams = 500.0 + (i % 40) * 100.0;
        c->imagePaths = {QStringLiteral("photos/2015/01/%1.jpg").arg(i)};
        catches.append(c);
    }
    return catches;
}

template <class F>
double timeMs(F&& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Optional: <venues> <catches>.
    if (argc > 2) {
        kVenues = QString::fromLocal8Bit(argv[1]).toInt();
        kCatches = QString::fromLocal8Bit(argv[2]).toInt();
    }
    QTemporaryDir dir;
    const QString appFolder = dir.path() + QStringLiteral("/Tarnwick");
    QDir().mkpath(appFolder);
    {
        JournalDatabase journal(appFolder + QStringLiteral("/journal.db"));
        journal.catchesDao().upsertMany(makeCatches());
        auto venues = VenueDatabase::forPath(appFolder + QStringLiteral("/venue.db"));
        runTask(venues->venuesDao().upsertMany(makeVenues()));
        runTask(venues->close());
    }

    FakePlatform platform;
    platform.preferences->data().values.insert(QStringLiteral("library_root_path"), dir.path());
    ProviderContainer container;
    (void)container.read(settingsProvider);
    const bool loaded = QTest::qWaitFor(
        [&] {
            return container.read(settingsProvider)->isLoaded && container.read(venueListProvider)->size() == kVenues &&
                   container.read(catchProvider)->size() == kCatches;
        },
        120000);
    if (!loaded) {
        std::fprintf(stderr, "the library did not load\n");
        return 1;
    }
    const VenueList venues = container.read(venueListProvider);
    auto keepFiltered = container.listen(filteredVenuesProvider, [](const VenueList&, const VenueList&) {});

    // filteredVenuesProvider with a search text: each round a new text (a new value to compute).
    const QStringList texts{"lough", "glen bally", "kil", "upr", "carrow more", "inish mayo", "black", "river clare"};
    std::vector<double> filtered;
    qsizetype shown = 0;
    for (int r = 0; r < kRounds; ++r) {
        // The listener makes the new value be computed as the text is set: time both.
        const QString text = texts[r % texts.size()] + QString(r / texts.size(), QLatin1Char(' '));
        filtered.push_back(timeMs([&] {
            container.notifier(venueSearchQueryProvider).set(text);
            shown = container.read(filteredVenuesProvider)->size();
        }));
    }
    // Without a search: ranking order with the recent venues first (every venue's catches).
    container.notifier(venueSearchQueryProvider).set(QString());
    std::vector<double> unfiltered;
    for (int r = 0; r < 5; ++r) {
        unfiltered.push_back(timeMs([&] {
            container.notifier(venueShowHiddenProvider).set(r % 2 == 0);
            (void)container.read(filteredVenuesProvider);
        }));
    }

    // The baseline: one plain walk lower-casing every name, as any text search must at least do.
    std::vector<double> baseline;
    for (int r = 0; r < kRounds; ++r) {
        baseline.push_back(timeMs([&] {
            int hits = 0;
            for (const VenuePtr& v : *venues) hits += v->name.toLower().contains(QStringLiteral("lough")) ? 1 : 0;
            if (hits < 0) std::puts("");
        }));
    }

    // A catch change while My Venues is shown: the recently fished venues over every venue.
    std::vector<double> shownAfterCatchChange;
    for (int r = 0; r < 5; ++r) {
        const CatchPtr edited = container.read(catchProvider)->at(r);
        shownAfterCatchChange.push_back(timeMs([&] {
            container.notifier(catchProvider).updateCatchInState(edited);
            (void)container.read(filteredVenuesProvider);
        }));
    }
    keepFiltered.cancel();

    // venueCatchesProvider for one venue after each change of the catch list (a catch edited in place
    // publishes a new list: the index and the venue's catches are computed again).
    const VenuePtr one = venues->at(kVenues / 2 + 50);
    auto keepCatches = container.listen(venueCatchesProvider(one), [](const CatchList&, const CatchList&) {});
    std::vector<double> venueCatches;
    qsizetype found = 0;
    for (int r = 0; r < kRounds; ++r) {
        const CatchPtr edited = container.read(catchProvider)->at(r);
        venueCatches.push_back(timeMs([&] {
            container.notifier(catchProvider).updateCatchInState(edited);
            found = container.read(venueCatchesProvider(one))->size();
        }));
    }
    // The same venue's catches by walking every catch with the rule itself.
    std::vector<double> walk;
    const CatchList all = container.read(catchProvider);
    for (int r = 0; r < 5; ++r) {
        walk.push_back(timeMs([&] {
            int n = 0;
            for (const CatchPtr& c : *all) n += catchBelongsToVenue(*one, *c) ? 1 : 0;
            if (n < 0) std::puts("");
        }));
    }

    std::printf("Venue state over %d library venues and %d catches (median of %d):\n", kVenues, kCatches, kRounds);
    std::printf("  filteredVenuesProvider, search text: %7.2f ms  (%lld shown; goal < 16 ms)\n", median(filtered),
                static_cast<long long>(shown));
    std::printf("  filteredVenuesProvider, no search:   %7.2f ms  (recent venues over every venue's catches)\n",
                median(unfiltered));
    std::printf("  baseline, lower-casing every name:   %7.2f ms\n", median(baseline));
    std::printf("  filteredVenuesProvider after a catch change, no search: %7.2f ms\n", median(shownAfterCatchChange));
    std::printf("  venueCatchesProvider, one venue:     %7.2f ms  (%lld catches; goal < 16 ms)\n", median(venueCatches),
                static_cast<long long>(found));
    std::printf("  baseline, the rule over every catch: %7.2f ms\n", median(walk));
    return 0;
}
