#include "services/exif_service.h"

#include "core/number_text.h"
#include "exceptions/exceptions.h"
#include "utils/log.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <cmath>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("ExifService");

const QString kLatitude = QStringLiteral("GPS GPSLatitude");
const QString kLatitudeRef = QStringLiteral("GPS GPSLatitudeRef");
const QString kLongitude = QStringLiteral("GPS GPSLongitude");
const QString kLongitudeRef = QStringLiteral("GPS GPSLongitudeRef");
const QString kDateTimeOriginal = QStringLiteral("EXIF DateTimeOriginal");
const QString kImageDateTime = QStringLiteral("Image DateTime");

// exiv2's keys of the six tags.
const std::pair<const char*, const QString*> kKeys[] = {
    {"Exif.GPSInfo.GPSLatitude", &kLatitude},
    {"Exif.GPSInfo.GPSLatitudeRef", &kLatitudeRef},
    {"Exif.GPSInfo.GPSLongitude", &kLongitude},
    {"Exif.GPSInfo.GPSLongitudeRef", &kLongitudeRef},
    {"Exif.Photo.DateTimeOriginal", &kDateTimeOriginal},
    {"Exif.Image.DateTime", &kImageDateTime},
};

// Numbers of a byte, integer or rational tag; rationals divided here, since exiv2's own
// conversion quietly gives 0 for a zero denominator.
QList<double> numericValues(const Exiv2::Exifdatum& datum) {
    QList<double> out;
    const long count = datum.count();
    switch (datum.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::signedByte:
    case Exiv2::undefined:
    case Exiv2::unsignedShort:
    case Exiv2::signedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedLong:
        for (long i = 0; i < count; ++i)
            out.append(double(datum.toLong(i)));
        break;
    case Exiv2::unsignedRational: {
        // Read the unsigned pairs directly: the signed conversion would wrap numerators >= 2^31.
        const auto* value = dynamic_cast<const Exiv2::URationalValue*>(&datum.value());
        if (value) {
            for (const Exiv2::URational& r : value->value_)
                out.append(double(r.first) / double(r.second));
        }
        break;
    }
    case Exiv2::signedRational:
        for (long i = 0; i < count; ++i) {
            const Exiv2::Rational r = datum.toRational(i);
            out.append(double(r.first) / double(r.second));
        }
        break;
    default:
        break;
    }
    return out;
}

} // namespace

ExifTags ExifService::_readTags(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    file.close();

    ExifTags tags;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            throw FormatError(QStringLiteral("Unreadable image: ") + path);
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const auto& [key, name] : kKeys) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            if (it == exif.end())
                continue;
            tags.insert(*name, ExifTag{QString::fromStdString(it->toString()), numericValues(*it)});
        }
    } catch (const Exiv2::AnyError& error) {
        throw FormatError(QStringLiteral("Unreadable image ") + path + QStringLiteral(": ")
                          + QString::fromStdString(error.what()));
    }
    return tags;
}

QCoro::Task<ExifResult> ExifService::extractAll(QString path) {
    const ExifTags tags = _readTags(path);
    if (tags.isEmpty() || !tags.contains(kLatitude)) {
        Log::info(kTag, QStringLiteral("No GPS data in ") + Log::path(path));
        co_return ExifResult{std::nullopt, std::nullopt, _parseDateTime(tags)};
    }
    if (!tags.contains(kLongitude) || !tags.contains(kLatitudeRef) || !tags.contains(kLongitudeRef))
        co_return ExifResult{std::nullopt, std::nullopt, _parseDateTime(tags)};

    const double latitude = _convertToDecimalDegrees(tags[kLatitude].values, tags[kLatitudeRef].printable);
    const double longitude = _convertToDecimalDegrees(tags[kLongitude].values, tags[kLongitudeRef].printable);
    const std::optional<DateTime> dateTime = _parseDateTime(tags);
    // A zero denominator gives no usable position; keep it out of the catches.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
        Log::warn(kTag, QStringLiteral("Invalid GPS values in ") + Log::path(path));
        co_return ExifResult{std::nullopt, std::nullopt, dateTime};
    }
    Log::info(kTag, QStringLiteral("Extracted GPS: ") + shortestNumberText(latitude) + QStringLiteral(",")
                        + shortestNumberText(longitude));
    co_return ExifResult{latitude, longitude, dateTime};
}

double ExifService::_convertToDecimalDegrees(const QList<double>& values, const QString& ref) {
    if (values.size() < 3)
        throw FormatError(QStringLiteral("GPS coordinate has %1 values, expected degrees, minutes and seconds")
                              .arg(values.size()));
    double result = values[0] + values[1] / 60.0 + values[2] / 3600.0;
    if (ref == QLatin1String("S") || ref == QLatin1String("W"))
        result = -result;
    return result;
}

std::optional<DateTime> ExifService::_parseDateTime(const ExifTags& tags) {
    QString text;
    if (tags.contains(kDateTimeOriginal))
        text = tags[kDateTimeOriginal].printable;
    else if (tags.contains(kImageDateTime))
        text = tags[kImageDateTime].printable;
    else
        return std::nullopt;

    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    const QStringList dateFields = parts[0].split(QLatin1Char(':'));
    const QStringList timeFields = parts[1].split(QLatin1Char(':'));
    if (dateFields.size() != 3 || timeFields.size() != 3)
        return std::nullopt;

    int numbers[6];
    const QStringList fields = dateFields + timeFields;
    try {
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            numbers[i] = fields[i].toInt(&ok, 10);
            if (!ok)
                throw FormatError(QStringLiteral("Invalid number: ") + fields[i]);
        }
    } catch (const FormatError& error) {
        Log::warn(kTag, QStringLiteral("Failed to parse EXIF date: ") + text, error);
        return std::nullopt;
    }
    return DateTime::local(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
}

} // namespace tarnwick
