#include "map/tile_layer.h"

#include "map/slippy_map.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace tarnwick {

using map::TileId;

TileLayer::TileLayer(TileLayerOptions options, std::unique_ptr<map::TileFetcher> fetcher, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_fetcher(fetcher.release()) {
    m_fetcher->setParent(this);
}

QUrl TileLayer::urlOf(const TileId& tile) const { return QUrl(map::tileUrl(m_options.urlTemplate, tile)); }

namespace {

// Owns the textures of the drawn tiles; the scene graph deletes it on its own thread. Each drawn
// tile keeps its node (an opacity node for the fade over its image) from frame to frame: a pan
// only moves them, and the children are put in a new order only when the set of tiles changes.
class TileRootNode : public QSGTransformNode {
public:
    ~TileRootNode() override { qDeleteAll(textures); }
    struct Drawn {
        TileId tile;
        QSGOpacityNode* fade;
        QSGImageNode* image;
    };
    QHash<TileId, QSGTexture*> textures;
    QHash<TileId, qint64> textureStamp;
    std::vector<Drawn> drawn; // the children, in order
};

// New textures per frame at most: tiles often arrive in bursts, and a tile still without one
// simply shows the level under it for another frame.
constexpr int kUploadsPerFrame = 6;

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
    // The box of the view's four corners turned by the camera's rotation, in world pixels of
    // level z (not through latitudes, which the poles would clamp): at rotation 0 exactly the view.
    const double turn = cam.rotation * std::numbers::pi / 180.0;
    const double cosT = std::abs(std::cos(turn)), sinT = std::abs(std::sin(turn));
    const double halfW = view.width() / 2.0, halfH = view.height() / 2.0;
    const double reachX = halfW * cosT + halfH * sinT;
    const double reachY = halfW * sinT + halfH * cosT;
    const QPointF centre = map::project(cam.center, cam.zoom);
    const double minX = (centre.x() - reachX) * scale, maxX = (centre.x() + reachX) * scale;
    const double minY = (centre.y() - reachY) * scale, maxY = (centre.y() + reachY) * scale;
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
    if (const auto held = m_tiles.constFind(tile); held != m_tiles.cend()) m_decodedBytes -= held->image.sizeInBytes();
    m_tiles.insert(tile, Tile{image, m_clock.elapsed(), ++m_useCounter});
    m_decodedBytes += image.sizeInBytes();
    evict();
    update();
}

void MapTileLayerItem::onFailed(const TileId& tile) {
    // Failed tiles stay failed: never asked for again while this layer lives.
    m_failed.insert(tile);
}

void MapTileLayerItem::evict() {
    const int limit = std::max(1, m_layer->options().maxDecodedTiles);
    const qint64 byteLimit = m_layer->options().maxDecodedBytes;
    const auto over = [&] { return m_tiles.size() > limit || m_decodedBytes > byteLimit; };
    if (!over()) return;
    std::vector<std::pair<qint64, TileId>> order;
    order.reserve(size_t(m_tiles.size()));
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (!m_visible.contains(it.key())) order.push_back({it->lastUsed, it.key()});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, key] : order) {
        if (!over()) break;
        m_decodedBytes -= m_tiles.take(key).image.sizeInBytes();
    }
}

QSGNode* MapTileLayerItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* root = static_cast<TileRootNode*>(old);
    if (!root) root = new TileRootNode;
    // Textures of tiles no longer held, or held anew since their texture was made (their nodes
    // go with them).
    QSet<TileId> dropped;
    for (auto it = root->textures.begin(); it != root->textures.end();) {
        auto tile = m_tiles.constFind(it.key());
        if (tile == m_tiles.cend() || tile->loadedAt != root->textureStamp.value(it.key())) {
            dropped.insert(it.key());
            delete it.value();
            root->textureStamp.remove(it.key());
            it = root->textures.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::pair<int, TileId>> draw;
    if (m_map && m_map->ready() && window()) {
        const QSizeF view = m_map->viewSize();
        const map::Camera& cam = m_map->camera();
        QMatrix4x4 m;
        m.translate(float(view.width() / 2), float(view.height() / 2));
        m.rotate(float(cam.rotation), 0, 0, 1);
        m.translate(float(-view.width() / 2), float(-view.height() / 2));
        root->setMatrix(m);

        const TileLayerOptions& o = m_layer->options();
        const int z = m_visible.z;
        const QPointF origin = QPointF(view.width() / 2, view.height() / 2) - map::project(cam.center, cam.zoom);
        const double viewRadius = std::hypot(view.width(), view.height()) / 2;
        const QRectF reach(view.width() / 2 - viewRadius, view.height() / 2 - viewRadius, 2 * viewRadius,
                           2 * viewRadius);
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
        std::sort(draw.begin(), draw.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first > b.first;
            return std::tie(a.second.z, a.second.x, a.second.y) < std::tie(b.second.z, b.second.x, b.second.y);
        });
        // Only tiles with a texture are drawn; a few new ones per frame.
        int uploads = 0;
        bool deferred = false;
        std::vector<std::pair<int, TileId>> ready;
        ready.reserve(draw.size());
        for (const auto& d : draw) {
            if (!root->textures.contains(d.second)) {
                if (uploads == kUploadsPerFrame) {
                    deferred = true;
                    continue;
                }
                const Tile& tile = m_tiles[d.second];
                root->textures.insert(d.second, window()->createTextureFromImage(tile.image));
                root->textureStamp.insert(d.second, tile.loadedAt);
                ++uploads;
            }
            ready.push_back(d);
        }
        draw = std::move(ready);
        if (deferred) QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
    }

    // The nodes: the old ones kept where the order of tiles is unchanged.
    bool sameOrder = draw.size() == root->drawn.size() && dropped.isEmpty();
    for (size_t i = 0; sameOrder && i < draw.size(); ++i) sameOrder = root->drawn[i].tile == draw[i].second;
    if (!sameOrder) {
        QHash<TileId, TileRootNode::Drawn> byTile, stale;
        for (const auto& d : root->drawn) (dropped.contains(d.tile) ? stale : byTile).insert(d.tile, d);
        root->removeAllChildNodes();
        std::vector<TileRootNode::Drawn> next;
        next.reserve(draw.size());
        for (const auto& [distance, t] : draw) {
            TileRootNode::Drawn d;
            const auto found = byTile.constFind(t);
            if (found != byTile.cend()) {
                d = *found;
                byTile.remove(t);
            } else {
                d.tile = t;
                d.fade = new QSGOpacityNode;
                d.image = window()->createImageNode();
                d.image->setOwnsTexture(false);
                d.image->setFiltering(QSGTexture::Linear);
                // Before the node joins the tree: the software renderer reads it at once.
                d.image->setTexture(root->textures.value(t));
                d.fade->appendChildNode(d.image);
            }
            root->appendChildNode(d.fade);
            next.push_back(d);
        }
        for (const auto& d : std::as_const(byTile)) delete d.fade; // takes its image node along
        for (const auto& d : std::as_const(stale)) delete d.fade;
        root->drawn = std::move(next);
    }
    if (draw.empty()) return root;

    const QSizeF view = m_map->viewSize();
    const map::Camera& cam = m_map->camera();
    const TileLayerOptions& o = m_layer->options();
    const QPointF origin = QPointF(view.width() / 2, view.height() / 2) - map::project(cam.center, cam.zoom);
    const qint64 now = m_clock.elapsed();
    bool fading = false;
    for (size_t i = 0; i < draw.size(); ++i) {
        const auto& [distance, t] = draw[i];
        const TileRootNode::Drawn& d = root->drawn[i];
        QSGTexture* texture = root->textures.value(t);
        if (d.image->texture() != texture) d.image->setTexture(texture);
        const double size = o.tileSize * std::exp2(cam.zoom - t.z);
        // Edges rounded the same way on both sides of a seam: no hairline gaps between tiles.
        const double left = std::floor(origin.x() + t.x * size), right = std::floor(origin.x() + (t.x + 1) * size);
        const double top = std::floor(origin.y() + t.y * size), bottom = std::floor(origin.y() + (t.y + 1) * size);
        d.image->setRect(QRectF(left, top, right - left, bottom - top));
        const double opacity =
            distance == 0 && o.fadeInMs > 0 ? std::clamp(double(now - m_tiles[t].loadedAt) / o.fadeInMs, 0.0, 1.0) : 1.0;
        if (opacity < 1.0) fading = true;
        d.fade->setOpacity(opacity);
    }
    if (fading) QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
    return root;
}

} // namespace tarnwick
