#pragma once
// Turns a folder of photos into journal records. The run itself is a lazy stream of progress
// records; the listing and title rules are shared with the photo import.

#include <QString>
#include <QStringList>

namespace tarnwick {

// One progress record of a folder sync.
struct SyncProgress {
    int total = 0;       // image files found
    int processed = 0;   // 0-based index of the file about to be handled; total in the last record
    QString currentFile; // that file's base name; empty in the last record

    bool operator==(const SyncProgress&) const = default;
};

class RawSyncService {
public:
    RawSyncService() = delete;

    // "IMG_1234.JPG" → "IMG 1234"; a camera name "20240315_143022….jpg" → "Catch 2024-03-15 14:30".
    static QString titleFromFilename(const QString& fileName);

    // Absolute paths of the image files (.jpg, .jpeg, .png in any case) lying directly in the
    // folder, in the order the file system lists them. A link to a file counts as a file;
    // sub-folders are not entered. Empty for a missing folder.
    static QStringList _listImageFiles(const QString& folder);
};

} // namespace tarnwick
