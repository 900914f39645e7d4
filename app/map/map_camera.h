/*
 * Carries the map's camera and bounds to QML as plain values and back: a constructor copies the
 * map's struct in, and camera() or bounds() builds it again.
 */
#pragma once
// Value types of the map for QML: the camera and a latitude/longitude box.

#include "map/mercator.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class MapCameraValue {
    Q_GADGET
    QML_VALUE_TYPE(mapCamera)
    Q_PROPERTY(double latitude MEMBER latitude)
    Q_PROPERTY(double longitude MEMBER longitude)
    Q_PROPERTY(double zoom MEMBER zoom)
    Q_PROPERTY(double rotation MEMBER rotation)
    // False until the map has been laid out once.
    Q_PROPERTY(bool valid MEMBER valid)
public:
    double latitude = 0, longitude = 0, zoom = 0, rotation = 0;
    bool valid = false;
    MapCameraValue() = default;
    MapCameraValue(const map::Camera& c, bool v)
        : latitude(c.center.latitude), longitude(c.center.longitude), zoom(c.zoom), rotation(c.rotation), valid(v) {}
    // The valid flag is not carried over, so a caller that depends on it must read it before
    // converting.
    map::Camera camera() const { return {{latitude, longitude}, zoom, rotation}; }
    // Compares valid too: a camera at zero that was laid out differs from a default one.
    bool operator==(const MapCameraValue&) const = default;
};

class MapBoundsValue {
    Q_GADGET
    QML_VALUE_TYPE(mapBounds)
    Q_PROPERTY(double south MEMBER south)
    Q_PROPERTY(double west MEMBER west)
    Q_PROPERTY(double north MEMBER north)
    Q_PROPERTY(double east MEMBER east)
public:
    // There is no valid flag here, so a default box equals a real one at 0, 0.
    double south = 0, west = 0, north = 0, east = 0;
    MapBoundsValue() = default;
    explicit MapBoundsValue(const map::LatLngBounds& b) : south(b.south), west(b.west), north(b.north), east(b.east) {}
    map::LatLngBounds bounds() const { return {south, west, north, east}; }
    bool operator==(const MapBoundsValue&) const = default;
};

} // namespace tarnwick
