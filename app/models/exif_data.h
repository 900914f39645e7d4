#pragma once
// A photo's position with its optional capture time (read from EXIF or picked on the map).

#include "core/time/date_time.h"
#include "models/geo_point.h"

#include <optional>

namespace tarnwick {

struct ExifData {
    GeoPoint location;
    std::optional<DateTime> dateTime;
};

} // namespace tarnwick
