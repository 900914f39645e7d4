#pragma once
// Real image files with real EXIF data (written by exiv2) for tests and benchmarks: the GPS
// position as degrees, minutes and seconds with their N/S and E/W references, and the capture
// time as "EXIF DateTimeOriginal".

#include "core/time/date_time.h"
#include "models/geo_point.h"

#include <QImage>
#include <QString>

#include <optional>

namespace tarnwick {

struct PhotoExif {
    std::optional<GeoPoint> position;
    std::optional<DateTime> taken; // written in its local fields, as cameras do
};

// Saves the image (format from the path's extension: jpg, jpeg or png) and writes the EXIF tags
// into it; no tags at all when neither is given. Returns the path. Ends the program when the
// file cannot be written (a test cannot go on without it).
QString writeExifImage(const QString& path, const QImage& image, const PhotoExif& exif, int quality = -1);

// A small photo whose pixels depend on `seed`, so photos of different seeds differ in content.
QString writeExifPhoto(const QString& path, const PhotoExif& exif, int seed = 0);

} // namespace tarnwick
