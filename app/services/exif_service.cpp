#include "services/exif_service.h"

#include "core/files/strict_files.h"
#include "core/number_text.h"
#include "exceptions/exceptions.h"
#include "utils/log.h"
#include "exceptions/library_errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exiv2/exiv2.hpp>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

// libjpeg's headers need the C library's FILE before them.
#include <jpeglib.h>
#include <jerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("ExifService");

const QString kLatitude = QStringLiteral("GPS GPSLatitude");
const QString kLatitudeRef = QStringLiteral("GPS GPSLatitudeRef");
const QString kLongitude = QStringLiteral("GPS GPSLongitude");
const QString kLongitudeRef = QStringLiteral("GPS GPSLongitudeRef");
const QString kDateTimeOriginal = QStringLiteral("EXIF DateTimeOriginal");
const QString kImageDateTime = QStringLiteral("Image DateTime");

// exiv2's keys of the six tags.
const std::pair<const char*, const QString*> kKeys[] = {
    {"Exif.GPSInfo.GPSLatitude", &kLatitude},
    {"Exif.GPSInfo.GPSLatitudeRef", &kLatitudeRef},
    {"Exif.GPSInfo.GPSLongitude", &kLongitude},
    {"Exif.GPSInfo.GPSLongitudeRef", &kLongitudeRef},
    {"Exif.Photo.DateTimeOriginal", &kDateTimeOriginal},
    {"Exif.Image.DateTime", &kImageDateTime},
};

// Numbers of a byte, integer or rational tag; rationals divided here, since exiv2's own
// conversion quietly gives 0 for a zero denominator.
QList<double> numericValues(const Exiv2::Exifdatum& datum) {
    QList<double> out;
    const long count = datum.count();
    switch (datum.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::signedByte:
    case Exiv2::undefined:
    case Exiv2::unsignedShort:
    case Exiv2::signedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedLong:
        for (long i = 0; i < count; ++i)
            out.append(double(datum.toLong(i)));
        break;
    case Exiv2::unsignedRational: {
        // Read the unsigned pairs directly: the signed conversion would wrap numerators >= 2^31.
        const auto* value = dynamic_cast<const Exiv2::URationalValue*>(&datum.value());
        if (value) {
            for (const Exiv2::URational& r : value->value_)
                out.append(double(r.first) / double(r.second));
        }
        break;
    }
    case Exiv2::signedRational:
        for (long i = 0; i < count; ++i) {
            const Exiv2::Rational r = datum.toRational(i);
            out.append(double(r.first) / double(r.second));
        }
        break;
    default:
        break;
    }
    return out;
}

// A photo in an error text: its file name, which tells the angler which photo without carrying
// the folders it lies in into the log.
QString shownName(const QString& path) { return shownFileName(QFileInfo(path).fileName()); }

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw FileSystemError(QStringLiteral("Cannot read ") + shownName(path) + QStringLiteral(": ") + why);
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Bumped to abandon every whole-image check started before: a quitting process must not wait on
// the pool for one (the application's exit waits for the pool, and the library's lock with it).
std::atomic<quint64> g_abandonGeneration{0};

// The whole-image check's bounds, so that no file costs more than a small fixed amount of memory
// and time in proportion to its size, whatever its header claims:
// - libjpeg's memory: the whole-image coefficient buffer of a progressive photo takes 128 bytes a
//   block (a 24 MP photo 72 MB at 4:2:0, 144 MB at 4:4:4; this allows 4:2:0 to about 55 MP,
//   4:2:2 to about 41 MP, 4:4:4 to about 27 MP);
// - scans: a photo has about ten; libjpeg-turbo's advice for untrusted files is a few hundred;
// - blocks decoded, counted over all scans: a few per byte of the file for a real photo, so a
//   file that claims many times that (a huge picture of empty scans) is refused early. An
//   arithmetic-coded block costs its decoder several times a Huffman-coded one (counted as eight).
constexpr long kCheckMemory = 160L << 20;
constexpr int kMaxScans = 500;
constexpr qint64 kBlocksAllowed = qint64(1) << 19;
constexpr qint64 kBlocksPerByte = 16;
constexpr qint64 kArithmeticBlockCost = 8;
constexpr size_t kSourceBuffer = 64 * 1024;

enum class Verdict { whole, broken, beyondBounds, abandoned };

// One check's state, reached from libjpeg's callbacks through `client_data`. A fatal error, a
// bound crossed or the check abandoned jumps back to the check with its verdict. Libjpeg tells a
// Huffman-coded scan whose data end before its last block by a warning (it fills the rest grey,
// which is why every viewer shows such a photo); its arithmetic decoder reads zeros past the
// data's end without a word, as its coding allows, so the data source notes where the decoder
// stood when it asked for bytes past the file's end.
struct JpegCheck {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump;
    Verdict ending = Verdict::broken;
    int fd = -1;
    quint64 generation = 0;
    std::unique_ptr<JOCTET[]> buffer;
    long strayBytes = 0;
    int scan = 0;
    int scans = 0;
    bool scanned[MAX_COMPONENTS] = {};
    JDIMENSION row = 0;
    qint64 rowCost = 0;
    qint64 spent = 0;
    qint64 allowed = 0;

    [[noreturn]] void stop(Verdict verdict) {
        ending = verdict;
        std::longjmp(jump, 1);
    }
    void stopIfAbandoned() {
        if (g_abandonGeneration.load(std::memory_order_relaxed) != generation) stop(Verdict::abandoned);
    }
};

JpegCheck& checkOf(j_common_ptr info) { return *static_cast<JpegCheck*>(info->client_data); }

void jpegFatal(j_common_ptr info) {
    const int code = info->err->msg_code;
    checkOf(info).stop(code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? Verdict::beyondBounds
                                                                                     : Verdict::broken);
}

void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    if (info->err->msg_code == JWRN_HIT_MARKER) checkOf(info).stop(Verdict::broken);
    // Bytes that lie between the end of the picture data and the next marker.
    if (info->err->msg_code == JWRN_EXTRANEOUS_DATA) checkOf(info).strayBytes += info->err->msg_parm.i[0];
}

void jpegSourceStart(j_decompress_ptr) {}
void jpegSourceEnd(j_decompress_ptr) {}

boolean jpegFill(j_decompress_ptr info) {
    JpegCheck& check = checkOf(reinterpret_cast<j_common_ptr>(info));
    check.stopIfAbandoned();
    ssize_t got = 0;
    do {
        got = ::read(check.fd, check.buffer.get(), kSourceBuffer);
    } while (got < 0 && errno == EINTR);
    if (got < 0) check.stop(Verdict::broken);
    if (got > 0) {
        check.source.next_input_byte = check.buffer.get();
        check.source.bytes_in_buffer = size_t(got);
        return TRUE;
    }
    // Past the file's end. Arithmetic-coded data may end a few bytes before their last block (the
    // decoder supplies zeros); a scan that still has more than its last row to go is cut short.
    if (info->arith_code && info->input_iMCU_row + 1 < info->total_iMCU_rows) check.stop(Verdict::broken);
    // An end marker of our own, as libjpeg's file source inserts one.
    static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
    check.source.next_input_byte = kEnd;
    check.source.bytes_in_buffer = sizeof kEnd;
    return TRUE;
}

void jpegSkip(j_decompress_ptr info, long count) {
    JpegCheck& check = checkOf(reinterpret_cast<j_common_ptr>(info));
    if (count <= 0) return;
    if (size_t(count) <= check.source.bytes_in_buffer) {
        check.source.next_input_byte += count;
        check.source.bytes_in_buffer -= size_t(count);
        return;
    }
    const off_t beyond = off_t(count - long(check.source.bytes_in_buffer));
    check.source.bytes_in_buffer = 0;
    if (::lseek(check.fd, beyond, SEEK_CUR) < 0) check.stop(Verdict::broken);
}

// Called for every row of blocks the decoder takes in (and every output row): counts the scans and
// the blocks decoded against the bounds, and ends an abandoned check.
void jpegProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    JpegCheck& check = checkOf(common);
    check.stopIfAbandoned();
    if (info->input_scan_number != check.scan) {
        check.scan = info->input_scan_number;
        check.row = 0;
        if (++check.scans > kMaxScans) check.stop(Verdict::beyondBounds);
        qint64 blocks = 0;
        for (int i = 0; i < info->comps_in_scan; ++i) {
            const jpeg_component_info& component = *info->cur_comp_info[i];
            blocks += qint64(component.width_in_blocks) * component.v_samp_factor;
            if (component.component_index >= 0 && component.component_index < MAX_COMPONENTS)
                check.scanned[component.component_index] = true;
        }
        check.rowCost = blocks * (info->arith_code ? kArithmeticBlockCost : 1);
    }
    if (info->input_iMCU_row > check.row) {
        check.spent += qint64(info->input_iMCU_row - check.row) * check.rowCost;
        check.row = info->input_iMCU_row;
    }
    if (check.spent > check.allowed) check.stop(Verdict::beyondBounds);
}

// Whether the picture data of a JPEG (on `fd`, from its start) decode whole, within the bounds.
Verdict jpegDecodesWhole(int fd, qint64 fileSize, quint64 generation) {
    JpegCheck check;
    check.fd = fd;
    check.generation = generation;
    check.buffer = std::make_unique<JOCTET[]>(kSourceBuffer);
    check.allowed = kBlocksAllowed + kBlocksPerByte * fileSize;
    jpeg_decompress_struct& info = check.info;
    info.err = jpeg_std_error(&check.errors);
    check.errors.error_exit = jpegFatal;
    check.errors.emit_message = jpegMessage;
    info.client_data = &check;
    if (setjmp(check.jump)) {
        jpeg_destroy_decompress(&info);
        return check.ending;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kCheckMemory;
    check.source.init_source = jpegSourceStart;
    check.source.fill_input_buffer = jpegFill;
    check.source.skip_input_data = jpegSkip;
    check.source.resync_to_restart = jpeg_resync_to_restart;
    check.source.term_source = jpegSourceEnd;
    info.src = &check.source;
    check.progress.progress_monitor = jpegProgress;
    info.progress = &check.progress;
    jpeg_read_header(&info, TRUE);
    // Every entropy-coded datum is read however large the output; an eighth of the size in grey
    // spares the transforms, the colour and all but a row of memory.
    info.scale_num = 1;
    info.scale_denom = 8;
    if (info.jpeg_color_space == JCS_YCbCr) info.out_color_space = JCS_GRAYSCALE;
    info.do_fancy_upsampling = FALSE;
    // A photo of several scans is read to its end marker (or the end of the file where it is
    // missing) here, into the whole-image buffer; one of a single scan as its rows are read.
    jpeg_start_decompress(&info);
    bool whole = true;
    if (jpeg_has_multiple_scans(&info)) {
        // A progressive photo cut between two scans runs out of no scan's data: it is whole only
        // when every coefficient of every component has had its last refinement.
        // One of a scan per colour cut between two scans lacks the colours of the scans to come.
        for (int component = 0; component < info.num_components; ++component) {
            if (info.progressive_mode) {
                for (int k = 0; k < DCTSIZE2; ++k) whole = whole && info.coef_bits[component][k] == 0;
            } else {
                whole = whole && check.scanned[component];
            }
        }
    } else {
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                   info.output_width * JDIMENSION(info.output_components), 1);
        while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
        // On to the end marker, or to the end of the file where it is missing.
        jpeg_finish_decompress(&info);
    }
    // Past the picture data a whole photo has at most the two bytes of a lost end marker; a photo
    // whose end was never written (zeros where the rest should be) decodes its blocks from the
    // zeros and leaves the rest of them over.
    whole = whole && check.strayBytes <= 2;
    jpeg_destroy_decompress(&info);
    return whole ? Verdict::whole : Verdict::broken;
}

// Whether the segments and scans of a JPEG lead to its end marker before the file ends (a motion
// photo's video or a second picture may follow it). A walk of our own, since libjpeg finds that
// marker only by decoding every scan, several times the cost of looking for the 0xFF bytes that
// start markers (memchr skips the picture data between them). Abandoned checks stop between
// chunks.
std::optional<bool> jpegReachesEndMarker(QFile& file, quint64 generation) {
    if (!file.seek(2)) return false;
    constexpr qint64 kChunk = 1 << 20;
    bool inScan = false;
    QByteArray buffer;
    qsizetype at = 0;
    bool abandoned = false;
    const auto refill = [&]() {
        if (g_abandonGeneration.load(std::memory_order_relaxed) != generation) {
            abandoned = true;
            return false;
        }
        buffer = file.read(kChunk);
        at = 0;
        return !buffer.isEmpty();
    };
    const auto walk = [&]() -> bool {
        const auto byte = [&]() -> int {
            if (at >= buffer.size() && !refill()) return -1;
            return static_cast<unsigned char>(buffer[at++]);
        };
        for (;;) {
            while (inScan) {
                if (at >= buffer.size() && !refill()) return false;
                const void* mark = std::memchr(buffer.constData() + at, 0xFF, size_t(buffer.size() - at));
                if (mark) {
                    at = static_cast<const char*>(mark) - buffer.constData();
                    break;
                }
                at = buffer.size();
            }
            int b = byte();
            if (b < 0) return false;
            if (b != 0xFF) return false; // a segment must start with a marker
            do {
                b = byte();
            } while (b == 0xFF);
            if (b < 0) return false;
            if (b == 0x00 || (b >= 0xD0 && b <= 0xD7)) continue; // stuffed byte or restart marker
            if (b == 0xD9) return true;
            // A segment with its length: skip it; a scan's picture data follow its header.
            const int high = byte();
            const int low = byte();
            if (high < 0 || low < 0) return false;
            qint64 skip = ((high << 8) | low) - 2;
            if (skip < 0) return false;
            while (skip > 0) {
                const qint64 inBuffer = std::min<qint64>(skip, buffer.size() - at);
                at += qsizetype(inBuffer);
                skip -= inBuffer;
                if (skip > 0 && !refill()) return false;
            }
            inScan = b == 0xDA;
        }
    };
    const bool reached = walk();
    if (abandoned) return std::nullopt;
    return reached;
}

// Whether a JPEG that does not end in its end marker is whole, on a descriptor of its own, which
// it closes. Run on the pool: both the walk and the decoder read all the picture data.
Verdict jpegIsWhole(int fd, quint64 generation) {
    if (fd < 0) return Verdict::broken;
    Verdict verdict = Verdict::broken;
    qint64 size = 0;
    {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            size = file.size();
            const std::optional<bool> reached = jpegReachesEndMarker(file, generation);
            verdict = !reached ? Verdict::abandoned : *reached ? Verdict::whole : Verdict::broken;
        }
    }
    // No end marker: lost with the last bytes, or never reached because the photo was cut short.
    // Only its picture data tell which.
    if (verdict == Verdict::broken && ::lseek(fd, 0, SEEK_SET) == 0) verdict = jpegDecodesWhole(fd, size, generation);
    ::close(fd);
    return verdict;
}

// The photo opened for reading without ever blocking: a FIFO, a device or a socket behind an
// image name (or a link to one) would stall a plain open or read on this thread, so only a
// regular file is opened at all, and the open itself does not wait (the name may be swapped for
// a FIFO between the test and the open). Closed when it goes.
class RegularFile {
public:
    explicit RegularFile(const QString& path) {
        const QByteArray name = encodeFileName(path);
        struct stat info {};
        if (::stat(name.constData(), &info) != 0) refuse(path, errnoText(errno));
        if (!S_ISREG(info.st_mode)) refuse(path, QStringLiteral("not a regular file"));
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) refuse(path, errnoText(errno));
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(m_fd);
            refuse(path, QStringLiteral("not a regular file"));
        }
    }
    ~RegularFile() { ::close(m_fd); }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // A name that opens this very file again (the system's name of the open descriptor), so that
    // exiv2 reads what was tested, not whatever the path names by then; the path itself where the
    // system has no such names.
    std::string readerName(const QString& path) const {
#ifdef __linux__
        const std::string own = "/proc/self/fd/" + std::to_string(m_fd);
#else
        const std::string own = "/dev/fd/" + std::to_string(m_fd);
#endif
        struct stat info {};
        if (::stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return own;
        return encodeFileName(path).toStdString();
    }

    // The image format the content decodes as ("jpeg", "png", ...): its header read through this
    // very file, so a text file behind an image name is told from a photo. Empty when it does not.
    QByteArray decodedFormat() const {
        QFile file;
        if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        // Told by the content's own signature, which a damaged photo whose picture data are lost
        // still carries (its EXIF data may be whole).
        const QByteArray format = reader.format();
        ::lseek(m_fd, 0, SEEK_SET);
        return format;
    }

    // Whether the image is whole, as far as can be told without the decoder: its header gives a
    // size, and it ends as its format ends (a JPEG in its end marker, nearly every photo; a PNG in
    // its IEND chunk). `undecided` when only the decoder can tell: a JPEG that does not end in its
    // end marker, which a motion photo's video after the picture or a photo without just its
    // marker is as much as a photo cut short. A damaged photo whose header and end are whole is
    // still read.
    enum class Wholeness { whole, broken, undecided };
    Wholeness wholeness(const QByteArray& format) const {
        QFile file;
        if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return Wholeness::broken;
        bool sized = false;
        {
            QImageReader reader(&file, format);
            sized = reader.size().isValid();
        }
        Wholeness result = sized ? Wholeness::whole : Wholeness::broken;
        if (sized && format == "jpeg") result = jpegEnds(file) ? Wholeness::whole : Wholeness::undecided;
        else if (sized && format == "png" && !pngEnds(file)) result = Wholeness::broken;
        ::lseek(m_fd, 0, SEEK_SET);
        return result;
    }

    // A descriptor of its own for work that may outlive this object (the pool's decoding check).
    int duplicate() const { return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0); }

private:
    static bool jpegEnds(QFile& file) {
        const qint64 size = file.size();
        return size >= 4 && file.seek(size - 2) && file.read(2) == QByteArray("\xFF\xD9", 2);
    }
    // The IEND chunk, at the end or reached by walking the chunks.
    static bool pngEnds(QFile& file) {
        static const QByteArray kEnd("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);
        const qint64 size = file.size();
        if (size >= 8 + 12 && file.seek(size - 12) && file.read(12) == kEnd) return true;
        qint64 at = 8;
        while (at + 12 <= size) {
            if (!file.seek(at)) return false;
            const QByteArray head = file.read(8);
            if (head.size() != 8) return false;
            const quint32 length = (quint32(uchar(head[0])) << 24) | (quint32(uchar(head[1])) << 16) |
                                   (quint32(uchar(head[2])) << 8) | quint32(uchar(head[3]));
            if (head.mid(4, 4) == "IEND") return true;
            at += 12 + qint64(length);
        }
        return false;
    }

    int m_fd = -1;
};

// The application's quit abandons the checks in flight (connected once for each application object).
void abandonChecksOnQuit() {
    static QPointer<QCoreApplication> connected;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || connected == application) return;
    connected = application;
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, &ExifService::abandonChecks);
}

} // namespace

void ExifService::abandonChecks() { g_abandonGeneration.fetch_add(1); }

QCoro::Task<ExifTags> ExifService::readTags(QString path, ImageFormats formats) {
    const RegularFile file(path);
    const QByteArray format = file.decodedFormat();
    const QList<QByteArray> accepted = formats == ImageFormats::photos
                                           ? QList<QByteArray>{"jpeg", "png"}
                                           : QList<QByteArray>{"jpeg", "png", "gif", "bmp"};
    if (!accepted.contains(format)) {
        throw NotAnImageError(QStringLiteral("Cannot read ") + shownName(path) +
                              (formats == ImageFormats::photos ? QStringLiteral(": not a JPEG or PNG image")
                                                               : QStringLiteral(": not an image")));
    }
    // A signature alone is no photo: two bytes of one, or a file cut short.
    RegularFile::Wholeness wholeness = file.wholeness(format);
    if (wholeness == RegularFile::Wholeness::undecided) {
        // Its end marker may be followed by a video, or missing: off this thread, since telling
        // reads all the picture data; on a descriptor of its own, as this task may be gone first.
        abandonChecksOnQuit();
        const int own = file.duplicate();
        const quint64 generation = g_abandonGeneration.load();
        QFuture<Verdict> decoding = QtConcurrent::run([own, generation] { return jpegIsWhole(own, generation); });
        const Verdict verdict = co_await decoding;
        if (verdict == Verdict::abandoned)
            throw StateError(QStringLiteral("Cannot read ") + shownName(path) + QStringLiteral(": the check was abandoned"));
        if (verdict == Verdict::beyondBounds) {
            throw NotAnImageError(QStringLiteral("Cannot read ") + shownName(path) +
                                  QStringLiteral(": the image is too large or too complex to check"));
        }
        wholeness = verdict == Verdict::whole ? RegularFile::Wholeness::whole : RegularFile::Wholeness::broken;
    }
    if (wholeness != RegularFile::Wholeness::whole) {
        throw NotAnImageError(QStringLiteral("Cannot read ") + shownName(path) + QStringLiteral(": the image is cut short or damaged"));
    }
    const std::string readerName = file.readerName(path);

    ExifTags tags;
    try {
        auto image = Exiv2::ImageFactory::open(readerName);
        if (!image.get())
            throw FormatError(QStringLiteral("Unreadable image: ") + shownName(path));
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const auto& [key, name] : kKeys) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            if (it == exif.end())
                continue;
            tags.insert(*name, ExifTag{QString::fromStdString(it->toString()), numericValues(*it)});
        }
    } catch (const Exiv2::AnyError& error) {
        // exiv2 names the file in full in its texts; both the screen and the log name it by its
        // file name alone (no placeholder on screen, no folder in the log).
        QString text = QString::fromStdString(error.what());
        text.replace(QString::fromStdString(readerName), shownName(path));
        text.replace(QString::fromStdString(encodeFileName(path).toStdString()), shownName(path));
        text.replace(path, shownName(path));
        throw FormatError(QStringLiteral("Unreadable image ") + shownName(path) + QStringLiteral(": ") + text);
    }
    co_return tags;
}

QCoro::Task<ExifResult> ExifService::extractAll(QString path) {
    const ExifTags tags = co_await readTags(path);
    co_return interpret(tags, path);
}

ExifResult ExifService::interpret(const ExifTags& tags, const QString& path, bool log) {
    if (tags.isEmpty() || !tags.contains(kLatitude)) {
        if (log) Log::info(kTag, QStringLiteral("No GPS data in ") + Log::path(path));
        return ExifResult{std::nullopt, std::nullopt, _parseDateTime(tags, log)};
    }
    if (!tags.contains(kLongitude) || !tags.contains(kLatitudeRef) || !tags.contains(kLongitudeRef))
        return ExifResult{std::nullopt, std::nullopt, _parseDateTime(tags, log)};

    const double latitude = _convertToDecimalDegrees(tags[kLatitude].values, tags[kLatitudeRef].printable);
    const double longitude = _convertToDecimalDegrees(tags[kLongitude].values, tags[kLongitudeRef].printable);
    const std::optional<DateTime> dateTime = _parseDateTime(tags, log);
    // A zero denominator or a value beyond the poles or the date line gives no usable position;
    // keep it out of the catches (the journal refuses it, which would end every sync here).
    const bool usable = std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
                        std::fabs(longitude) <= 180.0;
    if (!usable) {
        if (log) Log::warn(kTag, QStringLiteral("Invalid GPS values in ") + Log::path(path));
        return ExifResult{std::nullopt, std::nullopt, dateTime};
    }
    if (log) {
        Log::info(kTag, QStringLiteral("Extracted GPS: ") + shortestNumberText(latitude) + QStringLiteral(",") +
                            shortestNumberText(longitude));
    }
    return ExifResult{latitude, longitude, dateTime};
}

double ExifService::_convertToDecimalDegrees(const QList<double>& values, const QString& ref) {
    if (values.size() < 3)
        throw FormatError(QStringLiteral("GPS coordinate has %1 values, expected degrees, minutes and seconds")
                              .arg(values.size()));
    double result = values[0] + values[1] / 60.0 + values[2] / 3600.0;
    if (ref == QLatin1String("S") || ref == QLatin1String("W"))
        result = -result;
    return result;
}

std::optional<DateTime> ExifService::_parseDateTime(const ExifTags& tags, bool log) {
    QString text;
    if (tags.contains(kDateTimeOriginal))
        text = tags[kDateTimeOriginal].printable;
    else if (tags.contains(kImageDateTime))
        text = tags[kImageDateTime].printable;
    else
        return std::nullopt;

    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    const QStringList dateFields = parts[0].split(QLatin1Char(':'));
    const QStringList timeFields = parts[1].split(QLatin1Char(':'));
    if (dateFields.size() != 3 || timeFields.size() != 3)
        return std::nullopt;

    int numbers[6];
    const QStringList fields = dateFields + timeFields;
    try {
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            numbers[i] = fields[i].toInt(&ok, 10);
            if (!ok)
                throw FormatError(QStringLiteral("Invalid number: ") + fields[i]);
        }
    } catch (const FormatError& error) {
        if (log) Log::warn(kTag, QStringLiteral("Failed to parse EXIF date: ") + text, error);
        return std::nullopt;
    }
    try {
        return DateTime::local(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
    } catch (const TarnwickError& error) {
        // Numbers that carry over beyond any calendar: no capture time, the position stays.
        if (log) Log::warn(kTag, QStringLiteral("Failed to parse EXIF date: ") + text, error);
        return std::nullopt;
    }
}

} // namespace tarnwick
