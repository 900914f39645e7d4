#include "services/raw_sync_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarnwick {

namespace {

// The extension is the last dot and what follows it in the base name, compared lower-cased.
bool isImageName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot).toLower();
    return extension == u".jpg" || extension == u".jpeg" || extension == u".png";
}

} // namespace

QString RawSyncService::titleFromFilename(const QString& fileName) {
    QString name = fileName;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);

    static const QRegularExpression cameraName(
        QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})"));
    const QRegularExpressionMatch match = cameraName.match(name);
    if (match.hasMatch())
        return QStringLiteral("Catch %1-%2-%3 %4:%5")
            .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), match.captured(5));
    return name.replace(u'_', u' ');
}

QStringList RawSyncService::_listImageFiles(const QString& folder) {
    QStringList files;
    if (!QFileInfo(folder).isDir())
        return files;
    // Unsorted: the order the file system lists the entries in.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && isImageName(info.fileName()))
            files.append(info.absoluteFilePath());
    }
    return files;
}

} // namespace tarnwick
