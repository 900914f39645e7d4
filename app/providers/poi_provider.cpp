/*
 * Holds one list of points per venue name and derives from it the venue's tags and the points left
 * by the tag filter. Additions and removals reach the database first and the list afterwards. The
 * derived providers watch their sources, so a new list or another filter makes them compute again.
 */
#include "providers/poi_provider.h"

#include "core/async/async.h"
#include "services/database_service.h"

#include <algorithm>

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("PoiProvider");
}

PoiNotifier::PoiNotifier(Ref& ref, QString venueName)
    : Notifier(ref, std::make_shared<const QList<PoiPtr>>()),
      m_venueName(std::move(venueName)),
      m_database(DatabaseService::instance()) {}

QCoro::Task<void> PoiNotifier::loadPois() {
    QList<PoiPtr> points = co_await m_database.getPoisForVenue(m_venueName);
    if (!mounted()) co_return;
    setState(std::make_shared<const QList<PoiPtr>>(std::move(points)));
}

QCoro::Task<void> PoiNotifier::addPoi(PoiPtr point) {
    co_await m_database.savePoi(point);
    // Disposed meanwhile (all data cleared): the next holder of this name loads the point.
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<PoiPtr>>(*state());
    next->append(std::move(point));
    setState(std::move(next));
}

QCoro::Task<void> PoiNotifier::removePoi(QString id) {
    co_await m_database.deletePoi(id);
    if (!mounted()) co_return;
    auto next = std::make_shared<QList<PoiPtr>>();
    for (const PoiPtr& point : *state()) {
        if (point->id != id) next->append(point);
    }
    setState(std::move(next));
}

const NotifierProviderFamily<PoiNotifier, QString> venuePoiProvider{[](Ref& ref, const QString& venueName) {
    auto holder = std::make_shared<PoiNotifier>(ref, venueName);
    // Started without waiting, so a new holder shows an empty list until the points have been
    // read.
    spawn(holder->loadPois(), kTag);
    return holder;
}};

// One selection shared by all venues, not one for each name.
const StateProvider<QSet<QString>> poiTagFilterProvider{QSet<QString>{}};

// The tag is taken by value so that the coroutine owns it while suspended; a reference could
// outlive the caller's string.
QCoro::Task<bool> isPoiTagCarried(QString tag) { co_return co_await DatabaseService::instance().isPoiTagCarried(std::move(tag)); }

QStringList collectPoiTags(const QList<PoiPtr>& points) {
    QSet<QString> seen;
    QStringList tags;
    for (const PoiPtr& point : points) {
        for (const QString& tag : point->tags) {
            if (!seen.contains(tag)) {
                seen.insert(tag);
                tags.append(tag);
            }
        }
    }
    // QString's own order compares code units, so capitals come first: "Trout" stands before
    // "bass".
    std::sort(tags.begin(), tags.end());
    return tags;
}

PoiList filterPoisByTags(const PoiList& points, const QSet<QString>& tags) {
    // With no tag chosen the same list is handed back, not a copy; a null list passes through too.
    if (tags.isEmpty() || !points) return points;
    auto kept = std::make_shared<QList<PoiPtr>>();
    for (const PoiPtr& point : *points) {
        // One shared tag is enough: with "weed" and "deep" chosen, a point tagged only "deep"
        // stays, and a point without tags drops out.
        if (std::any_of(point->tags.cbegin(), point->tags.cend(), [&tags](const QString& t) { return tags.contains(t); }))
            kept->append(point);
    }
    return kept;
}

const ProviderFamily<QStringList, QString> venuePoiTagsProvider{
    [](Ref& ref, const QString& venueName) { return collectPoiTags(*ref.watch(venuePoiProvider(venueName))); }};

const ProviderFamily<PoiList, QString> filteredVenuePoiProvider{[](Ref& ref, const QString& venueName) {
    const PoiList points = ref.watch(venuePoiProvider(venueName));
    return filterPoisByTags(points, ref.watch(poiTagFilterProvider));
}};

} // namespace tarnwick
