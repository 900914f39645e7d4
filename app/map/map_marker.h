#pragma once
// A marker: any QML content in a box centred on a point, kept upright while the map turns. Its
// objectName is its key. A tap on it is consumed: the marker's `tapped` runs and the map reports
// no tap. Markers may stand directly in the map or inside an item that fills it.

#include "map/mercator.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class SlippyMap;

class MapMarker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY positionChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY positionChanged)
    // A shift on screen from the point (the spread of a cluster), in logical pixels.
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY offsetChanged)
    // False: taps go through to the map (a marker that only shows something).
    Q_PROPERTY(bool tappable READ tappable WRITE setTappable NOTIFY tappableChanged)

public:
    explicit MapMarker(QQuickItem* parent = nullptr);

    double latitude() const { return m_position.latitude; }
    double longitude() const { return m_position.longitude; }
    void setLatitude(double v);
    void setLongitude(double v);
    map::LatLng geoPosition() const { return m_position; }
    void setGeoPosition(const map::LatLng& p);
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF& o);
    bool tappable() const { return m_tappable; }
    void setTappable(bool on);

    // Runs the marker's tap (called by the map).
    void tap() { emit tapped(); }
    SlippyMap* map() const { return m_map; }

signals:
    void positionChanged();
    void offsetChanged();
    void tappableChanged();
    void tapped();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    void findMap();
    void place();

    QPointer<SlippyMap> m_map;
    QMetaObject::Connection m_cameraConnection;
    map::LatLng m_position;
    QPointF m_offset;
    bool m_tappable = true;
    bool m_placing = false;
};

} // namespace tarnwick
