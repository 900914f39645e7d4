#pragma once
// A tile layer: its settings and its one fetcher (MapConfig::tileLayerOrNull builds them), and
// the item that draws it under every other layer of the map. Tiles are requested for the view
// plus the pan buffer; tiles that leave that area are cancelled, decoded tiles held are bounded,
// failed tiles stay failed and each loaded tile fades in.

#include "map/mercator.h"
#include "map/tile_fetcher.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>

#include <memory>

namespace tarnwick {

class SlippyMap;

struct TileLayerOptions {
    QString urlTemplate;
    int tileSize = 256;
    double minZoom = 0;
    double maxZoom = 20;
    int minNativeZoom = 0;
    int maxNativeZoom = 19;
    int zoomOffset = 0;
    bool zoomReverse = false;
    bool tms = false;
    bool retina = false;
    int fadeInMs = 100;
    int keepBuffer = 2;
    int panBuffer = 1;
    bool evictErrorTiles = false;
    // The decoded tiles held at most, by count and by their pixels' bytes (the tiles of the view
    // are kept even beyond either).
    int maxDecodedTiles = 256;
    qint64 maxDecodedBytes = 64LL * 1024 * 1024;
};

class TileLayer : public QObject {
    Q_OBJECT
public:
    TileLayer(TileLayerOptions options, std::unique_ptr<map::TileFetcher> fetcher, QObject* parent = nullptr);
    const TileLayerOptions& options() const { return m_options; }
    map::TileFetcher& fetcher() { return *m_fetcher; }
    QUrl urlOf(const map::TileId& tile) const;

private:
    TileLayerOptions m_options;
    map::TileFetcher* m_fetcher;
};

// Draws a TileLayer for its map; made by SlippyMap, never declared in QML.
class MapTileLayerItem : public QQuickItem {
    Q_OBJECT
public:
    MapTileLayerItem(SlippyMap* map, std::unique_ptr<TileLayer> layer);
    ~MapTileLayerItem() override;
    TileLayer* layer() const { return m_layer.get(); }

    // For tests and the benchmark.
    int decodedCount() const { return int(m_tiles.size()); }
    qint64 decodedBytes() const { return m_decodedBytes; }
    bool isFailed(const map::TileId& t) const { return m_failed.contains(t); }

    // Works out the tiles the current camera needs; called on every camera change.
    void refresh();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    struct Tile {
        QImage image;
        qint64 loadedAt = 0;
        qint64 lastUsed = 0;
    };
    struct Range {
        int z = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool contains(const map::TileId& t) const {
            return t.z == z && t.x >= x0 && t.x <= x1 && t.y >= y0 && t.y <= y1;
        }
    };
    Range rangeFor(int z, int buffer) const;
    void onLoaded(const map::TileId& tile, const QImage& image);
    void onFailed(const map::TileId& tile);
    void evict();

    QPointer<SlippyMap> m_map;
    std::unique_ptr<TileLayer> m_layer;
    QHash<map::TileId, Tile> m_tiles;
    qint64 m_decodedBytes = 0;
    QSet<map::TileId> m_failed;
    Range m_visible;
    QElapsedTimer m_clock;
    qint64 m_useCounter = 0;
};

} // namespace tarnwick
