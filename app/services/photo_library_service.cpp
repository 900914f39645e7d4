#include "services/photo_library_service.h"

#include "core/files/strict_files.h"
#include "exceptions/exceptions.h"
#include "services/library_lock.h"
#include "utils/identifiers.h"
#include "utils/log.h"
#include "exceptions/library_errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("PhotoLibrary");
const QString kIncomingFolder = QStringLiteral(".incoming");

// Several copies at once: one file's data sync then overlaps the others' transfers, so the disk,
// not one sync after another, sets the pace.
constexpr int kCopyThreads = 4;
constexpr qsizetype kCopyBuffer = 1 << 20;

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool syncData(int fd) {
#ifdef __APPLE__
    return ::fsync(fd) == 0;
#else
    return ::fdatasync(fd) == 0;
#endif
}

// The folder's entry of a new file reaches the disk with the folder's own sync.
void syncFolderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    if (slash <= 0) return;
    const int fd = ::open(file.left(slash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

#ifdef __linux__
// In-kernel copy, as cp does. False when the file system refuses it before any byte moved (the
// caller then reads and writes itself); else true, with `ok` telling whether it succeeded.
bool copyInKernel(int in, int out, bool& ok) {
    for (;;) {
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (moved > 0) continue;
        if (moved == 0) {
            ok = true;
            return true;
        }
        if (errno == EINTR) continue;
        const bool refused = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
        if (refused && ::lseek(out, 0, SEEK_CUR) == 0 && ::lseek(in, 0, SEEK_SET) == 0) return false;
        ok = false;
        return true;
    }
}
#endif

// `writing` tells, on failure, whether the write (not the read) failed.
bool copyByReading(int in, int out, QCryptographicHash* hash, bool& writing) {
    std::vector<char> buffer(static_cast<size_t>(kCopyBuffer));
    for (;;) {
        writing = false;
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (hash) hash->addData(QByteArrayView(buffer.data(), got));
        writing = true;
        if (!writeAll(out, buffer.data(), got)) return false;
    }
}

// The copy job: plain system calls so it raises nothing on the pool. The target name is
// replaced (a link there is removed, never followed), the data synced before the job reports
// done, and a failed copy leaves no partial file. A failure of the target's side is marked as
// the library's when its error number says so.
PhotoCopyOutcome copyDurably(const QByteArray& source, const QByteArray& target, bool hash) {
    PhotoCopyOutcome outcome;
    auto fail = [&outcome](bool targetSide) {
        outcome.errorCode = errno;
        outcome.error = errnoText();
        outcome.libraryFault = targetSide && PhotoLibraryService::isLibraryFault(outcome.errorCode);
    };
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fail(false);
        return outcome;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        outcome.error = QStringLiteral("not a regular file");
        ::close(in);
        return outcome;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    if (::unlink(target.constData()) != 0 && errno != ENOENT) {
        fail(true);
        ::close(in);
        return outcome;
    }
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        fail(true);
        ::close(in);
        return outcome;
    }

    QCryptographicHash contentHash(QCryptographicHash::Sha256);
    bool ok = false;
    bool done = false;
    bool targetSide = true;
#ifdef __linux__
    if (!hash) {
        done = copyInKernel(in, out, ok);
        // One call moves both ways: only errors that can only be the target's count as the library's.
        if (done && !ok && errno != ENOSPC && errno != EDQUOT && errno != EROFS) targetSide = false;
    }
#endif
    if (!done) ok = copyByReading(in, out, hash ? &contentHash : nullptr, targetSide);
    if (ok) {
        // The source's modification time tells an unchanged photo on a later sync.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out, times);
        ok = syncData(out);
        targetSide = true;
    }
    if (!ok) fail(targetSide);
    if (::close(out) != 0 && ok) {
        ok = false;
        fail(true);
    }
    ::close(in);
    if (!ok) {
        ::unlink(target.constData());
        return outcome;
    }
    syncFolderOf(target);
    outcome.copied = true;
    if (hash) outcome.contentHash = contentHash.result();
    return outcome;
}

// Live notes of runs in this program: never taken for leftovers.
QSet<QString>& liveNotes() {
    static QSet<QString> notes;
    return notes;
}

const QString kRemovedFolder = QStringLiteral(".removed");

// Notes of removed records whose Undo this program may still offer: their copies stay.
QSet<QString>& liveRemovedNotes() {
    static QSet<QString> notes;
    return notes;
}

// The clean-ups of runs that ended while copies of theirs still ran (on Qt's global pool).
QList<QFuture<void>>& pendingCleanUps() {
    static QList<QFuture<void>> cleanUps;
    // Those done are dropped as new ones come.
    cleanUps.removeIf([](const QFuture<void>& cleanUp) { return cleanUp.isFinished(); });
    return cleanUps;
}

// Library copies a run in this program reuses and has not recorded yet: never cleaned away.
QHash<QString, int>& claimedCopies() {
    static QHash<QString, int> claims;
    return claims;
}

// A note of the library opened for reading: only a regular file itself (a link there is never
// followed, a FIFO never waited on); -1 for anything else.
int openNote(const QString& note) { return openRegularFileItself(note); }

// The lines of an open note, to its end.
QList<QByteArray> linesOfNote(int fd) {
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, got);
    }
    QList<QByteArray> lines = text.split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The library-relative paths a note lists, one a line (UTF-8).
QStringList pathsInNote(const QString& note) {
    QStringList paths;
    const int fd = openNote(note);
    if (fd < 0) return paths;
    for (const QByteArray& line : linesOfNote(fd)) paths.append(QString::fromUtf8(line));
    ::close(fd);
    return paths;
}

} // namespace

PhotoLibraryService::PhotoLibraryService() : m_copyPool(std::make_unique<QThreadPool>()) {
    m_copyPool->setMaxThreadCount(kCopyThreads);
}

PhotoLibraryService& PhotoLibraryService::instance() {
    static PhotoLibraryService service;
    return service;
}

void configurePhotoLibrary(const QString& root) {
    PhotoLibraryService::instance().configure(root);
}

void PhotoLibraryService::configure(const QString& root) {
    m_lock = LibraryLock::acquire(root);
    m_root = root;
    Log::info(kTag, QStringLiteral("Configured with path: ") + Log::path(root));
}

void PhotoLibraryService::_resetForTesting() {
    m_root.reset();
    m_lock.reset();
}

void PhotoLibraryService::_forgetUndosForTesting() { liveRemovedNotes().clear(); }

QString PhotoLibraryService::_root() const {
    if (!m_root) {
        throw StateError(QStringLiteral(
            "PhotoLibraryService not configured. Call configure() first (happens automatically when "
            "SettingsNotifier loads the library path)."));
    }
    return *m_root;
}

QString PhotoLibraryService::appFolder() const { return _root() + QStringLiteral("/Tarnwick"); }

QString PhotoLibraryService::lowerCaseExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return {};
    return fileName.mid(dot).toLower();
}

QString PhotoLibraryService::datedFolder(const DateTime& date) {
    return QStringLiteral("photos/") + QString::number(date.year()) + QLatin1Char('/') + twoDigits(date.month());
}

QString PhotoLibraryService::pendingFolder() { return QStringLiteral("photos/pending"); }

QString PhotoLibraryService::relativePathFor(const QString& folderRelative, const QString& id,
                                             const QString& sourceFile) {
    return folderRelative + QLatin1Char('/') + id + lowerCaseExtension(QFileInfo(sourceFile).fileName());
}

bool PhotoLibraryService::isLibraryFault(int errorCode) {
    switch (errorCode) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
        return true;
    default:
        return false; // EFBIG among them: that one photo is too large for the disk, others fit
    }
}

QString PhotoLibraryService::libraryFaultReason(int errorCode) {
    switch (errorCode) {
    case EACCES:
    case EPERM:
        // The library folder itself was writable when it was opened: its photo folder is not.
        return QStringLiteral("its photo folder is not writable");
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
        return QStringLiteral("the folder is not there any more (is its drive connected?)");
    default:
        return diskFaultReason(errorCode).value_or(QString::fromLocal8Bit(std::strerror(errorCode)));
    }
}

QString PhotoLibraryService::libraryFaultText(const QString& root, int errorCode) {
    // The folder's own name: it tells the angler which library, and keeps the folders above it
    // (the user's name among them) out of the log, where the error goes too.
    QString cut = root;
    while (cut.size() > 1 && cut.endsWith(QLatin1Char('/'))) cut.chop(1);
    const QString name = QFileInfo(cut).fileName().isEmpty() ? cut : QFileInfo(cut).fileName();
    return QStringLiteral("Could not write to the library \"") + name + QStringLiteral("\": ") +
           libraryFaultReason(errorCode);
}

void PhotoLibraryService::refuseLibrary(int errorCode) const {
    throw LibraryWriteError(libraryFaultText(_root(), errorCode));
}

QString PhotoLibraryService::ensureFolder(const QString& folderRelative) const {
    QString path = _root();
    if (!QFileInfo(path).isDir()) refuseLibrary(ENOENT);
    // One level at a time, so that a link planted on the way (photos/2023 -> elsewhere) is refused
    // instead of followed.
    const QStringList parts = (QStringLiteral("Tarnwick/") + folderRelative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QFileInfo level(path);
        if (level.isSymLink()) {
            throw FileSystemError(QStringLiteral("Refused a link inside the library: ") + Log::path(path));
        }
        if (level.isDir()) continue;
        if (level.exists()) throw FileSystemError(QStringLiteral("Could not create the folder ") + folderRelative);
        if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0) {
            const int error = errno;
            if (QFileInfo(path).isDir()) continue; // made meanwhile by another copy
            if (isLibraryFault(error)) refuseLibrary(error);
            throw FileSystemError(QStringLiteral("Could not create the folder ") + folderRelative + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(std::strerror(error)));
        }
    }
    return path;
}

QFuture<PhotoCopyOutcome> PhotoLibraryService::startCopy(const QString& sourceFile, const QString& relative,
                                                         bool hash, bool urgent) {
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const QString folder = ensureFolder(relative.left(slash));
    const QByteArray source = encodeFileName(sourceFile);
    const QByteArray target = QFile::encodeName(folder + relative.mid(slash));
    auto job = [source, target, hash] { return copyDurably(source, target, hash); };
    return QtConcurrent::task(std::move(job)).onThreadPool(*m_copyPool).withPriority(urgent ? 1 : 0).spawn();
}

void PhotoLibraryService::finishCopy(const PhotoCopyOutcome& outcome, const QString& sourceFile,
                                     const QString& relative) const {
    if (!outcome.copied) {
        if (outcome.libraryFault) refuseLibrary(outcome.errorCode);
        throw FileSystemError(QStringLiteral("Could not copy ") + shownFileName(QFileInfo(sourceFile).fileName()) +
                              QStringLiteral(" to ") + relative + QStringLiteral(": ") + outcome.error);
    }
    const bool pending = relative.startsWith(pendingFolder() + QLatin1Char('/'));
    Log::info(kTag, (pending ? QStringLiteral("Imported pending photo: ") : QStringLiteral("Imported photo: ")) + relative);
}

QCoro::Task<void> PhotoLibraryService::awaitCopy(QFuture<PhotoCopyOutcome> copy, QString sourceFile,
                                                 QString relative) const {
    const PhotoCopyOutcome outcome = co_await copy;
    finishCopy(outcome, sourceFile, relative);
}

QCoro::Task<QString> PhotoLibraryService::importPhoto(QString sourceFile, DateTime date, QString id) {
    const QString relative = relativePathFor(datedFolder(date), id, sourceFile);
    QFuture<PhotoCopyOutcome> copy = startCopy(sourceFile, relative, false, true);
    const PhotoCopyOutcome outcome = co_await copy;
    finishCopy(outcome, sourceFile, relative);
    co_return relative;
}

QCoro::Task<QString> PhotoLibraryService::importPendingPhoto(QString sourceFile, QString id) {
    const QString relative = relativePathFor(pendingFolder(), id, sourceFile);
    QFuture<PhotoCopyOutcome> copy = startCopy(sourceFile, relative, false, true);
    const PhotoCopyOutcome outcome = co_await copy;
    finishCopy(outcome, sourceFile, relative);
    co_return relative;
}

void PhotoLibraryService::removeCopy(const QString& relative) const {
    const QByteArray file = QFile::encodeName(appFolder() + QLatin1Char('/') + relative);
    if (::unlink(file.constData()) == 0) Log::info(kTag, QStringLiteral("Removed unrecorded copy: ") + relative);
}

QFileInfo PhotoLibraryService::resolvePhoto(const QString& relativePath) const {
    const QString root = _root();
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    bool escapes = QDir::isAbsolutePath(relativePath) || parts.contains(QStringLiteral(".."));
    // A link anywhere on the way could lead the read out of the library.
    QString path = root + QStringLiteral("/Tarnwick");
    for (qsizetype i = -1; !escapes && i < parts.size(); ++i) {
        if (i >= 0) path += QLatin1Char('/') + parts.at(i);
        const QFileInfo level(path);
        if (level.isSymLink()) escapes = true;
        else if (!level.exists()) break;
    }
    if (escapes) {
        throw FileSystemError(QStringLiteral("Refused a photo path outside the library: ") + relativePath);
    }
    QFileInfo file(root + QStringLiteral("/Tarnwick/") + relativePath);
    if (!file.exists()) {
        Log::warn(kTag, QStringLiteral("Resolved file does not exist: ") + relativePath);
    }
    return file;
}

std::function<void(bool)>& removalNoteHook() {
    static std::function<void(bool)> hook;
    return hook;
}

void RemovedPhotosNote::_setWriteHookForTesting(std::function<void(bool written)> hook) { removalNoteHook() = std::move(hook); }

RemovedPhotosNote::RemovedPhotosNote(const QStringList& relativePaths) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    if (!library.root() || relativePaths.isEmpty()) return;
    // A window that lost its library writes nothing into it: LibraryLostError, as the removal's
    // own write would say.
    if (const std::shared_ptr<LibraryLock> lock = LibraryLock::held(*library.root())) lock->ensureHeld();
    if (removalNoteHook()) removalNoteHook()(false);
    try {
        const QString folder = *library.root() + QStringLiteral("/Tarnwick/") + kRemovedFolder;
        const QFileInfo level(folder);
        if (level.isSymLink()) throw FileSystemError(QStringLiteral("Refused a link inside the library"));
        if (!level.isDir() && !QDir().mkdir(folder)) throw FileSystemError(QStringLiteral("Could not create the folder"));
        const QString note = folder + QLatin1Char('/') + newIdentifier() + QStringLiteral(".paths");
        const int fd = ::open(QFile::encodeName(note).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) throw FileSystemError(errnoText());
        const QByteArray text = relativePaths.join(QLatin1Char('\n')).toUtf8() + '\n';
        // On disk before the removal commits: a power cut must not keep the commit and lose the note.
        const bool written = writeAll(fd, text.constData(), text.size()) && syncData(fd);
        const QString why = errnoText();
        ::close(fd);
        if (!written) {
            QFile::remove(note);
            throw FileSystemError(why);
        }
        syncFolderOf(QFile::encodeName(note));
        m_note = note;
        liveRemovedNotes().insert(note);
    } catch (const TarnwickError& error) {
        Log::warn(kTag, QStringLiteral("Could not note the photos of a removed record"), error);
        return;
    }
    if (removalNoteHook()) removalNoteHook()(true);
}

void RemovedPhotosNote::keepForUndo() { m_keptForUndo = true; }

RemovedPhotosNote::~RemovedPhotosNote() {
    if (!m_note.isEmpty() && !m_keptForUndo) liveRemovedNotes().remove(m_note);
}

QStringList PhotoLibraryService::removedPhotoPaths() const {
    QStringList paths;
    if (!m_root) return paths;
    const QDir notes(appFolder() + QLatin1Char('/') + kRemovedFolder);
    if (!notes.exists() || QFileInfo(notes.path()).isSymLink()) return paths;
    for (const QString& name : notes.entryList({QStringLiteral("*.paths")}, QDir::Files | QDir::Hidden)) {
        paths.append(pathsInNote(notes.filePath(name)));
    }
    return paths;
}

bool UnrecordedCopies::hasUnrecoverableCopies() {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    if (!library.root()) return false;
    const QDir notes(*library.root() + QStringLiteral("/Tarnwick/") + kRemovedFolder);
    if (!notes.exists()) return false;
    for (const QString& name : notes.entryList({QStringLiteral("*.paths")}, QDir::Files | QDir::Hidden)) {
        if (!liveRemovedNotes().contains(notes.filePath(name))) return true;
    }
    return false;
}

void UnrecordedCopies::removeUnrecoverableCopies(const QSet<QString>& referenced) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    if (!library.root()) return;
    const QDir notes(*library.root() + QStringLiteral("/Tarnwick/") + kRemovedFolder);
    if (!notes.exists() || QFileInfo(notes.path()).isSymLink()) return;
    // Only the holder of the library knows that no other window can still undo a removal there.
    if (!LibraryLock::confirm(*library.root())) return;
    const QStringList names = notes.entryList({QStringLiteral("*.paths")}, QDir::Files | QDir::Hidden);
    // A copy named again after an older note was written (reused, then removed once more) is in
    // both: the Undo still on offer decides about it, whatever the older note says.
    QSet<QString> offered;
    for (const QString& name : names) {
        const QString note = notes.filePath(name);
        if (!liveRemovedNotes().contains(note)) continue;
        for (const QString& relative : pathsInNote(note)) offered.insert(relative);
    }
    int removed = 0;
    for (const QString& name : names) {
        const QString note = notes.filePath(name);
        if (liveRemovedNotes().contains(note)) continue; // its Undo may still be offered
        // A copy a run of this program is naming again stays, and so does the note: should the
        // run's record go too (removed while the run went on), a later clean-up finds it.
        bool claimed = false;
        for (const QString& relative : pathsInNote(note)) {
            if (claimedCopies().contains(relative) && !referenced.contains(relative)) claimed = true;
            if (referenced.contains(relative) || claimedCopies().contains(relative) || offered.contains(relative)) continue;
            try {
                const QFileInfo file = library.resolvePhoto(relative);
                if (file.isFile() && ::unlink(QFile::encodeName(file.filePath()).constData()) == 0) ++removed;
            } catch (const TarnwickError&) {
                // A path that would lead out of the library is none of ours to remove.
            }
        }
        if (!claimed) QFile::remove(note);
    }
    if (removed > 0) {
        Log::info(kTag, QStringLiteral("Removed ") + QString::number(removed) +
                            QStringLiteral(" copies of removed records that no Undo can bring back"));
    }
}

void UnrecordedCopies::reused(const QString& relative) {
    m_reused.append(relative);
    ++claimedCopies()[relative];
}

void UnrecordedCopies::recoverInterruptedRuns(const QSet<QString>& referenced) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    if (!library.root()) return;
    const QString appFolder = *library.root() + QStringLiteral("/Tarnwick/");
    const QDir notes(appFolder + kIncomingFolder);
    if (!notes.exists() || QFileInfo(notes.path()).isSymLink()) return;
    if (!LibraryLock::confirm(*library.root())) {
        // Without the library's lock another process may have a run going: its notes are not ours to judge.
        Log::warn(kTag, QStringLiteral("Left the notes of earlier imports alone: this window does not hold the library"));
        return;
    }
    QStringList stale;
    QSet<QString> ids;
    std::vector<int> claimed; // the dead runs' notes, locked by this run until they are gone
    for (const QString& name : notes.entryList({QStringLiteral("*.ids")}, QDir::Files | QDir::Hidden)) {
        const QString note = notes.filePath(name);
        if (liveNotes().contains(note)) continue;
        const int fd = openNote(note);
        if (fd < 0) continue;
        // A live run keeps its note locked, whatever became of the library's lock file meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            Log::info(kTag, QStringLiteral("Left the note of a run still going alone: ") + name);
            ::close(fd);
            continue;
        }
        for (const QByteArray& line : linesOfNote(fd)) ids.insert(QString::fromLatin1(line));
        claimed.push_back(fd);
        stale.append(note);
    }
    if (stale.isEmpty()) return;

    // A killed run's copy that a removed record named is no leftover: its Undo (or, once none can
    // bring it back, the clean-up of removed records) decides about it, and a copy another run
    // of this program reuses is that run's.
    QSet<QString> spared = referenced;
    for (const QString& relative : library.removedPhotoPaths()) spared.insert(relative);
    for (auto it = claimedCopies().cbegin(); it != claimedCopies().cend(); ++it) spared.insert(it.key());
    int removed = 0;
    if (!ids.isEmpty() && !QFileInfo(appFolder + QStringLiteral("photos")).isSymLink()) {
        // Links are not followed: what lies behind one is not the library's.
        QDirIterator it(appFolder + QStringLiteral("photos"), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = it.fileName();
            const QString id = name.section(QLatin1Char('.'), 0, 0);
            if (!ids.contains(id)) continue;
            const QString relative = file.mid(appFolder.size());
            if (spared.contains(relative)) continue;
            if (::unlink(QFile::encodeName(file).constData()) == 0) ++removed;
        }
    }
    for (const QString& note : stale) QFile::remove(note);
    for (const int fd : claimed) ::close(fd);
    Log::info(kTag, QStringLiteral("Removed ") + QString::number(removed) +
                        QStringLiteral(" copies left by an interrupted import"));
}

UnrecordedCopies::UnrecordedCopies(const QStringList& ids) {
    PhotoLibraryService& library = PhotoLibraryService::instance();
    if (!library.root() || ids.isEmpty()) return; // the first copy reports the unconfigured library
    m_lock = LibraryLock::held(*library.root());
    try {
        const QString folder = *library.root() + QStringLiteral("/Tarnwick/") + kIncomingFolder;
        const QFileInfo level(folder);
        if (level.isSymLink()) throw FileSystemError(QStringLiteral("Refused a link inside the library"));
        // One level only: a library folder that is gone (its drive) is not made again here.
        if (!level.isDir() && !QDir().mkdir(folder)) throw FileSystemError(QStringLiteral("Could not create the folder"));
        const QString note = folder + QLatin1Char('/') + newIdentifier() + QStringLiteral(".ids");
        const int fd = ::open(QFile::encodeName(note).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) throw FileSystemError(errnoText());
        // The note's proof of life: locked while this run lives, and let go by the system when the
        // process dies, so no other process takes a live run's copies for leftovers. (A file
        // system without such locks still gets the note.)
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) Log::warn(kTag, QStringLiteral("Could not lock the note of this import"));
        const QByteArray text = ids.join(QLatin1Char('\n')).toLatin1() + '\n';
        const bool written = writeAll(fd, text.constData(), text.size()) && syncData(fd);
        if (!written) {
            const QString why = errnoText();
            ::close(fd);
            QFile::remove(note);
            throw FileSystemError(why);
        }
        syncFolderOf(QFile::encodeName(note));
        m_note = note;
        m_noteFd = fd;
        liveNotes().insert(note);
    } catch (const TarnwickError& error) {
        // Without the note a killed run may leave copies behind; the run itself still works.
        Log::warn(kTag, QStringLiteral("Could not note the copies of this import"), error);
    }
}

UnrecordedCopies::~UnrecordedCopies() {
    // Copies not started yet never start; this thread (the window's) waits for none.
    bool running = false;
    for (QFuture<PhotoCopyOutcome>& copy : m_copies) {
        copy.cancel();
        running = running || !copy.isFinished();
    }
    // Reused copies are not this run's to remove: unrecorded, they stay for the next clean-up.
    for (const QString& relative : std::as_const(m_reused)) {
        if (--claimedCopies()[relative] <= 0) claimedCopies().remove(relative);
    }
    PhotoLibraryService& library = PhotoLibraryService::instance();
    QStringList unrecorded;
    for (const QString& relative : std::as_const(m_started)) {
        if (!m_recorded.contains(relative)) unrecorded.append(relative);
    }
    if (!m_note.isEmpty()) liveNotes().remove(m_note);
    if (!running) {
        for (const QString& relative : std::as_const(unrecorded)) {
            try {
                library.removeCopy(relative);
            } catch (const TarnwickError&) {
                break; // no library any more: nothing of ours to remove
            }
        }
        if (!m_note.isEmpty()) QFile::remove(m_note);
        if (m_noteFd >= 0) ::close(m_noteFd);
        return;
    }
    // Copies still running finish on the pool, then their leftovers and the note go there: none is
    // left half made behind the clean-up, and the note stays locked (alive) until then.
    QList<QByteArray> files;
    if (library.root()) {
        const QString appFolder = *library.root() + QStringLiteral("/Tarnwick/");
        for (const QString& relative : std::as_const(unrecorded)) files.append(QFile::encodeName(appFolder + relative));
    }
    Log::info(kTag, QStringLiteral("Removing ") + QString::number(files.size()) +
                        QStringLiteral(" unrecorded copies once the copies still running have finished"));
    auto cleanUp = [copies = m_copies, files, note = QFile::encodeName(m_note), fd = m_noteFd]() mutable {
        for (QFuture<PhotoCopyOutcome>& copy : copies) copy.waitForFinished();
        for (const QByteArray& file : std::as_const(files)) ::unlink(file.constData());
        if (!note.isEmpty()) ::unlink(note.constData());
        if (fd >= 0) ::close(fd);
    };
    pendingCleanUps().append(QtConcurrent::run(std::move(cleanUp)));
}

void UnrecordedCopies::_waitForCleanUpsForTesting() {
    for (QFuture<void>& cleanUp : pendingCleanUps()) cleanUp.waitForFinished();
    pendingCleanUps().clear();
}

void UnrecordedCopies::confirmLibrary() const {
    const std::optional<QString> root = PhotoLibraryService::instance().root();
    if (m_lock && root) LibraryLock::ensureConfirmed(*root);
}

void UnrecordedCopies::copyStarted(const QString& relative, QFuture<PhotoCopyOutcome> copy) {
    m_started.append(relative);
    if (copy.isValid()) m_copies.append(std::move(copy));
}

void UnrecordedCopies::recorded(const QString& relative) { m_recorded.insert(relative); }

void UnrecordedCopies::recorded(const QStringList& relatives) {
    for (const QString& relative : relatives) m_recorded.insert(relative);
}

} // namespace tarnwick
