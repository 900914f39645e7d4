/*
 * Wraps POSIX calls for listing, checking, renaming, opening and reading files, keeping failures
 * apart that the caller must tell apart. There are two families: the strict functions convert
 * paths with QFile::encodeName, while listFolderEntries and statFile use the reversible pair
 * decodeFileName and encodeFileName, so a name listed by the one can be looked up by the other
 * even when it is not valid UTF-8. No state is kept between calls.
 */
#include "core/files/strict_files.h"

#include "exceptions/exceptions.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

QString reason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Closes on every way out, including a throw; construct it only with a descriptor that opened
// successfully.
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

QString sizeText(qint64 bytes) {
    // Whole mebibytes are shortened: 2097152 gives "2 MiB", while 1500000 stays "1500000 bytes".
    if (bytes % (1024 * 1024) == 0) return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

QStringList listFolderStrict(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.constData()));
    if (!dir) throw FileSystemError(QStringLiteral("Could not list the folder: ") + reason(errno));
    QStringList names;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It must be cleared before each call, or an older value would pass for a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) throw FileSystemError(QStringLiteral("Could not list the folder: ") + reason(errno));
            break;
        }
        // Copied at once, because the next readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.append(QFile::decodeName(name));
    }
    names.sort();
    return names;
}

bool folderExists(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return S_ISDIR(info.st_mode);
    // These two mean that nothing is there, or that a parent in the path is not a folder. Any
    // other error leaves the question open, so it is thrown rather than reported as "no".
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileSystemError(QStringLiteral("Could not look at the folder: ") + reason(errno));
}

bool isRegularFileItself(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// An existing file at the target is replaced without a word, as rename does. Across file systems
// the call fails and gives false.
bool renameEntry(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

namespace {

constexpr char16_t kEscapedByte = 0xDC00;

// Covers U+DC80 to U+DCFF, one code unit for each byte from 0x80 to 0xFF; lower bytes are ASCII
// and need no escape.
bool isEscapedByte(QChar c) { return c.unicode() >= kEscapedByte + 0x80 && c.unicode() <= kEscapedByte + 0xFF; }

} // namespace

QString decodeFileName(const QByteArray& name) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(name);
    // Ask only after the conversion to QString above, which is what does the decoding and sets the
    // error. One bad byte sends the whole name through the byte-wise path, its valid multi-byte
    // characters included.
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x80 ? QChar(byte) : QChar(char16_t(kEscapedByte + byte));
    }
    return text;
}

QByteArray encodeFileName(const QString& path) {
    if (std::none_of(path.cbegin(), path.cend(), isEscapedByte)) return QFile::encodeName(path);
    QByteArray bytes;
    qsizetype runStart = 0;
    // Runs one step past the end so that the text after the last escaped byte is flushed too. For
    // "Caf", U+DCE9, ".jpg": at i = 3 "Caf" and byte 0xE9 are written and runStart becomes 4; at i
    // = 8, the size, ".jpg" follows.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscapedByte(path.at(i))) continue;
        bytes += QStringView(path).mid(runStart, i - runStart).toUtf8();
        if (i < path.size()) bytes += char(path.at(i).unicode() - kEscapedByte);
        runStart = i + 1;
    }
    return bytes;
}

QString shownFileName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown) {
        // U+DCE9 becomes U+00E9, "é". This cannot be undone, so the result must not be used to
        // open the file.
        if (isEscapedByte(c)) c = QChar(char16_t(c.unicode() - kEscapedByte));
    }
    return shown;
}

QStringList listFolderEntries(const QString& folder) {
    QStringList names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(encodeFileName(folder).constData()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.append(decodeFileName(name));
    }
    return names;
}

std::optional<FileFacts> statFile(const QString& path) {
    struct stat info {};
    if (::stat(encodeFileName(path).constData(), &info) != 0) return std::nullopt;
    FileFacts facts;
    facts.regular = S_ISREG(info.st_mode);
    facts.size = qint64(info.st_size);
    // Seconds and nanoseconds joined in one integer: 2 s and 5 ns give 2000000005.
    facts.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    return facts;
}

// The caller owns the returned descriptor and must close it.
int openRegularFileItself(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    // Checks the opened descriptor, not the path, so an entry swapped after the open cannot change
    // the answer.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        // Set again because close may have overwritten it.
        errno = error;
        return -1;
    }
    // Reads of a regular file never block anyway; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes) {
    // Non-blocking, so opening a FIFO returns at once; the type is then checked on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw FileSystemError(QStringLiteral("Could not read the file: ") + reason(errno));
    const FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileSystemError(QStringLiteral("Could not read the file: ") + reason(errno));
    if (!S_ISREG(info.st_mode)) throw FileSystemError(QStringLiteral("Not a regular file"));
    if (info.st_size > maxBytes)
        throw FileSystemError(QStringLiteral("The file is larger than ") + sizeText(maxBytes));
    // The size on record may be wrong (files under /proc show 0) or change while reading: read on
    // until the end, but never more than one byte past the limit.
    const qint64 room = maxBytes + 1;
    QByteArray bytes;
    // One byte beyond the recorded size lets a file of 5000 bytes reach its end in a 5001-byte
    // buffer without growing it. With a recorded size of 0 and a limit of 10000, the buffer goes
    // from 4096 to 8192 to 10001.
    bytes.resize(qsizetype(std::min<qint64>(room, std::max<qint64>(qint64(info.st_size) + 1, 4096))));
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The extra byte is filled, which proves the file is over the limit; the check after
            // the loop throws.
            if (done >= room) break;
            bytes.resize(qsizetype(std::min<qint64>(room, done * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileSystemError(QStringLiteral("Could not read the file: ") + reason(errno));
        }
        if (n == 0) break;
        done += n;
    }
    if (done > maxBytes) throw FileSystemError(QStringLiteral("The file is larger than ") + sizeText(maxBytes));
    // Cuts off the unused part of the buffer, whose content was never read from the file.
    bytes.resize(qsizetype(done));
    return bytes;
}

} // namespace tarnwick
