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

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace tarnwick {

class LibraryLock;

// The outcome of one copy job (the job raises nothing across threads).
struct PhotoCopyOutcome {
    bool copied = false;
    QString error;             // why not, when not copied
    int errorCode = 0;         // the system's error number of the failed step
    bool libraryFault = false; // the library's side failed (not the photo's): see LibraryWriteError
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
    // reaches it), or throws for a failed one: LibraryWriteError when the library's side failed
    // (disk full or read-only, folder not writable, drive gone), else FileSystemError (the photo
    // itself, or a file too large for the library's disk).
    void finishCopy(const PhotoCopyOutcome& outcome, const QString& sourceFile, const QString& relative) const;
    // Waits for a started copy, then finishCopy.
    QCoro::Task<void> awaitCopy(QFuture<PhotoCopyOutcome> copy, QString sourceFile, QString relative) const;

    // The file of a library-relative path (it may not exist; a warning is logged then). Only
    // relative paths inside the library are accepted: an absolute path, a ".." segment or a path
    // that a link leads out of the library throws FileSystemError, since stored paths come from the
    // database and from legacy files.
    QFileInfo resolvePhoto(const QString& relativePath) const;

    // The photos of every RemovedPhotosNote (live or not), library-relative.
    QStringList removedPhotoPaths() const;

    // Removes a copy no record names (a run's leftovers after a failure); never follows a link.
    void removeCopy(const QString& relative) const;

    // The configured root, or StateError.
    QString _root() const;
    std::optional<QString> root() const { return m_root; }

    // The extension of a file name from its last dot on, lower-cased; empty without a dot or with
    // only a leading one.
    static QString lowerCaseExtension(const QString& fileName);

    // Whether a failed write into the library with this system error number is the library's
    // fault rather than the photo's, and how the angler is told the reason ("the disk is full").
    static bool isLibraryFault(int errorCode);
    static QString libraryFaultReason(int errorCode);
    // "Could not write to the library "Fishing": the disk is full".
    static QString libraryFaultText(const QString& root, int errorCode);

    // Forgets the root (tests start from an unconfigured library).
    void _resetForTesting();
    // Forgets the Undos this program offers, as a new process would (tests of a restart).
    static void _forgetUndosForTesting();

private:
    PhotoLibraryService();
    // Makes the folder below the application folder one level at a time, refusing a link or a
    // file on the way (FileSystemError); gives its absolute path. The library folder itself must
    // be there (a drive that is gone is never stood in for by a new empty folder), and a folder
    // the library's disk refuses is a LibraryWriteError.
    QString ensureFolder(const QString& folderRelative) const;
    QString appFolder() const;
    [[noreturn]] void refuseLibrary(int errorCode) const;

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
// A note is a dead run's only while this process holds the library's lock (its file on disk
// still this process's), the note is none of this process's live runs and no process keeps it
// locked: a run locks its note for its whole life, so even a run whose lock file was removed by
// hand is never taken for dead. A run holds a share of the lock for its whole life, so a switch
// of library folder meanwhile does not let another process in while its note is live.
class UnrecordedCopies {
public:
    // Removes the leftovers of runs that did not end (their notes, and the noted copies that no
    // record names among `referenced`, library-relative paths). Notes of runs still going in this
    // program are left alone, and so is everything when this process does not hold the library.
    // Failures are only logged.
    static void recoverInterruptedRuns(const QSet<QString>& referenced);

    // Notes the identifiers (durably) before any of them is used for a copy.
    explicit UnrecordedCopies(const QStringList& ids);
    // Ends the run: removes its copies that no record names, then its note. Copies not started
    // yet are cancelled; those still running are waited for on the pool, never on this thread,
    // and the removal follows there.
    ~UnrecordedCopies();
    // Waits for the removals handed to the pool (tests look at the library right after a run).
    static void _waitForCleanUpsForTesting();
    UnrecordedCopies(const UnrecordedCopies&) = delete;
    UnrecordedCopies& operator=(const UnrecordedCopies&) = delete;

    // The sync's clean-up: removes the photos of removed records that no record names among
    // `referenced` (library-relative), no Undo of this program can bring back and no run of this
    // program is reusing, and the notes that listed them. Only while this process holds the
    // library. Failures are only logged.
    static void removeUnrecoverableCopies(const QSet<QString>& referenced);
    // Whether there is such a removal at all (a cheap look at the notes).
    static bool hasUnrecoverableCopies();

    // A copy started under one of the identifiers / its record committed.
    void copyStarted(const QString& relative, QFuture<PhotoCopyOutcome> copy = {});
    // A copy already in the library that this run names instead of copying again: kept from the
    // clean-up while the run lives, and never removed by it.
    void reused(const QString& relative);
    void recorded(const QString& relative);
    void recorded(const QStringList& relatives);
    // Before each record of the run: LibraryLostError once another process holds the library
    // (its lock file was removed meanwhile), so the run writes nothing more into it.
    void confirmLibrary() const;

private:
    std::shared_ptr<LibraryLock> m_lock;
    QString m_note;
    int m_noteFd = -1;
    QStringList m_started;
    QStringList m_reused;
    QList<QFuture<PhotoCopyOutcome>> m_copies;
    QSet<QString> m_recorded;
};

// The photos of records about to be removed, noted in the library (durably) before the removal
// commits, so that a kill at any point leaves nothing for ever: the sync's clean-up removes a
// noted copy only once no record names it, and a removal that never committed leaves its records
// naming their copies. While the note lives, and afterwards while this program offers the
// removal's Undo, no clean-up of this program touches it; until the clean-up a re-import can
// reuse its copies instead of copying again. Failures are only logged: the copies then stay
// behind, nothing is lost. LibraryLostError, writing nothing, once another process holds the
// library.
class RemovedPhotosNote {
public:
    explicit RemovedPhotosNote(const QStringList& relativePaths);
    // The removal committed and its Undo is on offer: the copies stay while this program lives.
    void keepForUndo();
    // Else its copies are the next clean-up's (kept there while a record still names them).
    ~RemovedPhotosNote();
    RemovedPhotosNote(const RemovedPhotosNote&) = delete;
    RemovedPhotosNote& operator=(const RemovedPhotosNote&) = delete;

    // Called right before a note is written (false) and right after it is on disk (true): tests
    // end the process there, as a crash would.
    static void _setWriteHookForTesting(std::function<void(bool written)> hook);

private:
    QString m_note;
    bool m_keptForUndo = false;
};

// The settings holder's call: configures the single photo library.
void configurePhotoLibrary(const QString& root);

} // namespace tarnwick
