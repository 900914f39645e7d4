#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "services/exif_service.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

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
