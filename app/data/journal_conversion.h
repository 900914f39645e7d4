#pragma once
// Records to companions for an insert-or-update (every column present, none as NULL) and rows back
// to new records. Pure functions; the DAOs are their only callers.

#include "data/catches_table.h"
#include "data/pending_photos_table.h"
#include "data/pois_table.h"
#include "data/trips_table.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"

namespace tarnwick {

CatchesCompanion catchToCompanion(const Catch& record);
// FormatError when image_paths_json is not a JSON array of texts.
CatchPtr catchFromRow(const CatchRow& row);

TripsCompanion tripToCompanion(const FishingTrip& record);
// FormatError when weather_code does not fit an int.
FishingTripPtr tripFromRow(const TripRow& row);

PoisCompanion poiToCompanion(const Poi& record);
// FormatError when tags_json is not a JSON array of texts.
PoiPtr poiFromRow(const PoiRow& row);

PendingPhotosCompanion pendingPhotoToCompanion(const PendingPhoto& record);
PendingPhotoPtr pendingPhotoFromRow(const PendingPhotoRow& row);

} // namespace tarnwick
