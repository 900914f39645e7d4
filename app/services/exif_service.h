#pragma once
// Reads a photo's GPS position and capture time from its EXIF data (JPEG, PNG and whatever else
// exiv2 understands). Static operations only.

#include "core/time/date_time.h"

#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

struct ExifResult {
    // Both present or both none.
    std::optional<double> latitude;  // negative in the southern hemisphere
    std::optional<double> longitude; // negative west of Greenwich
    std::optional<DateTime> dateTime; // local capture time
};

// One tag as the service needs it: its printable (raw) text and its numeric values; a rational
// is numerator / denominator. A tag that is not bytes, integers or rationals has no values.
struct ExifTag {
    QString printable;
    QList<double> values;
};

// Keyed by group and tag joined by a blank: "GPS GPSLatitude", "EXIF DateTimeOriginal", ...
using ExifTags = QMap<QString, ExifTag>;

class ExifService {
public:
    ExifService() = delete;

    // Errors of the file read and of the EXIF reader, and a latitude or longitude with fewer than
    // three values, reach the caller. A position that is not finite counts as no position.
    static QCoro::Task<ExifResult> extractAll(QString path);
    // extractAll's second half, on tags read before; with `log` false it writes no log entry (a
    // caller that reads ahead, and logs when the photo's turn comes). Throws as extractAll does
    // for a short coordinate.
    static ExifResult interpret(const ExifTags& tags, const QString& path, bool log = true);

    // degrees + minutes / 60 + seconds / 3600, negated when ref is exactly "S" or "W".
    // Throws FormatError when fewer than three values are given.
    static double _convertToDecimalDegrees(const QList<double>& values, const QString& ref);
    // "EXIF DateTimeOriginal", else "Image DateTime", in the form "yyyy:MM:dd HH:mm:ss" as a local
    // time (fields carry over); none for another shape, logged when a field is not a number.
    static std::optional<DateTime> _parseDateTime(const ExifTags& tags, bool log = true);
    // The image formats a reader accepts: `photos` those of the folder sync (JPEG, PNG), `images`
    // those the photo picker offers too (GIF, BMP).
    enum class ImageFormats { photos, images };
    // The six tags the service uses, read from the file's metadata only. Only a regular file (or
    // a link to one) is opened, and never in a way that waits: anything else, or a file that
    // cannot be opened, is a FileSystemError; content that does not decode as an image of the
    // accepted formats is a NotAnImageError (a damaged photo whose header decodes is read);
    // metadata exiv2 refuses is a FormatError.
    // A JPEG that does not end in its end marker is told whole or cut short by decoding its
    // picture data, on Qt's thread pool; the rest runs on the caller's thread. That check has a
    // small fixed bound on memory and one on work in proportion to the file's size: a file
    // beyond them is a NotAnImageError too, never decoded in full.
    static QCoro::Task<ExifTags> readTags(QString path, ImageFormats formats = ImageFormats::images);
    // Ends every whole-image check in flight at once (their reads fail with a StateError), so a
    // process that quits does not wait on the pool for one; the application's quit calls it.
    static void abandonChecks();
};

} // namespace tarnwick
