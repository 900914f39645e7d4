/*
 * Lays out and inspects files under a temporary root. Relative names are resolved through path(),
 * so the helpers agree on where a file is, and the application folder is just a fixed prefix on
 * the same route. Writing creates missing parent folders first, while reading and listing change
 * nothing on disk.
 */
#include "support/temp_library.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tarnwick {

TempLibrary::TempLibrary() : m_dir(QDir::tempPath() + QStringLiteral("/tarnwick-library-XXXXXX")) {
    // A library that was set up holds its application folder; a stored folder without one is
    // asked about rather than opened.
    ensureAppFolder();
}

QString TempLibrary::root() const { return QDir::cleanPath(m_dir.path()); }

QString TempLibrary::appFolder() const { return path(QStringLiteral("Tarnwick")); }

QString TempLibrary::ensureAppFolder() const { return makeFolder(QStringLiteral("Tarnwick")); }

QString TempLibrary::path(const QString& relative) const {
    // cleanPath also folds dot segments, so "a/../b" becomes "b" below the root.
    return relative.isEmpty() ? root() : QDir::cleanPath(root() + QLatin1Char('/') + relative);
}

QString TempLibrary::appPath(const QString& relative) const {
    return path(QStringLiteral("Tarnwick/") + relative);
}

QString TempLibrary::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // Ends the whole test process, so a broken setup can't pass for a test result.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("TempLibrary: cannot write %s", qPrintable(target));
    file.write(bytes);
    return target;
}

QByteArray TempLibrary::readFile(const QString& relative) const {
    QFile file(path(relative));
    // A missing file reads like an empty one; exists() tells them apart.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool TempLibrary::exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

QString TempLibrary::makeFolder(const QString& relative) const {
    const QString target = path(relative);
    QDir().mkpath(target);
    return target;
}

QStringList TempLibrary::files(const QString& relativeFolder) const {
    QStringList result;
    const QDir base(root());
    // Hidden entries are included so that leftover dot files show up too.
    QDirIterator it(path(relativeFolder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) result.append(base.relativeFilePath(it.next()));
    // The iterator promises no order, and sorting lets tests compare whole lists.
    result.sort();
    return result;
}

} // namespace tarnwick
