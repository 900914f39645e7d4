/*
 * Turns a venue identifier and an image file name into local paths in two steps: getImageDirectory
 * makes and checks the venue's folder, then imageFilePath joins a file name to it. Both rely on
 * isInside, the first with links resolved, the second on the text alone. Only the folder request
 * needs configure first; the static helpers use no state.
 */
#include "venues/services/venue_image_service.h"

#include "exceptions/exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tarnwick {

namespace {

bool isInside(const QString& path, const QString& folder) {
    const QString f = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    // The added slash keeps siblings out: "/a/bc" starts with "/a/b" but not with "/a/b/". The
    // folder itself does not count as inside.
    return p.startsWith(f + QLatin1Char('/')) && p.size() > f.size() + 1;
}

} // namespace

VenueImageService& VenueImageService::instance() {
    static VenueImageService service;
    return service;
}

QString VenueImageService::_baseDir() const {
    if (!m_baseDir) throw StateError(QStringLiteral("VenueImageService not configured: no library folder is set"));
    return *m_baseDir;
}

QString VenueImageService::folderNameFor(const QString& venueId) {
    return QString::fromLatin1(QCryptographicHash::hash(venueId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QCoro::Task<QString> VenueImageService::getImageDirectory(QString venueId) {
    const QString base = _baseDir();
    const QString folder = base + QLatin1Char('/') + folderNameFor(venueId);
    if (!QDir().mkpath(folder)) throw FileSystemError(QStringLiteral("Could not create the venue image folder"));
    // A link planted in place of the folder must not lead the images elsewhere.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, hence mkpath first. An empty base
    // needs its own test, as isInside would then accept every absolute path.
    if (realBase.isEmpty() || !isInside(realFolder, realBase))
        throw FileSystemError(QStringLiteral("The venue image folder lies outside the image folder"));
    co_return folder;
}

QString VenueImageService::imageFilePath(const QString& directory, const QString& fileName) {
    const bool plain = !fileName.isEmpty() && fileName != QStringLiteral(".") && fileName != QStringLiteral("..") &&
                       !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
                       !fileName.contains(QChar(u'\0'));
    const QString path = directory + QLatin1Char('/') + fileName;
    if (!plain || !isInside(path, directory))
        throw FileSystemError(QStringLiteral("Refused an image file name that is not a plain file name: ") + fileName);
    return path;
}

} // namespace tarnwick
