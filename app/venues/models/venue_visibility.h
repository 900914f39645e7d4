#pragma once
// Whether a venue is the angler's own or taken from the catalogue.

#include <QString>

#include <optional>

namespace tarnwick {

enum class VenueVisibility {
    personal, // the angler's own venue (the legacy venue files hold these)
    shared,   // taken from the catalogue
};

QString valueName(VenueVisibility value);
// "VenueVisibility.personal".
QString textForm(VenueVisibility value);
std::optional<VenueVisibility> venueVisibilityByName(const QString& name);

} // namespace tarnwick
