/*
 * Writes an image with Qt and then adds EXIF tags to the saved file through exiv2.
 * writeExifPhoto() paints a small picture from its seed and passes it to writeExifImage(), which
 * does the saving and tagging. A failure in either step ends the program through qFatal, so a
 * returned path means that the file was written.
 */
#include "support/exif_photo.h"

#include <QColor>
#include <QFile>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <string>

namespace tarnwick {

namespace {

// "53/1 20/1 2400/100": whole degrees and minutes, seconds to 1/10000.
std::string degreesMinutesSeconds(double value) {
    // The sign is dropped because the N/S or E/W reference carries it.
    const double magnitude = std::fabs(value);
    const long degrees = long(std::floor(magnitude));
    const double minutesExact = (magnitude - double(degrees)) * 60.0;
    const long minutes = long(std::floor(minutesExact));
    // For 53.34 the whole degrees are 53, the rest is 20.4 minutes, and 0.4 minutes are 24
    // seconds, giving "53/1 20/1 240000/10000".
    const long seconds = std::lround((minutesExact - double(minutes)) * 60.0 * 10000.0);
    return std::to_string(degrees) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(seconds) + "/10000";
}

// EXIF separates the date with colons too and has a fixed width, hence the zero padding:
// "2024:05:07 09:03:00".
std::string exifDateTime(const DateTime& taken) {
    return QStringLiteral("%1:%2:%3 %4:%5:%6")
        .arg(taken.year(), 4, 10, QLatin1Char('0'))
        .arg(taken.month(), 2, 10, QLatin1Char('0'))
        .arg(taken.day(), 2, 10, QLatin1Char('0'))
        .arg(taken.hour(), 2, 10, QLatin1Char('0'))
        .arg(taken.minute(), 2, 10, QLatin1Char('0'))
        .arg(taken.second(), 2, 10, QLatin1Char('0'))
        .toStdString();
}

} // namespace

QString writeExifImage(const QString& path, const QImage& image, const PhotoExif& exif, int quality) {
    // Must come first, since exiv2 opens the file that this leaves on disk. The null format lets
    // Qt choose by extension.
    if (!image.save(path, nullptr, quality)) qFatal("writeExifImage: cannot write %s", qPrintable(path));
    if (!exif.position && !exif.taken) return path;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Loads the tags already in the file, so that writeMetadata() adds to them instead of
        // replacing them.
        file->readMetadata();
        Exiv2::ExifData& data = file->exifData();
        if (exif.position) {
            data["Exif.GPSInfo.GPSLatitude"] = degreesMinutesSeconds(exif.position->latitude);
            // Zero counts as north, and as east below.
            data["Exif.GPSInfo.GPSLatitudeRef"] = exif.position->latitude < 0 ? "S" : "N";
            data["Exif.GPSInfo.GPSLongitude"] = degreesMinutesSeconds(exif.position->longitude);
            data["Exif.GPSInfo.GPSLongitudeRef"] = exif.position->longitude < 0 ? "W" : "E";
        }
        if (exif.taken) data["Exif.Photo.DateTimeOriginal"] = exifDateTime(*exif.taken);
        // The assignments above change only memory; this puts them into the file.
        file->writeMetadata();
    } catch (const Exiv2::AnyError& error) {
        qFatal("writeExifImage: exiv2 failed on %s: %s", qPrintable(path), error.what());
    }
    return path;
}

QString writeExifPhoto(const QString& path, const PhotoExif& exif, int seed) {
    QImage image(24, 16, QImage::Format_RGB32);
    // 37 and 360 share no factor, so seeds 0 to 359 each get their own hue: seed 1 gives 37, seed
    // 10 gives 10.
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 180));
    // The white pixel moves along the rows, so seed 25 lands at x 1, y 1. Seeds start at 0; a
    // negative one would give coordinates outside the image.
    image.setPixelColor(seed % 24, (seed / 24) % 16, Qt::white);
    return writeExifImage(path, image, exif);
}

} // namespace tarnwick
