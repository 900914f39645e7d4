#pragma once
// Shape layers of the map: a polygon (fill and border), a polyline (width, round caps and joins)
// and a circle whose radius is in metres at its latitude. Each paints only the box it covers on
// screen, so a few shapes cost little while the map moves.

#include "map/mercator.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarnwick {

class SlippyMap;

class MapShape : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit MapShape(QQuickItem* parent = nullptr);
    SlippyMap* map() const { return m_map; }
    // Follows the camera: the painted box and its picture.
    void relayout();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;
    // The shape's points on screen (map coordinates) and the pen's half width around them.
    virtual std::vector<QPointF> screenOutline() const = 0;
    virtual double margin() const = 0;
    // Map coordinates of the painted box's corner.
    QPointF m_origin;

private:
    void findMap();
    QPointer<SlippyMap> m_map;
    QMetaObject::Connection m_cameraConnection;
};

class MapPolygon : public MapShape {
    Q_OBJECT
    QML_ELEMENT
    // Points as {latitude, longitude} objects or [lat, lng] pairs.
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fill NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_border NOTIFY styleChanged)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth NOTIFY styleChanged)
public:
    explicit MapPolygon(QQuickItem* parent = nullptr);
    QVariantList path() const { return m_pathVariant; }
    void setPath(const QVariantList& path);
    void setPoints(std::vector<map::LatLng> points);
    const std::vector<map::LatLng>& points() const { return m_points; }
    void setFillColor(const QColor& c) { m_fill = c; update(); }
    void setBorderColor(const QColor& c) { m_border = c; update(); }
    void setBorderWidth(double w) { m_borderWidth = w; relayout(); }
    void paint(QPainter* painter) override;
signals:
    void pathChanged();
    void styleChanged();

protected:
    std::vector<QPointF> screenOutline() const override;
    double margin() const override { return m_borderWidth / 2 + 1; }

private:
    QVariantList m_pathVariant;
    std::vector<map::LatLng> m_points;
    QColor m_fill = QColor(0, 0, 0, 0);
    QColor m_border = QColor(0, 0, 0, 0);
    double m_borderWidth = 0;
};

class MapPolyline : public MapShape {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_color NOTIFY styleChanged)
    Q_PROPERTY(double lineWidth MEMBER m_width NOTIFY styleChanged)
public:
    explicit MapPolyline(QQuickItem* parent = nullptr);
    QVariantList path() const { return m_pathVariant; }
    void setPath(const QVariantList& path);
    const std::vector<map::LatLng>& points() const { return m_points; }
    void paint(QPainter* painter) override;
signals:
    void pathChanged();
    void styleChanged();

protected:
    std::vector<QPointF> screenOutline() const override;
    double margin() const override { return m_width / 2 + 1; }

private:
    QVariantList m_pathVariant;
    std::vector<map::LatLng> m_points;
    QColor m_color = QColor(0xFF2196F3);
    double m_width = 1;
};

class MapCircle : public MapShape {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude MEMBER m_lat NOTIFY circleChanged)
    Q_PROPERTY(double longitude MEMBER m_lng NOTIFY circleChanged)
    Q_PROPERTY(double radiusMetres MEMBER m_radius NOTIFY circleChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fill NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_border NOTIFY styleChanged)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth NOTIFY styleChanged)
    // The radius on screen now, in logical pixels.
    Q_PROPERTY(double radiusPixels READ radiusPixels NOTIFY radiusPixelsChanged)
public:
    explicit MapCircle(QQuickItem* parent = nullptr);
    double radiusPixels() const;
    void paint(QPainter* painter) override;
signals:
    void circleChanged();
    void styleChanged();
    void radiusPixelsChanged();

protected:
    std::vector<QPointF> screenOutline() const override;
    double margin() const override { return m_borderWidth / 2 + 1; }

private:
    double m_lat = 0, m_lng = 0, m_radius = 0;
    QColor m_fill = QColor(0, 0, 0, 0);
    QColor m_border = QColor(0, 0, 0, 0);
    double m_borderWidth = 0;
};

} // namespace tarnwick
