/*
 * Feeds a map with catch points and venue markers, and keeps the preview card of the one selected
 * catch or venue. Changes in the watched holders rebuild the markers or push the points again. The
 * end of a map movement starts a pause timer, whose timeout asks for the venues in view; their
 * arrival in the watched holder rebuilds the markers. Taps arrive as indexes into the drawn venues
 * or the catch list, so those orders must match what the map shows. Each change of the selected
 * venue must be followed by watchSelectedVenue, before the signals go out.
 */
#include "screens/map_screen_model.h"

#include "constants/country_config.h"
#include "core/async/async.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "map/map_point_layer.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "ui/app_navigator.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/providers/venue_sharing_provider.h"
#include "venues/widgets/venue_value.h"
#include "widgets/catch_list_tile_model.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("MapScreen");
// The order of the legend rows. A type absent from this list gets no row, even when the library
// has venues of it.
constexpr VenueType kTypeOrder[] = {VenueType::lake, VenueType::river, VenueType::reservoir, VenueType::canal,
                                    VenueType::estuary};
} // namespace

// ---- Venue markers ----

void MapVenueMarkers::setVenues(QList<VenuePtr> venues) {
    // A pan's fetch often finds the venues already drawn (as new records): the rows read the same,
    // so the records are swapped in place and the markers stay as they are.
    const auto sameRow = [](const VenuePtr& a, const VenuePtr& b) {
        // These are the fields that data() reads, with icon and colour following from the type. A
        // role that shows another field needs it compared here, or its change would not reach the
        // view.
        return a->latitude == b->latitude && a->longitude == b->longitude && a->name == b->name && a->type == b->type;
    };
    if (std::equal(m_venues.cbegin(), m_venues.cend(), venues.cbegin(), venues.cend(), sameRow)) {
        // No model signal is needed for equal rows, but the new records are still kept, so a later
        // tap selects the current one.
        m_venues = std::move(venues);
        return;
    }
    beginResetModel();
    m_venues = std::move(venues);
    endResetModel();
}

// The first marker of that name, or -1 when none is drawn; venues left out by a filter are not
// found.
int MapVenueMarkers::indexOfName(const QString& name) const {
    for (qsizetype i = 0; i < m_venues.size(); ++i)
        if (m_venues[i]->name == name) return int(i);
    return -1;
}

int MapVenueMarkers::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_venues.size()); }

QVariant MapVenueMarkers::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_venues.size()) return {};
    const Venue& v = *m_venues[index.row()];
    switch (role) {
    case LatitudeRole: return v.latitude;
    case LongitudeRole: return v.longitude;
    case NameRole: return v.name;
    case IconRole: return VenueTypeExtension::icon(v.type);
    case ColorRole: return VenueTypeExtension::color(v.type);
    default: return {};
    }
}

QHash<int, QByteArray> MapVenueMarkers::roleNames() const {
    return {{LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}, {NameRole, "name"}, {IconRole, "icon"},
            {ColorRole, "color"}};
}

// ---- Screen ----

struct MapScreenModel::Watch {
    // Kept beside the watched values for the reads and notifier calls made on demand, and for
    // making a VenueWatch later.
    ProviderContainer& container;
    WatchedValue<VenueList> library;
    WatchedValue<VenueList> inView;
    WatchedValue<CatchList> catches;
    WatchedValue<bool> mapTiles;
    // Library and view both lead to rebuildVenues, as either may be the source of the markers. Of
    // the settings only the map tiles flag is selected, since that is all this callback reports.
    Watch(ProviderContainer& c, MapScreenModel* owner)
        : container(c),
          library(c, venueListProvider, [owner] { owner->rebuildVenues(); }),
          inView(c, venuesInViewportProvider, [owner] { owner->rebuildVenues(); }),
          catches(c, catchProvider, [owner] { owner->pushCatches(); }),
          mapTiles(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->mapTilesEnabled; }),
                   [owner] { emit owner->mapTilesEnabledChanged(); }) {}
};

// Separate from Watch because its provider depends on the selected venue; it is made anew for each
// selection.
struct MapScreenModel::VenueWatch {
    WatchedValue<CatchList> catches;
    VenueWatch(ProviderContainer& c, const VenuePtr& venue, MapScreenModel* owner)
        : catches(c, venueCatchesProvider(venue), [owner] { emit owner->venueCatchesChanged(); }) {}
};

MapScreenModel::MapScreenModel(QObject* parent) : QObject(parent) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &MapScreenModel::fetchViewportVenues);
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
    // The first filling of the markers from the values already held; later ones come from the
    // callbacks.
    rebuildVenues();
}

MapScreenModel::~MapScreenModel() {
    // Timer and map connection are cut first, so neither can call into the model while its members
    // are being destroyed.
    m_pause.stop();
    disconnect(m_eventConnection);
}

void MapScreenModel::setMapController(MapController* controller) {
    if (controller == m_controller) return;
    // The old connection goes before the new controller is stored; otherwise movements of the
    // former map would still start queries. A null controller leaves the model without map events.
    disconnect(m_eventConnection);
    m_controller = controller;
    if (m_controller)
        m_eventConnection = connect(m_controller, &MapController::mapEvent, this, &MapScreenModel::onMapEvent);
    emit mapControllerChanged();
}

void MapScreenModel::setCatchLayer(MapPointLayer* layer) {
    if (layer == m_catchLayer) return;
    m_catchLayer = layer;
    // A new layer has not seen earlier pushes, so it gets the present points at once rather than
    // at the next change of the catches.
    pushCatches();
    emit catchLayerChanged();
}

// The start position and zoom come from the home country in the settings at the time of the call;
// without a container they are 0.
double MapScreenModel::startLatitude() const {
    return m_watch ? configForCountry(m_watch->container.read(settingsProvider)->homeCountry).lat : 0.0;
}
double MapScreenModel::startLongitude() const {
    return m_watch ? configForCountry(m_watch->container.read(settingsProvider)->homeCountry).lng : 0.0;
}
double MapScreenModel::startZoom() const {
    return m_watch ? configForCountry(m_watch->container.read(settingsProvider)->homeCountry).zoom : 0.0;
}

bool MapScreenModel::mapTilesEnabled() const { return !m_watch || m_watch->mapTiles.value(); }

int MapScreenModel::catchCount() const {
    return m_watch && m_watch->catches.value() ? int(m_watch->catches.value()->size()) : 0;
}

void MapScreenModel::setCatchesShown(bool shown) {
    if (shown == m_catchesShown) return;
    m_catchesShown = shown;
    emit catchesShownChanged();
}

// Gives the layer one point for each catch, in list order. Leaving out or sorting points here
// would break the match with onCatchMarkerTap, which reads its index in the full catch list.
void MapScreenModel::pushCatches() {
    if (m_catchLayer) {
        // A new vector each time, pushed even when it is empty, so that points of removed catches
        // disappear.
        auto points = std::make_shared<std::vector<map::LatLng>>();
        if (m_watch && m_watch->catches.value()) {
            points->reserve(size_t(m_watch->catches.value()->size()));
            for (const CatchPtr& c : *m_watch->catches.value()) points->push_back({c->latitude, c->longitude});
        }
        m_catchLayer->setPoints(std::move(points));
    }
    // A card whose catch is gone closes; an edited copy is found by its identifier on opening.
    if (m_selectedCatch && m_watch) {
        const CatchList all = m_watch->catches.value();
        // Compared by identifier and not by pointer, since an edit replaces the record. A missing
        // list counts as the catch being gone.
        const bool present = all && std::any_of(all->begin(), all->end(),
                                                [&](const CatchPtr& c) { return c->id == m_selectedCatch->id; });
        if (!present) {
            m_selectedCatch.reset();
            emit selectionChanged();
        }
    }
    emit catchesChanged();
}

void MapScreenModel::rebuildVenues() {
    QList<VenuePtr> drawn;
    if (m_watch) {
        // The venues in view while the holder has any; otherwise the whole library.
        const VenueList inView = m_watch->inView.value();
        // The source is chosen before the filters apply. If the view holds three lakes and lakes
        // are hidden, no marker is drawn; the library does not step in.
        const VenueList source = inView && !inView->isEmpty() ? inView : m_watch->library.value();
        if (source)
            for (const VenuePtr& v : *source)
                if (!v->hidden && !m_hiddenTypes.contains(v->type)) drawn.append(v);
    }
    m_markers.setVenues(std::move(drawn));
    // Sent even when the markers stay the same, since the counts or a hidden flag may have
    // changed.
    emit legendChanged();
}

// Counts the whole library, whatever the view holds or the toggles hide, so a hidden type keeps
// its row and can be switched on again. With four lakes and one canal there are two rows, lake
// first.
QVariantList MapScreenModel::legend() const {
    QVariantList out;
    if (!m_watch || !m_watch->library.value()) return out;
    QHash<VenueType, int> counts;
    for (const VenuePtr& v : *m_watch->library.value()) ++counts[v->type];
    for (VenueType t : kTypeOrder) {
        if (!counts.value(t)) continue;
        out.append(QVariantMap{{QStringLiteral("type"), valueName(t)},
                               {QStringLiteral("label"), VenueTypeExtension::label(t)},
                               {QStringLiteral("icon"), VenueTypeExtension::icon(t)},
                               {QStringLiteral("color"), VenueTypeExtension::color(t)},
                               {QStringLiteral("count"), counts.value(t)},
                               {QStringLiteral("hidden"), m_hiddenTypes.contains(t)}});
    }
    return out;
}

void MapScreenModel::toggleType(const QString& typeName) {
    const auto type = venueTypeByName(typeName);
    // A name that is no venue type changes nothing.
    if (!type) return;
    if (m_hiddenTypes.contains(*type)) {
        m_hiddenTypes.remove(*type);
    } else {
        m_hiddenTypes.insert(*type);
        // The marker of the selected venue is about to vanish, so its card closes with it. Hiding
        // another type leaves the card open.
        if (m_selectedVenue && m_selectedVenue->type == *type) {
            m_selectedVenue.reset();
            watchSelectedVenue();
            emit selectionChanged();
        }
    }
    rebuildVenues();
}

// The index counts the drawn markers, not the library; one outside the present list is ignored.
// Selecting a venue clears the selected catch, so one card shows at a time.
void MapScreenModel::onVenueMarkerTap(int index) {
    if (index < 0 || index >= m_markers.venues().size()) return;
    m_selectedVenue = m_markers.venues()[index];
    m_selectedCatch.reset();
    // Must come before the signals: the subtitle read in answer to them takes its count from this
    // watch.
    watchSelectedVenue();
    emit selectionChanged();
    emit venueCatchesChanged();
}

void MapScreenModel::onCatchMarkerTap(int index) {
    if (!m_watch || !m_watch->catches.value() || index < 0 || index >= m_watch->catches.value()->size()) return;
    m_selectedCatch = m_watch->catches.value()->at(index);
    m_selectedVenue.reset();
    // With the venue cleared, this only drops the watch on its catches.
    watchSelectedVenue();
    emit selectionChanged();
}

// Lists the markers inside the given width and height in a fixed order for stepping through them.
// Catches are projected here, while venue items arrive with their screen positions. Each index
// belongs to the list of its own kind, so kind and index must be used together.
QVariantList MapScreenModel::keyboardMarkers(double width, double height, const QVariantList& venueItems) const {
    struct Shown {
        QString kind;
        int index;
        QPointF at;
    };
    std::vector<Shown> shown;
    // Catches cannot be placed before the map is ready, so the whole list stays empty until then,
    // venue items included.
    if (!m_controller || !m_controller->ready()) return {};
    const auto add = [&](const QString& kind, int index, QPointF at) {
        // The edges count as inside: with a width of 400, x = 400 is kept and x = 401 is dropped.
        if (at.x() >= 0 && at.y() >= 0 && at.x() <= width && at.y() <= height) shown.push_back({kind, index, at});
    };
    if (m_catchesShown && m_watch && m_watch->catches.value()) {
        const CatchList all = m_watch->catches.value();
        for (qsizetype i = 0; i < all->size(); ++i)
            add(QStringLiteral("catch"), int(i), m_controller->toScreen(all->at(i)->latitude, all->at(i)->longitude));
    }
    for (const QVariant& item : venueItems) {
        const QVariantMap v = item.toMap();
        const bool cluster = v.value(QStringLiteral("cluster")).toBool();
        add(cluster ? QStringLiteral("cluster") : QStringLiteral("venue"), v.value(QStringLiteral("index")).toInt(),
            QPointF(v.value(QStringLiteral("x")).toDouble(), v.value(QStringLiteral("y")).toDouble()));
    }
    // Left to right, then top to bottom: (40, 90), (10, 50), (40, 20) become (10, 50), (40, 20),
    // (40, 90). The sort is stable, so at one same spot catches stay ahead of venue items, as they
    // were added.
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return a.at.x() != b.at.x() ? a.at.x() < b.at.x() : a.at.y() < b.at.y();
    });
    QVariantList out;
    out.reserve(qsizetype(shown.size()));
    for (const Shown& s : shown)
        out.append(QVariantMap{{QStringLiteral("kind"), s.kind},
                               {QStringLiteral("index"), s.index},
                               {QStringLiteral("x"), s.at.x()},
                               {QStringLiteral("y"), s.at.y()}});
    return out;
}

void MapScreenModel::dismissPreview() {
    // With nothing selected no signal is sent, so repeated calls cost the view nothing.
    if (!m_selectedVenue && !m_selectedCatch) return;
    m_selectedVenue.reset();
    m_selectedCatch.reset();
    watchSelectedVenue();
    emit selectionChanged();
}

void MapScreenModel::watchSelectedVenue() {
    // The old watch goes first in every case, so catches of a venue no longer selected cannot
    // signal.
    m_venueWatch.reset();
    if (m_watch && m_selectedVenue) m_venueWatch = std::make_unique<VenueWatch>(m_watch->container, m_selectedVenue, this);
}

QString MapScreenModel::venueName() const { return m_selectedVenue ? m_selectedVenue->name : QString(); }

QString MapScreenModel::venueIcon() const {
    return m_selectedVenue ? VenueTypeExtension::icon(m_selectedVenue->type) : QString();
}

QString MapScreenModel::venueSubtitle() const {
    if (!m_selectedVenue) return {};
    // Without a list of catches the count is 0. One gives "1 catch"; 0 and 2 give "0 catches" and
    // "2 catches".
    const int n = m_venueWatch && m_venueWatch->catches.value() ? int(m_venueWatch->catches.value()->size()) : 0;
    return VenueTypeExtension::label(m_selectedVenue->type) + QStringLiteral(" \u00B7 ") + m_selectedVenue->region +
           QStringLiteral(" \u00B7 ") + QString::number(n) + (n == 1 ? QStringLiteral(" catch") : QStringLiteral(" catches"));
}

QString MapScreenModel::venueSpecies() const {
    return m_selectedVenue ? m_selectedVenue->fishSpecies.join(QStringLiteral(", ")) : QString();
}

QString MapScreenModel::catchHeadline() const {
    if (!m_selectedCatch) return {};
    // A species that is missing or empty falls back to the title.
    return m_selectedCatch->species && !m_selectedCatch->species->isEmpty() ? *m_selectedCatch->species
                                                                            : m_selectedCatch->title;
}

void MapScreenModel::openSelectedCatch() {
    // Copied first, because dismissPreview clears the member; the card closes even when the catch
    // can no longer be opened.
    const CatchPtr selected = m_selectedCatch;
    dismissPreview();
    if (!selected || !m_watch || !m_watch->catches.value()) return;
    const QList<CatchPtr>& all = *m_watch->catches.value();
    // This search compares pointers, so it finds only the very record that was selected.
    qsizetype index = all.indexOf(selected);
    // Replaced by an edited copy meanwhile: the same catch by its identifier; gone: nothing.
    if (index < 0) {
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i]->id == selected->id) index = i;
    }
    if (index < 0) return;
    openCatchGallery(all, int(index));
}

void MapScreenModel::openSelectedVenue() {
    // The copy keeps the venue at hand after dismissPreview has cleared the selection.
    const VenuePtr selected = m_selectedVenue;
    dismissPreview();
    if (!selected) return;
    openVenueProfile(selected);
}

// Runs when the pause timer ends. The query is started without waiting for it; its result comes
// back through the watched venues in view. Before the map is ready nothing is asked or counted.
void MapScreenModel::fetchViewportVenues() {
    if (!m_watch || !m_controller || !m_controller->ready()) return;
    const map::LatLngBounds b = m_controller->visibleBounds();
    ++m_queries;
    emit viewportQueriesChanged();
    spawn(m_watch->container.notifier(venuesInViewportProvider).setBounds(b.north, b.south, b.east, b.west), kTag);
}

// Only the ends of movements matter here. Starting a running timer begins its pause again, so a
// second movement that ends within the pause replaces the first one's query.
void MapScreenModel::onMapEvent(int type, int) {
    switch (type) {
    case MapEvent::MoveEnd:
    case MapEvent::RotateEnd:
    case MapEvent::DoubleTapZoomEnd:
    case MapEvent::FlingEnd:
        // Only the last of several quick movements leads to a query.
        m_pause.start();
        return;
    default:
        return;
    }
}

} // namespace tarnwick
