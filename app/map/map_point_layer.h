#pragma once
// Thousands of plain markers drawn as one scene-graph node: one textured square per point (a
// filled circle with a rim), rebuilt from the points on screen when the camera moves. The points
// are projected once when they are set, so a frame only scales, shifts and turns them. A tap on a
// point is consumed and reported by its index.

#include "map/mercator.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace tarnwick {

class SlippyMap;

class MapPointLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // {latitude, longitude} objects or [lat, lng] pairs; C++ callers use setPoints.
    Q_PROPERTY(QVariantList points READ points WRITE setPointsVariant NOTIFY pointsChanged)
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY styleChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY styleChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY styleChanged)
    Q_PROPERTY(bool tappable MEMBER m_tappable NOTIFY tappableChanged)

public:
    explicit MapPointLayer(QQuickItem* parent = nullptr);

    QVariantList points() const { return m_variant; }
    void setPointsVariant(const QVariantList& points);
    void setPoints(std::shared_ptr<const std::vector<map::LatLng>> points);
    int count() const { return m_points ? int(m_points->size()) : 0; }
    double pointSize() const { return m_size; }
    void setPointSize(double s);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& c);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor& c);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);

    // The topmost point under `pos` (this item's coordinates), -1 for none.
    Q_INVOKABLE int pointAt(const QPointF& pos) const;
    // Called by the map: reports the tap and gives true when a point took it.
    bool tapAt(const QPointF& pos);
    // Points drawn in the last frame (the benchmark and tests).
    int drawnCount() const { return m_drawn; }

signals:
    void pointsChanged();
    void styleChanged();
    void tappableChanged();
    void pointTapped(int index);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void findMap();
    void fillParent();
    void project();
    QImage dotImage(qreal dpr) const;
    // The points on screen for the current camera, into m_visible (top-left corners of the dots).
    void collectVisible();

    QPointer<SlippyMap> m_map;
    QMetaObject::Connection m_cameraConnection;
    QVariantList m_variant;
    std::shared_ptr<const std::vector<map::LatLng>> m_points;
    std::vector<QPointF> m_world0;  // the points' world pixels at zoom 0
    std::vector<QPointF> m_visible; // reused from frame to frame
    double m_size = 16;
    QColor m_fill = QColor::fromRgba(0xB42196F3);
    QColor m_border = QColor(Qt::white);
    double m_borderWidth = 1.5;
    bool m_tappable = true;
    bool m_styleDirty = true;
    int m_drawn = 0;
};

} // namespace tarnwick
