#include "map/tile_layer.h"

#include "map/slippy_map.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>
#include <QSGTransformNode>

#include <algorithm>
#include <cmath>

namespace tarnwick {

using map::TileId;

TileLayer::TileLayer(TileLayerOptions options, std::unique_ptr<map::TileFetcher> fetcher, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_fetcher(fetcher.release()) {
    m_fetcher->setParent(this);
}

QUrl TileLayer::urlOf(const TileId& tile) const { return QUrl(map::tileUrl(m_options.urlTemplate, tile)); }

namespace {

// Owns the textures of the drawn tiles; the scene graph deletes it on its own thread.
class TileRootNode : public QSGTransformNode {
public:
    ~TileRootNode() override { qDeleteAll(textures); }
    QHash<TileId, QSGTexture*> textures;
    QHash<TileId, qint64> textureStamp;
};

} // namespace

MapTileLayerItem::MapTileLayerItem(SlippyMap* map, std::unique_ptr<TileLayer> layer)
    : QQuickItem(map), m_map(map), m_layer(std::move(layer)) {
    setFlag(ItemHasContents, true);
    setZ(-1e6); // under every layer declared on the map
    m_clock.start();
    connect(&m_layer->fetcher(), &map::TileFetcher::loaded, this, &MapTileLayerItem::onLoaded);
    connect(&m_layer->fetcher(), &map::TileFetcher::failed, this, &MapTileLayerItem::onFailed);
}

MapTileLayerItem::~MapTileLayerItem() { m_layer->fetcher().cancelAll(); }

MapTileLayerItem::Range MapTileLayerItem::rangeFor(int z, int buffer) const {
    Range r;
    r.z = z;
    if (!m_map || !m_map->ready()) return r;
    const QSizeF view = m_map->viewSize();
    const map::Camera& cam = m_map->camera();
    const double scale = std::exp2(double(z) - cam.zoom);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const QPointF corners[4] = {{0, 0}, {view.width(), 0}, {0, view.height()}, {view.width(), view.height()}};
    for (const QPointF& c : corners) {
        const QPointF w = map::project(map::fromScreen(cam, view, c), cam.zoom) * scale;
        minX = std::min(minX, w.x());
        maxX = std::max(maxX, w.x());
        minY = std::min(minY, w.y());
        maxY = std::max(maxY, w.y());
    }
    // fromScreen clamps latitudes at the poles; the box in y follows the unclamped view.
    const QPointF centre = map::project(cam.center, cam.zoom) * scale;
    const double half = std::hypot(view.width(), view.height()) / 2.0 * scale;
    minY = std::min(minY, centre.y() - half);
    maxY = std::max(maxY, centre.y() + half);
    const double ts = m_layer->options().tileSize;
    const double count = std::exp2(z);
    const double x0 = std::floor(minX / ts) - buffer, x1 = std::floor(maxX / ts) + buffer;
    const double y0 = std::floor(minY / ts) - buffer, y1 = std::floor(maxY / ts) + buffer;
    r.x0 = int(std::clamp(x0, 0.0, count - 1));
    r.x1 = int(std::clamp(x1, -1.0, count - 1));
    r.y0 = int(std::clamp(y0, 0.0, count - 1));
    r.y1 = int(std::clamp(y1, -1.0, count - 1));
    if (x1 < 0 || x0 > count - 1) r.x1 = r.x0 - 1;
    if (y1 < 0 || y0 > count - 1) r.y1 = r.y0 - 1;
    return r;
}

void MapTileLayerItem::refresh() {
    if (!m_map || !m_map->ready() || m_map->width() <= 0 || m_map->height() <= 0) return;
    const TileLayerOptions& o = m_layer->options();
    const int z = map::tileZoomFor(m_map->camera().zoom, o.minNativeZoom, o.maxNativeZoom);
    m_visible = rangeFor(z, 0);
    const Range want = rangeFor(z, o.panBuffer);

    map::TileFetcher& fetcher = m_layer->fetcher();
    for (const TileId& t : fetcher.pending())
        if (!want.contains(t)) fetcher.cancel(t);

    ++m_useCounter;
    // Nearest the centre first, so the middle of the view fills in before its edges.
    std::vector<TileId> missing;
    const double cx = (m_visible.x0 + m_visible.x1) / 2.0, cy = (m_visible.y0 + m_visible.y1) / 2.0;
    for (int x = want.x0; x <= want.x1; ++x) {
        for (int y = want.y0; y <= want.y1; ++y) {
            const TileId t{z, x, y};
            auto it = m_tiles.find(t);
            if (it != m_tiles.end()) {
                if (m_visible.contains(t)) it->lastUsed = m_useCounter;
                continue;
            }
            if (m_failed.contains(t) || fetcher.isPending(t)) continue;
            missing.push_back(t);
        }
    }
    std::sort(missing.begin(), missing.end(), [&](const TileId& a, const TileId& b) {
        return std::hypot(a.x - cx, a.y - cy) < std::hypot(b.x - cx, b.y - cy);
    });
    for (const TileId& t : missing) fetcher.fetch(t, m_layer->urlOf(t));
    evict();
    update();
}

void MapTileLayerItem::onLoaded(const TileId& tile, const QImage& image) {
    m_tiles.insert(tile, Tile{image, m_clock.elapsed(), ++m_useCounter});
    evict();
    update();
}

void MapTileLayerItem::onFailed(const TileId& tile) {
    // Failed tiles stay failed: never asked for again while this layer lives.
    m_failed.insert(tile);
}

void MapTileLayerItem::evict() {
    const int limit = std::max(1, m_layer->options().maxDecodedTiles);
    if (m_tiles.size() <= limit) return;
    std::vector<std::pair<qint64, TileId>> order;
    order.reserve(size_t(m_tiles.size()));
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (!m_visible.contains(it.key())) order.push_back({it->lastUsed, it.key()});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, key] : order) {
        if (m_tiles.size() <= limit) break;
        m_tiles.remove(key);
    }
}

QSGNode* MapTileLayerItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* root = static_cast<TileRootNode*>(old);
    if (!root) root = new TileRootNode;
    while (QSGNode* child = root->firstChild()) {
        root->removeChildNode(child);
        delete child;
    }
    // Textures of tiles no longer held.
    for (auto it = root->textures.begin(); it != root->textures.end();) {
        auto tile = m_tiles.constFind(it.key());
        if (tile == m_tiles.cend() || tile->loadedAt != root->textureStamp.value(it.key())) {
            delete it.value();
            root->textureStamp.remove(it.key());
            it = root->textures.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_map || !m_map->ready() || !window()) return root;

    const QSizeF view = m_map->viewSize();
    const map::Camera& cam = m_map->camera();
    QMatrix4x4 m;
    m.translate(float(view.width() / 2), float(view.height() / 2));
    m.rotate(float(cam.rotation), 0, 0, 1);
    m.translate(float(-view.width() / 2), float(-view.height() / 2));
    root->setMatrix(m);

    const TileLayerOptions& o = m_layer->options();
    const int z = m_visible.z;
    const QPointF centreWorld = map::project(cam.center, cam.zoom);
    const QPointF origin = QPointF(view.width() / 2, view.height() / 2) - centreWorld;
    const double viewRadius = std::hypot(view.width(), view.height()) / 2;
    const QRectF reach(view.width() / 2 - viewRadius, view.height() / 2 - viewRadius, 2 * viewRadius, 2 * viewRadius);

    std::vector<std::pair<int, TileId>> draw;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        const TileId& t = it.key();
        if (t.z == z) {
            if (m_visible.contains(t)) draw.push_back({0, t});
            continue;
        }
        // Tiles of other levels stand in underneath while the current level loads.
        const double size = o.tileSize * std::exp2(cam.zoom - t.z);
        const QRectF r(origin.x() + t.x * size, origin.y() + t.y * size, size, size);
        if (r.intersects(reach) && std::abs(t.z - z) <= 4) draw.push_back({std::abs(t.z - z), t});
    }
    std::sort(draw.begin(), draw.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    const qint64 now = m_clock.elapsed();
    bool fading = false;
    for (const auto& [distance, t] : draw) {
        const Tile& tile = m_tiles[t];
        QSGTexture*& texture = root->textures[t];
        if (!texture) {
            texture = window()->createTextureFromImage(tile.image);
            root->textureStamp[t] = tile.loadedAt;
        }
        const double size = o.tileSize * std::exp2(cam.zoom - t.z);
        // Edges rounded the same way on both sides of a seam: no hairline gaps between tiles.
        const double left = std::floor(origin.x() + t.x * size), right = std::floor(origin.x() + (t.x + 1) * size);
        const double top = std::floor(origin.y() + t.y * size), bottom = std::floor(origin.y() + (t.y + 1) * size);
        auto* image = window()->createImageNode();
        image->setTexture(texture);
        image->setOwnsTexture(false);
        image->setFiltering(QSGTexture::Linear);
        image->setRect(QRectF(left, top, right - left, bottom - top));
        const double opacity = o.fadeInMs > 0 ? std::clamp(double(now - tile.loadedAt) / o.fadeInMs, 0.0, 1.0) : 1.0;
        if (distance == 0 && opacity < 1.0) {
            fading = true;
            auto* fade = new QSGOpacityNode;
            fade->setOpacity(opacity);
            fade->appendChildNode(image);
            root->appendChildNode(fade);
        } else {
            root->appendChildNode(image);
        }
    }
    if (fading) QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
    return root;
}

} // namespace tarnwick
