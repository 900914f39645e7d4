// The cluster layer in a real offscreen window: a level's clusters are made off the window's
// thread, the level shown before stays until they arrive, and a result made for markers,
// settings or a zoom since replaced never reaches the screen.

#include "map/map_cluster_layer.h"
#include "map/map_controller.h"
#include "map/map_marker.h"
#include "map/marker_clustering.h"
#include "map/slippy_map.h"
#include "support/shown_map.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace tarnwick;

namespace {
// Markers in a box of `size` degrees about the view's centre, dense enough that every level
// shows clusters and groups them differently.
std::vector<map::LatLng> scatter(int n, quint32 seed, double size = 0.2) {
    QRandomGenerator rng(seed);
    std::vector<map::LatLng> out;
    for (int i = 0; i < n; ++i)
        out.push_back({53.35 + (rng.generateDouble() - 0.5) * size * 0.6, -7.5 + (rng.generateDouble() - 0.5) * size});
    return out;
}
} // namespace

class TestMapClusters : public QObject {
    Q_OBJECT

    QQmlEngine* engine = nullptr;
    std::unique_ptr<QQuickWindow> window;
    SlippyMap* map = nullptr;
    MapClusterLayer* layer = nullptr;

    // The cluster symbols on screen, by key (the first member) with the count each shows.
    QMap<int, int> shownSymbols() const {
        QMap<int, int> out;
        for (MapMarker* m : layer->findChildren<MapMarker*>()) {
            if (!m->isVisible() || !m->objectName().startsWith(QLatin1String("marker_cluster_"))) continue;
            out.insert(m->objectName().mid(15).toInt(), m->property("count").toInt());
        }
        return out;
    }
    // Every symbol on screen stands for a cluster of these markers at this level.
    static bool symbolsBelongTo(const QMap<int, int>& shown, const std::vector<map::MarkerCluster>& clusters) {
        QMap<int, int> all;
        for (const map::MarkerCluster& c : clusters)
            if (c.members.size() > 1) all.insert(c.members.front(), int(c.members.size()));
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (all.value(it.key(), -1) != it.value()) return false;
        return !shown.isEmpty();
    }
    // Lets every worker finish and delivers what they sent back.
    // (A result that arrives may start the levels next to it, hence the rounds.)
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

private slots:
    void init() {
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/"));
        QCOMPARE(testing::showMap(*engine,
                               "import Tarnwick\nSlippyMap { width: 400; height: 300; initialLatitude: 53.35; "
                               "initialLongitude: -7.5; initialZoom: 9.5\n MapClusterLayer { objectName: \"venues\" } }",
                               QSize(400, 300), window, map),
                 QString());
        QVERIFY(map->ready());
        layer = map->findChild<MapClusterLayer*>(QStringLiteral("venues"));
        QVERIFY(layer);
    }
    void cleanup() {
        settle();
        window.reset();
        delete engine;
        engine = nullptr;
    }

    void aZoomChangeShowsThePreviousLevelUntilTheNewOneIsIn() {
        const std::vector<map::LatLng> markers = scatter(3000, 5);
        layer->setPositions(markers);
        // The first level of new markers is on its way: nothing yet, then level 9.
        QCOMPARE(layer->level(), -2);
        QTRY_COMPARE(layer->level(), 9);
        QVERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(markers, 9, 60)));
        settle();

        // Level 13 is not next to 9, so nobody made it ahead.
        map->controller()->move({53.35, -7.5}, 13.5);
        QCOMPARE(layer->level(), 9);
        QVERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(markers, 9, 60)));
        QTRY_COMPARE(layer->level(), 13);
        QVERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(markers, 13, 60)));

        // A step to a level next to the one shown: made ahead meanwhile, so it shows at once.
        settle();
        map->controller()->move({53.35, -7.5}, 14.5);
        QCOMPARE(layer->level(), 14);
        QVERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(markers, 14, 60)));

        // Past the last clustered level every marker stands alone at once.
        map->controller()->move({53.35, -7.5}, 20.5);
        QCOMPARE(layer->level(), -1);
        QVERIFY(shownSymbols().isEmpty());
    }

    // Whatever replaces the markers, the settings or the zoom while a level is being made wins:
    // the older result is dropped when it arrives.
    void aSupersededResultIsDropped_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("markers"); // how many the layer ends with
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("level");
        QTest::newRow("zoomed again") << "zoom" << 3000 << 60.0 << 5;
        QTest::newRow("markers replaced") << "markers" << 40 << 60.0 << 13;
        QTest::newRow("radius changed") << "radius" << 3000 << 20.0 << 13;
    }
    void aSupersededResultIsDropped() {
        QFETCH(QString, change);
        QFETCH(int, markers);
        QFETCH(double, radius);
        QFETCH(int, level);
        layer->setPositions(scatter(3000, 5));
        QTRY_COMPARE(layer->level(), 9);
        settle();

        map->controller()->move({53.35, -7.5}, 13.5);
        std::vector<map::LatLng> last = scatter(3000, 5);
        if (change == QLatin1String("zoom")) map->controller()->move({53.35, -7.5}, 5.5);
        if (change == QLatin1String("markers")) layer->setPositions(last = scatter(markers, 11, 0.02));
        if (change == QLatin1String("radius")) layer->setProperty("maxClusterRadius", radius);
        settle();
        QTRY_COMPARE(layer->level(), level);
        settle();
        QCOMPARE(layer->level(), level);
        QVERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(last, level, radius)));
        for (int key : shownSymbols().keys()) QVERIFY(key < markers);
    }

    // New markers (a pan's fetch of the venues in view) or settings leave the symbols shown on
    // screen until the first level made for them is in; never a frame without them.
    void aChangeKeepsTheItemsShownUntilTheNewLevelIsIn_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("markers replaced") << "markers";
        QTest::newRow("radius changed") << "radius";
    }
    void aChangeKeepsTheItemsShownUntilTheNewLevelIsIn() {
        QFETCH(QString, change);
        std::vector<map::LatLng> markers = scatter(3000, 5);
        layer->setPositions(markers);
        QTRY_COMPARE(layer->level(), 9);
        settle();
        const QMap<int, int> before = shownSymbols();
        QVERIFY(!before.isEmpty());

        double radius = 60;
        if (change == QLatin1String("markers")) {
            // The same places in another order, and some more.
            std::reverse(markers.begin(), markers.end());
            const std::vector<map::LatLng> more = scatter(500, 23);
            markers.insert(markers.end(), more.begin(), more.end());
            layer->setPositions(markers);
        } else {
            layer->setProperty("maxClusterRadius", radius = 30);
        }
        QCOMPARE(shownSymbols(), before);
        QCOMPARE(layer->level(), 9);
        layer->tapCluster(before.firstKey()); // members unknown until the new level is in: nothing
        QCOMPARE(layer->spreadCluster(), -1);
        QVERIFY(!layer->outlineShown());

        QTRY_VERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(markers, 9, radius)));
        QCOMPARE(layer->level(), 9);
    }

    // A job replaced before a worker could start it is never run: newer markers, or a zoom on to
    // a level it is not next to. Only the level wanted last and the two beside it are made.
    void aReplacedJobIsNotRun_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("markers replaced") << "markers";
        QTest::newRow("zoomed on") << "zoom";
    }
    void aReplacedJobIsNotRun() {
        QFETCH(QString, change);
        layer->setPositions(scatter(3000, 5));
        QTRY_COMPARE(layer->level(), 9);
        settle();

        // Every worker busy, so what is asked for now waits in the queue.
        QThreadPool* pool = QThreadPool::globalInstance();
        QSemaphore release;
        const int workers = pool->maxThreadCount();
        for (int i = 0; i < workers; ++i) pool->start([&release] { release.acquire(); });
        const int runs = layer->clusteringRuns();
        std::vector<map::LatLng> last;
        if (change == QLatin1String("markers")) {
            for (quint32 seed = 30; seed < 35; ++seed) layer->setPositions(last = scatter(3000, seed));
        } else {
            last = scatter(3000, 5);
            map->controller()->move({53.35, -7.5}, 13.5);
            map->controller()->move({53.35, -7.5}, 16.5);
            map->controller()->move({53.35, -7.5}, 5.5);
        }
        release.release(workers);
        settle();
        const int level = change == QLatin1String("markers") ? 9 : 5;
        QTRY_COMPARE(layer->level(), level);
        settle();
        QCOMPARE(layer->clusteringRuns() - runs, 3);
        QVERIFY(symbolsBelongTo(shownSymbols(), map::clusterMarkers(last, level, 60)));
    }
};

QTEST_MAIN(TestMapClusters)
#include "test_map_clusters.moc"
