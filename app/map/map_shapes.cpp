/*
 * Paints polygons, lines and circles on the map, each in an item that covers just the visible part
 * of its shape. relayout takes the outline in map pixels from the subclass's screenOutline, cuts
 * its box to the view and sets m_origin, position and size; paint then projects the shape again
 * and subtracts m_origin. A change of camera, points or style therefore has to pass through
 * relayout before painting, which the setters and signal connections here do.
 */
#include "map/map_shapes.h"

#include "map/map_controller.h"
#include "map/slippy_map.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarnwick {

MapShape::MapShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void MapShape::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemParentHasChanged) findMap();
}

void MapShape::componentComplete() {
    QQuickPaintedItem::componentComplete();
    findMap();
}

void MapShape::findMap() {
    SlippyMap* const found = enclosingMap(this);
    if (found != m_map) {
        disconnect(m_cameraConnection);
        m_map = found;
        if (m_map) m_cameraConnection = connect(m_map, &SlippyMap::cameraChanged, this, &MapShape::relayout);
    }
    // Runs for an unchanged map too, since a new parent can mean other coordinates for the same
    // place on screen.
    relayout();
}

void MapShape::relayout() {
    if (!m_map || !m_map->ready() || !parentItem()) {
        setSize({0, 0});
        return;
    }
    const std::vector<QPointF> pts = screenOutline();
    if (pts.empty()) {
        setSize({0, 0});
        update();
        return;
    }
    double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
    for (const QPointF& p : pts) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The margin leaves room for what is painted beyond the outline, such as half a border. It
    // also gives an exactly horizontal or vertical line a box with some area; without it the box
    // would be empty and the line would vanish.
    const double m = margin();
    // Only the part on screen is painted (a shape seen close up may be far larger than the view).
    const QRectF box = QRectF(QPointF(minX - m, minY - m), QPointF(maxX + m, maxY + m))
                           .intersected(QRectF(0, 0, m_map->width(), m_map->height()));
    if (box.isEmpty()) {
        setSize({0, 0});
        return;
    }
    // Flooring the left edge can lose almost a pixel on the right, hence the extra one. A box from
    // 10.6 to 31.3 is 20.7 wide: it starts at 10 and gets 21 + 1, ending at 32, where 21 alone
    // would stop at 31.
    const QRectF aligned(std::floor(box.left()), std::floor(box.top()), std::ceil(box.width()) + 1,
                         std::ceil(box.height()) + 1);
    // Kept in map coordinates, because paint subtracts it from map pixels; only the item's
    // position is converted for the parent.
    m_origin = aligned.topLeft();
    const QPointF local = parentItem() == m_map ? m_origin : parentItem()->mapFromItem(m_map, m_origin);
    setPosition(local);
    setSize(aligned.size());
    // Needed even if the size stays the same, as the shape may have moved within its box.
    update();
}

// ---- Polygon ----

MapPolygon::MapPolygon(QQuickItem* parent) : MapShape(parent) {
    connect(this, &MapPolygon::styleChanged, this, &MapShape::relayout);
}

void MapPolygon::setPath(const QVariantList& path) {
    m_pathVariant = path;
    m_points = latLngsFromVariant(path);
    relayout();
    emit pathChanged();
}

void MapPolygon::setPoints(std::vector<map::LatLng> points) {
    m_points = std::move(points);
    m_pathVariant.clear();
    // The layout is brought up to date before the signal, so handlers of pathChanged find the new
    // geometry.
    relayout();
    emit pathChanged();
}

std::vector<QPointF> MapPolygon::screenOutline() const {
    std::vector<QPointF> out;
    if (!map()) return out;
    out.reserve(m_points.size());
    for (const map::LatLng& p : m_points) out.push_back(map()->toScreen(p));
    return out;
}

void MapPolygon::paint(QPainter* painter) {
    const std::vector<QPointF> pts = screenOutline();
    if (pts.size() < 2) return;
    QPolygonF poly;
    for (const QPointF& p : pts) poly.append(p - m_origin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(m_fill);
    // A pen of width 0 would still draw a one-pixel line in Qt, so no border has to mean no pen.
    if (m_borderWidth > 0 && m_border.alpha() > 0) {
        QPen pen(m_border, m_borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
    } else {
        painter->setPen(Qt::NoPen);
    }
    // The polygon closes by itself, so the first point need not be repeated. Where a path crosses
    // itself, areas enclosed twice stay unfilled.
    painter->drawPolygon(poly, Qt::OddEvenFill);
}

// ---- Polyline ----

MapPolyline::MapPolyline(QQuickItem* parent) : MapShape(parent) {
    connect(this, &MapPolyline::styleChanged, this, &MapShape::relayout);
}

void MapPolyline::setPath(const QVariantList& path) {
    m_pathVariant = path;
    m_points = latLngsFromVariant(path);
    relayout();
    emit pathChanged();
}

std::vector<QPointF> MapPolyline::screenOutline() const {
    std::vector<QPointF> out;
    if (!map()) return out;
    for (const map::LatLng& p : m_points) out.push_back(map()->toScreen(p));
    return out;
}

void MapPolyline::paint(QPainter* painter) {
    const std::vector<QPointF> pts = screenOutline();
    if (pts.size() < 2) return;
    QPolygonF line;
    for (const QPointF& p : pts) line.append(p - m_origin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(m_color, m_width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Stays open, unlike the polygon: nothing joins the last point to the first.
    painter->drawPolyline(line);
}

// ---- Circle ----

MapCircle::MapCircle(QQuickItem* parent) : MapShape(parent) {
    // Slots run in the order they were connected, so the layout is renewed before
    // radiusPixelsChanged goes out for the same change.
    connect(this, &MapCircle::circleChanged, this, &MapShape::relayout);
    connect(this, &MapCircle::styleChanged, this, &MapShape::relayout);
    connect(this, &MapCircle::circleChanged, this, &MapCircle::radiusPixelsChanged);
    // The radius in pixels also depends on the zoom, and a zoom reaches its signal through the x
    // or width that relayout sets. A mere pan can emit it too, with the radius unchanged.
    connect(this, &QQuickItem::xChanged, this, &MapCircle::radiusPixelsChanged);
    connect(this, &QQuickItem::widthChanged, this, &MapCircle::radiusPixelsChanged);
}

double MapCircle::radiusPixels() const {
    if (!map() || !map()->ready()) return 0;
    // The latitude matters because Mercator stretches away from the equator: at 60 degrees the
    // same metres take about twice the pixels.
    return map::metresToPixels(m_radius, m_lat, map()->camera().zoom);
}

std::vector<QPointF> MapCircle::screenOutline() const {
    if (!map() || !map()->ready()) return {};
    const QPointF c = map()->toScreen({m_lat, m_lng});
    const double r = radiusPixels();
    // Two opposite corners are enough, as relayout looks just for the extremes: centre (100, 100)
    // and radius 30 give (70, 70) and (130, 130).
    return {c - QPointF(r, r), c + QPointF(r, r)};
}

void MapCircle::paint(QPainter* painter) {
    if (!map() || !map()->ready()) return;
    const QPointF c = map()->toScreen({m_lat, m_lng}) - m_origin;
    const double r = radiusPixels();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(m_fill);
    if (m_borderWidth > 0 && m_border.alpha() > 0) painter->setPen(QPen(m_border, m_borderWidth));
    else painter->setPen(Qt::NoPen);
    painter->drawEllipse(c, r, r);
}

} // namespace tarnwick
