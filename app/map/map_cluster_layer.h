#pragma once
// Markers clustered per whole zoom: below `disableClusteringAtZoom` markers closer than
// `maxClusterRadius` pixels share one symbol (a disc with the count). A tap on a symbol fits the
// camera to its markers (animated, padding 50, zoom at most 17) and outlines them while it zooms;
// a cluster that zooming cannot divide is spread around its symbol instead, and a second tap
// closes the spread. Only the markers and symbols on screen are shown as items (a bounded number
// of hidden spares, without a key, wait for reuse); each marker is the delegate (a MapMarker) made
// with `index`, `latitude`, `longitude` and `markerData` (the row's roles by name) where the
// delegate declares them, so its key and tap stay its own.
//
// A level's clusters are computed on a worker thread from an immutable copy of the positions:
// with tens of thousands of markers that takes longer than a frame. Until they are in, the items
// shown stay as they are (new markers or settings included: a marker still drawn keeps its item,
// under its new index), so the layer never blinks out and never draws one item per marker while
// it waits. A job whose markers or settings were replaced before it started, or whose level the
// camera has left, is dropped unrun; a result made for older markers or settings is dropped.

#include "map/marker_clustering.h"
#include "map/mercator.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace tarnwick {

class SlippyMap;
class MapMarker;
class MapPolygon;

class MapClusterLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Rows with the roles "latitude" and "longitude" (any others reach the delegate).
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    // The symbol of a cluster (a MapMarker with a `count` property); a primary disc by default.
    Q_PROPERTY(QQmlComponent* clusterDelegate READ clusterDelegate WRITE setClusterDelegate NOTIFY delegateChanged)
    Q_PROPERTY(double maxClusterRadius MEMBER m_radius NOTIFY settingsChanged)
    Q_PROPERTY(int disableClusteringAtZoom MEMBER m_disableAt NOTIFY settingsChanged)
    Q_PROPERTY(double fitPadding MEMBER m_fitPadding NOTIFY settingsChanged)
    Q_PROPERTY(double fitMaxZoom MEMBER m_fitMaxZoom NOTIFY settingsChanged)
    Q_PROPERTY(double spreadRadius MEMBER m_spreadRadius NOTIFY settingsChanged)
    // The first member of the spread cluster, -1 when none is spread.
    Q_PROPERTY(int spreadCluster READ spreadCluster NOTIFY spreadChanged)
    // Whether a cluster's outline is shown (while the camera zooms into it).
    Q_PROPERTY(bool outlineShown READ outlineShown NOTIFY outlineChanged)
    // The level whose clusters are shown (see level()).
    Q_PROPERTY(int level READ level NOTIFY levelChanged)

public:
    explicit MapClusterLayer(QQuickItem* parent = nullptr);
    ~MapClusterLayer() override;

    QAbstractItemModel* model() const { return m_model; }
    void setModel(QAbstractItemModel* model);
    QQmlComponent* delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent* d);
    QQmlComponent* clusterDelegate() const { return m_clusterDelegate; }
    void setClusterDelegate(QQmlComponent* d);
    int spreadCluster() const { return m_spreadKey; }
    bool outlineShown() const;

    // Without a model: plain positions (the benchmark, C++ callers).
    void setPositions(std::vector<map::LatLng> positions);
    // The level whose clusters are shown, -1 when clustering is off at the zoom shown, -2 while
    // nothing is shown yet (the first level of the first markers is still being computed). After
    // the markers or settings change it stays until the first level of the new ones is shown.
    int level() const { return m_level; }
    // The clusters of a level, computed here and now when they are not known yet (kept until
    // the markers or settings change).
    const std::vector<map::MarkerCluster>& clustersAt(int level);
    // Symbols and markers that exist as items now.
    Q_INVOKABLE int itemCount() const { return int(m_singles.size() + m_symbols.size()); }
    // Runs a tap on the cluster whose first member is `key` (what a tap on its symbol does).
    Q_INVOKABLE void tapCluster(int key);
    // What is drawn now, for the keyboard: each shown single marker {index, cluster: false} and
    // each shown cluster symbol {index: its key for tapCluster, cluster: true}, with the centre
    // {x, y} of its box on the map.
    Q_INVOKABLE QVariantList shownItems() const;
    // How many levels the workers have clustered (jobs dropped unrun do not count).
    int clusteringRuns() const { return m_gate->runs.load(); }

signals:
    void modelChanged();
    void delegateChanged();
    void settingsChanged();
    void spreadChanged();
    void outlineChanged();
    void levelChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void findMap();
    void fillParent();
    void reload();
    void refresh();
    void clearItems();
    int levelFor(double zoom) const;
    // A marker or symbol from the spare ones, or a new one when there are none (or `fresh`).
    MapMarker* makeSingle(int index, bool fresh = false);
    MapMarker* makeSymbol(const map::MarkerCluster& cluster, bool fresh = false);
    void closeSpread();
    void hideOutline();

    QPointer<SlippyMap> m_map;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QPointer<QQmlComponent> m_delegate;
    QPointer<QQmlComponent> m_clusterDelegate;
    QQmlComponent* m_defaultSymbol = nullptr;
    // The markers as the workers see them: never changed once made, replaced as a whole.
    struct Points {
        std::vector<map::LatLng> positions;
        std::vector<QPointF> world0;
    };
    // One level's clusters and each one's centre in world pixels at zoom 0 (for the on-screen test).
    struct Level {
        std::vector<map::MarkerCluster> clusters;
        std::vector<QPointF> centres0;
    };
    static std::shared_ptr<const Level> computeLevel(const Points& points, int level, double radius);
    static constexpr int kNothingShown = -2;
    // What a job reads when it starts, to tell whether it is still wanted.
    struct JobGate {
        std::atomic<quint64> generation{0};
        std::atomic<int> wanted{kNothingShown};
        std::atomic<int> runs{0};
    };
    // Starts the clusters of a level on a worker unless they are known or on their way.
    void requestLevel(int level);
    void forgetLevels();
    // The markers changed: the single markers still drawn are given their new indices, the
    // others go; symbols stay until the new level is in.
    void keepShownItems();
    // The model's row by role name, as the delegate's `markerData`.
    QVariantMap rowData(int index) const;
    const std::vector<map::LatLng>& positions() const { return m_points->positions; }
    const std::vector<QPointF>& world0() const { return m_points->world0; }

    std::shared_ptr<const Points> m_points = std::make_shared<const Points>();
    std::shared_ptr<JobGate> m_gate = std::make_shared<JobGate>();
    std::array<std::shared_ptr<const Level>, 32> m_cache;
    std::array<bool, 32> m_computing{};
    // Bumped whenever the markers or settings change: a result of an older one is stale.
    quint64 m_generation = 0;
    int m_level = kNothingShown;
    // The items shown were made for markers or settings since replaced (their level is not in the
    // cache any more).
    bool m_stale = false;
    double m_radius = 60;
    int m_disableAt = 20;
    double m_fitPadding = 50;
    double m_fitMaxZoom = 17;
    double m_spreadRadius = 40;
    int m_spreadKey = -1;
    QHash<int, MapMarker*> m_singles;  // by marker index
    QHash<int, MapMarker*> m_symbols;  // by the cluster's first member
    // Markers and symbols that left the view (or were made ahead between frames), kept hidden for
    // the next ones that enter it: making QML items is the dearest part of a frame.
    QList<MapMarker*> m_singlePool;
    QList<MapMarker*> m_symbolPool;
    void retireSingle(MapMarker* m);
    void retireSymbol(MapMarker* m);
    // Between frames: the clusters of the levels next to this one (on a worker), and enough
    // spare items for what a step to either would show here, a few at a time, so a zoom across
    // a whole level does not make them all in one frame.
    void scheduleWarmUp();
    void warmUp();
    bool m_warmUpQueued = false;
    MapPolygon* m_outline = nullptr;
    bool m_refreshQueued = false;
};

} // namespace tarnwick
