// The venue state the venues screen and the venue page recompute after a change: the filtered
// My Venues list with a search text over 10,000 library venues and 30,000 catches, and the
// catches of one venue over the same 30,000 catches. Both run through the real holders in a root
// container over a library made in the run. Prints the median of a few recomputations against a
// goal of one 16 ms frame, with a plain walk over the same venues as a baseline.
//
// Then, for that library and for one of 100 venues with 30,000 catches at 200 spots, the cost of
// catch changes while the Venues screen's holders (filtered venues, unmatched places) are
// watched: one catch edited (goal under 16 ms), and 1,000 catches added one at a time the way the
// folder sync adds them (saved, then published), against the same adds with nothing watched
// (goal within 1.2 times).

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
#include "venues/providers/venue_sharing_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>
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

// 100 venues and 30,000 catches at 200 spots (a few hundred metres across), most of them far
// from every venue: the unmatched places hold thousands of catches in a couple of hundred clusters.
QList<Venue> makeSpotVenues() {
    QList<Venue> venues;
    for (int i = 0; i < 100; ++i) {
        Venue v;
        v.id = QStringLiteral("spot-venue-%1").arg(i);
        v.name = QStringLiteral("Spot venue %1").arg(i);
        v.type = VenueType(i % 5);
        v.region = kRegions[i % kRegions.size()];
        v.country = QStringLiteral("IE");
        v.latitude = 51.5 + double((i * 37) % 100) * 0.03;
        v.longitude = -10.0 + double((i * 61) % 100) * 0.045;
        v.ranking = i;
        venues.append(v);
    }
    return venues;
}

GeoPoint spot(qint64 i) {
    return GeoPoint{51.5 + double((i * 7919) % 200) * 0.015, -10.0 + double((i * 104729) % 200) * 0.0225};
}

QList<CatchPtr> makeSpotCatches() {
    QList<CatchPtr> catches;
    const DateTime start = DateTime::local(2015, 1, 1, 9);
    for (int i = 0; i < 30000; ++i) {
        auto c = std::make_shared<Catch>();
        c->id = QStringLiteral("spot-catch-%1").arg(i);
        c->title = QStringLiteral("Catch %1").arg(i);
        const GeoPoint at = spot(i % 200);
        c->latitude = at.latitude + double(i % 7) * 0.0004;
        c->longitude = at.longitude + double(i % 11) * 0.0004;
        c->date = start.addSeconds(qint64(i) * 9000);
        c->species = kSpecies[i % kSpecies.size()];
        c->imagePaths = {QStringLiteral("photos/spots/%1.jpg").arg(i)};
        catches.append(c);
    }
    return catches;
}

void makeLibrary(const QString& root, const QList<Venue>& venues, const QList<CatchPtr>& catches) {
    const QString appFolder = root + QStringLiteral("/Tarnwick");
    QDir().mkpath(appFolder);
    JournalDatabase journal(appFolder + QStringLiteral("/journal.db"));
    journal.catchesDao().upsertMany(catches);
    auto store = VenueDatabase::forPath(appFolder + QStringLiteral("/venue.db"));
    runTask(store->venuesDao().upsertMany(venues));
    runTask(store->close());
}

bool waitForLibrary(ProviderContainer& container, qsizetype venues, qsizetype catches) {
    return QTest::qWaitFor(
        [&] {
            return container.read(settingsProvider)->isLoaded && container.read(venueListProvider)->size() == venues &&
                   container.read(catchProvider)->size() == catches;
        },
        120000);
}

// The Venues screen's holders, watched as its view-model watches them.
struct ScreenWatch {
    explicit ScreenWatch(ProviderContainer& container)
        : filtered(container.listen(filteredVenuesProvider, [](const VenueList&, const VenueList&) {})),
          places(container.listen(unmatchedCatchLocationsProvider,
                                  [](const QList<GeoPoint>&, const QList<GeoPoint>&) {})) {}
    Subscription filtered;
    Subscription places;
};

// One catch after another edited in place (moved a few metres), from all over the list.
void catchChanges(ProviderContainer& container, const char* shape) {
    ScreenWatch watch(container);
    std::vector<double> times;
    qsizetype places = 0;
    for (int r = 0; r < kRounds; ++r) {
        const CatchList all = container.read(catchProvider);
        auto moved = std::make_shared<Catch>(*all->at((qsizetype(r) * 1997) % all->size()));
        moved->latitude += 0.0001;
        times.push_back(timeMs([&] {
            container.notifier(catchProvider).updateCatchInState(moved);
            (void)container.read(filteredVenuesProvider);
            places = container.read(unmatchedCatchLocationsProvider).size();
        }));
    }
    std::printf("  %s: a catch change, Venues screen watched: %7.3f ms median, %7.3f ms worst  (%lld unmatched "
                "places; goal < 16 ms)\n",
                shape, median(times), *std::max_element(times.begin(), times.end()), static_cast<long long>(places));
}

// 1,000 new catches saved and published one at a time, as the folder sync adds them, in blocks
// of 100 taken in turn with and without the screen's holders watched.
void syncAdds(ProviderContainer& container, const char* shape, int& made) {
    double watched = 0.0, plain = 0.0;
    DateTime date = DateTime::local(2030, 1, 1, 9);
    for (int block = 0; block < 20; ++block) {
        std::optional<ScreenWatch> watch;
        if (block % 2 == 1) {
            watch.emplace(container);
        }
        const double ms = timeMs([&] {
            for (int i = 0; i < 100; ++i) {
                auto c = std::make_shared<Catch>();
                c->id = QStringLiteral("synced-%1").arg(++made);
                c->title = c->id;
                const GeoPoint at = spot(made * 13);
                c->latitude = at.latitude + double(made % 5) * 0.001;
                c->longitude = at.longitude;
                date = date.addSeconds(600);
                c->date = date;
                c->imagePaths = {QStringLiteral("photos/synced/%1.jpg").arg(made)};
                runTask(container.notifier(catchProvider).addCatch(c));
            }
        });
        (watch ? watched : plain) += ms;
    }
    std::printf("  %s: 1,000 catches added as the sync adds them: %8.1f ms watched, %8.1f ms not watched: "
                "%.2fx  (goal <= 1.2x)\n",
                shape, watched, plain, watched / plain);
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
    makeLibrary(dir.path(), makeVenues(), makeCatches());
    QTemporaryDir spotsDir;
    makeLibrary(spotsDir.path(), makeSpotVenues(), makeSpotCatches());

    FakePlatform platform;
    platform.preferences->data().values.insert(QStringLiteral("library_root_path"), dir.path());
    ProviderContainer container;
    (void)container.read(settingsProvider);
    if (!waitForLibrary(container, kVenues, kCatches)) {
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
    keepCatches.cancel();

    std::printf("Catch changes with the Venues screen's holders watched:\n");
    int made = 0;
    const char* gridShape = "10,000 venues, 30,000 catches";
    catchChanges(container, gridShape);
    syncAdds(container, gridShape, made);
    // The other library: the settings move to its folder and every holder reloads.
    runTask(container.notifier(settingsProvider).setLibraryRootPath(spotsDir.path()));
    if (!waitForLibrary(container, 100, 30000)) {
        std::fprintf(stderr, "the library of spots did not load\n");
        return 1;
    }
    const char* spotShape = "100 venues, 30,000 catches at 200 spots";
    catchChanges(container, spotShape);
    syncAdds(container, spotShape, made);
    return 0;
}
