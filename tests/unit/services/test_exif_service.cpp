#include "exceptions/exceptions.h"
#include "exceptions/library_errors.h"
#include "platform/platform.h"
#include "services/exif_service.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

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
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    file->readMetadata();
    for (const auto& [key, value] : kDublinGps) file->exifData()[key.toStdString()] = value.toStdString();
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
}

// The picture data's end: the end marker, which the whole photos made here end with.
qsizetype lastScanStart(const QByteArray& jpeg) { return jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2)); }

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
            made.insert(picture, picture == QLatin1String("24 MP") ? cameraJpeg(6000, 4000, true)
                                                                   : cameraJpeg(640, 480, picture == QLatin1String("progressive"),
                                                                                picture == QLatin1String("coarse")));
        }
        QByteArray bytes = made.value(picture);
        QVERIFY(bytes.endsWith(QByteArray("\xFF\xD9", 2)));
        if (cut == QLatin1String("marker gone")) bytes.chop(2);
        else if (cut == QLatin1String("marker zeroed")) bytes.replace(bytes.size() - 2, 2, QByteArray(2, '\0'));
        else if (cut == QLatin1String("trailer")) bytes += QByteArray("\0\0\0\x18" "ftypmp42") + QByteArray(20000, '\x5A');
        else if (cut == QLatin1String("half")) bytes.truncate(bytes.size() / 2);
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

QTEST_GUILESS_MAIN(TestExifService)
#include "test_exif_service.moc"
