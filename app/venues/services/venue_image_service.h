#pragma once
// Where downloaded venue images are kept: one folder per venue below the base folder
// "<library>/Tarnwick/venue_images", which the venue storage service sets when it is configured.
// The web service names venues and their image files, so nothing it sends becomes part of a local
// path unchecked: a venue's folder is named by a hash of its identifier, and an image file name
// is accepted only as a plain base name that stays inside that folder.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

class VenueImageService {
public:
    // The one image service of the program, made on first use.
    static VenueImageService& instance();

    VenueImageService(const VenueImageService&) = delete;
    VenueImageService& operator=(const VenueImageService&) = delete;

    void configure(const QString& baseDir) { m_baseDir = baseDir; }
    void reset() { m_baseDir.reset(); }
    // The base folder, or StateError before configure.
    QString _baseDir() const;

    // The folder of one venue's images, created when missing. StateError before configure,
    // FileSystemError when it cannot be made or would lie outside the base folder.
    QCoro::Task<QString> getImageDirectory(QString venueId);

    // The folder name of a venue: hex SHA-256 of its identifier's UTF-8 bytes, cut to 32 digits.
    static QString folderNameFor(const QString& venueId);
    // The path of an image file inside a venue's folder. FileSystemError unless `fileName` is a
    // plain base name (not empty, no "/" or "\", not "." or "..", no NUL).
    static QString imageFilePath(const QString& directory, const QString& fileName);

private:
    VenueImageService() = default;
    std::optional<QString> m_baseDir;
};

} // namespace tarnwick
