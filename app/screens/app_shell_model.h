#pragma once
// The navigation shell's view-model: the selected tab (kept in the application state so other
// pages can switch tabs), the running folder sync that replaces the tabs (and, when it ends, a
// snack bar for the photos it could not read, or for the failure that ended it), and the import
// menu with its two actions.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

// "1 file could not be read and was skipped: a.jpg", "5 files could not be read and were
// skipped: a.jpg, b.jpg, c.jpg and 2 more" (the first three names; no names, no colon).
QString syncSkippedText(int count, const QStringList& names = {});
// "Import failed: <why>", then "; " and the skipped photos' text when there are any.
QString syncFailedText(const QString& failure, int skipped, const QStringList& names = {});

class AppShellModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int navigationIndex READ navigationIndex WRITE setNavigationIndex NOTIFY navigationIndexChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    Q_PROPERTY(int syncTotal READ syncTotal NOTIFY syncChanged)
    Q_PROPERTY(int syncProcessed READ syncProcessed NOTIFY syncChanged)
public:
    explicit AppShellModel(QObject* parent = nullptr);
    ~AppShellModel() override;

    int navigationIndex() const;
    void setNavigationIndex(int index);
    bool syncing() const;
    int syncTotal() const;
    int syncProcessed() const;

    // Opens the import sheet ("Pick Photos", "Import Folder") and runs the chosen entry once the
    // sheet has closed.
    Q_INVOKABLE void showImportMenu();
    // Starts the photo import without awaiting it; a failure is logged and, while the shell is
    // shown, reported in a snack bar "Import failed: <error>".
    Q_INVOKABLE void importPhotos();
    // Lets the angler pick a folder and starts its sync; reports nothing itself.
    Q_INVOKABLE void importFolder();

    // The sheet's answers.
    static constexpr const char* kPickPhotos = "pick_photos";
    static constexpr const char* kImportFolder = "import_folder";

signals:
    void navigationIndexChanged();
    void syncChanged();

private:
    void syncStateChanged();

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    int m_localIndex = 0;
    bool m_wasSyncing = false;
};

} // namespace tarnwick
