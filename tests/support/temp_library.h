#pragma once
// A library folder for one test: a fresh temporary folder that stands for the folder the angler
// picked, holding its (empty) application folder "Tarnwick" as a library that was set up does,
// with helpers to lay out and inspect files relative to it. Removed with the object.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarnwick {

class TempLibrary {
public:
    TempLibrary();

    bool isValid() const { return m_dir.isValid(); }
    // The library folder itself (what the angler picks).
    QString root() const;
    // The application's own folder inside it ("Tarnwick"), made with the library.
    QString appFolder() const;
    QString ensureAppFolder() const;

    // Absolute paths of a path relative to the library folder / to the application folder.
    QString path(const QString& relative) const;
    QString appPath(const QString& relative) const;

    // Writes a file below the library folder, creating its folders; returns its absolute path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;
    bool exists(const QString& relative) const;
    QString makeFolder(const QString& relative) const;

    // Every file below the folder (relative to the library folder, "/" separated, sorted).
    QStringList files(const QString& relativeFolder = {}) const;

private:
    QTemporaryDir m_dir;
};

} // namespace tarnwick
