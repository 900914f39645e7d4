#pragma once
// The one-time move of a legacy JSON journal ("data/catches", "data/trips", "data/pois",
// "data/pending" in the application folder, one ".json" file per record) into the journal
// database. Unreadable files go to "quarantine" (never overwriting a file there); the records are
// stored in one transaction; the data folder is then kept as a backup and the database marked.

#include <QString>

namespace tarnwick {

class JournalDatabase;

class LegacyJournalImport {
public:
    static constexpr const char* kMarkerKey = "json_import_v1";
    static constexpr const char* kMarkerDone = "done";

    // `quarantinedCount` is the store's counter; every quarantined file adds one to it.
    LegacyJournalImport(JournalDatabase& database, QString appFolder, int& quarantinedCount);

    // Reads, stores, puts the data folder away, writes the marker and logs the summary. Any error
    // that a single file's quarantine does not absorb is thrown, with nothing stored.
    void run();

private:
    template <typename Reader, typename List>
    void loadFolder(const QString& name, Reader reader, List& into);
    void quarantine(const QString& filePath, std::exception_ptr error);
    void putDataFolderAway();

    JournalDatabase& m_database;
    QString m_appFolder;
    QString m_dataFolder;
    QString m_quarantineFolder;
    int& m_quarantined;
};

// The first name in `folder` that is not taken: `fileName` itself, else "base-1.ext", "base-2.ext", ...
QString freeNameIn(const QString& folder, const QString& fileName);

} // namespace tarnwick
