/*
 * Draws rows of positions as markers on the enclosing map and merges near ones into cluster
 * symbols below a set zoom. New rows or settings drop the cached levels; refresh, run on camera
 * changes, picks the level for the zoom, asks a worker for its clusters if they are not cached,
 * and otherwise makes, reuses or retires items to match the view. Retired items wait in pools,
 * which warmUp fills ahead for the neighbouring levels. A generation number, shared with the
 * workers through m_gate, tells outdated results from current ones. Items and cache are touched
 * outside the workers, which read just the immutable points.
 */
#include "map/map_cluster_layer.h"

#include "map/map_controller.h"
#include "map/map_marker.h"
#include "map/map_shapes.h"
#include "map/slippy_map.h"

#include <QFutureWatcher>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tarnwick {

namespace {
const QUrl kDefaultSymbol(QStringLiteral("qrc:/Tarnwick/map/MapClusterSymbol.qml"));

// Items may go while their own tap is being handled: hidden now, deleted later.
void discard(QQuickItem* item) {
    item->setVisible(false);
    item->setParentItem(nullptr);
    item->deleteLater();
}

// Sets only the properties the made object declares, so delegates need not take every one.
void setDeclared(QQmlComponent* component, QObject* object, const QVariantMap& values) {
    QVariantMap declared;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0) declared.insert(it.key(), it.value());
    // Has to run between beginCreate and completeCreate, as makeSingle and makeSymbol do, so the
    // values are in place before the delegate's bindings first run.
    if (!declared.isEmpty()) component->setInitialProperties(object, declared);
}
} // namespace

MapClusterLayer::MapClusterLayer(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &MapClusterLayer::settingsChanged, this, [this] {
        // forgetLevels comes first because it decides by itemCount() whether there is anything to
        // keep on screen, and keepShownItems then retires some of those items.
        forgetLevels();
        keepShownItems();
        refresh();
    });
}

MapClusterLayer::~MapClusterLayer() = default;

void MapClusterLayer::setModel(QAbstractItemModel* model) {
    if (model == m_model) return;
    for (const auto& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    if (m_model) {
        // Each kind of change rereads all rows. Row numbers are the keys of items and the members
        // of clusters, so one inserted row can shift every number after it.
        auto changed = [this] { reload(); };
        m_modelConnections << connect(m_model, &QAbstractItemModel::modelReset, this, changed)
                           << connect(m_model, &QAbstractItemModel::rowsInserted, this, changed)
                           << connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed)
                           << connect(m_model, &QAbstractItemModel::rowsMoved, this, changed)
                           << connect(m_model, &QAbstractItemModel::dataChanged, this, changed)
                           << connect(m_model, &QObject::destroyed, this, changed);
    }
    reload();
    emit modelChanged();
}

void MapClusterLayer::setDelegate(QQmlComponent* d) {
    if (d == m_delegate) return;
    m_delegate = d;
    // Items of the old delegate cannot serve the new one, so they go, pooled ones included. The
    // cached levels stay, as grouping does not depend on the delegate.
    clearItems();
    refresh();
    emit delegateChanged();
}

void MapClusterLayer::setClusterDelegate(QQmlComponent* d) {
    if (d == m_clusterDelegate) return;
    m_clusterDelegate = d;
    clearItems();
    refresh();
    emit delegateChanged();
}

void MapClusterLayer::setPositions(std::vector<map::LatLng> positions) {
    // A new object each time instead of a change to the old one: a worker may still be reading the
    // old points through its own shared pointer.
    auto points = std::make_shared<Points>();
    // Has to come before the move below, which takes the contents of positions.
    points->world0 = map::worldPixelsAtZoom0(positions);
    points->positions = std::move(positions);
    // Swapped in before the calls below: keepShownItems matches against the new positions, and
    // refresh may start a worker on them.
    m_points = std::move(points);
    forgetLevels();
    hideOutline();
    keepShownItems();
    refresh();
}

void MapClusterLayer::reload() {
    std::vector<map::LatLng> positions;
    if (m_model) {
        const QHash<int, QByteArray> roles = m_model->roleNames();
        const int latRole = roles.key("latitude", -1), lngRole = roles.key("longitude", -1);
        const int rows = m_model->rowCount();
        // A negative row count would turn into a huge size_t, hence the floor at 0.
        positions.reserve(size_t(std::max(0, rows)));
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m_model->index(r, 0);
            positions.push_back({m_model->data(i, latRole).toDouble(), m_model->data(i, lngRole).toDouble()});
        }
    }
    // Without a model the list is empty, which clears the markers by the same path.
    setPositions(std::move(positions));
}

void MapClusterLayer::forgetLevels() {
    m_cache = {};
    // Lets a level be asked for again at once, even while a job for the old points still runs.
    // That job is not stopped; its result is dropped by generation.
    m_computing = {};
    // Both copies move together: workers compare against the one in m_gate, the finished handler
    // against m_generation.
    m_gate->generation = ++m_generation;
    if (m_level == kNothingShown) return;
    if (itemCount() > 0) {
        m_stale = true; // kept on screen until the new markers' level is in
    } else {
        m_level = kNothingShown; // nothing to keep: the new markers start afresh
        emit levelChanged();
    }
}

// Matches the single markers on screen to the new rows by exact position, so a marker whose place
// is still in the list keeps its item while the new level is computed. The others go to the pool.
// Symbols stay untouched here, as refresh retires them once the level is in.
void MapClusterLayer::keepShownItems() {
    // A spread belongs to a cluster of the old markers.
    for (auto it = m_singles.begin(); it != m_singles.end();) {
        if (it.value()->offset() != QPointF()) {
            retireSingle(it.value());
            it = m_singles.erase(it);
        } else {
            ++it;
        }
    }
    closeSpread();
    if (m_singles.isEmpty()) return;
    QMultiHash<std::pair<double, double>, int> rowsAt;
    const std::vector<map::LatLng>& now = positions();
    for (int i = 0; i < int(now.size()); ++i) rowsAt.insert({now[size_t(i)].latitude, now[size_t(i)].longitude}, i);
    QHash<int, MapMarker*> kept;
    for (MapMarker* m : std::as_const(m_singles)) {
        const map::LatLng p = m->geoPosition();
        int row = -1;
        // Several rows may share a place, and each row is given to one marker. Two markers on a
        // place with rows 3 and 7 get one each; if a single row is left there, the second marker
        // is retired.
        const auto [first, last] = rowsAt.equal_range({p.latitude, p.longitude});
        for (auto it = first; it != last && row < 0; ++it)
            if (!kept.contains(it.value())) row = it.value();
        if (row < 0) {
            retireSingle(m);
            continue;
        }
        kept.insert(row, m);
        // Its key and tap now name the row it stands for (the same place, maybe another row).
        if (m->metaObject()->indexOfProperty("markerData") >= 0) m->setProperty("markerData", rowData(row));
        if (m->metaObject()->indexOfProperty("index") >= 0) m->setProperty("index", row);
    }
    // Built aside and swapped in whole: old and new row numbers overlap, so changing keys in place
    // could overwrite a marker not yet matched.
    m_singles = std::move(kept);
}

// Runs on a worker: it reads only the immutable points and touches no QObject.
std::shared_ptr<const MapClusterLayer::Level> MapClusterLayer::computeLevel(const Points& points, int level,
                                                                            double radius) {
    auto out = std::make_shared<Level>();
    out->clusters = map::clusterMarkers(points.positions, points.world0, level, radius);
    out->centres0.reserve(out->clusters.size());
    // centres0[k] belongs to clusters[k], and readers index both with the same k. Projecting here
    // once saves doing it for every cluster on each camera change.
    for (const map::MarkerCluster& c : out->clusters) out->centres0.push_back(map::project(c.center, 0));
    return out;
}

// Computes on the calling thread when the level is missing, unlike requestLevel. tapCluster needs
// the answer before it can choose between zooming and spreading. The reference lasts until
// forgetLevels empties the cache.
const std::vector<map::MarkerCluster>& MapClusterLayer::clustersAt(int level) {
    const size_t slot = size_t(std::clamp(level, 0, int(m_cache.size()) - 1));
    if (!m_cache[slot]) m_cache[slot] = computeLevel(*m_points, int(slot), m_radius);
    return m_cache[slot]->clusters;
}

void MapClusterLayer::requestLevel(int level) {
    const size_t slot = size_t(std::clamp(level, 0, int(m_cache.size()) - 1));
    // At most one job per level and generation, however often refresh and warmUp ask.
    if (m_cache[slot] || m_computing[slot]) return;
    m_computing[slot] = true;
    using Result = std::shared_ptr<const Level>;
    auto* watcher = new QFutureWatcher<Result>(this);
    // Connected before setFuture, so that a job which ends at once is not missed. The generation
    // is captured by value, to be compared with the one current on arrival.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, slot, generation = m_generation] {
        watcher->deleteLater();
        if (generation != m_generation) return; // made for markers or settings since replaced
        m_computing[slot] = false;
        // A job that ended without a result counts like one that returned null: the slot stays
        // empty and may be asked for again.
        Result result = watcher->future().resultCount() > 0 ? watcher->result() : nullptr;
        if (result && !m_cache[slot]) m_cache[slot] = std::move(result);
        // Shows it when it is the level wanted now; otherwise it waits for the camera. A job
        // dropped unrun is asked for again here if the camera came back to its level.
        refresh();
    });
    // The job gets copies of all it needs and never the layer itself, which may change or be
    // destroyed meanwhile. With level 12 wanted, queued jobs for 11 to 13 still run and one for 9
    // returns null.
    auto work = [points = m_points, gate = m_gate, generation = m_generation, slot, radius = m_radius]() -> Result {
        // Replaced before it could start: by newer markers or settings, or by a zoom to a level
        // this one is not next to.
        if (gate->generation.load() != generation || std::abs(gate->wanted.load() - int(slot)) > 1) return nullptr;
        ++gate->runs;
        return computeLevel(*points, int(slot), radius);
    };
    QFuture<Result> future = QtConcurrent::run(work);
    watcher->setFuture(future);
}

// Gives -1 when markers are drawn one by one, which a zoom that is not finite also gets. Otherwise
// the zoom is rounded down, so regrouping happens at whole zooms, and kept between 1 and the last
// cached level. With m_disableAt at 16, zoom 5.7 gives 5, 0.4 gives 1 and 16 gives -1.
int MapClusterLayer::levelFor(double zoom) const {
    if (!std::isfinite(zoom) || zoom >= m_disableAt) return -1;
    return std::clamp(int(std::floor(zoom)), 1, std::min(m_disableAt - 1, int(m_cache.size()) - 1));
}

void MapClusterLayer::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) findMap();
}

void MapClusterLayer::componentComplete() {
    QQuickItem::componentComplete();
    findMap();
}

void MapClusterLayer::findMap() {
    SlippyMap* const found = enclosingMap(this);
    if (found == m_map) return;
    // Cuts every connection from the old map to this layer, or its camera would go on driving the
    // items here.
    if (m_map) disconnect(m_map, nullptr, this, nullptr);
    m_map = found;
    if (m_map) {
        connect(m_map, &SlippyMap::cameraChanged, this, &MapClusterLayer::refresh);
        connect(m_map, &QQuickItem::widthChanged, this, &MapClusterLayer::fillParent);
        connect(m_map, &QQuickItem::heightChanged, this, &MapClusterLayer::fillParent);
        // The outline marks the cluster being zoomed into, so it goes when the movement ends.
        connect(m_map, &SlippyMap::animationFinished, this, &MapClusterLayer::hideOutline);
    }
    fillParent();
    refresh();
}

void MapClusterLayer::fillParent() {
    if (!m_map || !parentItem()) return;
    // Laid over the map even when the parent is an item inside it, so layer coordinates match the
    // map's. An unscaled parent at (10, 20) in the map puts the layer at (-10, -20).
    setPosition(parentItem() == m_map ? QPointF() : parentItem()->mapFromItem(m_map, QPointF()));
    setSize(m_map->size());
}

void MapClusterLayer::clearItems() {
    for (MapMarker* m : std::as_const(m_singles)) discard(m);
    for (MapMarker* m : std::as_const(m_symbols)) discard(m);
    for (MapMarker* m : std::as_const(m_singlePool)) discard(m);
    for (MapMarker* m : std::as_const(m_symbolPool)) discard(m);
    m_singles.clear();
    m_symbols.clear();
    m_singlePool.clear();
    m_symbolPool.clear();
}

// Leaves m_singles alone: the caller has to remove or replace the entry, or the item would be both
// shown and spare. A spread offset is also left, as refresh sets it anew on reuse.
void MapClusterLayer::retireSingle(MapMarker* m) {
    m->setVisible(false);
    // A key bound to the index ("venue_marker_" + index) no longer names a drawn marker.
    if (m->metaObject()->indexOfProperty("index") >= 0) m->setProperty("index", -1);
    m_singlePool.append(m);
}

void MapClusterLayer::retireSymbol(MapMarker* m) {
    m->setVisible(false);
    m->setObjectName(QString());
    // This connection carries the key of the old cluster. Left in place, a tap on the reused
    // symbol would act for both the old and the new key.
    disconnect(m, &MapMarker::tapped, this, nullptr);
    m_symbolPool.append(m);
}

// Empty without a model; the marker then has just its row number and position.
QVariantMap MapClusterLayer::rowData(int index) const {
    QVariantMap data;
    if (m_model) {
        const QModelIndex mi = m_model->index(index, 0);
        const QHash<int, QByteArray> roles = m_model->roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            data.insert(QString::fromUtf8(it.value()), m_model->data(mi, it.key()));
    }
    return data;
}

// Takes a spare from the pool unless fresh is set. warmUp sets it because it is filling that pool
// and would otherwise get the same spare back. Null means that no marker could be made, and
// callers must cope with that.
MapMarker* MapClusterLayer::makeSingle(int index, bool fresh) {
    if (!m_delegate) return nullptr;
    if (!fresh && !m_singlePool.isEmpty()) {
        MapMarker* m = m_singlePool.takeLast();
        const map::LatLng p = positions()[size_t(index)];
        // Declared properties only (and their bindings, the key among them, follow).
        if (m->metaObject()->indexOfProperty("markerData") >= 0) m->setProperty("markerData", rowData(index));
        if (m->metaObject()->indexOfProperty("index") >= 0) m->setProperty("index", index);
        m->setGeoPosition(p);
        m->setVisible(true);
        return m;
    }
    QQmlContext* context = qmlContext(this);
    // A layer created from C++ has no QML context of its own; the delegate's then stands in.
    QObject* object = m_delegate->beginCreate(context ? context : qmlContext(m_delegate));
    if (!object) return nullptr;
    const map::LatLng p = positions()[size_t(index)];
    setDeclared(m_delegate, object,
                {{QStringLiteral("index"), index},
                 {QStringLiteral("latitude"), p.latitude},
                 {QStringLiteral("longitude"), p.longitude},
                 {QStringLiteral("markerData"), rowData(index)}});
    auto* marker = qobject_cast<MapMarker*>(object);
    if (!marker) {
        qWarning("MapClusterLayer: the delegate must be a MapMarker");
        // Creation begun with beginCreate has to be completed even for an object that is thrown
        // away.
        m_delegate->completeCreate();
        delete object;
        return nullptr;
    }
    // One parent owns the marker, the other places it in the scene. Both are set before
    // completeCreate, so the delegate's bindings already see the layer as parent.
    marker->setParent(this);
    marker->setParentItem(this);
    m_delegate->completeCreate();
    marker->setGeoPosition(p);
    return marker;
}

MapMarker* MapClusterLayer::makeSymbol(const map::MarkerCluster& cluster, bool fresh) {
    if (!fresh && !m_symbolPool.isEmpty()) {
        MapMarker* m = m_symbolPool.takeLast();
        // The first member's row is the cluster's key in the symbol hash, the object name, the tap
        // and the spread. The tap handler captures this number and not the cluster, which may be
        // gone by then.
        const int key = cluster.members.front();
        if (m->metaObject()->indexOfProperty("count") >= 0) m->setProperty("count", int(cluster.members.size()));
        m->setObjectName(QStringLiteral("marker_cluster_%1").arg(key));
        m->setGeoPosition(cluster.center);
        m->setVisible(true);
        connect(m, &MapMarker::tapped, this, [this, key] { tapCluster(key); });
        return m;
    }
    QQmlComponent* component = m_clusterDelegate;
    if (!component) {
        if (!m_defaultSymbol) {
            QQmlEngine* engine = qmlEngine(this);
            if (!engine) return nullptr;
            // Loaded on first use and kept for later symbols. PreferSynchronous asks for it to be
            // ready by the time beginCreate is called below.
            m_defaultSymbol = new QQmlComponent(engine, kDefaultSymbol, QQmlComponent::PreferSynchronous, this);
        }
        component = m_defaultSymbol;
    }
    QQmlContext* context = qmlContext(this);
    QObject* object = component->beginCreate(context ? context : qmlContext(component));
    if (!object) {
        qWarning() << "MapClusterLayer:" << component->errorString();
        return nullptr;
    }
    const int key = cluster.members.front();
    setDeclared(component, object, {{QStringLiteral("count"), int(cluster.members.size())},
                                    {QStringLiteral("latitude"), cluster.center.latitude},
                                    {QStringLiteral("longitude"), cluster.center.longitude}});
    auto* marker = qobject_cast<MapMarker*>(object);
    if (!marker) {
        component->completeCreate();
        delete object;
        return nullptr;
    }
    marker->setObjectName(QStringLiteral("marker_cluster_%1").arg(key));
    marker->setParent(this);
    marker->setParentItem(this);
    marker->setZ(1); // symbols above single markers
    component->completeCreate();
    marker->setGeoPosition(cluster.center);
    connect(marker, &MapMarker::tapped, this, [this, key] { tapCluster(key); });
    return marker;
}

// Brings the items in line with the camera, and does nothing until the map is ready and the layer
// complete. Once the level's clusters are there, it works out which rows and clusters lie in view,
// retires the items no longer wanted, then makes the missing ones.
void MapClusterLayer::refresh() {
    if (!m_map || !m_map->ready() || !isComponentComplete()) return;
    const int level = levelFor(m_map->camera().zoom);
    // Set before requestLevel, as the worker checks its level against this value. At -1 it also
    // makes queued jobs give up.
    m_gate->wanted = level;
    if (level >= 0 && !m_cache[size_t(level)]) {
        requestLevel(level);
        // Until they are in, the items shown stay as they are (they follow the camera), and none
        // is made: the level shown, or the markers shown one by one at zoom 20 and more, grouped
        // for another zoom could be thousands of items in this view.
        return;
    }
    // A stale layer goes through this even at the same level, because its symbols carry keys of
    // the old rows. Single markers stay, since a row number means the same at every level.
    if (level != m_level || m_stale) {
        const bool changed = level != m_level;
        m_level = level;
        m_stale = false;
        closeSpread();
        // Symbols belong to one level's clusters.
        for (MapMarker* m : std::as_const(m_symbols)) retireSymbol(m);
        m_symbols.clear();
        if (changed) emit levelChanged();
    }
    const QSizeF view = m_map->viewSize();
    // Items are chosen by their centre, so the view is widened for those partly visible at its
    // edge. A view of 400 by 300 reaches from -48 to 448 across and from -48 to 348 down.
    const double margin = 48;
    const QRectF reach(-margin, -margin, view.width() + 2 * margin, view.height() + 2 * margin);

    QSet<int> wantSingles, wantSymbols;
    QHash<int, QPointF> spreadOffsetOf;
    // Every marker and cluster is tested on every camera change: from world pixels, not degrees.
    const map::ScreenProjector toScreen(m_map->camera(), view);
    auto onScreen = [&](const QPointF& world0) { return reach.contains(toScreen(world0)); };

    const std::vector<QPointF>& world0 = this->world0();
    if (level < 0) {
        for (int i = 0; i < int(world0.size()); ++i)
            if (onScreen(world0[size_t(i)])) wantSingles.insert(i);
    } else {
        const auto& clusters = m_cache[size_t(level)]->clusters;
        const std::vector<QPointF>& centres = m_cache[size_t(level)]->centres0;
        for (size_t k = 0; k < clusters.size(); ++k) {
            const map::MarkerCluster& c = clusters[k];
            if (c.members.size() == 1) {
                // A cluster of one is drawn as a plain marker under its row number, so its item
                // survives a change of level.
                if (onScreen(world0[size_t(c.members.front())])) wantSingles.insert(c.members.front());
                continue;
            }
            if (!onScreen(centres[k])) continue;
            const int key = c.members.front();
            wantSymbols.insert(key);
            if (key == m_spreadKey) {
                // Spread members stand around the symbol, each offset from its own position.
                const auto offsets = map::spreadOffsets(int(c.members.size()), m_spreadRadius);
                const QPointF centre = toScreen(centres[k]);
                for (size_t j = 0; j < c.members.size(); ++j) {
                    const int m = c.members[j];
                    wantSingles.insert(m);
                    // With the symbol at x 200, a spread offset of 30 and the marker's own place
                    // at x 205, the offset is 25 and the marker stands at 230.
                    spreadOffsetOf.insert(m, centre + offsets[j] - toScreen(world0[size_t(m)]));
                }
            }
        }
    }

    // Retiring comes before making, so the items freed here can be reused for the new ones below.
    for (auto it = m_singles.begin(); it != m_singles.end();) {
        if (!wantSingles.contains(it.key())) {
            retireSingle(it.value());
            it = m_singles.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_symbols.begin(); it != m_symbols.end();) {
        if (!wantSymbols.contains(it.key())) {
            retireSymbol(it.value());
            it = m_symbols.erase(it);
        } else {
            ++it;
        }
    }
    for (int i : std::as_const(wantSingles)) {
        // The lookup inserts a null entry for a new row. If no marker can be made it is removed
        // again, so the hash holds no null for other code to trip over.
        MapMarker*& m = m_singles[i];
        if (!m) m = makeSingle(i);
        if (!m) {
            m_singles.remove(i);
            continue;
        }
        // A row outside the spread gets a zero offset here, which puts former spread members back
        // in their place. Spread members lie above the symbols, other single markers below them.
        m->setOffset(spreadOffsetOf.value(i));
        m->setZ(spreadOffsetOf.contains(i) ? 2 : 0);
    }
    if (level >= 0) {
        // Goes over the clusters and not over wantSymbols, because makeSymbol needs the cluster
        // itself for its count and centre.
        for (const map::MarkerCluster& c : m_cache[size_t(level)]->clusters) {
            if (c.members.size() < 2 || !wantSymbols.contains(c.members.front())) continue;
            MapMarker*& m = m_symbols[c.members.front()];
            if (!m) m = makeSymbol(c);
            if (!m) {
                m_symbols.remove(c.members.front());
                continue;
            }
            m->setOpacity(c.members.front() == m_spreadKey ? 0.5 : 1.0);
        }
    }
    scheduleWarmUp();
}

// Queued, so the work starts after the current event is done; the flag folds many refreshes in one
// turn into a single run.
void MapClusterLayer::scheduleWarmUp() {
    if (m_warmUpQueued) return;
    m_warmUpQueued = true;
    QMetaObject::invokeMethod(this, &MapClusterLayer::warmUp, Qt::QueuedConnection);
}

void MapClusterLayer::warmUp() {
    m_warmUpQueued = false;
    if (!m_map || !m_map->ready() || m_level < 0 || m_stale) return;
    // The levels next to this one are made ahead on a worker, so a step to either shows at once
    // (each arrival refreshes the layer, which warms up again).
    for (int lv : {m_level + 1, m_level - 1})
        if (lv >= 1 && lv < std::min(m_disableAt, int(m_cache.size()))) requestLevel(lv);
    if (!m_delegate) return;
    // After this many items the method queues itself again, which lets input and drawing in
    // between.
    constexpr int kPerTurn = 8;
    // Spares cost memory while hidden; past this many the rest are made when needed.
    constexpr size_t kMaxSpare = 96;
    const QSizeF view = m_map->viewSize();
    const double margin = 48;
    const QRectF reach(-margin, -margin, view.width() + 2 * margin, view.height() + 2 * margin);
    const map::ScreenProjector toScreen(m_map->camera(), view);
    // What the neighbouring levels would show in this view and the items for it do not exist yet.
    std::vector<int> singles;
    // These point into cached levels and must not outlive this call, as forgetLevels frees the
    // clusters.
    std::vector<const map::MarkerCluster*> symbols;
    size_t needSymbols = 0;
    for (int lv : {m_level + 1, m_level - 1}) {
        if (lv < 1 || lv >= std::min(m_disableAt, int(m_cache.size()))) continue;
        const size_t slot = size_t(lv);
        if (!m_cache[slot]) continue;
        const auto& clusters = m_cache[slot]->clusters;
        const std::vector<QPointF>& centres = m_cache[slot]->centres0;
        std::vector<int> newSingles;
        std::vector<const map::MarkerCluster*> newSymbols;
        for (size_t k = 0; k < clusters.size(); ++k) {
            const map::MarkerCluster& c = clusters[k];
            if (c.members.size() == 1) {
                const int i = c.members.front();
                if (!m_singles.contains(i) && reach.contains(toScreen(world0()[size_t(i)]))) newSingles.push_back(i);
            } else if (reach.contains(toScreen(centres[k]))) {
                newSymbols.push_back(&c);
            }
        }
        // The camera steps to one neighbour at a time, so the larger need covers both: with 20 on
        // one side and 35 on the other, 35 spares are enough.
        if (newSingles.size() > singles.size()) singles = std::move(newSingles);
        // Symbols of this level are all retired at a level change: count every one in view.
        if (newSymbols.size() > needSymbols) {
            needSymbols = newSymbols.size();
            symbols = std::move(newSymbols);
        }
    }
    int made = 0;
    // The pool's size serves as index into singles: each new item joins the pool, so the next pass
    // takes the next row. A failed creation ends the run without queueing another, so a broken
    // delegate is not retried in a loop.
    while (size_t(m_singlePool.size()) < std::min(singles.size(), kMaxSpare) && made < kPerTurn) {
        MapMarker* m = makeSingle(singles[size_t(m_singlePool.size())], true);
        if (!m) return;
        retireSingle(m);
        ++made;
    }
    // At a level change every symbol shown now is retired, so those count as spares too.
    for (size_t have = size_t(m_symbolPool.size()) + size_t(m_symbols.size());
         have < needSymbols && size_t(m_symbolPool.size()) < kMaxSpare && made < kPerTurn; ++have) {
        // With 2 spares, 10 symbols shown and 15 needed, this makes three, from entries 12 to 14.
        MapMarker* m = makeSymbol(*symbols[have], true);
        if (!m) return;
        retireSymbol(m);
        ++made;
    }
    if (made == kPerTurn) scheduleWarmUp();
}

// Gives each visible item's centre in map coordinates. The index is the row of a single marker or
// the key of a cluster, and the order is that of the hashes, so callers must not rely on it.
QVariantList MapClusterLayer::shownItems() const {
    QVariantList out;
    if (!m_map) return out;
    const auto add = [&](const QHash<int, MapMarker*>& items, bool cluster) {
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const MapMarker* m = it.value();
            if (!m || !m->isVisible()) continue;
            const QPointF at = m->mapToItem(m_map, QPointF(m->width() / 2, m->height() / 2));
            out.append(QVariantMap{{QStringLiteral("index"), it.key()},
                                   {QStringLiteral("cluster"), cluster},
                                   {QStringLiteral("x"), at.x()},
                                   {QStringLiteral("y"), at.y()}});
        }
    };
    add(m_singles, false);
    add(m_symbols, true);
    return out;
}

// A tap closes the cluster's spread if it is open. Otherwise it zooms to the cluster when that
// will divide it, and spreads the members around the symbol when it will not.
void MapClusterLayer::tapCluster(int key) {
    // While a symbol of replaced markers waits for the new level, its members are not known.
    if (!m_map || !m_map->ready() || m_level < 0 || m_stale || !m_cache[size_t(m_level)]) return;
    if (key == m_spreadKey) {
        closeSpread();
        refresh();
        return;
    }
    const auto& clusters = m_cache[size_t(m_level)]->clusters;
    const auto it = std::find_if(clusters.begin(), clusters.end(),
                                 [key](const map::MarkerCluster& c) { return c.members.front() == key; });
    if (it == clusters.end() || it->members.size() < 2) return;
    // A copy, because closeSpread emits a signal whose handlers may lead to the cached level being
    // replaced.
    const map::MarkerCluster cluster = *it;
    closeSpread();

    MapController* controller = m_map->controller();
    const map::Padding padding = map::Padding::all(m_fitPadding);
    const auto target = controller->cameraForFit(cluster.bounds, padding, MapController::kNoZoomLimit, m_fitMaxZoom);
    bool dividable = false;
    // Markers all on one point have no extent in either direction, so no zoom can part them.
    if (target && cluster.bounds.south != cluster.bounds.north) dividable = true;
    if (target && cluster.bounds.west != cluster.bounds.east) dividable = true;
    if (dividable) {
        // Zooming divides it only if, at the level the fit reaches, its markers no longer share
        // one cluster.
        const int targetLevel = levelFor(target->zoom);
        // At -1 the fit reaches a zoom where markers are drawn one by one, so zooming counts as
        // dividing.
        if (targetLevel >= 0) {
            const auto& there = clustersAt(targetLevel);
            for (const map::MarkerCluster& c : there) {
                if (std::find(c.members.begin(), c.members.end(), key) == c.members.end()) continue;
                // For members 2, 5 and 9, a target cluster of 2 and 5 means zooming divides them;
                // one that still holds all three means a spread. std::includes needs both member
                // lists in ascending order.
                dividable = !std::includes(c.members.begin(), c.members.end(), cluster.members.begin(),
                                           cluster.members.end());
                break;
            }
        }
    }
    if (!dividable) {
        m_spreadKey = key;
        emit spreadChanged();
        refresh();
        return;
    }
    std::vector<map::LatLng> pts;
    for (int m : cluster.members) pts.push_back(positions()[size_t(m)]);
    const std::vector<map::LatLng> hull = map::convexHull(pts);
    hideOutline();
    // Two markers, or several in one line, enclose no area: the camera still moves, but without an
    // outline.
    if (hull.size() >= 3) {
        m_outline = new MapPolygon(this);
        m_outline->setZ(-1);
        m_outline->setFillColor(QColor::fromRgba(0x332196F3));
        m_outline->setBorderColor(QColor::fromRgba(0xB32196F3));
        m_outline->setBorderWidth(3);
        m_outline->setParentItem(this);
        m_outline->setPoints(hull);
        emit outlineChanged();
    }
    // Uses the same padding and zoom limits as cameraForFit above, so the movement heads for the
    // level that was tested.
    controller->animatedFitCamera(cluster.bounds, padding, MapController::kNoZoomLimit, m_fitMaxZoom);
}

bool MapClusterLayer::outlineShown() const { return m_outline != nullptr; }

void MapClusterLayer::hideOutline() {
    if (!m_outline) return;
    discard(m_outline);
    // Cleared before the signal, so listeners that ask outlineShown already get false.
    m_outline = nullptr;
    emit outlineChanged();
}

// Forgets the key and nothing more; the markers keep their spread places until the next refresh,
// so callers that stay at the same camera have to call it.
void MapClusterLayer::closeSpread() {
    if (m_spreadKey < 0) return;
    m_spreadKey = -1;
    emit spreadChanged();
}

} // namespace tarnwick
