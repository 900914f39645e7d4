#pragma once
// A photo without a GPS position, waiting to be placed. Shared by reference (PendingPhotoPtr).

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarnwick {

struct PendingPhoto;
using PendingPhotoPtr = std::shared_ptr<PendingPhoto>;

struct PendingPhoto {
    QString id; // "" until saved
    QString imagePath; // relative to the application folder, beginning "photos/pending/"
    std::optional<DateTime> date; // EXIF capture time when the photo had one

    json::Json toJson() const;
    static PendingPhotoPtr fromJson(const json::Json& object);
};

} // namespace tarnwick
