#pragma once
// The two imports the angler starts: a folder handed to the folder sync, and picked photos
// imported as catches (located ones, grouped) or pending photos (those without a position), with
// their trips and weather, and a snack bar that reports the result.
//
// The page object must outlive the call; once the page is gone it says so through isShown() and
// its state() raises, and the import goes on without dialogs or snack bars where it can.

#include "models/photo_import_entry.h"
#include "services/catch_import_page.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class ImportedPhotoIndex;

// Lets the angler pick a folder and starts the folder sync on it with the application's holders,
// without waiting for it. Cancelled: nothing happens.
QCoro::Task<void> importCatchFolder(CatchImportPage& page);

// Lets the angler pick photo files and imports them; asks what to do with photos without a
// position (pick one location for all of them, or keep them as pending photos). True when at
// least one catch was saved. A failure while making a trip or saving its weather reaches the
// caller (after the catches were saved). Photos already in the library are skipped; new photos
// that group with them join the catch that holds them.
QCoro::Task<bool> importCatchPhoto(CatchImportPage& page);

// The located part of importCatchPhoto: groups the entries into catches, copies and saves them,
// ensures the trip of each day of these photos' catches (new or imported before) and fetches
// missing weather (five at a time), then reports the result with the pending count. `known` are the photos already in the library (read from the
// journal when not given). True when at least one catch was saved.
QCoro::Task<bool> _batchImportPhotos(CatchImportPage& page, QList<PhotoImportEntry> entries, int pendingCount,
                                     std::shared_ptr<ImportedPhotoIndex> known = nullptr);

// The snack bar's report of a batch import: "2 catches saved (3 photos), 1 pending, 1 failed".
QString batchImportSummary(int catches, int photos, int pending, int failed);
// The question for photos without a position: "2 photos have no GPS data.\n\nPick a location …".
QString photosWithoutGpsText(int count);

} // namespace tarnwick
