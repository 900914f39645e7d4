#pragma once
// Which imported photos show the same catch.

#include "models/photo_import_entry.h"

#include <QList>

namespace tarnwick {

// Dated photos (EXIF with a capture time), sorted by time, join the current group while they are
// at most 120 s after the group's FIRST photo and at a rounded distance of 0 km from it; each
// photo without a capture time then forms a group of its own, in input order.
QList<QList<PhotoImportEntry>> groupPhotosByProximity(const QList<PhotoImportEntry>& photos);

} // namespace tarnwick
