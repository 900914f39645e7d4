#include "services/photo_library_service.h"

#include "exceptions/exceptions.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("PhotoLibrary");

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

PhotoLibraryService& PhotoLibraryService::instance() {
    static PhotoLibraryService service;
    return service;
}

void configurePhotoLibrary(const QString& root) {
    PhotoLibraryService::instance().configure(root);
}

void PhotoLibraryService::configure(const QString& root) {
    m_root = root;
    Log::info(kTag, QStringLiteral("Configured with path: ") + Log::path(root));
}

QString PhotoLibraryService::_root() const {
    if (!m_root) {
        throw StateError(QStringLiteral(
            "PhotoLibraryService not configured. Call configure() first (happens automatically when "
            "SettingsNotifier loads the library path)."));
    }
    return *m_root;
}

QString PhotoLibraryService::lowerCaseExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return {};
    return fileName.mid(dot).toLower();
}

QCoro::Task<QString> PhotoLibraryService::importPhoto(QString sourceFile, DateTime date, QString id) {
    const QString folder = QStringLiteral("photos/") + QString::number(date.year()) + QLatin1Char('/') +
                           twoDigits(date.month());
    const QString relative = co_await copyInto(std::move(sourceFile), folder, std::move(id));
    Log::info(kTag, QStringLiteral("Imported photo: ") + relative);
    co_return relative;
}

QCoro::Task<QString> PhotoLibraryService::importPendingPhoto(QString sourceFile, QString id) {
    const QString relative = co_await copyInto(std::move(sourceFile), QStringLiteral("photos/pending"), std::move(id));
    Log::info(kTag, QStringLiteral("Imported pending photo: ") + relative);
    co_return relative;
}

QCoro::Task<QString> PhotoLibraryService::copyInto(QString sourceFile, QString folderRelative, QString id) {
    const QString appFolder = _root() + QStringLiteral("/Tarnwick/");
    const QString targetFolder = appFolder + folderRelative;
    if (!QDir().mkpath(targetFolder)) {
        throw FileSystemError(QStringLiteral("Could not create the folder ") + folderRelative);
    }
    const QString relative = folderRelative + QLatin1Char('/') + id +
                             lowerCaseExtension(QFileInfo(sourceFile).fileName());
    const QString target = appFolder + relative;

    // The copy runs on Qt's pool so a large import keeps the window live.
    QFuture<bool> copy = QtConcurrent::run([sourceFile, target]() {
        // Names never collide (each photo has a fresh identifier), so an existing file is replaced.
        if (QFileInfo(target).isFile()) QFile::remove(target);
        return QFile::copy(sourceFile, target);
    });
    const bool copied = co_await copy;
    if (!copied) {
        throw FileSystemError(QStringLiteral("Could not copy ") + QFileInfo(sourceFile).fileName() +
                              QStringLiteral(" to ") + relative);
    }
    co_return relative;
}

QFileInfo PhotoLibraryService::resolvePhoto(const QString& relativePath) const {
    const QString root = _root();
    const bool escapes = QDir::isAbsolutePath(relativePath) ||
                         relativePath.split(QLatin1Char('/')).contains(QStringLiteral(".."));
    if (escapes) {
        throw FileSystemError(QStringLiteral("Refused a photo path outside the library: ") + relativePath);
    }
    QFileInfo file(root + QStringLiteral("/Tarnwick/") + relativePath);
    if (!file.exists()) {
        Log::warn(kTag, QStringLiteral("Resolved file does not exist: ") + relativePath);
    }
    return file;
}

} // namespace tarnwick
