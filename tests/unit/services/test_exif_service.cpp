#include "exceptions/exceptions.h"
#include "exceptions/library_errors.h"
#include "platform/platform.h"
#include "services/exif_service.h"
#include "services/library_lock.h"
#include "support/jpeg_encoding.h"
#include "support/memory_peak.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <exiv2/exiv2.hpp>
#include <qcoro/qcorotask.h>

using namespace tarnwick;

namespace {

class RecordingLog : public platform::DeveloperLog {
public:
    void log(const QString& message, const QString& name, int level, const std::optional<QString>&,
             const std::optional<QString>&) override {
        entries.append({name, message, level});
    }
    struct Entry {
        QString name;
        QString message;
        int level;
    };
    QList<Entry> entries;
};

using Tags = QList<std::pair<QString, QString>>; // exiv2 key, value text

// A small real image of the given format with the given EXIF tags written by exiv2.
QString writeImage(const QTemporaryDir& dir, const QString& name, const Tags& tags) {
    const QString path = dir.filePath(name);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path))
        qFatal("could not write %s", qPrintable(path));
    if (!tags.isEmpty()) {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData& exif = file->exifData();
        for (const auto& [key, value] : tags)
            exif[key.toStdString()] = value.toStdString();
        file->writeMetadata();
    }
    return path;
}

const Tags kDublinGps{
    {"Exif.GPSInfo.GPSLatitude", "53/1 20/1 24/1"},
    {"Exif.GPSInfo.GPSLatitudeRef", "N"},
    {"Exif.GPSInfo.GPSLongitude", "6/1 15/1 0/1"},
    {"Exif.GPSInfo.GPSLongitudeRef", "W"},
};

struct Outcome {
    std::optional<ExifResult> result;
    std::exception_ptr error;
};

// QCoro's waitFor never returns for a task that already failed, so the error is carried out.
QCoro::Task<Outcome> run(QString path) {
    Outcome outcome;
    try {
        outcome.result = co_await ExifService::extractAll(path);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

ExifResult extract(const QString& path) {
    Outcome outcome = QCoro::waitFor(run(path));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return *outcome.result;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

ExifTags withDates(const std::optional<QString>& original, const std::optional<QString>& image) {
    ExifTags tags;
    if (original)
        tags.insert(QStringLiteral("EXIF DateTimeOriginal"), ExifTag{*original, {}});
    if (image)
        tags.insert(QStringLiteral("Image DateTime"), ExifTag{*image, {}});
    return tags;
}


// The JPEG with the Dublin position written into its EXIF data by exiv2.
QByteArray withDublinGps(const QByteArray& jpeg) {
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    file->readMetadata();
    for (const auto& [key, value] : kDublinGps) file->exifData()[key.toStdString()] = value.toStdString();
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
}

// A camera-like picture (smooth light and fine grain, or coarse grain that compresses poorly, as
// a high-quality photo of leaves or water does) as JPEG bytes with the Dublin position.
QByteArray cameraJpeg(int width, int height, bool progressive, bool coarse = false) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> (coarse ? 24 : 28));
            line[x] = qRgb((x * 200 / width + grain) % 256, (y * 180 / height + grain) % 256, ((x + y) % 97) + grain);
        }
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(coarse ? 98 : 90);
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(image)) qFatal("could not encode a JPEG");
    }
    return withDublinGps(bytes);
}

// The picture data's end: the end marker, which the whole photos made here end with.
qsizetype lastScanStart(const QByteArray& jpeg) { return jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2)); }

// Where the first scan's picture data start: past its header.
qsizetype firstScanData(const QByteArray& jpeg) {
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0) qFatal("no scan");
    return scan + 2 + ((quint8(jpeg[scan + 2]) << 8) | quint8(jpeg[scan + 3]));
}

// The JPEG with its frame header claiming another picture size (the data stay as they are).
QByteArray claimingSize(QByteArray jpeg, int width, int height) {
    for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
        const quint8 marker = quint8(jpeg[at + 1]);
        if (quint8(jpeg[at]) != 0xFF || !(marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA))
            continue;
        jpeg[at + 5] = char(height >> 8);
        jpeg[at + 6] = char(height & 0xFF);
        jpeg[at + 7] = char(width >> 8);
        jpeg[at + 8] = char(width & 0xFF);
        return jpeg;
    }
    qFatal("no frame header");
}

// A progressive JPEG with its last scan (a refinement, with its Huffman table) repeated: each copy
// refines nothing more and, on a blank picture, holds only a few bytes.
QByteArray withLastScanRepeated(const QByteArray& jpeg, int copies) {
    const qsizetype scan = lastScanStart(jpeg);
    const qsizetype table = jpeg.lastIndexOf(QByteArray("\xFF\xC4", 2), scan);
    const bool ownTable = table >= 0 && table + 2 + ((quint8(jpeg[table + 2]) << 8) | quint8(jpeg[table + 3])) == scan;
    const qsizetype from = ownTable ? table : scan;
    const QByteArray unit = jpeg.mid(from, jpeg.size() - 2 - from);
    QByteArray out = jpeg.left(jpeg.size() - 2);
    out.reserve(out.size() + unit.size() * copies + 2);
    for (int i = 0; i < copies; ++i) out += unit;
    return out + QByteArray("\xFF\xD9", 2);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

// The arguments that make this program one of its helper processes.
constexpr const char* kCheckArg = "--check-one";
constexpr const char* kQuitArg = "--quit-while-checking";

// Helper: checks one photo, as the folder sync does, and prints the milliseconds it took, the
// bytes the process grew by meanwhile (its peak), and "read" or the error's text. Where no
// sanitizer needs the address space, the process may hold at most a few GB, so that a check
// without a bound of its own fails here instead of taking the machine's memory.
int checkOnePhoto(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::installDefaults();
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit space{rlim_t(6) << 30, rlim_t(6) << 30};
    ::setrlimit(RLIMIT_AS, &space);
#endif
    const QString path = QString::fromLocal8Bit(argv[2]);
    testing::MemoryPeak peak;
    QElapsedTimer clock;
    clock.start();
    QString outcome = QStringLiteral("read");
    try {
        runTask(ExifService::readTags(path, ExifService::ImageFormats::photos), std::chrono::minutes(10));
    } catch (const TarnwickError& error) {
        outcome = error.text();
    }
    std::printf("%lld %lld %s\n", qlonglong(clock.elapsed()), qlonglong(peak.growth()), qPrintable(outcome));
    return 0;
}

// Helper: a window's process that holds the library `argv[2]`, checks the photo `argv[3]` and
// quits while that check runs on the pool, as a window closed meanwhile does. Prints "checking"
// when it quits.
int quitWhileChecking(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::installDefaults();
    const std::shared_ptr<LibraryLock> lock = LibraryLock::acquire(QString::fromLocal8Bit(argv[2]));
    QCoro::Task<ExifTags> reading = ExifService::readTags(QString::fromLocal8Bit(argv[3]), ExifService::ImageFormats::photos);
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (QThreadPool::globalInstance()->activeThreadCount() == 0) return;
        poll.stop();
        std::puts("checking");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll.start();
    return app.exec();
}

// Bytes this very thread has read from files so far (the system's count of its read calls).
qint64 bytesReadByThisThread() {
    QFile io(QStringLiteral("/proc/self/task/%1/io").arg(::gettid()));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: ")) return line.mid(7).toLongLong();
    }
    return -1;
}

QCoro::Task<int> readAll(QStringList paths) {
    int read = 0;
    for (const QString& path : paths) {
        const ExifTags tags = co_await ExifService::readTags(path, ExifService::ImageFormats::photos);
        read += tags.contains(QStringLiteral("GPS GPSLatitude")) ? 1 : 0;
    }
    co_return read;
}
} // namespace

class TestExifService : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<RecordingLog> m_log;

    int countMessages(const QString& prefix) const {
        int n = 0;
        for (const auto& e : m_log->entries)
            n += (e.name == QLatin1String("ExifService") && e.message.startsWith(prefix)) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        platform::installDefaults();
        m_log = std::make_shared<RecordingLog>();
        platform::services().developerLog = m_log;
    }
    void init() { m_log->entries.clear(); }

    void jpegWithGpsAndTime() {
        Tags tags = kDublinGps;
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:05:17 06:30:00"});
        tags.push_back({"Exif.Image.DateTime", "2023:01:01 00:00:00"});
        const ExifResult r = extract(writeImage(m_dir, "gps.jpg", tags));
        QVERIFY(r.latitude && r.longitude);
        QCOMPARE(*r.latitude, 53.0 + 20.0 / 60.0 + 24.0 / 3600.0);
        QCOMPARE(*r.longitude, -6.25);
        QVERIFY(r.dateTime);
        QVERIFY(*r.dateTime == DateTime::local(2024, 5, 17, 6, 30)); // DateTimeOriginal wins
        QCOMPARE(countMessages("Extracted GPS: 53.34,-6.25"), 1);
    }

    void southernLatitudeAndImageDateTime() {
        Tags tags{{"Exif.GPSInfo.GPSLatitude", "33/1 52/1 4/1"}, {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                  {"Exif.GPSInfo.GPSLongitude", "151/1 12/1 3600/100"}, {"Exif.GPSInfo.GPSLongitudeRef", "E"},
                  {"Exif.Image.DateTime", "2024:01:02 03:04:05"}};
        const ExifResult r = extract(writeImage(m_dir, "south.jpg", tags));
        QCOMPARE(*r.latitude, -(33.0 + 52.0 / 60.0 + 4.0 / 3600.0));
        QCOMPARE(*r.longitude, 151.0 + 12.0 / 60.0 + 36.0 / 3600.0);
        QVERIFY(*r.dateTime == DateTime::local(2024, 1, 2, 3, 4, 5));
    }

    void missingRefGivesTimeButNoPositionSilently() {
        Tags tags = kDublinGps;
        tags.removeAt(3); // no GPSLongitudeRef
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:05:17 06:30:00"});
        const ExifResult r = extract(writeImage(m_dir, "noref.jpg", tags));
        QVERIFY(!r.latitude && !r.longitude);
        QVERIFY(*r.dateTime == DateTime::local(2024, 5, 17, 6, 30));
        QCOMPARE(countMessages(""), 0);
    }

    void withoutGps_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withTime");
        QTest::newRow("jpeg with time only") << "time.jpg" << true;
        QTest::newRow("png without exif") << "plain.png" << false;
    }
    void withoutGps() {
        QFETCH(QString, name);
        QFETCH(bool, withTime);
        const Tags tags = withTime ? Tags{{"Exif.Photo.DateTimeOriginal", "2024:05:17 06:30:00"}} : Tags{};
        const ExifResult r = extract(writeImage(m_dir, name, tags));
        QVERIFY(!r.latitude && !r.longitude);
        QCOMPARE(r.dateTime.has_value(), withTime);
        QCOMPARE(countMessages(QStringLiteral("No GPS data in ") + name), 1);
    }

    // exiv2 writes a PNG's EXIF as a raw-profile text chunk and reads it back.
    void pngWithExif() {
        Tags tags = kDublinGps;
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:05:17 06:30:00"});
        const ExifResult r = extract(writeImage(m_dir, "gps.png", tags));
        QVERIFY(r.latitude);
        QCOMPARE(*r.longitude, -6.25);
        QVERIFY(*r.dateTime == DateTime::local(2024, 5, 17, 6, 30));
    }

    // Newer tools store a PNG's EXIF in an eXIf chunk; exiv2 must read that form too.
    void pngWithExifChunk() {
        Exiv2::ExifData exif;
        for (const auto& [key, value] : kDublinGps)
            exif[key.toStdString()] = value.toStdString();
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:17 06:30:00");
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        const QString plain = writeImage(m_dir, "chunk.png", {});
        QFile file(plain);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray png = file.readAll();
        file.close();
        const QByteArray data(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
        QByteArray chunk;
        QDataStream out(&chunk, QIODevice::WriteOnly);
        out << quint32(data.size());
        const QByteArray typed = QByteArray("eXIf") + data;
        out.writeRawData(typed.constData(), int(typed.size()));
        out << crc32(typed);
        png.insert(33, chunk); // after the signature and the IHDR chunk
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(png);
        file.close();
        QVERIFY(!QImage(plain).isNull());
        const ExifResult r = extract(plain);
        QVERIFY(r.latitude);
        QCOMPARE(*r.longitude, -6.25);
        QVERIFY(*r.dateTime == DateTime::local(2024, 5, 17, 6, 30));
    }

    void zeroDenominatorGivesNoPosition() {
        Tags tags = kDublinGps;
        tags[0].second = QStringLiteral("53/0 20/1 24/1");
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:05:17 06:30:00"});
        const ExifResult r = extract(writeImage(m_dir, "zero.jpg", tags));
        QVERIFY(!r.latitude && !r.longitude);
        QVERIFY(r.dateTime);
        QCOMPARE(countMessages("Invalid GPS values in zero.jpg"), 1);
        QCOMPARE(countMessages("Extracted GPS"), 0);
    }

    // Beyond the poles or the date line (or a huge rational) is no position, like a zero
    // denominator: the journal would refuse the catch.
    void outOfRangePositionGivesNoPosition_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("longitudeRef");
        QTest::newRow("latitude 95") << "95/1 0/1 0/1" << "6/1 15/1 0/1" << "W";
        QTest::newRow("longitude -200") << "53/1 20/1 24/1" << "200/1 0/1 0/1" << "W";
        QTest::newRow("huge rational") << "4294967295/1 0/1 0/1" << "6/1 15/1 0/1" << "E";
        QTest::newRow("huge minutes") << "53/1 4294967295/1 0/1" << "6/1 15/1 0/1" << "E";
    }
    void outOfRangePositionGivesNoPosition() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, longitudeRef);
        Tags tags = kDublinGps;
        tags[0].second = latitude;
        tags[2].second = longitude;
        tags[3].second = longitudeRef;
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:05:17 06:30:00"});
        const ExifResult r = extract(writeImage(m_dir, "range.jpg", tags));
        QVERIFY(!r.latitude && !r.longitude);
        QVERIFY(*r.dateTime == DateTime::local(2024, 5, 17, 6, 30));
        QCOMPARE(countMessages("Invalid GPS values in range.jpg"), 1);
        QCOMPARE(countMessages("Extracted GPS"), 0);
    }

    // Numbers beyond any calendar are no capture time, with a warning; the position stays.
    void unusableCaptureTimeKeepsThePosition() {
        Tags tags = kDublinGps;
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:300000000:01 00:00:00"});
        const ExifResult r = extract(writeImage(m_dir, "far.jpg", tags));
        QVERIFY(r.latitude && r.longitude);
        QCOMPARE(*r.longitude, -6.25);
        QVERIFY(!r.dateTime);
        QCOMPARE(countMessages("Failed to parse EXIF date: 2024:300000000:01 00:00:00"), 1);
    }

    // exiv2 names the file in full; the error that reaches the log shows it redacted.
    void readerErrorsCarryNoFullPath() {
        QFile garbage(m_dir.filePath("secret-place.jpg"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an image at all");
        garbage.close();
        try {
            extract(garbage.fileName());
            QFAIL("no error");
        } catch (const FormatError& error) {
            const QString text = error.text();
            QVERIFY2(!text.contains(m_dir.path()), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("secret-place.jpg")));
        }
    }

    void shortOrNonNumericCoordinateFails_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ascii");
        QTest::newRow("two values") << "short.jpg" << false;
        QTest::newRow("text value") << "text.jpg" << true;
    }
    void shortOrNonNumericCoordinateFails() {
        QFETCH(QString, name);
        QFETCH(bool, ascii);
        Tags tags = kDublinGps;
        tags[2].second = QStringLiteral("6/1 15/1");
        const QString path = writeImage(m_dir, name, tags);
        if (ascii) {
            auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            file->readMetadata();
            Exiv2::ExifData& exif = file->exifData();
            exif.erase(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude")));
            auto value = Exiv2::Value::create(Exiv2::asciiString);
            value->read("6 15 0");
            exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), value.get());
            file->writeMetadata();
        }
        QVERIFY_THROWS_EXCEPTION(FormatError, extract(path));
    }

    // A photo is told cut short by its picture data, not by its last marker: one that lacks only
    // its end marker (its last two bytes gone or zeroed, as some cameras and copies leave it) is
    // whole, baseline or progressive, 24 MP or small; one whose picture data stop short is not,
    // wherever it was cut (mid-scan, just before the end, between two scans of a progressive
    // photo, or with zeros where its end was never written).
    void endMarkerOrPictureData_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("whole");
        for (const char* picture : {"baseline", "progressive"}) {
            const QString p = QString::fromLatin1(picture);
            const QByteArray tag(picture);
            QTest::newRow(tag + ", whole") << p << "none" << true;
            QTest::newRow(tag + ", end marker gone") << p << "marker gone" << true;
            QTest::newRow(tag + ", end marker zeroed") << p << "marker zeroed" << true;
            QTest::newRow(tag + ", a video after its end") << p << "trailer" << true;
            QTest::newRow(tag + ", cut mid-scan") << p << "half" << false;
            QTest::newRow(tag + ", cut 64 bytes before its end") << p << "near end" << false;
            QTest::newRow(tag + ", its last third never written") << p << "zero tail" << false;
        }
        QTest::newRow("progressive, cut before its last scan") << "progressive" << "last scan" << false;
        QTest::newRow("progressive, cut inside its last scan's header") << "progressive" << "scan header" << false;
        QTest::newRow("coarse grain, end marker gone") << "coarse" << "marker gone" << true;
        QTest::newRow("coarse grain, its last third never written") << "coarse" << "zero tail" << false;
        // Arithmetic-coded data may end a few bytes before their last block (the decoder reads
        // zeros past them), so they are told cut short by whether their last row of blocks was
        // reached; a cut within that row passes, as it would for a viewer.
        for (const char* picture : {"arithmetic", "arithmetic progressive"}) {
            const QString p = QString::fromLatin1(picture);
            const QByteArray tag(picture);
            QTest::newRow(tag + ", whole") << p << "none" << true;
            QTest::newRow(tag + ", end marker gone") << p << "marker gone" << true;
            QTest::newRow(tag + ", end marker zeroed") << p << "marker zeroed" << true;
            QTest::newRow(tag + ", a video after its end") << p << "trailer" << true;
            QTest::newRow(tag + ", cut at half") << p << "half" << false;
            QTest::newRow(tag + ", cut at nine tenths") << p << "nine tenths" << false;
            QTest::newRow(tag + ", its last third never written") << p << "zero tail" << false;
        }
        QTest::newRow("arithmetic progressive, cut before its last scan") << "arithmetic progressive" << "last scan" << false;
        QTest::newRow("a scan per colour, end marker gone") << "scan per colour" << "marker gone" << true;
        QTest::newRow("a scan per colour, cut mid-scan") << "scan per colour" << "half" << false;
        QTest::newRow("a scan per colour, cut before its last scan") << "scan per colour" << "last scan" << false;
        QTest::newRow("24 MP progressive, end marker gone") << "24 MP" << "marker gone" << true;
        QTest::newRow("24 MP progressive, end marker zeroed") << "24 MP" << "marker zeroed" << true;
        QTest::newRow("24 MP progressive, cut mid-scan") << "24 MP" << "half" << false;
    }
    void endMarkerOrPictureData() {
        QFETCH(QString, picture);
        QFETCH(QString, cut);
        QFETCH(bool, whole);
        static QHash<QString, QByteArray> made;
        if (!made.contains(picture)) {
            if (picture.startsWith(QLatin1String("arithmetic")) || picture == QLatin1String("scan per colour")) {
                testing::JpegEncoding encoding;
                encoding.arithmetic = picture.startsWith(QLatin1String("arithmetic"));
                encoding.progressive = picture.endsWith(QLatin1String("progressive"));
                encoding.scanPerColour = picture == QLatin1String("scan per colour");
                made.insert(picture, withDublinGps(testing::encodeJpeg(encoding)));
            } else {
                made.insert(picture, picture == QLatin1String("24 MP") ? cameraJpeg(6000, 4000, true)
                                                                       : cameraJpeg(640, 480, picture == QLatin1String("progressive"),
                                                                                    picture == QLatin1String("coarse")));
            }
        }
        QByteArray bytes = made.value(picture);
        QVERIFY(bytes.endsWith(QByteArray("\xFF\xD9", 2)));
        if (cut == QLatin1String("marker gone")) bytes.chop(2);
        else if (cut == QLatin1String("marker zeroed")) bytes.replace(bytes.size() - 2, 2, QByteArray(2, '\0'));
        else if (cut == QLatin1String("trailer")) bytes += QByteArray("\0\0\0\x18" "ftypmp42") + QByteArray(20000, '\x5A');
        else if (cut == QLatin1String("half")) bytes.truncate(bytes.size() / 2);
        else if (cut == QLatin1String("nine tenths")) bytes.truncate(bytes.size() * 9 / 10);
        else if (cut == QLatin1String("near end")) bytes.chop(64);
        else if (cut == QLatin1String("zero tail")) bytes.replace(bytes.size() * 2 / 3, bytes.size() - bytes.size() * 2 / 3,
                                                              QByteArray(bytes.size() - bytes.size() * 2 / 3, '\0'));
        else if (cut == QLatin1String("last scan")) bytes.truncate(lastScanStart(bytes));
        else if (cut == QLatin1String("scan header")) bytes.truncate(lastScanStart(bytes) + 6);
        const QString path = m_dir.filePath(QStringLiteral("cut.jpg"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        if (whole) {
            ExifResult r;
            try {
                r = extract(path);
            } catch (const TarnwickError& error) {
                QFAIL(qPrintable(QStringLiteral("a whole photo was refused: ") + error.text()));
            }
            QVERIFY(r.latitude && r.longitude);
            QCOMPARE(*r.longitude, -6.25);
        } else {
            try {
                extract(path);
                QFAIL("a photo cut short was read");
            } catch (const NotAnImageError& error) {
                QVERIFY2(error.text().contains(QStringLiteral("cut short or damaged")), qPrintable(error.text()));
            }
        }
    }

    // Small files whose frame headers claim huge pictures (their first scan's first 2,000 bytes, no
    // end marker), in every coding: each is refused and named within the check's bounds, never
    // decoded in full. Each runs in a process of its own, so that only its own peak counts: it
    // grows by less than 64 MiB (without the bounds: 1.2 GB and more) and takes under 2 s (without
    // them: 6 s to minutes).
    void hugeClaimsAreRefusedCheaply_data() {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<bool>("arithmetic");
        QTest::addColumn<bool>("subsampled");
        QTest::addColumn<int>("side");
        QTest::newRow("progressive 4:2:0, 20000 x 20000") << true << false << true << 20000;
        QTest::newRow("progressive 4:4:4, 20000 x 20000") << true << false << false << 20000;
        QTest::newRow("progressive 4:2:0, 65500 x 65500") << true << false << true << 65500;
        QTest::newRow("arithmetic, 16000 x 16000") << false << true << true << 16000;
        QTest::newRow("arithmetic, 65500 x 65500") << false << true << true << 65500;
        QTest::newRow("arithmetic progressive, 20000 x 20000") << true << true << true << 20000;
        QTest::newRow("baseline, 65500 x 65500") << false << false << true << 65500;
    }
    void hugeClaimsAreRefusedCheaply() {
        QFETCH(bool, progressive);
        QFETCH(bool, arithmetic);
        QFETCH(bool, subsampled);
        QFETCH(int, side);
        testing::JpegEncoding encoding;
        encoding.width = encoding.height = 256;
        encoding.progressive = progressive;
        encoding.arithmetic = arithmetic;
        encoding.subsampled = subsampled;
        QByteArray bytes = testing::encodeJpeg(encoding);
        bytes.truncate(firstScanData(bytes) + 2000);
        bytes = claimingSize(bytes, side, side);
        const QString path = m_dir.filePath(QStringLiteral("huge.jpg"));
        writeFile(path, bytes);

        QProcess check;
        check.start(QCoreApplication::applicationFilePath(), {QLatin1String(kCheckArg), path});
        QVERIFY(check.waitForFinished(600000));
        QCOMPARE(check.exitCode(), 0);
        const QList<QByteArray> fields = check.readAllStandardOutput().trimmed().split(' ');
        QVERIFY(fields.size() >= 3);
        const qint64 ms = fields[0].toLongLong();
        const qint64 growth = fields[1].toLongLong();
        const QString outcome = QString::fromUtf8(fields.mid(2).join(' '));
        qInfo("%lld bytes: %lld ms, grew by %.1f MiB: %s", qlonglong(bytes.size()), ms, double(growth) / (1 << 20),
              qPrintable(outcome));
        QVERIFY2(outcome.startsWith(QStringLiteral("Cannot read huge.jpg: the image is ")), qPrintable(outcome));
        QVERIFY2(growth < 64 << 20, qPrintable(QStringLiteral("the check grew the process by %1 MiB").arg(growth >> 20)));
        QVERIFY2(ms < 2000, qPrintable(QStringLiteral("the check took %1 ms").arg(ms)));
    }

    // A progressive photo whose last scan is repeated thousands of times (each copy a few bytes of
    // an empty refinement) is refused under 2 s, by its bound of work or of scans, whichever comes
    // first (without them: seconds, growing with the scans and the picture's size).
    void thousandsOfEmptyScansAreRefused_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("scans");
        QTest::newRow("2048 x 2048, 3000 scans: bound of work") << 2048 << 3000;
        QTest::newRow("512 x 512, 20000 scans: bound of scans") << 512 << 20000;
    }
    void thousandsOfEmptyScansAreRefused() {
        QFETCH(int, side);
        QFETCH(int, scans);
        testing::JpegEncoding encoding;
        encoding.width = encoding.height = side;
        encoding.progressive = true;
        encoding.blank = true;
        QByteArray bytes = withLastScanRepeated(withDublinGps(testing::encodeJpeg(encoding)), scans);
        bytes.chop(2);
        const QString path = m_dir.filePath(QStringLiteral("scans.jpg"));
        writeFile(path, bytes);
        QElapsedTimer clock;
        clock.start();
        QString outcome = QStringLiteral("read");
        try {
            runTask(ExifService::readTags(path, ExifService::ImageFormats::photos), std::chrono::minutes(10));
        } catch (const NotAnImageError& error) {
            outcome = error.text();
        }
        const qint64 ms = clock.elapsed();
        qInfo("%lld bytes: %lld ms: %s", qlonglong(bytes.size()), qlonglong(ms), qPrintable(outcome));
        QCOMPARE(outcome, QStringLiteral("Cannot read scans.jpg: the image is too large or too complex to check"));
        QVERIFY2(ms < 2000, qPrintable(QStringLiteral("the check took %1 ms").arg(ms)));
    }

    // A window's process that quits while a slow photo is checked on the pool (within the bounds,
    // but seconds of work) is gone within a second, and its library lock with it: another window
    // takes the library at once.
    void quittingAbandonsTheCheck() {
        testing::JpegEncoding encoding;
        encoding.width = encoding.height = 4096;
        encoding.progressive = true;
        encoding.blank = true;
        const QByteArray photo = withDublinGps(testing::encodeJpeg(encoding));
        // Within the bound of work for its size: a comment segment's worth of bytes for each scan.
        QByteArray padding;
        for (int i = 0; i < 400; ++i) padding += QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(65533, 'x');
        QByteArray bytes = withLastScanRepeated(photo, 400);
        bytes.insert(2, padding);
        bytes.chop(2);
        const QString path = m_dir.filePath(QStringLiteral("slow.jpg"));
        writeFile(path, bytes);
        QTemporaryDir library;
        QVERIFY(library.isValid());

        QProcess window;
        window.start(QCoreApplication::applicationFilePath(), {QLatin1String(kQuitArg), library.path(), path});
        QVERIFY(window.waitForStarted(10000));
        QVERIFY(window.waitForReadyRead(30000));
        QCOMPARE(window.readLine().trimmed(), QByteArray("checking"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(window.waitForFinished(120000));
        const qint64 ms = clock.elapsed();
        qInfo("the process ended %lld ms after it quit", qlonglong(ms));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("the process outlived its quit by %1 ms").arg(ms)));
        const std::shared_ptr<LibraryLock> taken = LibraryLock::acquire(library.path());
        QVERIFY(taken);
    }

    // A folder of motion photos (each a video after its picture) is read without the window's
    // thread ever walking a photo's picture data: every event-loop turn while they are read
    // reads far less than one photo from its files (only headers and metadata), and the photos
    // are still told whole. (Bytes read, not time, so a loaded machine cannot make it fail.)
    void motionPhotosAreWalkedOffTheWindowThread() {
        const QByteArray photo = cameraJpeg(4000, 3000, false) + QByteArray("\0\0\0\x18" "ftypmp42") +
                                 QByteArray(2 << 20, '\x11');
        QVERIFY(photo.size() > 4 << 20);
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths.append(m_dir.filePath(QStringLiteral("motion_%1.jpg").arg(i)));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(photo), photo.size());
        }
        QVERIFY(bytesReadByThisThread() >= 0);

        qint64 longestTurnBytes = 0;
        qint64 longestGapMs = 0;
        qint64 lastBytes = bytesReadByThisThread();
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            const qint64 now = bytesReadByThisThread();
            longestTurnBytes = std::max(longestTurnBytes, now - lastBytes);
            longestGapMs = std::max(longestGapMs, clock.elapsed() - lastTurn);
            lastTurn = clock.elapsed();
            lastBytes = bytesReadByThisThread();
        });
        turns.start();
        const int read = runTask(readAll(paths));
        turns.stop();
        longestTurnBytes = std::max(longestTurnBytes, bytesReadByThisThread() - lastBytes);
        longestGapMs = std::max(longestGapMs, clock.elapsed() - lastTurn);
        QCOMPARE(read, paths.size());
        qInfo("longest window-thread turn: %lld bytes read, %lld ms", longestTurnBytes, longestGapMs);
        QVERIFY2(longestTurnBytes < photo.size() / 10,
                 qPrintable(QStringLiteral("a turn read %1 of a %2-byte photo").arg(longestTurnBytes).arg(photo.size())));
    }

    void unreadableFiles() {
        QVERIFY_THROWS_EXCEPTION(FileSystemError, extract(m_dir.filePath("missing.jpg")));
        QFile garbage(m_dir.filePath("garbage.jpg"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an image at all");
        garbage.close();
        QVERIFY_THROWS_EXCEPTION(FormatError, extract(garbage.fileName()));
    }

    void decimalDegrees_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<double>("expected");
        const QList<double> dms{53, 20, 24};
        const double v = 53.0 + 20.0 / 60.0 + 24.0 / 3600.0;
        QTest::newRow("N") << dms << "N" << v;
        QTest::newRow("S") << dms << "S" << -v;
        QTest::newRow("W") << QList<double>{6, 15, 0} << "W" << -6.25;
        QTest::newRow("lower-case s") << dms << "s" << v;
        QTest::newRow("S with blank") << dms << "S " << v;
        QTest::newRow("extra values ignored") << QList<double>{6, 15, 0, 99} << "E" << 6.25;
    }
    void decimalDegrees() {
        QFETCH(QList<double>, values);
        QFETCH(QString, ref);
        QFETCH(double, expected);
        QCOMPARE(ExifService::_convertToDecimalDegrees(values, ref), expected);
    }

    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("exif form") << "2024:05:17 06:30:00" << true << false;
        QTest::newRow("one date field") << "2024-05-17 06:30:00" << false << false;
        QTest::newRow("no time part") << "2024:05:17" << false << false;
        QTest::newRow("two blanks") << "2024:05:17  06:30:00" << false << false;
        QTest::newRow("non-numeric second") << "2024:05:17 06:30:xx" << false << true;
        QTest::newRow("all zero") << "0000:00:00 00:00:00" << true << false;
        QTest::newRow("month beyond any calendar") << "2024:300000000:01 00:00:00" << false << true;
        QTest::newRow("year beyond any calendar") << "2000000000:01:01 00:00:00" << false << true;
    }
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(bool, warned);
        const auto d = ExifService::_parseDateTime(withDates(text, std::nullopt));
        QCOMPARE(d.has_value(), parsed);
        QCOMPARE(countMessages(QStringLiteral("Failed to parse EXIF date: ") + text), warned ? 1 : 0);
    }

    void dateCarriesOver() {
        // Zeros carry over: day 0 of month 0 of year 0 is 30 November of the year before.
        const auto zero = ExifService::_parseDateTime(withDates(QStringLiteral("0000:00:00 00:00:00"), std::nullopt));
        QVERIFY(*zero == DateTime::local(-1, 11, 30));
        const auto month13 = ExifService::_parseDateTime(withDates(QStringLiteral("2023:13:01 12:00:00"), std::nullopt));
        QVERIFY(*month13 == DateTime::local(2024, 1, 1, 12));
    }

    void originalWinsEvenWhenUnreadable() {
        QVERIFY(!ExifService::_parseDateTime(withDates(QStringLiteral("garbage"), QStringLiteral("2024:05:17 06:30:00"))));
        QVERIFY(*ExifService::_parseDateTime(withDates(std::nullopt, QStringLiteral("2024:05:17 06:30:00")))
                == DateTime::local(2024, 5, 17, 6, 30));
        QVERIFY(!ExifService::_parseDateTime({}));
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], kCheckArg) == 0) return checkOnePhoto(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], kQuitArg) == 0) return quitWhileChecking(argc, argv);
    QCoreApplication app(argc, argv);
    TestExifService test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_exif_service.moc"
