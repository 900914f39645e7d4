#pragma once
// One source photo on its way into the log during a folder sync or a photo import.

#include "core/time/date_time.h"
#include "models/exif_data.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct PhotoImportEntry {
    // Absolute path of the source image file.
    QString path;
    // Present only when the photo has a position (from EXIF or picked by the angler).
    std::optional<ExifData> exif;
    // Capture time kept for a photo without position, or set beside a picked position.
    std::optional<DateTime> date;
};

} // namespace tarnwick
