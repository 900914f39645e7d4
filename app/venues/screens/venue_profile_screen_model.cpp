/*
 * Runs the page of one library venue: its catches and pins with their filters, and the actions
 * that update, hide or remove it. Setting the venue, which works once, builds the Watch and starts
 * the update check. From then on provider changes flow through the Watch into the two list models
 * and the signals, while actions write to the providers and let the change come back that way.
 * Actions that wait are coroutines; they take what they need into locals first and ask StillShown
 * before they touch the page again, because it may close meanwhile.
 */
#include "venues/screens/venue_profile_screen_model.h"

#include "constants/poi_types.h"
#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "providers/catch_import_service.h"
#include "providers/poi_provider.h"
#include "providers/settings_provider.h"
#include "screens/window_import_page.h"
#include "ui/app_navigator.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"
#include "venues/portal_links.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/screens/venue_profile_rules.h"
#include "venues/services/venue_api_service.h"
#include "widgets/catch_list_tile_model.h"
#include "widgets/edit_catch_sheet_model.h"
#include "widgets/record_changes.h"

#include <QJSValue>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

const QString kLogTag = QString::fromLatin1(VenueProfileScreenModel::kTag);
const QString kCatchLogTag = QString::fromLatin1(VenueProfileScreenModel::kCatchTag);

QVariantMap toMap(const QVariant& value) {
    // An object built in QML can arrive wrapped in a QJSValue, which is unwrapped to a plain
    // variant before the map is taken.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) return value.value<QJSValue>().toVariant().toMap();
    return value.toMap();
}

// Invalid, null and empty values all become "none", so a filter or a label is never stored as an
// empty text.
std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool isBuiltInPoiType(const QString& key) {
    for (const PoiTypeInfo& info : poiTypes)
        if (info.type == key) return true;
    return false;
}

QString hemisphereText(double value, char positive, char negative) {
    // The sign moves into the letter: -1.5 with 'E' and 'W' gives "1.50000°W". Zero counts as
    // positive.
    return QString::number(std::abs(value), 'f', 5) + QChar(0x00B0) + QLatin1Char(value >= 0 ? positive : negative);
}

// Pops whichever page is on top, so the coroutines that call it check first that this page is
// still shown.
void closePage() { AppNavigator::instance()->pop(); }

} // namespace

// --- list models ---

void VenueCatchListModel::setCatches(QList<CatchPtr> catches) {
    // The swap must lie between the two reset calls: views drop their rows and read the whole list
    // again.
    beginResetModel();
    m_catches = std::move(catches);
    endResetModel();
}

// A flat list: Qt's model contract wants 0 rows below a valid parent.
int VenueCatchListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_catches.size()); }

QVariant VenueCatchListModel::data(const QModelIndex& index, int role) const {
    // A view may ask for a row that a reset has just taken away; it gets an empty variant.
    if (!index.isValid() || index.row() >= m_catches.size()) return {};
    const CatchPtr& c = m_catches[index.row()];
    switch (role) {
    case CatchRole: return QVariant::fromValue(CatchValue(c));
    case IdRole: return c->id;
    case LatitudeRole: return c->latitude;
    case LongitudeRole: return c->longitude;
    default: return {};
    }
}

QHash<int, QByteArray> VenueCatchListModel::roleNames() const {
    // These names are what QML delegates bind to, so renaming one here means changing the
    // delegates too.
    return {{CatchRole, "catchItem"}, {IdRole, "catchId"}, {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}};
}

void VenuePoiListModel::setPois(QList<PoiPtr> pois) {
    beginResetModel();
    m_pois = std::move(pois);
    endResetModel();
}

int VenuePoiListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_pois.size()); }

QVariant VenuePoiListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_pois.size()) return {};
    const PoiPtr& p = m_pois[index.row()];
    switch (role) {
    case IdRole: return p->id;
    case LatitudeRole: return p->latitude;
    case LongitudeRole: return p->longitude;
    // Icon and colour are looked up from the point's type on each read, not stored with the point.
    case IconRole: return getPoiTypeInfo(p->type).icon;
    case ColorRole: return getPoiTypeInfo(p->type).color;
    default: return {};
    }
}

QHash<int, QByteArray> VenuePoiListModel::roleNames() const {
    return {{IdRole, "poiId"}, {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}, {IconRole, "iconName"},
            {ColorRole, "iconColor"}};
}

// --- the page ---

// What the page watches, keyed by the venue it was opened with (catches) and its name (points).
struct VenueProfileScreenModel::Watch {
    WatchedValue<bool> mapTiles;
    // The unfiltered list is watched next to the filtered one, so that emptyText can tell "no
    // catches" from "none match".
    WatchedValue<CatchList> all;
    WatchedValue<CatchList> filtered;
    // The filters and the sort have no venue key, unlike the lists around them: a choice made on
    // one venue's page is there on the next one too.
    WatchedValue<std::optional<int>> month;
    WatchedValue<std::optional<QString>> species;
    WatchedValue<std::optional<QString>> method;
    WatchedValue<VenueCatchSort> sort;
    WatchedValue<QStringList> speciesList;
    WatchedValue<QStringList> methodsList;
    WatchedValue<PoiList> pois;
    WatchedValue<QStringList> tags;
    WatchedValue<QSet<QString>> tagFilter;

    // The owner's m_watch is still empty while these members are built, so a callback that reads
    // the watch must test it first. The settings are narrowed to the one flag the page needs.
    Watch(ProviderContainer& c, const VenuePtr& venue, VenueProfileScreenModel* owner)
        : mapTiles(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->mapTilesEnabled; }),
                   [owner] { emit owner->mapTilesEnabledChanged(); }),
          all(c, venueCatchesProvider(venue), [owner] { emit owner->catchesChanged(); }),
          filtered(c, filteredVenueCatchesProvider(venue), [owner] { owner->syncLists(); }),
          month(c, venueMonthFilterProvider, [owner] { emit owner->filtersChanged(); }),
          species(c, venueCatchSpeciesFilterProvider, [owner] { emit owner->filtersChanged(); }),
          method(c, venueMethodFilterProvider, [owner] { emit owner->filtersChanged(); }),
          sort(c, venueCatchSortProvider, [owner] { emit owner->filtersChanged(); }),
          speciesList(c, venueCatchSpeciesListProvider(venue), [owner] { emit owner->optionsChanged(); }),
          methodsList(c, venueCatchMethodsListProvider(venue), [owner] { emit owner->optionsChanged(); }),
          pois(c, filteredVenuePoiProvider(venue->name), [owner] { owner->syncLists(); }),
          tags(c, venuePoiTagsProvider(venue->name), [owner] { owner->syncPoiTags(); }),
          tagFilter(c, poiTagFilterProvider, [owner] {
              // The selection is announced first, then the row of tags is rebuilt, because a
              // selected tag is kept in the row even when no pin here carries it.
              emit owner->poiTagFilterChanged();
              owner->syncPoiTags();
          }) {}
};

// The container may be null; the page then shows the venue's own data but has no lists, filters or
// update check.
VenueProfileScreenModel::VenueProfileScreenModel(QObject* parent) : QObject(parent), m_container(appContainer()) {}

// Defined here because the unique_ptr needs the complete Watch to delete it.
VenueProfileScreenModel::~VenueProfileScreenModel() = default;

QVariant VenueProfileScreenModel::venue() const { return QVariant::fromValue(VenueValue(m_venue)); }

void VenueProfileScreenModel::setVenue(const QVariant& venue) { setVenueRecord(venueValueOf(venue).record()); }

void VenueProfileScreenModel::setVenueRecord(VenuePtr venue) {
    // The page shows one venue for its whole life.
    if (m_venue || !venue) return;
    m_venue = std::move(venue);
    emit venueChanged();
    if (!m_container) return;
    watchVenue();
    // Started once for each page, after the watch is in place. The task runs beside the page, and
    // its failure ends in the log.
    spawn(_checkForUpdate(), kLogTag);
}

void VenueProfileScreenModel::syncLists() {
    // Changes published while the watch is being made arrive before it is there.
    if (!m_watch) return;
    // Catches and pins share this method, so a change of either compares both. Without the
    // comparison a new pin would also reset the catch list and make its view start over.
    if (m_catches.catches() != *m_watch->filtered.value()) {
        m_catches.setCatches(*m_watch->filtered.value());
        emit catchesChanged();
    }
    if (m_pois.pois() != *m_watch->pois.value()) m_pois.setPois(*m_watch->pois.value());
}

void VenueProfileScreenModel::watchVenue() {
    // The lists and tags are filled by hand below because callbacks that came during the
    // construction were ignored.
    m_watch = std::make_unique<Watch>(*m_container, m_venue, this);
    m_catches.setCatches(*m_watch->filtered.value());
    m_pois.setPois(*m_watch->pois.value());
    m_venueTags = m_watch->tags.value();
    // Must follow the assignment of m_watch, which rowTags() reads without a test.
    m_rowTags = rowTags();
    // The signals come after every value is in place, since bindings read the new state while they
    // are emitted.
    emit mapTilesEnabledChanged();
    emit catchesChanged();
    emit filtersChanged();
    emit optionsChanged();
    emit poiTagsChanged();
    emit poiTagFilterChanged();
}

QString VenueProfileScreenModel::venueName() const { return m_venue ? m_venue->name : QString(); }
QString VenueProfileScreenModel::typeLabel() const {
    return m_venue ? VenueTypeExtension::label(m_venue->type) : QString();
}
QString VenueProfileScreenModel::typeIcon() const {
    return m_venue ? VenueTypeExtension::icon(m_venue->type) : QStringLiteral("water");
}
QColor VenueProfileScreenModel::typeColor() const {
    return m_venue ? VenueTypeExtension::color(m_venue->type) : QColor();
}
QString VenueProfileScreenModel::subtitleText() const {
    return m_venue ? typeLabel() + QStringLiteral(" \u00B7 ") + m_venue->region : QString();
}
QString VenueProfileScreenModel::badgeText() const { return m_venue ? venueBadgeText(*m_venue) : QString(); }
QString VenueProfileScreenModel::description() const { return m_venue ? m_venue->description : QString(); }
QStringList VenueProfileScreenModel::fishSpecies() const { return m_venue ? m_venue->fishSpecies : QStringList(); }
bool VenueProfileScreenModel::hidden() const { return m_venue && m_venue->hidden; }
double VenueProfileScreenModel::venueLatitude() const { return m_venue ? m_venue->latitude : 0.0; }
double VenueProfileScreenModel::venueLongitude() const { return m_venue ? m_venue->longitude : 0.0; }
bool VenueProfileScreenModel::hasBoundary() const { return m_venue && hasUsableBoundary(*m_venue); }

// The strings are what QML picks the overlay's shape by. Before a venue is set the answer is
// "circle", as for a venue without a usable boundary.
QString VenueProfileScreenModel::overlayKind() const {
    if (!m_venue) return QStringLiteral("circle");
    switch (venueOverlay(*m_venue).kind) {
    case VenueOverlay::Kind::polygon: return QStringLiteral("polygon");
    case VenueOverlay::Kind::line: return QStringLiteral("line");
    case VenueOverlay::Kind::circle: break;
    }
    return QStringLiteral("circle");
}

QVariantList VenueProfileScreenModel::boundaryPath() const {
    QVariantList path;
    // This test covers both a missing venue and a missing boundary, so the two dereferences in the
    // loop have something to point at.
    if (!hasBoundary()) return path;
    for (const GeoPoint& p : *m_venue->boundaryPoints)
        path.append(QVariantMap{{QStringLiteral("latitude"), p.latitude}, {QStringLiteral("longitude"), p.longitude}});
    return path;
}

double VenueProfileScreenModel::initialLatitude() const {
    // The camera is worked out again on each read; latitude, longitude and zoom agree because the
    // venue record stays the same.
    return m_venue ? venueBoundsCamera(*m_venue).centre.latitude : 0.0;
}
double VenueProfileScreenModel::initialLongitude() const {
    return m_venue ? venueBoundsCamera(*m_venue).centre.longitude : 0.0;
}
double VenueProfileScreenModel::initialZoom() const { return m_venue ? venueBoundsCamera(*m_venue).zoom : 13.0; }

bool VenueProfileScreenModel::mapTilesEnabled() const { return m_watch ? m_watch->mapTiles.value() : false; }

QString VenueProfileScreenModel::emptyText() const {
    if (!m_watch || catchCount() > 0) return {};
    // With 5 catches and a month filter that fits none, the text blames the filters. With no
    // catches at all the same filter gives the other text, since clearing it would not help.
    if (filterActive() && !m_watch->all.value()->isEmpty()) return QStringLiteral("No catches match the active filters");
    return QStringLiteral("No catches recorded near this venue yet.");
}

// Counts the month, species and method only. The sort hides nothing, and the pin tags do not touch
// the catches.
bool VenueProfileScreenModel::filterActive() const {
    return m_watch && (m_watch->month.value() || m_watch->species.value() || m_watch->method.value());
}
// 0 stands for "no month", and setMonthFilter takes it back as such.
int VenueProfileScreenModel::monthFilter() const { return m_watch ? m_watch->month.value().value_or(0) : 0; }
QString VenueProfileScreenModel::speciesFilter() const {
    // An empty text stands for "no filter", which optionalText turns back into none when the
    // filter is set.
    return m_watch ? m_watch->species.value().value_or(QString()) : QString();
}
QString VenueProfileScreenModel::methodFilter() const {
    return m_watch ? m_watch->method.value().value_or(QString()) : QString();
}
bool VenueProfileScreenModel::sortHeaviest() const {
    return m_watch && m_watch->sort.value() == VenueCatchSort::heaviest;
}
QStringList VenueProfileScreenModel::speciesOptions() const {
    return m_watch ? m_watch->speciesList.value() : QStringList();
}
QStringList VenueProfileScreenModel::methodOptions() const {
    return m_watch ? m_watch->methodsList.value() : QStringList();
}

void VenueProfileScreenModel::syncPoiTags() {
    // Changes published while the watch is being made arrive before it is there.
    if (!m_watch) return;
    const QStringList venueTags = m_watch->tags.value();
    QSet<QString> gone;
    for (const QString& tag : m_venueTags)
        if (!venueTags.contains(tag)) gone.insert(tag);
    m_venueTags = venueTags;
    // A selected tag whose last pin here went: cleared once no pin of any venue carries it.
    gone.intersect(m_watch->tagFilter.value());
    if (!gone.isEmpty()) spawn(_clearTagsNoPinCarries(std::move(gone)), kLogTag);
    QStringList row = rowTags();
    // Both lists are sorted, so equal tags compare equal and the row is not rebuilt for nothing.
    if (row == m_rowTags) return;
    m_rowTags = std::move(row);
    emit poiTagsChanged();
}

// The tags are taken by value, so the coroutine owns them across its waits. It asks for each tag
// whether a pin still carries it, then removes the unused ones from the selection in one step.
QCoro::Task<void> VenueProfileScreenModel::_clearTagsNoPinCarries(QSet<QString> tags) {
    QPointer<VenueProfileScreenModel> self(this);
    ProviderContainer* container = m_container;
    QSet<QString> unused;
    for (const QString& tag : tags) {
        const bool carried = co_await isPoiTagCarried(tag);
        if (!carried) unused.insert(tag);
    }
    // Left selected, such a tag would hide every pin placed from now on (another venue's pins
    // still show under a tag they carry).
    if (!self || unused.isEmpty()) co_return;
    // Read again after the waits, because the selection may have changed in the meantime. Only the
    // unused tags are taken out, so a tag chosen while waiting stays.
    QSet<QString> filter = container->read(poiTagFilterProvider);
    if (!filter.intersects(unused)) co_return;
    filter.subtract(unused);
    // This calls syncPoiTags again through the watch, and the cleared tag then leaves the row.
    container->notifier(poiTagFilterProvider).set(std::move(filter));
}

// The row is the venue's tags joined with the selected ones: tags b, d with a, b selected give a,
// b, d. A selected tag that no pin here carries stays visible, so it can be switched off. Needs
// m_watch.
QStringList VenueProfileScreenModel::rowTags() const {
    QStringList tags = m_watch->tags.value();
    for (const QString& tag : m_watch->tagFilter.value())
        if (!tags.contains(tag)) tags.append(tag);
    // A QSet has no fixed order, so without the sort the row could come out differently each time.
    std::sort(tags.begin(), tags.end());
    return tags;
}

QVariantList VenueProfileScreenModel::poiTags() const {
    QVariantList out;
    if (!m_watch) return out;
    for (const QString& tag : m_rowTags) {
        const PoiTypeInfo info = getPoiTypeInfo(tag);
        out.append(QVariantMap{{QStringLiteral("tag"), tag},
                               {QStringLiteral("label"), info.label},
                               {QStringLiteral("icon"), info.icon},
                               {QStringLiteral("color"), info.color}});
    }
    return out;
}

QStringList VenueProfileScreenModel::selectedPoiTags() const {
    if (!m_watch) return {};
    QStringList tags = m_watch->tagFilter.value().values();
    // Sorted because the order of a QSet's values is not fixed.
    tags.sort();
    return tags;
}

// --- actions ---

void VenueProfileScreenModel::toggleBoundary() {
    m_boundaryShown = !m_boundaryShown;
    // One signal serves the page's switches: the boundary, pin placing, the running update and the
    // available update.
    emit flagsChanged();
}

void VenueProfileScreenModel::togglePinPlacing() {
    m_pinPlacing = !m_pinPlacing;
    emit flagsChanged();
}

void VenueProfileScreenModel::applyUpdate() {
    // The coroutine sets m_updating before its first wait, so a second press is refused while the
    // first runs.
    if (m_updating) return;
    spawn(_applyUpdate(), kLogTag);
}

void VenueProfileScreenModel::chooseMenu(const QString& value) {
    // Any value other than these two does nothing.
    if (value == QLatin1String("toggle_hidden")) spawn(_toggleHidden(), kLogTag);
    else if (value == QLatin1String("delete")) spawn(_removeVenue(), kLogTag);
}

void VenueProfileScreenModel::suggestEdit() {
    if (!m_venue) return;
    try {
        // The try covers the building of the page's address, which throws before there is a task
        // to spawn.
        spawn(PortalLinks::open(this, PortalLinks::editVenue(m_venue->id)), kLogTag);
    } catch (const std::exception& error) {
        // An identifier that could only name another page opens nothing.
        Log::warn(kLogTag, QStringLiteral("Could not open the portal page"), error);
    }
}

void VenueProfileScreenModel::addPhoto() {
    if (m_container) spawn(_runPhotoImport(), kLogTag);
}

// The index counts in the filtered and sorted list on screen, so that list is handed over. The
// namespace is spelled out because this method's own name would hide the free function.
void VenueProfileScreenModel::openCatchGallery(int index) { tarnwick::openCatchGallery(m_catches.catches(), index); }

void VenueProfileScreenModel::setMonthFilter(int month) {
    if (!m_container) return;
    m_container->notifier(venueMonthFilterProvider)
        .set(month >= 1 && month <= 12 ? std::optional<int>(month) : std::nullopt);
}

void VenueProfileScreenModel::setSpeciesFilter(const QVariant& species) {
    if (m_container) m_container->notifier(venueCatchSpeciesFilterProvider).set(optionalText(species));
}

void VenueProfileScreenModel::setMethodFilter(const QVariant& method) {
    if (m_container) m_container->notifier(venueMethodFilterProvider).set(optionalText(method));
}

void VenueProfileScreenModel::setSort(const QString& sort) {
    if (!m_container) return;
    m_container->notifier(venueCatchSortProvider)
        .set(sort == QLatin1String("heaviest") ? VenueCatchSort::heaviest : VenueCatchSort::mostRecent);
}

void VenueProfileScreenModel::clearFilters() {
    if (!m_container) return;
    // Three separate writes, each of which may publish its own change. The sort and the pin tags
    // are left as they are.
    m_container->notifier(venueMonthFilterProvider).set(std::nullopt);
    m_container->notifier(venueCatchSpeciesFilterProvider).set(std::nullopt);
    m_container->notifier(venueMethodFilterProvider).set(std::nullopt);
}

void VenueProfileScreenModel::setTagSelected(const QString& tag, bool selected) {
    if (!m_container) return;
    auto& filter = m_container->notifier(poiTagFilterProvider);
    // A copy is changed and then set as a whole, so the change goes out through the provider to
    // everything that watches it.
    QSet<QString> next = m_container->read(poiTagFilterProvider);
    if (selected) next.insert(tag);
    else next.remove(tag);
    filter.set(std::move(next));
}

// Searches the list on screen only: a catch that a filter hides or that has just been deleted
// gives null, and the callers then do nothing.
CatchPtr VenueProfileScreenModel::findCatch(const QString& id) const {
    for (const CatchPtr& c : m_catches.catches())
        if (c->id == id) return c;
    return nullptr;
}

void VenueProfileScreenModel::editCatch(const QString& id) {
    if (CatchPtr record = findCatch(id)) {
        // The lambda captures nothing and takes the record as a parameter, because the parameter
        // lives in the coroutine's frame while a capture would end with the lambda object. It also
        // drops the sheet's result, leaving a plain task to spawn.
        auto task = [](CatchPtr r) -> QCoro::Task<void> { co_await showEditCatchSheet(std::move(r)); };
        spawn(task(std::move(record)), kLogTag);
    }
}

void VenueProfileScreenModel::deleteCatch(const QString& id) {
    if (CatchPtr record = findCatch(id)) spawn(_confirmDeleteCatch(std::move(record)), kCatchLogTag);
}

void VenueProfileScreenModel::showPoiDetails(const QString& id) {
    for (const PoiPtr& p : m_pois.pois())
        if (p->id == id) {
            // The coroutine takes its own copy of the pointer, so the point stays alive while the
            // sheet is open even if the list is replaced.
            spawn(_showPoiDetails(p), kLogTag);
            return;
        }
}

void VenueProfileScreenModel::mapTapped(double latitude, double longitude) {
    // A tap while pin placing is off does nothing here.
    if (!m_pinPlacing || !m_venue) return;
    // One tap places at most one point: the mode must be switched on again for the next.
    m_pinPlacing = false;
    emit flagsChanged();
    spawn(_showPoiTypeSelector(GeoPoint{latitude, longitude}), kLogTag);
}

// --- the steps ---

QCoro::Task<void> VenueProfileScreenModel::_checkForUpdate() {
    const VenuePtr venue = m_venue;
    // Only a downloaded venue with a known catalogue version has something to compare; others send
    // no request.
    if (!venue || !venue->isDownloaded || !venue->publishedVersion) co_return;
    const StillShown shown(this);
    try {
        // Named first: g++ 12 cannot keep an initializer list's array in a coroutine frame.
        QList<VenueVersion> held;
        held.append(VenueVersion{venue->id, *venue->publishedVersion});
        const QSet<QString> newer = co_await VenueApiService::_instance().checkUpdates(std::move(held));
        // The answer may come after the page has closed, and then the flag must not be touched.
        if (newer.contains(venue->id) && shown) {
            m_updateAvailable = true;
            emit flagsChanged();
        }
    } catch (...) {
        // Failure is only logged: the page works without the answer and shows no message.
        Log::warn(kLogTag, QStringLiteral("Update check failed"), std::current_exception());
    }
}

// Fetches the venue's package, replaces the library record, adds the package's points and closes
// the page. The storing uses locals only, so it goes on when the page is closed midway; just the
// messages and flags at the end need the page.
QCoro::Task<void> VenueProfileScreenModel::_applyUpdate() {
    const VenuePtr venue = m_venue;
    ProviderContainer* container = m_container;
    if (!venue || !container) co_return;
    const StillShown shown(this);
    // The points go under the name this page shows, also when the catalogue renamed the venue.
    const QString pageName = venue->name;
    m_updating = true;
    emit flagsChanged();
    std::exception_ptr failure;
    try {
        VenuePackage package = co_await VenueApiService::_instance().getVenue(venue->id);
        // The record is stored as shared, which venueBadgeText asks for before it shows a badge.
        Venue stored = package.venue.copyWith(std::nullopt, std::nullopt, true, VenueVisibility::shared);
        co_await container->notifier(venueListProvider).upsertVenue(std::move(stored));
        for (const PoiData& data : package.pois) {
            auto point = std::make_shared<Poi>();
            point->venueName = pageName;
            point->type = data.type;
            point->label = data.label;
            point->tags = data.tags;
            point->latitude = data.latitude;
            point->longitude = data.longitude;
            point->createdAt = DateTime::now();
            // Awaited one by one, so the points are stored in the package's order and the first
            // failure ends the loop.
            co_await container->notifier(venuePoiProvider(pageName)).addPoi(point);
        }
    } catch (...) {
        // Kept for later, so that the test for a closed page below stands in one place for success
        // and failure.
        failure = std::current_exception();
    }
    if (!shown) co_return;
    if (failure) {
        windowServices().showSnackBar(QStringLiteral("Update failed: ") + errorText(failure));
        // On failure the page stays open and m_updating is cleared, so the update can be tried
        // again.
        m_updating = false;
        emit flagsChanged();
        co_return;
    }
    windowServices().showSnackBar(QStringLiteral("Updated \"") + pageName + QStringLiteral("\""));
    m_updating = false;
    emit flagsChanged();
    // Comes last, after the flags, because the page and this object may go away once it is popped.
    closePage();
}

QCoro::Task<void> VenueProfileScreenModel::_toggleHidden() {
    const VenuePtr venue = m_venue;
    ProviderContainer* container = m_container;
    if (!venue || !container) co_return;
    const StillShown shown(this);
    Venue copy = venue->copyWith(!venue->hidden);
    // Made before the next line moves the copy away; the page opened below needs the changed
    // record.
    const VenuePtr next = makeVenuePtr(copy);
    co_await container->notifier(venueListProvider).updateVenue(std::move(copy));
    if (!shown) co_return;
    // A fresh page of the changed venue, with fresh view state and its own update check.
    closePage();
    openVenueProfile(next);
}

QCoro::Task<void> VenueProfileScreenModel::_removeVenue() {
    const VenuePtr venue = m_venue;
    ProviderContainer* container = m_container;
    if (!venue || !container) co_return;
    const StillShown shown(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Remove from library?");
    request.text = removeVenueText(venue->name);
    request.confirmLabel = QStringLiteral("Remove");
    request.cancelLabel = QStringLiteral("Cancel");
    // Nothing brings a removed venue back: the answer is the mouse's or the focused button's.
    request.confirmKind = QStringLiteral("destructive");
    request.key = QStringLiteral("venue_remove_dialog");
    const std::optional<bool> answer = co_await windowServices().confirm(std::move(request));
    // Only an explicit true goes on: an empty answer compares unequal to true, just as false does.
    if (!shown || answer != true) co_return;
    // The library entry is removed by its name, not by its id.
    co_await container->notifier(venueListProvider).deleteVenue(venue->name);
    if (shown) closePage();
}

QCoro::Task<void> VenueProfileScreenModel::_confirmDeleteCatch(CatchPtr record) {
    ProviderContainer* container = m_container;
    if (!record || !container) co_return;
    const StillShown shown(this);
    // The keys and the display time are this page's own; the question and the deletion themselves
    // are in the shared helper.
    const CatchDeletionLook look{QStringLiteral("venue_delete_catch_dialog"), QStringLiteral("venue_catch_deleted_snack"),
                                 kSnackBarDefaultMs};
    co_await confirmCatchDeletion(container, record, shown, kCatchLogTag, look);
}

// For example 51.5 and -0.12 give "51.50000°N, 0.12000°W".
QString VenueProfileScreenModel::positionText(double latitude, double longitude) {
    return hemisphereText(latitude, 'N', 'S') + QStringLiteral(", ") + hemisphereText(longitude, 'E', 'W');
}

QVariantMap VenueProfileScreenModel::poiDetails(const Poi& point) {
    const PoiTypeInfo info = getPoiTypeInfo(point.type);
    QVariantList chips;
    // Chips appear from two tags on; with one or none the list stays empty and the type's label
    // stands alone.
    if (point.tags.size() > 1)
        for (const QString& tag : point.tags) {
            const PoiTypeInfo t = getPoiTypeInfo(tag);
            chips.append(QVariantMap{{QStringLiteral("label"), t.label},
                                     {QStringLiteral("icon"), t.icon},
                                     {QStringLiteral("color"), t.color}});
        }
    return {{QStringLiteral("typeLabel"), info.label},
            {QStringLiteral("icon"), info.icon},
            {QStringLiteral("color"), info.color},
            {QStringLiteral("label"), point.label ? QVariant(*point.label) : QVariant()},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("positionText"), positionText(point.latitude, point.longitude)}};
}

QCoro::Task<void> VenueProfileScreenModel::_showPoiDetails(PoiPtr point) {
    ProviderContainer* container = m_container;
    if (!point || !container || !m_venue) co_return;
    const StillShown shown(this);
    // Taken before the wait, because m_venue may not be read after it until the page is known to
    // be there.
    const QString name = m_venue->name;
    SheetOptions options;
    options.key = QStringLiteral("venue_poi_sheet");
    const QVariant choice =
        co_await windowServices().showSheet(QUrl(QString::fromLatin1(kPoiSheet)), poiDetails(*point), options);
    // Only the answer "delete" removes the point; closing the sheet in another way changes
    // nothing.
    if (!shown || choice.toString() != QLatin1String("delete")) co_return;
    // Spawned rather than awaited, as nothing here depends on its end; the pin leaves the list
    // through the watch.
    spawn(container->notifier(venuePoiProvider(name)).removePoi(point->id), kLogTag);
}

QCoro::Task<void> VenueProfileScreenModel::_showPoiTypeSelector(GeoPoint position) {
    ProviderContainer* container = m_container;
    if (!container) co_return;
    const StillShown shown(this);
    // Read once when the sheet opens: a tag is compared with the list as it was then.
    const QStringList known = container->read(settingsProvider)->customPoiTags;
    SheetOptions options;
    options.scrollControlled = true;
    options.key = QStringLiteral("poi_type_selector_sheet");
    QVariantMap properties;
    properties.insert(QStringLiteral("customPoiTags"), known);
    const QVariant result =
        co_await windowServices().showSheet(QUrl(QString::fromLatin1(kPinSheet)), std::move(properties), options);
    // A sheet closed without a choice gives no result, and no point is placed.
    if (!shown || !result.isValid() || result.isNull()) co_return;
    const QVariantMap chosen = toMap(result);
    const QStringList tags = chosen.value(QStringLiteral("tags")).toStringList();
    // A point needs at least one tag, so an empty choice places nothing.
    if (tags.isEmpty()) co_return;
    _confirmPoi(position, known, chosen.value(QStringLiteral("type")).toString(), tags,
                optionalText(chosen.value(QStringLiteral("label"))));
}

void VenueProfileScreenModel::_confirmPoi(GeoPoint position, const QStringList& knownCustomTags, const QString& type,
                                          const QStringList& tags, const std::optional<QString>& label) {
    if (!m_container || !m_venue) return;
    QSet<QString> stored;
    for (const QString& tag : tags) {
        // Skips built-in tags, custom ones already saved, and repeats in this choice. The set is
        // needed because knownCustomTags is a snapshot that does not show what the loop has just
        // saved: for a new tag given twice, the second pass finds it in the set.
        if (isBuiltInPoiType(tag) || knownCustomTags.contains(tag) || stored.contains(tag)) continue;
        stored.insert(tag);
        spawn(m_container->notifier(settingsProvider).addCustomPoiTag(tag), kLogTag);
    }
    auto point = std::make_shared<Poi>();
    point->venueName = m_venue->name;
    point->type = type;
    point->label = label;
    // The point keeps every chosen tag, also those the loop above skipped.
    point->tags = tags;
    point->latitude = position.latitude;
    point->longitude = position.longitude;
    point->createdAt = DateTime::now();
    // The point is stored under the venue's name, the same key the page's watch uses, so the new
    // pin comes back through syncLists.
    spawn(m_container->notifier(venuePoiProvider(m_venue->name)).addPoi(point), kLogTag);
}

QCoro::Task<void> VenueProfileScreenModel::_runPhotoImport() {
    // The catches the import makes belong to the venue by their position.
    co_await runPhotoImport(std::make_shared<WindowImportPage>(this), kLogTag);
}

} // namespace tarnwick
