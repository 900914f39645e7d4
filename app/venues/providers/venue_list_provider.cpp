/*
 * Holds the venue library in memory and derives from it what the venues screen shows. Each edit is
 * stored first and then published as a fresh list, from which the search texts, species, regions
 * and filtered list are worked out anew. Filtering takes two steps: one drops venues and orders
 * the rest by score or popularity, the next puts recently fished venues in front when there is no
 * search text. Some values are paired with venues purely by list position, so they must stem from
 * the same venue list.
 */
#include "venues/providers/venue_list_provider.h"

#include "core/async/async.h"
#include "providers/catch_provider.h"
#include "utils/log.h"
#include "venues/providers/venue_catch_matcher.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/services/venue_storage_service.h"

#include <QBitArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("VenueProvider");

bool byName(const VenuePtr& a, const VenuePtr& b) { return a->name < b->name; }

QStringList sortedDistinct(QSet<QString> values) {
    QStringList list(values.cbegin(), values.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// The entries of the name replaced by the venue, in place; `replaced` tells whether there was one.
QList<VenuePtr> replacedByName(const QList<VenuePtr>& list, const VenuePtr& venue, bool& replaced) {
    QList<VenuePtr> next;
    next.reserve(list.size());
    replaced = false;
    for (const VenuePtr& listed : list) {
        if (listed->name == venue->name) {
            // Every entry of the name becomes the same record and none moves, so a list sorted by
            // name stays sorted.
            next.append(venue);
            replaced = true;
        } else {
            next.append(listed);
        }
    }
    return next;
}

} // namespace

// A venue's texts as the search compares them, lowered once per venue list instead of per search.
struct VenueSearchTexts {
    QString name;
    QString region;
    QString label;
};

namespace {

using SearchTexts = VenueSearchTexts;
using SearchTextList = std::shared_ptr<const QList<SearchTexts>>;

const QString& loweredLabel(VenueType type) {
    // The enum value itself is the index, so the entries must stand in the enum's order, and a new
    // venue type needs its entry here or the lookup reads past the array. The table is filled
    // once, on the first call.
    static const QString labels[] = {
        VenueTypeExtension::label(VenueType::lake).toLower(), VenueTypeExtension::label(VenueType::river).toLower(),
        VenueTypeExtension::label(VenueType::reservoir).toLower(), VenueTypeExtension::label(VenueType::canal).toLower(),
        VenueTypeExtension::label(VenueType::estuary).toLower()};
    return labels[int(type)];
}

SearchTexts searchTextsOf(const Venue& v) { return {v.name.toLower(), v.region.toLower(), loweredLabel(v.type)}; }

// Holds one entry per venue at the same position as in the venue list; orderedKeptVenuesProvider
// pairs the two by index.
const Provider<SearchTextList> venueSearchTextsProvider{[](Ref& ref) {
    const VenueList venues = ref.watch(venueListProvider);
    auto texts = std::make_shared<QList<SearchTexts>>();
    texts->reserve(venues->size());
    for (const VenuePtr& v : *venues) texts->append(searchTextsOf(*v));
    return SearchTextList(std::move(texts));
}};

// The fuzzy score of an already lowered query in an already lowered text.
int fuzzyLowered(const QString& t, const QString& q) {
    if (q.isEmpty()) return 0;
    // A substring match scores its start, so "lake" in "black lake" gives 6 and an earlier hit
    // ranks higher.
    const qsizetype at = t.indexOf(q);
    if (at >= 0) return int(at);
    // Otherwise the query's letters must occur in order. "blk" in "black" skips two letters
    // between its own and scores 102; letters before the first hit or after the last cost nothing.
    // The 100 puts such loose matches behind substring hits near the start of a text.
    qsizetype position = 0;
    int skipped = 0;
    for (const QChar c : t) {
        if (position >= q.size()) break;
        if (c == q.at(position)) {
            ++position;
        } else if (position > 0) {
            ++skipped;
        }
    }
    return position == q.size() ? 100 + skipped : -1;
}

QStringList searchWords(const QString& loweredQuery) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return loweredQuery.split(whiteSpace, Qt::SkipEmptyParts);
}

int scoreLowered(const SearchTexts& v, const QString& q, const QStringList& words) {
    if (q.isEmpty()) return 0;
    const int name = fuzzyLowered(v.name, q);
    const int region = fuzzyLowered(v.region, q);
    const int label = fuzzyLowered(v.label, q);
    bool allWords = true;
    // Each word may match in the name or the region, so a query spread over both still finds the
    // venue; the label does not count here.
    for (const QString& word : words) {
        if (fuzzyLowered(v.name, word) < 0 && fuzzyLowered(v.region, word) < 0) {
            allWords = false;
            break;
        }
    }
    int best = -1;
    const auto consider = [&best](int candidate) {
        if (best < 0 || candidate < best) best = candidate;
    };
    // The lowest score wins, and region and label hits carry 50 extra so that a name hit at the
    // same offset comes first. "tarn north" fits neither the name "blea tarn" nor the region
    // "north moor" as a whole, but each word is found in one of them, which gives 200.
    if (name >= 0) consider(name);
    if (region >= 0) consider(region + 50);
    if (label >= 0) consider(label + 50);
    if (allWords && name < 0) consider(200);
    return best;
}

} // namespace

VenuePtr makeVenuePtr(Venue venue) { return std::make_shared<const Venue>(std::move(venue)); }

QList<Venue> venueValues(const QList<VenuePtr>& venues) {
    QList<Venue> values;
    values.reserve(venues.size());
    for (const VenuePtr& v : venues) values.append(*v);
    return values;
}

// The state starts as an empty list rather than null, so watchers can dereference it before the
// first load.
VenueListNotifier::VenueListNotifier(Ref& ref)
    : Notifier(ref, std::make_shared<const QList<VenuePtr>>()), m_storage(VenueStorageService::instance()) {}

QCoro::Task<void> VenueListNotifier::loadVenues() {
    const QList<Venue> loaded = co_await m_storage.loadAll();
    // The holder may have been dropped while the storage was read; nothing may be published then.
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<VenuePtr>>();
    next->reserve(loaded.size());
    for (const Venue& v : loaded) next->append(makeVenuePtr(v));
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Loaded ") + QString::number(loaded.size()) + QStringLiteral(" venues"));
    // Set after the list is published, so whoever waits for the flag finds the venues in place. A
    // load that throws never gets here and leaves both list and flag as they were.
    ref().notifier(venueListLoadedProvider).set(true);
}

QCoro::Task<void> VenueListNotifier::upsertVenue(Venue venue) {
    // Storage comes first: if saving throws, the list in memory stays unchanged.
    co_await m_storage.save(venue);
    if (!mounted()) co_return;
    const VenuePtr record = makeVenuePtr(std::move(venue));
    bool replaced = false;
    // The state is read only after the save, so changes made to the list in the meantime are kept.
    auto next = std::make_shared<QList<VenuePtr>>(replacedByName(*state(), record, replaced));
    if (!replaced) {
        next->append(record);
        // Only an appended venue needs sorting, as a replacement bears the name of the entry it
        // takes over.
        std::stable_sort(next->begin(), next->end(), byName);
    }
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Upserted venue: ") + record->name);
}

QCoro::Task<void> VenueListNotifier::updateVenue(Venue venue) {
    co_await m_storage.save(venue);
    if (!mounted()) co_return;
    const VenuePtr record = makeVenuePtr(std::move(venue));
    bool replaced = false;
    auto next = replacedByName(*state(), record, replaced);
    // Without an entry of that name no list is published, so watchers are not woken.
    if (replaced) setState(std::make_shared<const QList<VenuePtr>>(std::move(next)));
    Log::info(kTag, QStringLiteral("Updated venue: ") + record->name);
}

QCoro::Task<void> VenueListNotifier::deleteVenue(QString name) {
    co_await m_storage.deleteVenue(name);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<VenuePtr>>();
    for (const VenuePtr& listed : *state()) {
        if (listed->name != name) next->append(listed);
    }
    setState(std::move(next));
    Log::info(kTag, QStringLiteral("Deleted venue: ") + name);
}

const NotifierProvider<VenueListNotifier> venueListProvider{[](Ref& ref) {
    auto holder = std::make_shared<VenueListNotifier>(ref);
    // The trigger holds the notifier weakly, so it neither keeps it alive nor starts a load on one
    // already gone.
    std::weak_ptr<VenueListNotifier> weak = holder;
    // The same trigger as the journal holders: the first folder after the current work, then
    // every other folder; unsetting the folder keeps the list.
    journal_holders::startLoadingWithSettings(ref, [weak] {
        if (auto h = weak.lock(); h && h->mounted()) spawn(h->loadVenues(), kTag);
    });
    return holder;
}};

const StateProvider<bool> venueListLoadedProvider{false};
const StateProvider<QString> venueSearchQueryProvider{QString()};
const StateProvider<std::optional<VenueType>> venueTypeFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> venueRegionFilterProvider{std::nullopt};
const StateProvider<std::optional<QString>> venueSpeciesFilterProvider{std::nullopt};
const StateProvider<bool> venueWithCatchesFilterProvider{false};
const StateProvider<bool> venueShowHiddenProvider{false};

const Provider<QStringList> venueFishSpeciesProvider{[](Ref& ref) {
    QSet<QString> species;
    for (const VenuePtr& v : *ref.watch(venueListProvider)) {
        for (const QString& s : v->fishSpecies) species.insert(s);
    }
    return sortedDistinct(std::move(species));
}};

const Provider<QStringList> venueRegionsProvider{[](Ref& ref) {
    QSet<QString> regions;
    for (const VenuePtr& v : *ref.watch(venueListProvider)) regions.insert(v->region);
    return sortedDistinct(std::move(regions));
}};

// Kept up to date catch by catch by the matcher rather than worked out over every venue: the
// same venues, and the same list object while they stay the same.
const Provider<VenueList> recentVenuesProvider{
    [](Ref& ref) { return ref.watch(venueCatchMatchProvider).matcher->recentVenues(); }};

namespace {

// Per venue-list position: whether the venue has catches. Equal values tell nobody.
const Provider<QBitArray> venuesWithCatchesProvider{
    [](Ref& ref) { return ref.watch(venueCatchMatchProvider).matcher->venuesWithCatches(); }};

// Keeps the list last shown, so that an equal new one is handed out as the same object.
class ShownVenuesMemo : public Notifier<int> {
public:
    explicit ShownVenuesMemo(Ref& ref) : Notifier(ref, 0) {}
    // Null until a first list is shown. It is changed without setState, so storing it notifies
    // nobody.
    VenueList last;
};
const NotifierProvider<ShownVenuesMemo> shownVenuesMemoProvider;

VenueList keptIfUnchanged(Ref& ref, std::shared_ptr<QList<VenuePtr>> shown) {
    ShownVenuesMemo& memo = ref.notifier(shownVenuesMemoProvider);
    // Compares record pointers, not the venues' fields: a venue replaced by an equal copy still
    // counts as a change.
    if (memo.last && *memo.last == *shown) return memo.last;
    memo.last = std::move(shown);
    return memo.last;
}

// The kept venues in order, before the recent venues are put first: worked out again only when
// the library or a filter changes, not when a catch moves the recent venues.
const Provider<VenueList> orderedKeptVenuesProvider{[](Ref& ref) {
    const VenueList venues = ref.watch(venueListProvider);
    const QString query = ref.watch(venueSearchQueryProvider).trimmed();
    const auto type = ref.watch(venueTypeFilterProvider);
    const auto region = ref.watch(venueRegionFilterProvider);
    const auto species = ref.watch(venueSpeciesFilterProvider);
    const bool withCatches = ref.watch(venueWithCatchesFilterProvider);
    const bool showHidden = ref.watch(venueShowHiddenProvider);
    QBitArray fished;
    // Watched only while the filter is on; otherwise a change in which venues have catches would
    // rework this list for nothing.
    if (withCatches) fished = ref.watch(venuesWithCatchesProvider);
    const SearchTextList texts = ref.watch(venueSearchTextsProvider);
    const QString lowered = query.toLower();
    const QStringList words = searchWords(lowered);

    struct Scored {
        VenuePtr venue;
        int score;
    };
    QList<Scored> kept;
    for (qsizetype i = 0; i < venues->size(); ++i) {
        const VenuePtr& v = venues->at(i);
        if (v->hidden && !showHidden) continue;
        if (type && v->type != *type) continue;
        if (region && v->region != *region) continue;
        if (species && !v->fishSpecies.contains(*species)) continue;
        if (withCatches && !fished.testBit(i)) continue;
        // An empty query scores 0 for each venue, so without a search text no venue is dropped
        // here.
        const int score = scoreLowered(texts->at(i), lowered, words);
        if (score >= 0) kept.append({v, score});
    }

    auto shown = std::make_shared<QList<VenuePtr>>();
    shown->reserve(kept.size());
    if (!query.isEmpty()) {
        // The sort is stable, so venues with equal scores keep their library order.
        std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
        for (const Scored& s : kept) shown->append(s.venue);
        return VenueList(std::move(shown));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
        if (a.venue->ranking != b.venue->ranking) return a.venue->ranking > b.venue->ranking;
        return a.venue->name < b.venue->name;
    });
    for (const Scored& s : kept) shown->append(s.venue);
    return VenueList(std::move(shown));
}};

} // namespace

const Provider<VenueList> filteredVenuesProvider{[](Ref& ref) {
    const VenueList ordered = ref.watch(orderedKeptVenuesProvider);
    auto shown = std::make_shared<QList<VenuePtr>>(*ordered);
    // With a search text the score alone decides the order.
    if (!ref.watch(venueSearchQueryProvider).trimmed().isEmpty()) return keptIfUnchanged(ref, std::move(shown));
    // The recently fished venues that passed the filters go first, in their order.
    const VenueList recent = ref.watch(recentVenuesProvider);
    QList<VenuePtr> front;
    // With A, B, C, D ordered and C, X, A recent, X did not pass the filters and is not found, so
    // front becomes C, A and the result is C, A, B, D. The lookup goes by record pointer.
    for (const VenuePtr& r : *recent) {
        if (shown->removeOne(r)) front.append(r);
    }
    // Going backwards keeps the order of front, since each prepend lands before the previous one.
    for (qsizetype i = front.size() - 1; i >= 0; --i) shown->prepend(front.at(i));
    return keptIfUnchanged(ref, std::move(shown));
}};

namespace venue_search {

int _fuzzyScore(const QString& text, const QString& query) {
    if (query.isEmpty()) return 0;
    return fuzzyLowered(text.toLower(), query.toLower());
}

int _venueSearchScore(const Venue& venue, const QString& query) {
    // The query is not trimmed here, unlike in the provider. If only the name can match, "tarn "
    // with its blank misses "blea tarn" as a whole and scores 200 through its word, where "tarn"
    // scores 5.
    const QString lowered = query.toLower();
    return scoreLowered(searchTextsOf(venue), lowered, searchWords(lowered));
}

} // namespace venue_search

} // namespace tarnwick
