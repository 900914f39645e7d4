#pragma once
// The photo library: copies imported photos into the library's application folder (dated folders
// for catches, "photos/pending" for photos without a position) and turns the library-relative
// paths that records store back into files.
//
// A copy is durable when it is reported done (its data synced), so a record that names it may be
// committed; copies run on a pool of their own, several at once, so a folder sync can run them
// ahead of its records. Every write and read stays inside the library's real path: a link planted
// in the library is never followed out of it.

#include "core/time/date_time.h"

#include <QByteArray>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QThreadPool;

namespace tarnwick {

class LibraryLock;

// The outcome of one copy job (the job raises nothing across threads).
struct PhotoCopyOutcome {
    bool copied = false;
    QString error;             // why not, when not copied
    std::optional<QByteArray> contentHash; // of the bytes copied, when asked for
};

class PhotoLibraryService {
public:
    // The one photo library of the program, made on first use.
    static PhotoLibraryService& instance();

    PhotoLibraryService(const PhotoLibraryService&) = delete;
    PhotoLibraryService& operator=(const PhotoLibraryService&) = delete;

    // Records the library root, holding the library's lock (made with the application folder
    // when this is the library's first service in the process). LibraryInUseError, with the old
    // root kept, when another process has the library. A later call replaces the root.
    void configure(const QString& root);

    // Copies the photo to "photos/<year>/<MM>/<id><ext>" under the application folder (replacing a
    // file of that name) and gives that relative path. StateError before configure; FileSystemError
    // when the folder cannot be made or the copy fails (no partial file is left).
    QCoro::Task<QString> importPhoto(QString sourceFile, DateTime date, QString id);
    // The same into "photos/pending/<id><ext>".
    QCoro::Task<QString> importPendingPhoto(QString sourceFile, QString id);

    // The parts of importPhoto for callers that run copies ahead: the relative path a copy gets,
    // and the copy itself started on the copy pool (its folder made here first). `hash` also gives
    // the content hash of what was copied, read in the same pass; `urgent` jumps the queue (a
    // caller waiting for this one copy). The copy keeps the source's modification time. Throws
    // like importPhoto for what is checked before the job starts.
    static QString datedFolder(const DateTime& date);
    static QString pendingFolder();
    static QString relativePathFor(const QString& folderRelative, const QString& id, const QString& sourceFile);
    QFuture<PhotoCopyOutcome> startCopy(const QString& sourceFile, const QString& relative, bool hash = false,
                                        bool urgent = false);
    // Logs "Imported photo: " / "Imported pending photo: " for a finished copy (where its caller
    // reaches it), or throws FileSystemError for a failed one.
    void finishCopy(const PhotoCopyOutcome& outcome, const QString& sourceFile, const QString& relative) const;
    // Waits for a started copy, then finishCopy.
    QCoro::Task<void> awaitCopy(QFuture<PhotoCopyOutcome> copy, QString sourceFile, QString relative) const;

    // The file of a library-relative path (it may not exist; a warning is logged then). Only
    // relative paths inside the library are accepted: an absolute path, a ".." segment or a path
    // that a link leads out of the library throws FileSystemError, since stored paths come from the
    // database and from legacy files.
    QFileInfo resolvePhoto(const QString& relativePath) const;

    // Removes a copy no record names (a run's leftovers after a failure); never follows a link.
    void removeCopy(const QString& relative) const;

    // The configured root, or StateError.
    QString _root() const;
    std::optional<QString> root() const { return m_root; }

    // The extension of a file name from its last dot on, lower-cased; empty without a dot or with
    // only a leading one.
    static QString lowerCaseExtension(const QString& fileName);

    // Forgets the root (tests start from an unconfigured library).
    void _resetForTesting();

private:
    PhotoLibraryService();
    // Makes the folder below the application folder one level at a time, refusing a link or a
    // file on the way; gives its absolute path.
    QString ensureFolder(const QString& folderRelative) const;
    QString appFolder() const;

    std::shared_ptr<LibraryLock> m_lock;
    std::optional<QString> m_root;
    std::unique_ptr<QThreadPool> m_copyPool;
};

// The identifiers a run of the folder sync or the photo import may give its copies, noted in the
// library before the first copy is made ("Tarnwick/.incoming/<run>.ids"), so that a run killed
// between a copy and its record leaves nothing a later run cannot find: the next run removes
// the noted copies that no record names. A run that ends (or fails) removes its own leftovers
// and its note.
//
// A note is certainly a dead run's only while this process holds the library's lock (no other
// process can have a run going in it) and the note is none of this process's live runs. A run
// holds a share of the lock for its whole life, so a switch of library folder meanwhile does not
// let another process in while its note is live.
class UnrecordedCopies {
public:
    // Removes the leftovers of runs that did not end (their notes, and the noted copies that no
    // record names among `referenced`, library-relative paths). Notes of runs still going in this
    // program are left alone, and so is everything when this process does not hold the library.
    // Failures are only logged.
    static void recoverInterruptedRuns(const QSet<QString>& referenced);

    // Notes the identifiers (durably) before any of them is used for a copy.
    explicit UnrecordedCopies(const QStringList& ids);
    // Ends the run: removes its copies that no record names, then its note.
    ~UnrecordedCopies();
    UnrecordedCopies(const UnrecordedCopies&) = delete;
    UnrecordedCopies& operator=(const UnrecordedCopies&) = delete;

    // A copy started under one of the identifiers / its record committed.
    void copyStarted(const QString& relative, QFuture<PhotoCopyOutcome> copy = {});
    void recorded(const QString& relative);
    void recorded(const QStringList& relatives);

private:
    std::shared_ptr<LibraryLock> m_lock;
    QString m_note;
    QStringList m_started;
    QList<QFuture<PhotoCopyOutcome>> m_copies;
    QSet<QString> m_recorded;
};

// The settings holder's call: configures the single photo library.
void configurePhotoLibrary(const QString& root);

} // namespace tarnwick
