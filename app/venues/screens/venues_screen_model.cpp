/*
 * Feeds the venue library page by mirroring shared provider state into one QML object and writing
 * the user's choices back to the same providers. A setter changes only the provider's holder; the
 * new value comes back through Watch, whose callbacks emit the change signals. The filtered result
 * takes one extra step, as it is loaded into the list model before its signal goes out. The
 * banners are worked out on demand from the watched values, and the update run fetches packages
 * from VenueApiService and stores them through storeCataloguePackage. Without an app container
 * there is no Watch, and the getters fall back to empty or false.
 */
#include "venues/screens/venues_screen_model.h"

#include "core/async/async.h"
#include "core/number_text.h"
#include "core/state/app_container.h"
#include "providers/poi_provider.h"
#include "providers/settings_provider.h"
#include "ui/app_navigator.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"
#include "venues/portal_links.h"
#include "venues/providers/venue_sharing_provider.h"
#include "venues/services/venue_api_service.h"
#include "venues/services/venue_image_service.h"
#include "venues/widgets/venue_value.h"

#include <QFileInfo>

#include <optional>

namespace tarnwick {

namespace {

const QString kUpdatesTag = QStringLiteral("VenueUpdates");

// Only a count of exactly 1 keeps the bare word: 0 gives "0 venues", 1 gives "1 venue" and 2 gives
// "2 venues".
QString plural(qsizetype n, const QString& word) {
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

// An invalid QVariant reaches QML as undefined, which keeps "no filter" distinct from a filter
// holding empty text.
QVariant optionalText(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }
// Inverse of optionalText: undefined and null become nullopt, while a non-null empty string stays
// a set filter with the value "".
std::optional<QString> textOrNone(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

// The image step of a download or an update: the venue's folder (made here, a hash of its id),
// and the images named by the catalogue that already lie in it under a plain base name. Nothing is
// fetched: the catalogue names files but serves none.
QCoro::Task<QStringList> storedImagesOf(const Venue& venue) {
    QStringList stored;
    // Returns before the folder is asked for, so a venue without named images gets no directory.
    if (venue.imagePaths.isEmpty()) co_return stored;
    const QString folder = co_await VenueImageService::instance().getImageDirectory(venue.id);
    for (const QString& name : venue.imagePaths) {
        QString path;
        // The path is built inside the try so that one refused name skips only itself and the
        // remaining images are still looked up.
        try {
            path = VenueImageService::imageFilePath(folder, name);
        } catch (const FileSystemError&) {
            continue; // a name that would leave the folder is never used
        }
        if (QFileInfo(path).isFile()) stored.append(path);
    }
    co_return stored;
}

} // namespace

// The package is taken by value so that it lives in the coroutine's frame across the awaits;
// storedImagesOf borrows its venue by reference. The container is only referenced and must outlive
// the task.
QCoro::Task<void> storeCataloguePackage(ProviderContainer& container, VenuePackage package) {
    const QStringList images = co_await storedImagesOf(package.venue);
    // The server reader leaves isDownloaded false, so the copy turns it on here. When no image
    // file was found an empty optional is passed instead of an empty list.
    const Venue record = package.venue.copyWith(std::nullopt, images.isEmpty() ? std::optional<QStringList>() : images,
                                                true, VenueVisibility::shared);
    // The venue record is awaited before any point is added. If a later addPoi throws, the record
    // and the points stored before it stay in place.
    co_await container.notifier(venueListProvider).upsertVenue(record);
    for (const PoiData& data : package.pois) {
        // Each point gets its own object, tied to its venue by name, not by id, and created with
        // the current time because no time is copied from PoiData.
        auto point = std::make_shared<Poi>();
        point->venueName = package.venue.name;
        point->type = data.type;
        point->label = data.label;
        point->tags = data.tags;
        point->latitude = data.latitude;
        point->longitude = data.longitude;
        point->createdAt = DateTime::now();
        co_await container.notifier(venuePoiProvider(package.venue.name)).addPoi(point);
    }
}

// The package travels inside a QVariant as a copy, so the page does not depend on the suggestion
// list the caller read it from.
void openSharedVenuePage(const VenuePackage& package) {
    AppNavigator::instance()->push(QStringLiteral("qrc:/Tarnwick/venues/screens/SharedVenueDetailScreen.qml"),
                                   {{QStringLiteral("venuePackage"), QVariant::fromValue(package)}});
}

// Ties each provider to the signal whose properties depend on it. The callbacks hold a raw pointer
// to the model, which is sound because the model owns this object. A new filter needs a member
// here, or its property would not notify QML.
struct VenuesScreenModel::Watch {
    Watch(ProviderContainer& c, VenuesScreenModel* m)
        : container(c),
          query(c, venueSearchQueryProvider, [m] { emit m->filtersChanged(); }),
          type(c, venueTypeFilterProvider, [m] { emit m->filtersChanged(); }),
          region(c, venueRegionFilterProvider, [m] { emit m->filtersChanged(); }),
          species(c, venueSpeciesFilterProvider, [m] { emit m->filtersChanged(); }),
          withCatches(c, venueWithCatchesFilterProvider, [m] { emit m->filtersChanged(); }),
          showHidden(c, venueShowHiddenProvider, [m] { emit m->filtersChanged(); }),
          filtered(c, filteredVenuesProvider, [m, this] {
              // The list is refilled before the signal, because count and countText read m_list
              // and would otherwise still give the old number of rows.
              m->m_list.setVenues(filtered.value());
              emit m->venuesChanged();
          }),
          regions(c, venueRegionsProvider, [m] { emit m->menusChanged(); }),
          fishSpecies(c, venueFishSpeciesProvider, [m] { emit m->menusChanged(); }),
          tiles(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->mapTilesEnabled; }),
                [m] { emit m->mapTilesEnabledChanged(); }),
          updates(c, venueUpdateCheckProvider, [m] { emit m->updatesChanged(); }),
          library(c, venueListProvider, [m] { emit m->updatesChanged(); }),
          suggested(c, suggestedVenuesProvider, [m] { emit m->suggestionsChanged(); }),
          places(c, unmatchedCatchLocationsProvider, [m] { emit m->suggestionsChanged(); }) {}

    ProviderContainer& container;
    WatchedValue<QString> query;
    WatchedValue<std::optional<VenueType>> type;
    WatchedValue<std::optional<QString>> region;
    WatchedValue<std::optional<QString>> species;
    WatchedValue<bool> withCatches;
    WatchedValue<bool> showHidden;
    WatchedValue<VenueList> filtered;
    WatchedValue<QStringList> regions;
    WatchedValue<QStringList> fishSpecies;
    // Selected from the settings state, so this watches the map tiles flag alone and not the whole
    // settings record.
    WatchedValue<bool> tiles;
    WatchedValue<AsyncValue<QSet<QString>>> updates;
    // Shares updatesChanged with the update check, because the banner takes its ids from the check
    // but its names from the library; a renamed venue must refresh the text too.
    WatchedValue<VenueList> library;
    WatchedValue<AsyncValue<QList<VenuePackage>>> suggested;
    WatchedValue<QList<GeoPoint>> places;
};

// m_list is loaded once by hand from the value Watch already holds; later values arrive through
// the filtered callback.
VenuesScreenModel::VenuesScreenModel(QObject* parent) : QObject(parent) {
    if (ProviderContainer* c = appContainer()) {
        m_watch = std::make_unique<Watch>(*c, this);
        m_list.setVenues(m_watch->filtered.value());
    }
}

// Defined here because unique_ptr needs the complete Watch type to delete it, and the header only
// declares it.
VenuesScreenModel::~VenuesScreenModel() = default;

QString VenuesScreenModel::searchText() const { return m_watch ? m_watch->query.value() : QString(); }
// Emits nothing itself: filtersChanged follows from the watch on the same provider.
void VenuesScreenModel::setSearchText(const QString& text) {
    if (m_watch) m_watch->container.notifier(venueSearchQueryProvider).set(text);
}
QString VenuesScreenModel::typeFilter() const {
    return m_watch && m_watch->type.value() ? valueName(*m_watch->type.value()) : QString();
}
QVariant VenuesScreenModel::regionFilter() const { return m_watch ? optionalText(m_watch->region.value()) : QVariant(); }
QVariant VenuesScreenModel::speciesFilter() const { return m_watch ? optionalText(m_watch->species.value()) : QVariant(); }
bool VenuesScreenModel::withCatches() const { return m_watch && m_watch->withCatches.value(); }
void VenuesScreenModel::setWithCatches(bool on) {
    if (m_watch) m_watch->container.notifier(venueWithCatchesFilterProvider).set(on);
}
bool VenuesScreenModel::showHidden() const { return m_watch && m_watch->showHidden.value(); }
void VenuesScreenModel::setShowHidden(bool on) {
    if (m_watch) m_watch->container.notifier(venueShowHiddenProvider).set(on);
}

// An optional filter counts as active as soon as it is set, even to empty text, while the search
// counts only when it is not empty. Covers the same six holders that clearAllFilters resets, so a
// new filter belongs in both.
bool VenuesScreenModel::hasActiveFilters() const {
    if (!m_watch) return false;
    return m_watch->type.value() || m_watch->region.value() || m_watch->species.value() ||
           m_watch->withCatches.value() || m_watch->showHidden.value() || !m_watch->query.value().isEmpty();
}

QString VenuesScreenModel::countText() const { return plural(count(), QStringLiteral("venue")); }
QStringList VenuesScreenModel::regions() const { return m_watch ? m_watch->regions.value() : QStringList(); }
QStringList VenuesScreenModel::species() const { return m_watch ? m_watch->fishSpecies.value() : QStringList(); }
bool VenuesScreenModel::mapTilesEnabled() const { return m_watch && m_watch->tiles.value(); }

void VenuesScreenModel::toggleType(const QString& typeName) {
    if (!m_watch) return;
    auto& holder = m_watch->container.notifier(venueTypeFilterProvider);
    const auto chosen = venueTypeByName(typeName);
    // With "lake" active, toggling "lake" gives nullopt and toggling another known type switches
    // to it. A name that yields no type clears the filter whatever was active.
    holder.set(chosen && m_watch->type.value() != chosen ? chosen : std::nullopt);
}

void VenuesScreenModel::setRegionFilter(const QVariant& region) {
    if (m_watch) m_watch->container.notifier(venueRegionFilterProvider).set(textOrNone(region));
}
void VenuesScreenModel::setSpeciesFilter(const QVariant& species) {
    if (m_watch) m_watch->container.notifier(venueSpeciesFilterProvider).set(textOrNone(species));
}

void VenuesScreenModel::clearAllFilters() {
    if (!m_watch) return;
    auto& c = m_watch->container;
    c.notifier(venueTypeFilterProvider).set(std::nullopt);
    c.notifier(venueRegionFilterProvider).set(std::nullopt);
    c.notifier(venueSpeciesFilterProvider).set(std::nullopt);
    c.notifier(venueWithCatchesFilterProvider).set(false);
    c.notifier(venueShowHiddenProvider).set(false);
    c.notifier(venueSearchQueryProvider).set(QString());
}

void VenuesScreenModel::openVenue(int row) {
    // The row is resolved against m_list, the rows the view was told about, and a null record ends
    // the call.
    const VenuePtr v = m_list.at(row);
    if (!v) return;
    // The venue page shows the very record of the card for its whole life.
    openVenueProfile(v);
}

void VenuesScreenModel::addVenueViaPortal() { spawn(PortalLinks::open(this, PortalLinks::addVenue()), QStringLiteral("VenuesScreen")); }

// ---- Updates banner ----

bool VenuesScreenModel::showUpdates() const {
    if (!m_watch || m_updatesDismissed) return false;
    const auto& check = m_watch->updates.value();
    // A check that is still running hides the banner even if it carries an earlier value. The test
    // for a value must come before value() is read. The title and names go through this method
    // first and so rely on it.
    return check.hasValue() && !check.isLoading() && !check.value().isEmpty();
}

QString VenuesScreenModel::updatesTitle() const {
    if (!showUpdates()) return {};
    return plural(m_watch->updates.value().value().size(), QStringLiteral("venue update")) + QStringLiteral(" available");
}

QString VenuesScreenModel::updatesNames() const {
    if (!showUpdates()) return {};
    const QSet<QString>& ids = m_watch->updates.value().value();
    QStringList matched;
    // Names follow the order of the library, since the id set has none. An id without a library
    // venue is left out, so fewer names than the title's count can appear.
    for (const VenuePtr& v : *m_watch->library.value()) {
        if (ids.contains(v->id)) matched.append(v->name);
    }
    if (matched.isEmpty()) return {};
    // Shows at most three names: five matches A to E read "A, B, C +2 more", and exactly three get
    // no suffix.
    QString text = QStringList(matched.mid(0, 3)).join(QStringLiteral(", "));
    if (matched.size() > 3) text += QStringLiteral(" +") + QString::number(matched.size() - 3) + QStringLiteral(" more");
    return text;
}

void VenuesScreenModel::dismissUpdates() {
    // Nothing here sets the flag back, so the banner stays hidden for the life of this model, even
    // when a later check finds more updates.
    m_updatesDismissed = true;
    emit updatesChanged();
}

void VenuesScreenModel::updateAll() {
    // m_updating stops a second run. The task runs up to its first suspension inside this call, so
    // the flag is already set when updateAll returns.
    if (!showUpdates() || m_updating) return;
    spawn(_updateAll(m_watch->updates.value().value()), kUpdatesTag);
}

// Takes its own copy of the ids, because the provider's set can be replaced while the run is
// suspended.
QCoro::Task<void> VenuesScreenModel::_updateAll(QSet<QString> ids) {
    // Taken before the first await, while the model surely exists. The container is fetched
    // directly instead of through m_watch, so the loop uses no member after it has been suspended.
    const StillShown shown(this);
    ProviderContainer& container = requireAppContainer();
    m_updating = true;
    emit updatesChanged();
    VenueApiService& api = VenueApiService::_instance();
    int updated = 0;
    for (const QString& id : ids) {
        // The try sits inside the loop, so a venue that fails to load or store is logged and the
        // next one still runs.
        try {
            VenuePackage package = co_await api.getVenue(id);
            // Copied out now because the package is moved into the store call before the name is
            // logged.
            const QString name = package.venue.name;
            co_await storeCataloguePackage(container, std::move(package));
            ++updated;
            Log::info(kUpdatesTag, QStringLiteral("Updated venue: ") + name);
        } catch (...) {
            Log::warn(kUpdatesTag, QStringLiteral("Failed to update venue ") + id, std::current_exception());
        }
    }
    // The old answer still lists the venues just stored, so it is dropped whether or not the page
    // is still shown.
    container.invalidate(venueUpdateCheckProvider);
    // From here on members are touched, so the run ends if the page has gone.
    if (!shown) co_return;
    QString text = QStringLiteral("Updated ") + plural(updated, QStringLiteral("venue"));
    // Every id not counted as updated is a failure: 5 ids with 3 stored gives "Updated 3 venues, 2
    // failed".
    const qsizetype failed = ids.size() - updated;
    if (failed > 0) text += QStringLiteral(", ") + QString::number(failed) + QStringLiteral(" failed");
    windowServices().showSnackBar(text);
    m_updating = false;
    emit updatesChanged();
}

// ---- Suggestion banner ----

bool VenuesScreenModel::showSuggestions() const {
    if (!m_watch) return false;
    const auto& suggested = m_watch->suggested.value();
    // Waits for the suggestions to finish loading even when places are known. A load that ended
    // without a value counts as no suggestions, and places alone can then show the banner.
    if (suggested.isLoading()) return false;
    return !suggestions().isEmpty() || !m_watch->places.value().isEmpty();
}

QVariantList VenuesScreenModel::suggestions() const {
    QVariantList list;
    if (!m_watch) return list;
    const auto& suggested = m_watch->suggested.value();
    if (!suggested.hasValue()) return list;
    for (const VenuePackage& p : suggested.value()) list.append(packageMap(p));
    return list;
}

QVariantList VenuesScreenModel::detectPlaces() const {
    QVariantList list;
    if (!m_watch) return list;
    for (const GeoPoint& p : m_watch->places.value()) {
        // Only the text is rounded: a latitude of 52.98765 reads "52.988", while the map keeps the
        // full value.
        list.append(QVariantMap{{QStringLiteral("latitude"), p.latitude},
                                {QStringLiteral("longitude"), p.longitude},
                                {QStringLiteral("text"), toFixedAwayFromZero(p.latitude, 3) + QStringLiteral(", ") +
                                                             toFixedAwayFromZero(p.longitude, 3)}});
    }
    return list;
}

void VenuesScreenModel::openSuggestion(int index) {
    if (!m_watch || !m_watch->suggested.value().hasValue()) return;
    const auto& list = m_watch->suggested.value().value();
    // The index comes from QML and refers to the order of suggestions(); the list may have changed
    // since the view read it, so it is checked against the current one.
    if (index < 0 || index >= list.size()) return;
    openSharedVenuePage(list.at(index));
}

void VenuesScreenModel::openDetectPlace(int index) {
    if (!m_watch) return;
    const auto& places = m_watch->places.value();
    if (index < 0 || index >= places.size()) return;
    // Passes the provider's full coordinates, not the rounded text shown on the card.
    spawn(PortalLinks::open(this, PortalLinks::addVenue(places.at(index).latitude, places.at(index).longitude)),
          QStringLiteral("VenuesScreen"));
}

} // namespace tarnwick
