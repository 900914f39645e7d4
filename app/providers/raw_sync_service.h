#pragma once
// Turns a folder of photos into journal records. The run itself is a lazy stream of progress
// records; the listing and title rules are shared with the photo import.

#include <QString>
#include <QStringList>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace tarnwick {

class CatchNotifier;
class FishingTripNotifier;
class PendingPhotoNotifier;

// One progress record of a folder sync.
struct SyncProgress {
    int total = 0;       // image files found
    int processed = 0;   // photos done (copied and recorded, or left out); total only in the last record
    QString currentFile; // base name of the photo being handled; empty in the last record
    int skipped = 0;     // photos so far that could not be read or copied (left for the next run)
    QStringList skippedNames; // their base names, in the order they were skipped

    bool operator==(const SyncProgress&) const = default;
};

class RawSyncService {
public:
    RawSyncService() = delete;

    // The run over the photos lying directly in the folder: a record (N, done, name) before each
    // of the N image files is read and before each located photo's copy is awaited, `done`
    // counting the photos copied and recorded (or left out) so far, then (N, N, "") once the
    // trips and their weather are made too; nothing at all for a missing folder or one without
    // image files. Names need not be valid UTF-8. Nothing runs until the stream is first awaited; dropping the stream stops the run at
    // its next record. Photos without a position become pending photos (only with a pending-photo
    // holder); the others are grouped into catches, their copies made on the copy pool while the
    // next photos are read, each catch committed once its copies are on the disk. Every day of the
    // folder's catches, new or imported before, gets its trip and weather (only with a trip
    // holder). Photos already in the library (same content) are skipped before anything is
    // copied; new photos of a group whose other photos are in a catch join that catch. A photo
    // whose file cannot be read or is no whole JPEG or PNG (or no file at all), or whose copy fails, is
    // skipped with a warning naming it and counted (and named) in the records' `skipped`; nothing records it, so the next run tries it again, and
    // the rest of its group still makes its catch. A photo whose EXIF data cannot be made sense
    // of counts as one without position; a day whose trip the journal refuses is logged and
    // skipped. A library that cannot be written (LibraryWriteError: disk full, folder not
    // writable, drive gone), one another process holds now (LibraryLostError: its lock file was
    // removed meanwhile) and other failures (a save, an unconfigured library) end the stream
    // with the error;
    // what was recorded before stays, and copies no record names are removed.
    // The holders must outlive the stream.
    static QCoro::AsyncGenerator<SyncProgress> sync(CatchNotifier& catches, QString folder,
                                                     PendingPhotoNotifier* pendingPhotos,
                                                     FishingTripNotifier* trips);

    // The clean-up after a folder sync or a photo import: removes the library copies of removed
    // records that no record names, no Undo of this program can bring back and no run reuses.
    static QCoro::Task<void> cleanUpRemovedCopies();

    // "IMG_1234.JPG" → "IMG 1234"; a camera name "20240315_143022….jpg" → "Catch 2024-03-15 14:30".
    static QString titleFromFilename(const QString& fileName);

    // Absolute paths of the image files (.jpg, .jpeg, .png in any case) lying directly in the
    // folder, in the order the file system lists them. A link to a file counts as a file;
    // sub-folders are not entered. Empty for a missing folder.
    static QStringList _listImageFiles(const QString& folder);
    // Every entry lying directly in the folder with such a name, files or not, in the same order:
    // the run's photos. One that is no file (a folder, a FIFO, a link that leads nowhere) is
    // skipped, counted and named at its turn like a photo that cannot be read.
    static QStringList _listImageEntries(const QString& folder);
};

} // namespace tarnwick
