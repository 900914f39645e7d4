#pragma once
// A point of interest inside a venue package from the web service; it becomes a Poi under the
// venue's name when the package is downloaded.

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

struct PoiData {
    QString type; // a built-in type key or a custom tag
    std::optional<QString> label;
    QStringList tags;
    double latitude = 0.0;
    double longitude = 0.0;

    // "label" only when set.
    json::Json toJson() const;
    static PoiData fromJson(const json::Json& object);
};

} // namespace tarnwick
