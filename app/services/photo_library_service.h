#pragma once
// The photo library: copies imported photos into the library's application folder (dated folders
// for catches, "photos/pending" for photos without a position) and turns the library-relative
// paths that records store back into files.

#include "core/time/date_time.h"

#include <QFileInfo>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

class PhotoLibraryService {
public:
    // The one photo library of the program, made on first use.
    static PhotoLibraryService& instance();

    PhotoLibraryService(const PhotoLibraryService&) = delete;
    PhotoLibraryService& operator=(const PhotoLibraryService&) = delete;

    // Records the library root; nothing is created or tested. A later call replaces the root.
    void configure(const QString& root);

    // Copies the photo to "photos/<year>/<MM>/<id><ext>" under the application folder (replacing a
    // file of that name) and gives that relative path. StateError before configure; FileSystemError
    // when the folder cannot be made or the copy fails.
    QCoro::Task<QString> importPhoto(QString sourceFile, DateTime date, QString id);
    // The same into "photos/pending/<id><ext>".
    QCoro::Task<QString> importPendingPhoto(QString sourceFile, QString id);

    // The file of a library-relative path (it may not exist; a warning is logged then). Only
    // relative paths inside the library are accepted: an absolute path or a ".." segment throws
    // FileSystemError, since stored paths come from the database and from legacy files.
    QFileInfo resolvePhoto(const QString& relativePath) const;

    // The configured root, or StateError.
    QString _root() const;
    std::optional<QString> root() const { return m_root; }

    // The extension of a file name from its last dot on, lower-cased; empty without a dot or with
    // only a leading one.
    static QString lowerCaseExtension(const QString& fileName);

    // Forgets the root (tests start from an unconfigured library).
    void _resetForTesting() { m_root.reset(); }

private:
    PhotoLibraryService() = default;
    QCoro::Task<QString> copyInto(QString sourceFile, QString folderRelative, QString id);

    std::optional<QString> m_root;
};

// The settings holder's call: configures the single photo library.
void configurePhotoLibrary(const QString& root);

} // namespace tarnwick
