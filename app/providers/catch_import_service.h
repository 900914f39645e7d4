#pragma once
// The two imports the angler starts: a folder handed to the folder sync, and picked photos
// imported as catches (located ones, grouped) or pending photos (those without a position), with
// their trips and weather, and a snack bar that reports the result.
//
// The page object must outlive the call; once the page is gone it says so through isShown() and
// its state() raises, and the import goes on without dialogs or snack bars where it can.

#include "models/photo_import_entry.h"
#include "providers/catch_import_page.h"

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
// that group with them join the catch that holds them. A picked file that cannot be read (or is
// no regular file, or no image) or copied is left out and named in the report; the rest is
// imported. A library that cannot be written (LibraryWriteError) ends the import with that error.
QCoro::Task<bool> importCatchPhoto(CatchImportPage& page);

// The located part of importCatchPhoto: groups the entries into catches, copies and saves them,
// ensures the trip of each day of these photos' catches (new or imported before) and fetches
// missing weather (five at a time), then reports the result with the pending count and the names
// of the photos not read before (`notRead`) or not copied here. `known` are the photos already in
// the library (read from the journal when not given). True when at least one catch was saved.
QCoro::Task<bool> _batchImportPhotos(CatchImportPage& page, QList<PhotoImportEntry> entries, int pendingCount,
                                     std::shared_ptr<ImportedPhotoIndex> known = nullptr, QStringList notRead = {});

// The snack bar's report of a batch import: "2 catches saved (3 photos), 1 pending, 1 failed",
// then the photos that could not be read: "…; 1 photo could not be read: x.jpg".
QString batchImportSummary(int catches, int photos, int pending, int failed, const QStringList& notRead = {});
// "2 photos could not be read: a.jpg, b.jpg" (the first three names, then "and N more").
QString notReadSummary(const QStringList& names);
// The question for photos without a position: "2 photos have no GPS data.\n\nPick a location …".
QString photosWithoutGpsText(int count);

} // namespace tarnwick
