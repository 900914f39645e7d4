#pragma once
// A point of interest of a venue; it belongs to the venue whose name equals venueName.
// Shared by reference (PoiPtr).

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

struct Poi;
using PoiPtr = std::shared_ptr<Poi>;

struct Poi {
    QString id; // "" until saved
    QString venueName;
    QString type; // a built-in type key or a custom tag
    std::optional<QString> label;
    QStringList tags;
    double latitude = 0.0;
    double longitude = 0.0;
    DateTime createdAt;

    json::Json toJson() const;
    static PoiPtr fromJson(const json::Json& object);
};

} // namespace tarnwick
