#pragma once
// A position in decimal degrees on WGS-84.

namespace tarnwick {

struct GeoPoint {
    double latitude = 0.0;
    double longitude = 0.0;
};

} // namespace tarnwick
