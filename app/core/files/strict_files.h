#pragma once
// Listing and reading of folders that other hands may have filled (legacy journals and venue
// files): a folder that cannot be listed is an error, not an empty folder, and only regular files
// of bounded size are read, so a FIFO cannot hang the start and a link to a device cannot eat memory.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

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

// File names as the folder holds them, which need not be valid UTF-8 (Latin-1 names from older
// cameras and card readers). A valid name decodes as usual; in any other, each byte from 0x80 up
// stands as the code unit U+DC00 + byte (never made by decoding valid UTF-8), so the name's own
// bytes come back from the text and the file can still be opened.
QString decodeFileName(const QByteArray& name);
// The bytes of a path for the system calls: those a name decoded above had, else its UTF-8.
QByteArray encodeFileName(const QString& path);
// A name to show and to log: an undecodable name read as Latin-1 ("Caf\xe9.jpg" as "Café.jpg").
QString shownFileName(const QString& name);

// The entries directly inside a folder (names decoded as above, in the order the file system
// lists them; not "." and ".."). Empty when the folder cannot be listed.
QStringList listFolderEntries(const QString& folder);

// What the system says of a path (links followed), through its own bytes.
struct FileFacts {
    bool regular = false; // a regular file
    qint64 size = -1;
    qint64 modifiedNs = 0; // modification time, nanoseconds since 1970
};
std::optional<FileFacts> statFile(const QString& path);

// A descriptor open on the path only when the path itself is a regular file: a link is never
// followed and a FIFO or a device never waited on (opened without blocking, its type checked on
// what was opened); -1 otherwise, with errno set. `flags` adds to O_RDONLY (O_RDWR for a lock).
int openRegularFileItself(const QString& path, int flags = 0);

// The whole content of a regular file (links followed) of at most `maxBytes`. Throws
// FileSystemError when it cannot be read, is anything but a regular file, or is larger.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

} // namespace tarnwick
