#pragma once
// Whether a venue from outside can be placed on the earth at all.

#include "venues/models/venue.h"

#include <QString>

#include <optional>

namespace tarnwick {

// Why a venue from outside cannot be placed on the earth: its centre or a boundary point lies
// outside -90...90 / -180...180 (or is not a number), which would put an endless box into the
// spatial index. None when it can be stored.
std::optional<QString> venuePositionProblem(const Venue& venue);

} // namespace tarnwick
