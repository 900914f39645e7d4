// The map view in a window with 10,000 catch points (the bulk point layer) and 5,000 clustered
// venue markers (delegates), driven through a fixed path of 600 frames of panning and zooming.
// Prints the median and 99th percentile of the frame time (camera change to a drawn frame), and
// of the map's own part of it (handling the camera change, syncing and rendering the scene: the
// rest is the platform's wait for its next update), what re-clustering 50,000 venues at a zoom
// change costs the window's thread (the clusters themselves are made on a worker meanwhile), and
// the peak memory of the run.
// Then a pan at zoom 9 whose pauses reload the venue markers with the venues in view, as the Map
// tab's fetch after each drag does: its frame times and how many frames showed no venue marker.
// Goals: median under 8 ms, 99th under 16 ms, re-clustering under 16 ms on the window's thread,
// no frame without a venue marker while the pan reloads them.

#include "map/map_cluster_layer.h"
#include "map/map_controller.h"
#include "map/map_point_layer.h"
#include "map/marker_clustering.h"
#include "map/slippy_map.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int kCatches = 10000;
constexpr int kVenues = 5000;
constexpr int kReclusterVenues = 50000;
constexpr int kFrames = 600;

class VenuePoints : public QAbstractListModel {
public:
    std::vector<map::LatLng> points;
    void reset(std::vector<map::LatLng> next) {
        beginResetModel();
        points = std::move(next);
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return int(points.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        const map::LatLng& p = points[size_t(index.row())];
        return role == Qt::UserRole ? p.latitude : p.longitude;
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "latitude"}, {Qt::UserRole + 1, "longitude"}}; }
};

// Positions over Ireland, denser around a few lakes, as an angler's log would be.
std::vector<map::LatLng> scatter(int n, QRandomGenerator& rng) {
    const map::LatLng hubs[] = {{52.9, -8.3}, {53.5, -9.3}, {54.1, -7.5}, {52.2, -9.6}, {53.3, -6.4}};
    std::vector<map::LatLng> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const map::LatLng& h = hubs[i % 5];
        const double r = std::abs(rng.generateDouble() - rng.generateDouble()) * 1.2;
        const double a = rng.generateDouble() * 6.283185307179586;
        out.push_back({h.latitude + r * std::sin(a) * 0.6, h.longitude + r * std::cos(a)});
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    // One thread renders as it syncs, so a frame's time is the time until it is drawn.
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    QRandomGenerator rng(17);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tarnwick
SlippyMap {
    width: 1280; height: 800
    initialLatitude: 53.4; initialLongitude: -7.8; initialZoom: 7
    MapPointLayer { objectName: "catches" }
    MapClusterLayer {
        objectName: "venues"
        delegate: MapMarker {
            width: 20; height: 20
            Rectangle { anchors.fill: parent; radius: 4; color: "#3f51b5"
                Icon { anchors.centerIn: parent; name: "water"; size: 18; color: "white" } }
        }
    }
})", QUrl());
    auto* map = qobject_cast<SlippyMap*>(component.create());
    if (!map) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1280, 800);
    map->setParentItem(window.contentItem());

    map->findChild<MapPointLayer*>(QStringLiteral("catches"))
        ->setPoints(std::make_shared<const std::vector<map::LatLng>>(scatter(kCatches, rng)));
    VenuePoints venues;
    venues.points = scatter(kVenues, rng);
    map->findChild<MapClusterLayer*>(QStringLiteral("venues"))->setModel(&venues);

    window.show();
    QElapsedTimer clock;
    bool swapped = false;
    qint64 syncAt = -1, swapAt = -1;
    // While the reloading pan runs: the venue markers and symbols each frame draws, counted as the
    // scene is taken from the items (that count's own time is left out of the frame's).
    auto* venueLayer = map->findChild<MapClusterLayer*>(QStringLiteral("venues"));
    bool countDrawn = false;
    int drawnVenues = 0;
    qint64 countingNs = 0;
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [&] {
        if (syncAt < 0) syncAt = clock.nsecsElapsed();
        if (!countDrawn) return;
        const qint64 from = clock.nsecsElapsed();
        drawnVenues = 0;
        const QRectF view(QPointF(), window.size());
        for (QQuickItem* item : venueLayer->childItems())
            if (item->isVisible() && view.intersects(item->mapRectToScene(item->boundingRect()))) ++drawnVenues;
        countingNs += clock.nsecsElapsed() - from;
    }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        swapped = true;
        swapAt = clock.nsecsElapsed();
    });
    auto frame = [&] {
        swapped = false;
        syncAt = -1;
        window.update();
        QElapsedTimer limit;
        limit.start();
        while (!swapped && limit.elapsed() < 2000) app.processEvents(QEventLoop::AllEvents, 5);
        if (!swapped) std::fprintf(stderr, "bench_map: no frame drawn\n");
    };
    clock.start();
    for (int i = 0; i < 10; ++i) frame(); // warm up: textures, delegates, first clusters

    // The path: pan east at zoom 7, zoom in to 11.5 over a lake, pan there, turn, zoom out to 6.
    std::vector<map::Camera> path;
    for (int i = 0; i < 150; ++i) path.push_back({{53.4, -7.8 + i * 0.01}, 7, 0});
    for (int i = 0; i < 150; ++i) path.push_back({{53.4 - i * 0.003, -6.3 - i * 0.013}, 7 + i * 0.03, 0});
    for (int i = 0; i < 150; ++i) path.push_back({{52.95 + i * 0.0005, -8.25 + i * 0.001}, 11.5, i * 0.2});
    for (int i = 0; i < 150; ++i) path.push_back({{53.0 + i * 0.002, -8.1 + i * 0.002}, 11.5 - i * 0.037, 30 - i * 0.2});

    MapController* controller = map->controller();
    std::vector<double> times, work;
    times.reserve(kFrames);
    work.reserve(kFrames);
    for (const map::Camera& c : path) {
        clock.start();
        controller->move(c.center, c.zoom);
        controller->rotate(c.rotation);
        const qint64 moved = clock.nsecsElapsed();
        frame();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        work.push_back(double(moved + (syncAt >= 0 && swapAt >= syncAt ? swapAt - syncAt : 0)) / 1e6);
    }

    // The pan across the country at zoom 9; every 15th frame (a drag's end and the pause after
    // it) the markers become the venues in the visible area, or all of them when none is.
    const std::vector<map::LatLng> allVenues = venues.points;
    controller->move({53.4, -10.2}, 9);
    controller->rotate(0);
    for (int i = 0; i < 20; ++i) frame();
    std::vector<double> panTimes;
    int emptyFrames = 0, reloads = 0;
    countDrawn = true;
    for (int i = 0; i < 300; ++i) {
        clock.start();
        countingNs = 0;
        controller->move({53.4 - 0.6 * std::sin(i / 60.0), -10.2 + i * 0.014}, 9);
        if (i % 15 == 14) {
            const map::LatLngBounds b = controller->visibleBounds();
            std::vector<map::LatLng> inView;
            for (const map::LatLng& p : allVenues)
                if (p.latitude >= b.south && p.latitude <= b.north && p.longitude >= b.west && p.longitude <= b.east)
                    inView.push_back(p);
            if (inView.empty()) inView = allVenues;
            venues.reset(std::move(inView));
            ++reloads;
        }
        frame();
        panTimes.push_back(double(clock.nsecsElapsed() - countingNs) / 1e6);
        if (drawnVenues == 0) ++emptyFrames;
    }
    countDrawn = false;

    delete map;
    map = nullptr;

    // Re-clustering a large library at a zoom change to each level 1 to 19, from a level two
    // away (the levels next to the one shown are made ahead, so this is the case that waits for
    // a worker). Timed on the window's thread: the camera change itself, then every turn of the
    // event loop until the new level is shown and drawn (the result's arrival among them); the
    // longest of these is what a frame would have to hold. Beside it: the wait for the worker,
    // and the clustering alone as the worker runs it.
    QQmlComponent bigComponent(&engine);
    bigComponent.setData(R"(
import QtQuick
import Tarnwick
SlippyMap {
    width: 1280; height: 800
    initialLatitude: 53.4; initialLongitude: -7.8; initialZoom: 7
    MapClusterLayer { objectName: "venues" }
})", QUrl());
    auto* bigMap = qobject_cast<SlippyMap*>(bigComponent.create());
    if (!bigMap) {
        std::fprintf(stderr, "%s\n", qPrintable(bigComponent.errorString()));
        return 1;
    }
    bigMap->setParentItem(window.contentItem());
    auto* layer = bigMap->findChild<MapClusterLayer*>(QStringLiteral("venues"));
    const std::vector<map::LatLng> many = scatter(kReclusterVenues, rng);
    auto waitForLevel = [&](int level, double* longestTurn) {
        QElapsedTimer limit, turn;
        limit.start();
        while (layer->level() != level && limit.elapsed() < 5000) {
            turn.start();
            app.processEvents(QEventLoop::AllEvents, 5);
            if (longestTurn) *longestTurn = std::max(*longestTurn, double(turn.nsecsElapsed()) / 1e6);
        }
        return layer->level() == level;
    };
    std::vector<double> windowThread, shownAfter;
    const map::LatLng lake{52.95, -8.25};
    for (int z = 1; z <= 19; ++z) {
        const int from = z >= 3 ? z - 2 : z + 2;
        bigMap->controller()->move(lake, from + 0.5);
        layer->setPositions(many);
        if (!waitForLevel(from, nullptr)) return 1;
        frame();
        QElapsedTimer turn;
        clock.start();
        turn.start();
        bigMap->controller()->move(lake, z + 0.5);
        double longest = double(turn.nsecsElapsed()) / 1e6;
        if (!waitForLevel(z, &longest)) {
            std::fprintf(stderr, "bench_map: level %d never shown\n", z);
            return 1;
        }
        shownAfter.push_back(double(clock.nsecsElapsed()) / 1e6);
        turn.start();
        frame();
        windowThread.push_back(std::max(longest, double(turn.nsecsElapsed()) / 1e6));
    }
    delete bigMap;

    const std::vector<QPointF> world0 = map::worldPixelsAtZoom0(many);
    std::vector<double> cluster;
    for (int z = 1; z <= 19; ++z) {
        clock.start();
        const auto clusters = map::clusterMarkers(many, world0, z, 60);
        cluster.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (clusters.empty()) return 1;
    }

    std::printf("bench_map: %d frames, %d catch points, %d clustered venues, 1280x800 window\n", kFrames, kCatches,
                kVenues);
    std::printf("  frame time   median %.2f ms   p99 %.2f ms   max %.2f ms   (goal: < 8 ms, < 16 ms)\n",
                percentile(times, 0.5), percentile(times, 0.99), *std::max_element(times.begin(), times.end()));
    std::printf("    of which the map's own work   median %.2f ms   p99 %.2f ms   max %.2f ms\n", percentile(work, 0.5),
                percentile(work, 0.99), *std::max_element(work.begin(), work.end()));
    std::printf("  pan at zoom 9 reloading the venue markers %d times, %zu frames   median %.2f ms   p99 %.2f ms   max %.2f ms   "
                "(goal: < 16 ms)\n", reloads, panTimes.size(), percentile(panTimes, 0.5), percentile(panTimes, 0.99),
                *std::max_element(panTimes.begin(), panTimes.end()));
    std::printf("    frames that showed no venue marker   %d   (goal: 0)\n", emptyFrames);
    std::printf("  re-cluster %d venues at a zoom change, window thread   median %.2f ms   max %.2f ms   (goal: < 16 ms)\n",
                kReclusterVenues, percentile(windowThread, 0.5),
                *std::max_element(windowThread.begin(), windowThread.end()));
    std::printf("    new level shown after   median %.2f ms   max %.2f ms   (previous level shown meanwhile)\n",
                percentile(shownAfter, 0.5), *std::max_element(shownAfter.begin(), shownAfter.end()));
    std::printf("    clustering alone, on a worker   median %.2f ms   max %.2f ms\n", percentile(cluster, 0.5),
                *std::max_element(cluster.begin(), cluster.end()));
    std::printf("  peak memory %.1f MB\n", double(peakKb()) / 1024.0);
    return 0;
}
