#pragma once
// One catch of the log. Plain mutable record shared by reference (CatchPtr); no value equality.

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

struct Catch;
using CatchPtr = std::shared_ptr<Catch>;

struct Catch {
    QString id; // "" until saved
    QString title;
    std::optional<QString> species;
    std::optional<QString> description;
    std::optional<double> weightGrams;
    std::optional<double> lengthMm;
    std::optional<QString> method;
    std::optional<QString> bait;
    std::optional<QString> rig;
    double latitude = 0.0;
    double longitude = 0.0;
    // Relative to the application folder, each beginning "photos/"; the first is the cover.
    QStringList imagePaths;
    DateTime date;

    // The cover photo; callers check imagePaths is not empty first ("" when it is).
    QString imagePath() const { return imagePaths.isEmpty() ? QString() : imagePaths.first(); }
    int photoCount() const { return int(imagePaths.size()); }

    json::Json toJson() const;
    // Throws FormatError on a missing required key, a wrong type or a bad date text.
    static CatchPtr fromJson(const json::Json& object);
};

} // namespace tarnwick
