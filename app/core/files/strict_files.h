#pragma once
// Listing and reading of folders that other hands may have filled (legacy journals and venue
// files): a folder that cannot be listed is an error, not an empty folder, and only regular files
// of bounded size are read, so a FIFO cannot hang the start and a link to a device cannot eat memory.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The names in `folder`, sorted by name, without "." and ".."; not recursive. Throws
// FileSystemError when the folder cannot be opened or read to its end.
QStringList listFolderStrict(const QString& folder);

// True when the path names a folder (links followed); false when nothing or something else is
// there. Throws FileSystemError when that cannot be told (no access to the folder above, a loop).
bool folderExists(const QString& path);

// True when the path itself is a regular file (a link is not).
bool isRegularFileItself(const QString& path);

// Renames an entry as it is (a link stays a link), never falling back to copying its content as
// QFile::rename does across file systems: reading a FIFO or a device to copy it never ends.
bool renameEntry(const QString& from, const QString& to);

// The whole content of a regular file (links followed) of at most `maxBytes`. Throws
// FileSystemError when it cannot be read, is anything but a regular file, or is larger.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

} // namespace tarnwick
