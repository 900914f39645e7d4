/*
 * Feeds small JSON texts to the fromJson functions of Catch, FishingTrip, PendingPhoto and Poi,
 * and checks the records that come back and the JSON that toJson writes from them. Data travels
 * from text to Json to record, and in the round-trip tests back to Json, where key order, nulls
 * and number kinds are compared. Input that breaks a rule has to end in a FormatError. The tests
 * share only the constant kCatch and two helpers, so no test depends on another having run.
 */
#include "exceptions/exceptions.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"

#include <QtTest>

using namespace tarnwick;

namespace {

// Takes the raw string literals written inside the tests. Table-driven tests hold their text as a
// QString and call json::parse directly.
json::Json parse(const char* text) {
    return json::parse(QByteArray(text));
}

// Lists the keys in iteration order, and callers compare the list with ==, so a key that moves
// fails a test just as a missing one does. This relies on Json keeping the order in which toJson
// wrote the keys; a sorted object would put "bait" before "id".
QStringList keysOf(const json::Json& object) {
    QStringList keys;
    for (const auto& item : object.items())
        keys.append(QString::fromStdString(item.key()));
    return keys;
}

// A minimal catch with one path and a date without a zone. Optional keys such as species are left
// out on purpose of the round trip, which expects them back as null. Changing the path or date
// here breaks the texts expected in catchRoundTripsWithBothPathKeys.
const char* const kCatch = R"({"id":"c1","title":"Pike","latitude":53.1,"longitude":-7.2,)"
                           R"("imagePaths":["photos/2024/05/a.jpg"],"date":"2024-05-17T06:30:00.000"})";

} // namespace

// Qt Test runs a slot once for each row added by the function of the same name ending in _data.
// QFETCH looks columns up by name, so the name and type there must match addColumn exactly.
class TestJournalRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catchReadsLegacyPaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("only imagePath") << R"({"title":"t","latitude":1,"longitude":2,"imagePath":"photos/a.jpg","date":"2024-05-17"})"
                                        << QStringList{"photos/a.jpg"};
        // A null imagePaths counts as absent, so the single imagePath is used.
        QTest::newRow("imagePaths null falls back") << R"({"title":"t","latitude":1,"longitude":2,"imagePaths":null,"imagePath":"photos/a.jpg","date":"2024-05-17"})"
                                                    << QStringList{"photos/a.jpg"};
        QTest::newRow("imagePaths wins") << R"({"title":"t","latitude":1,"longitude":2,"imagePath":"photos/x.jpg","imagePaths":["photos/a.jpg","photos/b.jpg"],"date":"2024-05-17"})"
                                         << QStringList{"photos/a.jpg", "photos/b.jpg"};
        // An empty list is still a list: it wins, the record loads with no paths, and imagePath is
        // not looked at, so its 5 does not cause a refusal.
        QTest::newRow("imagePaths wins even with a non-text imagePath") << R"({"title":"t","latitude":1,"longitude":2,"imagePath":5,"imagePaths":[],"date":"2024-05-17"})"
                                                                       << QStringList{};
    }
    void catchReadsLegacyPaths() {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        const CatchPtr c = Catch::fromJson(json::parse(text));
        QCOMPARE(c->imagePaths, paths);
        QCOMPARE(c->id, QString()); // no "id" reads as the empty id
    }

    void catchReadsFields() {
        // Whole numbers are accepted where the field is a double (1200 becomes 1200.0, 53 becomes
        // 53.0), null gives an empty optional, and the unknown key "extra" is ignored.
        const CatchPtr c = Catch::fromJson(parse(
            R"({"id":"c1","title":"Pike","species":"Pike","description":null,"weightGrams":1200,"lengthMm":455.5,)"
            R"("method":"Lure","bait":null,"rig":"Drop shot","latitude":53,"longitude":-7.25,)"
            R"("imagePaths":["photos/a.jpg","photos/b.jpg","photos/c.jpg"],"date":"2024-05-17T06:30:00.000","extra":1})"));
        QCOMPARE(c->id, QStringLiteral("c1"));
        QCOMPARE(c->species, std::optional<QString>(QStringLiteral("Pike")));
        QCOMPARE(c->description, std::nullopt);
        QCOMPARE(c->weightGrams, std::optional<double>(1200.0));
        QCOMPARE(c->lengthMm, std::optional<double>(455.5));
        QCOMPARE(c->bait, std::nullopt);
        QCOMPARE(c->rig, std::optional<QString>(QStringLiteral("Drop shot")));
        QCOMPARE(c->latitude, 53.0);
        QCOMPARE(c->photoCount(), 3);
        // With three paths, imagePath() gives the first one.
        QCOMPARE(c->imagePath(), QStringLiteral("photos/a.jpg"));
        QVERIFY(c->date == DateTime::local(2024, 5, 17, 6, 30));
    }

    void recordsRefuseBadJson_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // Having neither path key is an error, unlike the empty imagePaths list that
        // catchReadsLegacyPaths accepts.
        QTest::newRow("catch without any path") << "catch" << R"({"title":"t","latitude":1,"longitude":2,"date":"2024-05-17"})";
        QTest::newRow("catch imagePaths element not text") << "catch" << R"({"title":"t","latitude":1,"longitude":2,"imagePaths":["a",3],"date":"2024-05-17"})";
        QTest::newRow("catch title null") << "catch" << R"({"title":null,"latitude":1,"longitude":2,"imagePath":"a","date":"2024-05-17"})";
        QTest::newRow("catch latitude as text") << "catch" << R"({"title":"t","latitude":"1","longitude":2,"imagePath":"a","date":"2024-05-17"})";
        QTest::newRow("catch bad date") << "catch" << R"({"title":"t","latitude":1,"longitude":2,"imagePath":"a","date":"17/05/2024"})";
        QTest::newRow("catch not an object") << "catch" << R"(["title"])";
        // The number's spelling matters here: 3.0 and 3e0 equal 3 but are floating-point in JSON,
        // and weatherCode takes integers only.
        QTest::newRow("trip weatherCode 3.0") << "trip" << R"({"date":"2024-05-17","latitude":1,"longitude":2,"weatherCode":3.0})";
        QTest::newRow("trip weatherCode 3e0") << "trip" << R"({"date":"2024-05-17","latitude":1,"longitude":2,"weatherCode":3e0})";
        QTest::newRow("trip weatherCode text") << "trip" << R"({"date":"2024-05-17","latitude":1,"longitude":2,"weatherCode":"3"})";
        QTest::newRow("trip without date") << "trip" << R"({"latitude":1,"longitude":2})";
        QTest::newRow("trip conditions number") << "trip" << R"({"date":"2024-05-17","latitude":1,"longitude":2,"conditions":4})";
        QTest::newRow("pending without imagePath") << "pending" << R"({"id":"p"})";
        QTest::newRow("pending date number") << "pending" << R"({"imagePath":"photos/pending/p.jpg","date":5})";
        // One bad element refuses the whole record; the good tag "a" is not kept on its own.
        QTest::newRow("poi tag not text") << "poi" << R"({"venueName":"v","type":"parking","tags":["a",null],"latitude":1,"longitude":2,"createdAt":"2024-05-17"})";
        QTest::newRow("poi without tags") << "poi" << R"({"venueName":"v","type":"parking","latitude":1,"longitude":2,"createdAt":"2024-05-17"})";
        QTest::newRow("poi without createdAt") << "poi" << R"({"venueName":"v","type":"parking","tags":[],"latitude":1,"longitude":2})";
    }
    void recordsRefuseBadJson() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // Parsed outside the checked call, so a syntax error in a row cannot pass for a refusal by
        // fromJson.
        const json::Json j = json::parse(text);
        // The kind column picks the reader. Anything but the three names tested falls through to
        // Poi, so a new record type needs its own branch as well as its rows.
        auto read = [&] {
            if (kind == "catch")
                Catch::fromJson(j);
            else if (kind == "trip")
                FishingTrip::fromJson(j);
            else if (kind == "pending")
                PendingPhoto::fromJson(j);
            else
                Poi::fromJson(j);
        };
        QVERIFY_THROWS_EXCEPTION(FormatError, read());
    }

    void catchRoundTripsWithBothPathKeys() {
        const CatchPtr c = Catch::fromJson(parse(kCatch));
        // With a second path the two keys differ: imagePaths holds both, imagePath only the first,
        // a.jpg. Reading the output back must therefore take imagePaths, or b.jpg would be lost.
        c->imagePaths.append(QStringLiteral("photos/2024/05/b.jpg"));
        const json::Json out = c->toJson();
        // A mismatch ends the test here, so the lookups by key below run only when those keys
        // exist.
        QCOMPARE(keysOf(out), (QStringList{"id", "title", "species", "description", "weightGrams", "lengthMm", "method",
                                           "bait", "rig", "latitude", "longitude", "imagePaths", "imagePath", "date"}));
        QCOMPARE(QString::fromStdString(out["imagePath"].get<std::string>()), QStringLiteral("photos/2024/05/a.jpg"));
        QVERIFY(out["species"].is_null());
        QCOMPARE(QString::fromStdString(out["date"].get<std::string>()), QStringLiteral("2024-05-17T06:30:00.000"));
        const CatchPtr back = Catch::fromJson(out);
        QCOMPARE(back->imagePaths, c->imagePaths);
        QVERIFY(back->date == c->date);
    }

    void catchWithoutPathsWritesNullImagePath() {
        Catch c{.title = "t", .latitude = 1, .longitude = 2, .imagePaths = {}, .date = DateTime::local(2024, 1, 1)};
        QVERIFY(c.toJson()["imagePath"].is_null());
        QCOMPARE(c.photoCount(), 0);
    }

    void tripWeatherCodeAndNumbers() {
        const FishingTripPtr t = FishingTrip::fromJson(parse(
            R"({"date":"2024-05-17T00:00:00.000","latitude":53,"longitude":-7,"weatherCode":3,"temperatureHighCelsius":18,"venueName":"Lough Ree"})"));
        QCOMPARE(t->id, QString());
        QCOMPARE(t->weatherCode, std::optional<int>(3));
        QCOMPARE(t->temperatureHighCelsius, std::optional<double>(18.0));
        QCOMPARE(t->temperatureLowCelsius, std::nullopt);
        QCOMPARE(t->venueName, std::optional<QString>(QStringLiteral("Lough Ree")));
        const json::Json out = t->toJson();
        QCOMPARE(keysOf(out), (QStringList{"id", "date", "latitude", "longitude", "temperatureHighCelsius",
                                           "temperatureLowCelsius", "weatherCode", "conditions", "windSpeedKmh",
                                           "windDirectionDegrees", "pressureHpa", "humidityPercent", "precipitationMm",
                                           "venueName"}));
        // The code must be written as an integer: 3.0 would be refused by fromJson on the next
        // read. The temperature goes the other way, read from 18 and written as a float.
        QVERIFY(out["weatherCode"].is_number_integer());
        QVERIFY(out["temperatureHighCelsius"].is_number_float());
        QVERIFY(out["conditions"].is_null());
    }

    void pendingPhotoDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasDate");
        // A null date and a missing one read alike, and both are written as an explicit null, so
        // the output has the same three keys in every row.
        QTest::newRow("date null") << R"({"id":"p","imagePath":"photos/pending/p.jpg","date":null})" << false;
        QTest::newRow("no date key") << R"({"id":"p","imagePath":"photos/pending/p.jpg"})" << false;
        QTest::newRow("with date") << R"({"id":"p","imagePath":"photos/pending/p.jpg","date":"2024-05-17 06:30"})" << true;
    }
    void pendingPhotoDate() {
        QFETCH(QString, text);
        QFETCH(bool, hasDate);
        const PendingPhotoPtr p = PendingPhoto::fromJson(json::parse(text));
        QCOMPARE(p->date.has_value(), hasDate);
        const json::Json out = p->toJson();
        QCOMPARE(keysOf(out), (QStringList{"id", "imagePath", "date"}));
        QCOMPARE(out["date"].is_null(), !hasDate);
        if (hasDate)
            QVERIFY(*p->date == DateTime::local(2024, 5, 17, 6, 30));
    }

    void poiRoundTrip() {
        const PoiPtr p = Poi::fromJson(parse(
            R"({"venueName":"Lough Ree","type":"boat_ramp","label":null,"tags":["boat_ramp","parking"],)"
            R"("latitude":53.5,"longitude":-7.9,"createdAt":"2024-05-17T06:30:00.000Z"})"));
        QCOMPARE(p->id, QString());
        QCOMPARE(p->label, std::nullopt);
        QCOMPARE(p->tags, (QStringList{"boat_ramp", "parking"}));
        // The trailing Z must survive: the time is held as UTC and written with Z again. Without
        // it the text would be read back as local time.
        QVERIFY(p->createdAt.isUtc());
        QVERIFY(p->createdAt == DateTime::utc(2024, 5, 17, 6, 30));
        const json::Json out = p->toJson();
        QCOMPARE(keysOf(out), (QStringList{"id", "venueName", "type", "label", "tags", "latitude", "longitude", "createdAt"}));
        QCOMPARE(QString::fromStdString(out["createdAt"].get<std::string>()), QStringLiteral("2024-05-17T06:30:00.000Z"));
        QVERIFY(out["label"].is_null());
    }

    // A local text reads back as the same local time; "Z" or an offset gives a UTC time.
    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<qint64>("utcSeconds");
        // 2024-05-17 06:30 in Dublin (summer time, UTC+1) is 05:30 UTC.
        QTest::newRow("local") << "2024-05-17T06:30:00.000" << false << qint64(1715923800);
        // 1715927400 is 06:30 UTC, 3600 seconds after the local rows. Those rows hold only if the
        // process's time zone is at UTC+1 on that day.
        QTest::newRow("utc") << "2024-05-17T06:30:00.000Z" << true << qint64(1715927400);
        // 08:30 less the two-hour offset is 06:30 UTC, the same second as the row above.
        QTest::newRow("offset") << "2024-05-17T08:30:00+02:00" << true << qint64(1715927400);
        QTest::newRow("blank and no seconds") << "2024-05-17 06:30" << false << qint64(1715923800);
    }
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(bool, utc);
        QFETCH(qint64, utcSeconds);
        json::Json j = parse(kCatch);
        // Replaces the date in this row's own copy, leaving the rest of the catch valid, so only
        // the date text can decide the result.
        j["date"] = text.toStdString();
        const CatchPtr c = Catch::fromJson(j);
        QCOMPARE(c->date.isUtc(), utc);
        QCOMPARE(c->date.secondsSinceEpochTruncated(), utcSeconds);
        // Compares the times and not the texts, since a short form such as "2024-05-17 06:30" need
        // not be written back as it came.
        const CatchPtr again = Catch::fromJson(c->toJson());
        QVERIFY(again->date == c->date);
    }
};

// The records need no window, so the tests run on a QCoreApplication and without a display. The
// moc include after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestJournalRecords)
#include "test_journal_records.moc"
