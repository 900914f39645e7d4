/*
 * Keeps a QML item centred on a geographic point. findMap looks up the enclosing map and ties
 * place() to its cameraChanged; place() turns point and offset into a position in the parent's
 * coordinates. Changes of point, offset, size or parent and becoming visible call place() too, so
 * their order does not matter.
 */
#include "map/map_marker.h"

#include "map/slippy_map.h"

namespace tarnwick {

MapMarker::MapMarker(QQuickItem* parent) : QQuickItem(parent) {
    // Input goes to the map, which hands taps to the marker under them.
    setAcceptedMouseButtons(Qt::NoButton);
}

void MapMarker::setLatitude(double v) {
    if (v == m_position.latitude) return;
    m_position.latitude = v;
    place();
    emit positionChanged();
}

void MapMarker::setLongitude(double v) {
    if (v == m_position.longitude) return;
    m_position.longitude = v;
    place();
    emit positionChanged();
}

void MapMarker::setGeoPosition(const map::LatLng& p) {
    if (p == m_position) return;
    m_position = p;
    place();
    emit positionChanged();
}

void MapMarker::setOffset(const QPointF& o) {
    if (o == m_offset) return;
    m_offset = o;
    place();
    emit offsetChanged();
}

void MapMarker::setTappable(bool on) {
    if (on == m_tappable) return;
    m_tappable = on;
    emit tappableChanged();
}

void MapMarker::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) findMap();
    // A hidden marker (one kept for reuse, say) is not moved with the camera; it catches up here.
    if (change == ItemVisibleHasChanged && value.boolValue) place();
}

void MapMarker::componentComplete() {
    QQuickItem::componentComplete();
    findMap();
}

void MapMarker::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // place() moves the item and so leads back here; only a new size shifts the centre.
    if (newGeometry.size() != oldGeometry.size()) place();
}

void MapMarker::findMap() {
    SlippyMap* const found = enclosingMap(this);
    // Same map, but perhaps a new parent with other coordinates, so the position is still
    // recomputed.
    if (found == m_map) {
        place();
        return;
    }
    disconnect(m_cameraConnection);
    m_map = found;
    if (m_map) m_cameraConnection = connect(m_map, &SlippyMap::cameraChanged, this, &MapMarker::place);
    place();
}

void MapMarker::place() {
    if (!m_map || !m_map->ready() || !parentItem() || m_placing || !isVisible()) return;
    m_placing = true;
    // With the point at (100, 80) on screen, an offset of (10, 0) and a 40 by 20 marker, the
    // top-left corner goes to (90, 70).
    QPointF p = m_map->toScreen(m_position) + m_offset;
    if (parentItem() != m_map) p = parentItem()->mapFromItem(m_map, p);
    QQuickItem::setPosition(QPointF(p.x() - width() / 2.0, p.y() - height() / 2.0));
    m_placing = false;
}

} // namespace tarnwick
