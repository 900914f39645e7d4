/*
 * Draws many points as equal dots that follow the map's camera. Setting the points projects them
 * once into m_world0; a camera change merely schedules a frame, in which updatePaintNode lets
 * collectVisible fill m_visible and rebuilds one scene-graph node from it. That node is a triangle
 * mesh with a shared dot texture, or, under the software renderer, a render node painting the same
 * dot image point by point. The style setters raise m_styleDirty, so the dot is redrawn only when
 * its look changes or a node is new. Hit testing does not use the drawn data but projects the
 * points afresh.
 */
#include "map/map_point_layer.h"

#include "map/map_controller.h"
#include "map/slippy_map.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTextureMaterial>

#include <cmath>

namespace tarnwick {

namespace {
// The geometry node keeps its dot texture and the style it was made for.
class PointNode : public QSGGeometryNode {
public:
    // Indices are 32 bits wide because each point takes four vertices: 16-bit indices would run
    // out beyond 16384 points.
    PointNode() : geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0, QSGGeometry::UnsignedIntType) {
        geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&geometry);
        material.setFiltering(QSGTexture::Linear);
        setMaterial(&material);
        // Geometry and material are members of the node, so the base class must not delete them.
        setFlag(OwnsGeometry, false);
        setFlag(OwnsMaterial, false);
    }
    // The material does not own the texture set on it, so the node frees it.
    ~PointNode() override { delete texture; }
    QSGGeometry geometry;
    QSGTextureMaterial material;
    QSGTexture* texture = nullptr;
};

// The software renderer draws no custom geometry, so there the dots are painted one by one.
class SoftwarePointNode : public QSGRenderNode {
public:
    explicit SoftwarePointNode(QQuickWindow* window) : m_window(window) {}
    StateFlags changedStates() const override { return {}; }
    // Promises the renderer that nothing is painted outside rect(), so bounds has to cover every
    // dot.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }
    void render(const RenderState* state) override {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter || dot.isNull()) return;
        const QRegion* clip = state->clipRegion();
        if (clip && !clip->isEmpty()) painter->setClipRegion(*clip, Qt::ReplaceClip); // before the transform
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        for (const QPointF& p : corners) painter->drawImage(p, dot);
    }

    QImage dot;
    std::vector<QPointF> corners;
    QRectF bounds;

private:
    QQuickWindow* m_window;
};

bool softwareRenderer(QQuickWindow* window) {
    return window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}
} // namespace

MapPointLayer::MapPointLayer(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
}

// The list is kept as given for the getter, while count and the tapped index refer to the parsed
// points. If the first entry is unreadable, the list's entry 1 is reported as index 0.
void MapPointLayer::setPointsVariant(const QVariantList& points) {
    m_variant = points;
    m_points = std::make_shared<const std::vector<map::LatLng>>(latLngsFromVariant(points));
    project();
    update();
    emit pointsChanged();
}

// Shares the vector instead of copying it. Its contents must not change afterwards, since the
// projection is made here once; a null pointer empties the layer. The QML list is cleared so that
// it does not show older points.
void MapPointLayer::setPoints(std::shared_ptr<const std::vector<map::LatLng>> points) {
    m_variant.clear();
    m_points = std::move(points);
    project();
    update();
    emit pointsChanged();
}

// The size sets the dot image, the drawn square, the margin for visibility and the tap radius; the
// last follows at once, without waiting for a frame.
void MapPointLayer::setPointSize(double s) {
    if (s == m_size) return;
    m_size = s;
    m_styleDirty = true;
    update();
    emit styleChanged();
}

void MapPointLayer::setFillColor(const QColor& c) {
    if (c == m_fill) return;
    m_fill = c;
    m_styleDirty = true;
    update();
    emit styleChanged();
}

void MapPointLayer::setBorderColor(const QColor& c) {
    if (c == m_border) return;
    m_border = c;
    m_styleDirty = true;
    update();
    emit styleChanged();
}

void MapPointLayer::setBorderWidth(double w) {
    if (w == m_borderWidth) return;
    m_borderWidth = w;
    m_styleDirty = true;
    update();
    emit styleChanged();
}

void MapPointLayer::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) findMap();
}

void MapPointLayer::componentComplete() {
    QQuickItem::componentComplete();
    findMap();
}

void MapPointLayer::geometryChange(const QRectF& n, const QRectF& o) {
    QQuickItem::geometryChange(n, o);
    update();
}

void MapPointLayer::findMap() {
    SlippyMap* const found = enclosingMap(this);
    if (found != m_map) {
        disconnect(m_cameraConnection);
        m_map = found;
        if (m_map) {
            m_cameraConnection = connect(m_map, &SlippyMap::cameraChanged, this, [this] {
                fillParent();
                update();
            });
            connect(m_map, &QQuickItem::widthChanged, this, &MapPointLayer::fillParent);
            connect(m_map, &QQuickItem::heightChanged, this, &MapPointLayer::fillParent);
        }
    }
    fillParent();
    update();
}

void MapPointLayer::fillParent() {
    // The layer covers the map, so its coordinates are the map's.
    if (!m_map) return;
    // Under another parent the map's origin has to be expressed in that parent's coordinates: for
    // a parent at (30, 20) in the map this gives (-30, -20).
    setPosition(parentItem() == m_map ? QPointF() : parentItem()->mapFromItem(m_map, QPointF()));
    setSize(m_map->size());
}

// m_world0 matches m_points index by index. Zoom 0 makes the values independent of the camera, so
// they stay valid until the points are replaced.
void MapPointLayer::project() {
    m_world0.clear();
    if (!m_points) return;
    m_world0.reserve(m_points->size());
    for (const map::LatLng& p : *m_points) m_world0.push_back(map::project(p, 0));
}

QImage MapPointLayer::dotImage(qreal dpr) const {
    // At least one pixel, because a size of 0 would give a null image that cannot be painted on.
    const int px = std::max(1, int(std::ceil(m_size * dpr)));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double bw = m_borderWidth * dpr;
    p.setBrush(m_fill);
    if (bw > 0) p.setPen(QPen(m_border, bw));
    else p.setPen(Qt::NoPen);
    // The pen is centred on the outline, so the ellipse shrinks by half the rim on each side. Size
    // 16 and border 1.5 at dpr 2 give 32 pixels, a rim of 3 and an inset of 1.5: the ellipse is 29
    // wide and its rim ends at the image's edge.
    const double inset = bw / 2.0;
    p.drawEllipse(QRectF(inset, inset, px - 2 * inset, px - 2 * inset));
    return image;
}

int MapPointLayer::pointAt(const QPointF& pos) const {
    if (!m_map || !m_map->ready() || !m_points) return -1;
    const double r = m_size / 2.0;
    const QPointF mapPos = pos + position();
    // Later points are drawn above earlier ones: the last hit wins.
    for (int i = int(m_points->size()) - 1; i >= 0; --i) {
        const QPointF s = m_map->toScreen((*m_points)[size_t(i)]);
        const double dx = s.x() - mapPos.x(), dy = s.y() - mapPos.y();
        // Squared distances avoid the root, and the edge counts as a hit: at size 16 a tap (5, 6)
        // away gives 61, within 64.
        if (dx * dx + dy * dy <= r * r) return i;
    }
    return -1;
}

bool MapPointLayer::tapAt(const QPointF& pos) {
    if (!m_tappable) return false;
    const int index = pointAt(pos);
    if (index < 0) return false;
    emit pointTapped(index);
    return true;
}

void MapPointLayer::collectVisible() {
    m_visible.clear();
    if (!m_map || !m_map->ready() || m_world0.empty()) return;
    const double half = m_size / 2.0;
    const double w = width(), h = height();
    const map::ScreenProjector toScreen(m_map->camera(), m_map->viewSize());
    m_visible.reserve(m_world0.size());
    for (const QPointF& p : m_world0) {
        const QPointF s = toScreen(p);
        // A dot counts until it is wholly outside. At size 16 a centre at x = -5 stays, as its
        // right edge reaches 3, while one at -9 is dropped.
        if (s.x() < -half || s.y() < -half || s.x() > w + half || s.y() > h + half) continue;
        m_visible.push_back({s.x() - half, s.y() - half});
    }
}

// Qt calls this while the GUI thread is blocked, which is why the map's camera and the item's
// members may be read here.
QSGNode* MapPointLayer::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    collectVisible();
    m_drawn = int(m_visible.size());

    if (softwareRenderer(window())) {
        auto* node = static_cast<SoftwarePointNode*>(old);
        if (!node) {
            node = new SoftwarePointNode(window());
            // A new node has no dot yet, even if an earlier one had already cleared the flag.
            m_styleDirty = true;
        }
        if (m_styleDirty) {
            node->dot = dotImage(dpr);
            node->dot.setDevicePixelRatio(dpr);
            m_styleDirty = false;
        }
        // Whole device pixels: the dots are copied, not resampled.
        node->corners.clear();
        node->corners.reserve(m_visible.size());
        // At dpr 2 a corner at 10.3 is 20.6 device pixels, rounded to 21 and so placed at 10.5.
        for (const QPointF& p : m_visible)
            node->corners.push_back({std::round(p.x() * dpr) / dpr, std::round(p.y() * dpr) / dpr});
        // Corners kept by collectVisible start at most one dot size before the item and end at
        // most one after it: with width 400 and size 16 the dots span -16 to 416.
        node->bounds = QRectF(-m_size, -m_size, width() + 2 * m_size, height() + 2 * m_size);
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }

    auto* node = static_cast<PointNode*>(old);
    if (!node) {
        node = new PointNode;
        m_styleDirty = true;
    }
    if (m_styleDirty || !node->texture) {
        delete node->texture;
        node->texture = window()->createTextureFromImage(dotImage(dpr));
        node->material.setTexture(node->texture);
        m_styleDirty = false;
        node->markDirty(QSGNode::DirtyMaterial);
    }
    const int n = int(m_visible.size());
    // Allocating discards the old contents, so all vertices and indices are written again below.
    node->geometry.allocate(n * 4, n * 6);
    auto* v = node->geometry.vertexDataAsTexturedPoint2D();
    auto* idx = node->geometry.indexDataAsUInt();
    for (int i = 0; i < n; ++i) {
        const float x0 = float(m_visible[size_t(i)].x()), y0 = float(m_visible[size_t(i)].y());
        const float x1 = float(x0 + m_size), y1 = float(y0 + m_size);
        v[i * 4 + 0].set(x0, y0, 0, 0);
        v[i * 4 + 1].set(x1, y0, 1, 0);
        v[i * 4 + 2].set(x0, y1, 0, 1);
        v[i * 4 + 3].set(x1, y1, 1, 1);
        // The corners are top left, top right, bottom left, bottom right, and the two triangles
        // share the diagonal between the middle two. For i = 2 the base is 8 and the indices are
        // 8, 9, 10 and 9, 11, 10.
        const quint32 b = quint32(i * 4);
        idx[i * 6 + 0] = b;
        idx[i * 6 + 1] = b + 1;
        idx[i * 6 + 2] = b + 2;
        idx[i * 6 + 3] = b + 1;
        idx[i * 6 + 4] = b + 3;
        idx[i * 6 + 5] = b + 2;
    }
    // The scene graph does not notice writes into the buffers by itself; without this the old dots
    // would stay on screen.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace tarnwick
