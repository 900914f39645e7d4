/*
 * Backs the page of one catalogue venue: it lists the angler's catches made there and stores the
 * package in the library on request. The page hands over a package, and a change of it or of the
 * watched catch list drops the cached nearby list, which the next read works out again. The
 * download runs as a coroutine on a copy of the package, asks first when the library already holds
 * the venue's id, and ends by asking the page to close. Without an app container there is no
 * Watch: the nearby list stays empty, and the download and the gallery do nothing.
 */
#include "venues/screens/shared_venue_detail_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "domain/geo_rules.h"
#include "providers/settings_provider.h"
#include "ui/app_navigator.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/screens/venue_values.h"
#include "venues/screens/venues_screen_model.h"
#include "widgets/catch_value.h"

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("SharedVenueDetail");
}

// Keeps the order of the list and takes a catch at most once. A catch 3 km from the centre counts
// when it lies inside the boundary, and one just outside the boundary still counts when it is
// within the kilometre.
QList<CatchPtr> nearbyCatchesOf(const Venue& venue, const QList<CatchPtr>& catches) {
    QList<CatchPtr> nearby;
    const bool boundary = venue.boundaryPoints && venue.boundaryPoints->size() >= 3;
    for (const CatchPtr& c : catches) {
        if (boundary && isPointInPolygon(*venue.boundaryPoints, c->latitude, c->longitude)) {
            nearby.append(c);
        } else if (withinWholeKm(GeoPoint{c->latitude, c->longitude}, GeoPoint{venue.latitude, venue.longitude}, 1.0)) {
            nearby.append(c);
        }
    }
    return nearby;
}

struct SharedVenueDetailModel::Watch {
    // The callbacks only drop the cache and emit, and the getters test m_watch, so a callback may
    // run before m_watch is assigned.
    Watch(ProviderContainer& c, SharedVenueDetailModel* m)
        : container(c),
          catches(c, catchProvider, [m] { m->catchesMayHaveChanged(); }),
          tiles(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->mapTilesEnabled; }),
                [m] { emit m->mapTilesEnabledChanged(); }) {}
    ProviderContainer& container;
    WatchedValue<CatchList> catches;
    WatchedValue<bool> tiles;
};

SharedVenueDetailModel::SharedVenueDetailModel(QObject* parent) : QObject(parent) {
    if (ProviderContainer* c = appContainer()) m_watch = std::make_unique<Watch>(*c, this);
}

// Defined here because the unique_ptr needs the complete Watch to delete it.
SharedVenueDetailModel::~SharedVenueDetailModel() = default;

void SharedVenueDetailModel::setVenuePackage(const QVariant& package) {
    // A variant of another type leaves the current package in place and emits nothing.
    if (!package.canConvert<VenuePackage>()) return;
    m_package = package.value<VenuePackage>();
    emit packageChanged();
    catchesMayHaveChanged();
}

void SharedVenueDetailModel::catchesMayHaveChanged() {
    // The cache must go before the signal, because bindings read nearbyCatches again while it is
    // emitted.
    m_nearby.reset();
    emit catchesChanged();
}

QVariantMap SharedVenueDetailModel::venue() const { return packageMap(m_package); }

QVariantList SharedVenueDetailModel::nearbyCatches() const {
    if (!m_watch) return {};
    if (!m_nearby) m_nearby = catchValueList(nearbyCatchesOf(m_package.venue, *m_watch->catches.value()));
    return *m_nearby;
}

bool SharedVenueDetailModel::mapTilesEnabled() const { return m_watch && m_watch->tiles.value(); }

void SharedVenueDetailModel::download() {
    if (m_downloading || !m_watch) return;
    spawn(_download(), kTag);
}

QCoro::Task<void> SharedVenueDetailModel::_download() {
    const StillShown shown(this);
    ProviderContainer& container = requireAppContainer();
    // A copy, since setVenuePackage may replace m_package while the dialog or the storing is
    // awaited.
    const VenuePackage package = m_package;
    m_downloading = true;
    emit downloadingChanged();
    try {
        bool exists = false;
        for (const VenuePtr& v : *container.read(venueListProvider)) exists = exists || v->id == package.venue.id;
        if (exists && shown) {
            ConfirmRequest request;
            request.title = QStringLiteral("Venue already exists");
            request.text = QStringLiteral("This venue is already in your library. Download the latest version?");
            request.confirmLabel = QStringLiteral("Update");
            request.cancelLabel = QStringLiteral("Cancel");
            request.key = QStringLiteral("venue_exists_dialog");
            const auto answer = co_await windowServices().confirm(request);
            // An empty answer counts as a refusal, the same as false.
            if (answer != std::optional<bool>(true)) {
                if (shown) {
                    m_downloading = false;
                    emit downloadingChanged();
                }
                co_return;
            }
        }
        // Runs on even when the page has gone by now; the steps that touch the page ask shown
        // first.
        co_await storeCataloguePackage(container, package);
        if (shown) {
            windowServices().showSnackBar(QStringLiteral("Downloaded \"") + package.venue.name + QLatin1Char('"'));
            emit closeRequested();
        }
    } catch (...) {
        if (shown) windowServices().showSnackBar(QStringLiteral("Download failed: ") + errorText(std::current_exception()));
    }
    if (shown) {
        m_downloading = false;
        emit downloadingChanged();
    }
}

void SharedVenueDetailModel::openCatchGallery(int index) {
    if (!m_watch) return;
    const QVariantList catches = nearbyCatches();
    // With 5 catches the valid indexes are 0 to 4; another index opens nothing.
    if (index < 0 || index >= catches.size()) return;
    AppNavigator::instance()->push(QStringLiteral("qrc:/Tarnwick/screens/CatchGalleryScreen.qml"),
                                   {{QStringLiteral("catches"), catches}, {QStringLiteral("initialIndex"), index}});
}

} // namespace tarnwick
