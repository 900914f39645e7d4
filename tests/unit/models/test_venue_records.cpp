/*
 * Checks how venues and points of interest are read from JSON and written back, and how the small
 * enumerations give their texts and are found by name. Qt Test runs a function once for each row
 * that its `_data` partner adds. The reading tests start from one small valid record and lay a
 * row's extra members over it, so a wrong result points to those members. Written records are
 * compared by their list of keys, order included. Each test builds its own values, so the tests
 * may run in any sequence.
 */
#include "exceptions/exceptions.h"
#include "models/unit_system.h"
#include "models/venue_catch_sort.h"
#include "models/wind_direction.h"
#include "venues/models/venue.h"
#include "venues/models/venue_package.h"

#include <QtTest>

using namespace tarnwick;

namespace {

// Returns the keys in iteration order. The expected lists below are not alphabetical, so the
// comparisons also rely on `json::Json` keeping the order in which keys were inserted.
QStringList keysOf(const json::Json& object) {
    QStringList keys;
    for (const auto& item : object.items())
        keys.append(QString::fromStdString(item.key()));
    return keys;
}

// The smallest record the tests read successfully: no id, region, country, visibility or ranking.
// Every call parses afresh, so a test may change its result without touching another's.
json::Json legacyVenue() {
    return json::parse(QByteArray(R"({"name":"Lough Ree","type":"lake","latitude":53.5,"longitude":-7.98,"fishSpecies":["Pike","Perch"]})"));
}

// Fields not named here keep the defaults of `Venue`. Designated initialisers must follow the
// order in which the members are declared, so reordering those members breaks this function.
Venue plainVenue() {
    return Venue{.id = "v1", .name = "Lough Ree", .type = VenueType::river, .region = "Westmeath", .country = "IE",
                 .latitude = 53.5, .longitude = -7.98, .description = "", .fishSpecies = {"Pike"}};
}

} // namespace

class TestVenueRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void legacyRegionAndCountry_data() {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("country");
        // With no source for either field, the region ends up empty while the country becomes
        // "IE".
        QTest::newRow("neither") << "" << "" << "IE";
        QTest::newRow("county and countryCode") << R"("county":"Roscommon","countryCode":"GB")" << "Roscommon" << "GB";
        // All four keys are present and disagree: `region` beats `county`, and `country` beats
        // `countryCode`.
        QTest::newRow("region wins") << R"("region":"Westmeath","county":"Roscommon","country":"IE","countryCode":"GB")"
                                     << "Westmeath" << "IE";
        // A null `region` counts as absent, so the county is used: the result is "Longford", not
        // an empty text.
        QTest::newRow("null region falls back") << R"("region":null,"county":"Longford")" << "Longford" << "IE";
    }
    void legacyRegionAndCountry() {
        QFETCH(QString, extra);
        QFETCH(QString, region);
        QFETCH(QString, country);
        json::Json j = legacyVenue();
        // A row holds bare members, so braces are added before parsing. `update` then replaces
        // keys the record already has and adds the others.
        if (!extra.isEmpty())
            j.update(json::parse(QStringLiteral("{") + extra + QStringLiteral("}")));
        const Venue v = Venue::fromJson(j);
        QCOMPARE(v.region, region);
        QCOMPARE(v.country, country);
    }

    void legacyDefaults() {
        const Venue a = Venue::fromJson(legacyVenue());
        const Venue b = Venue::fromJson(legacyVenue());
        // `fromString` gives a null UUID for text it cannot parse, so this shows the generated id
        // is well formed.
        QVERIFY(!QUuid::fromString(a.id).isNull());
        QCOMPARE(QUuid::fromString(a.id).version(), QUuid::Random);
        QVERIFY(a.id != b.id); // a fresh UUID on every read
        QCOMPARE(a.visibility, VenueVisibility::personal);
        QCOMPARE(a.description, QString());
        QCOMPARE(a.ranking, 0);
        QVERIFY(!a.hidden);
        QVERIFY(!a.isDownloaded);
        // A missing boundary stays unset, whereas missing image paths give an empty list.
        QVERIFY(!a.boundaryPoints);
        QVERIFY(a.imagePaths.isEmpty());
        QVERIFY(!a.publishedAt);
    }

    void legacyValues_data() {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("ranking");
        // -1 stands for an unset boundary, which keeps it apart from a list with no points (0).
        QTest::addColumn<int>("boundarySize");
        QTest::newRow("ranking 7.9") << R"("ranking":7.9)" << 7 << -1;
        // Fractions are cut towards zero: -7.9 gives -7, where rounding down would give -8.
        QTest::newRow("ranking -7.9") << R"("ranking":-7.9)" << -7 << -1;
        // 1e30 does not fit an int and is clamped to the largest one; a plain cast of such a value
        // is undefined behaviour in C++.
        QTest::newRow("ranking huge") << R"("ranking":1e30)" << std::numeric_limits<int>::max() << -1;
        QTest::newRow("boundary of three") << R"("boundaryPoints":[[53.4,-8.0],[53.6,-8.0],[53.6,-7.9]])" << 0 << 3;
        QTest::newRow("boundary null") << R"("boundaryPoints":null)" << 0 << -1;
        // A third number in a point is ignored: [53.4,-8.0,12] is read as latitude 53.4 and
        // longitude -8.0.
        QTest::newRow("boundary with altitude") << R"("boundaryPoints":[[53.4,-8.0,12]])" << 0 << 1;
    }
    void legacyValues() {
        QFETCH(QString, extra);
        QFETCH(int, ranking);
        QFETCH(int, boundarySize);
        json::Json j = legacyVenue();
        j.update(json::parse(QStringLiteral("{") + extra + QStringLiteral("}")));
        const Venue v = Venue::fromJson(j);
        QCOMPARE(v.ranking, ranking);
        QCOMPARE(v.boundaryPoints ? int(v.boundaryPoints->size()) : -1, boundarySize);
        // Every row with a boundary starts at the same point, so its two values also prove that
        // latitude comes before longitude.
        if (boundarySize > 0) {
            QCOMPARE(v.boundaryPoints->first().latitude, 53.4);
            QCOMPARE(v.boundaryPoints->first().longitude, -8.0);
        }
    }

    // Each row spoils one member of a record that is otherwise valid. Names are matched with their
    // exact case: "lake" is read, "Lake" is refused.
    void legacyRefused_data() {
        QTest::addColumn<QString>("extra");
        QTest::newRow("type Lake") << R"("type":"Lake")";
        QTest::newRow("type unknown") << R"("type":"pond")";
        QTest::newRow("name null") << R"("name":null)";
        // `update` stores the null over the list instead of removing the key, so the reader meets
        // a null value here.
        QTest::newRow("fishSpecies missing") << R"("fishSpecies":null)";
        QTest::newRow("visibility Shared") << R"("visibility":"Shared")";
        QTest::newRow("publishedAt not a date") << R"("publishedAt":"yesterday")";
        // The version must be written as an integer: 2.0 is refused although it is whole, unlike
        // the ranking, which accepts 7.9.
        QTest::newRow("publishedVersion 2.0") << R"("publishedVersion":2.0)";
        QTest::newRow("hidden as text") << R"("hidden":"true")";
        QTest::newRow("boundary point of text") << R"("boundaryPoints":[["53.4","-8.0"]])";
        QTest::newRow("boundary point of one number") << R"("boundaryPoints":[[53.4]])";
        QTest::newRow("imagePaths not text") << R"("imagePaths":[1])";
    }
    void legacyRefused() {
        QFETCH(QString, extra);
        json::Json j = legacyVenue();
        j.update(json::parse(QStringLiteral("{") + extra + QStringLiteral("}")));
        QVERIFY_THROWS_EXCEPTION(FormatError, Venue::fromJson(j));
    }

    void toJsonWritesOptionalKeysOnlyWhenSet() {
        const Venue plain = plainVenue();
        // Unset, false and empty optional fields leave no key, but `description`, `visibility` and
        // `ranking` are written even at "", personal and 0.
        QCOMPARE(keysOf(plain.toJson()), (QStringList{"id", "name", "type", "region", "country", "latitude", "longitude",
                                                      "description", "fishSpecies", "visibility", "ranking"}));
        Venue full = plain;
        full.boundaryPoints = QList<GeoPoint>{{53.4, -8.0}, {53.6, -8.0}, {53.6, -7.9}};
        full.hidden = true;
        full.visibility = VenueVisibility::shared;
        full.publishedBy = "Inland Fisheries";
        full.publishedAt = DateTime::utc(2024, 3, 1, 12);
        full.publishedVersion = 4;
        full.isDownloaded = true;
        full.imagePaths = {"a.jpg"};
        full.ranking = 12;
        const json::Json out = full.toJson();
        // Optional keys appear at fixed places among the others, not at the end: `boundaryPoints`
        // follows `fishSpecies`, and `ranking` stays last.
        QCOMPARE(keysOf(out), (QStringList{"id", "name", "type", "region", "country", "latitude", "longitude", "description",
                                           "fishSpecies", "boundaryPoints", "hidden", "visibility", "publishedBy",
                                           "publishedAt", "publishedVersion", "isDownloaded", "imagePaths", "ranking"}));
        QCOMPARE(QString::fromStdString(out["type"].get<std::string>()), QStringLiteral("river"));
        QCOMPARE(QString::fromStdString(out["visibility"].get<std::string>()), QStringLiteral("shared"));
        QCOMPARE(QString::fromStdString(out["publishedAt"].get<std::string>()), QStringLiteral("2024-03-01T12:00:00.000Z"));
        // A point is written as a two-number array with the latitude first, the same form the
        // reader takes.
        QVERIFY(out["boundaryPoints"][1] == json::Json::array({53.6, -8.0}));

        // The written record goes back through the same reader as the legacy ones. The id must
        // survive this time, since a new one is made only when none is stored.
        const Venue back = Venue::fromJson(out);
        QCOMPARE(back.id, full.id);
        QCOMPARE(back.type, VenueType::river);
        QCOMPARE(back.boundaryPoints->size(), 3);
        QVERIFY(back.hidden && back.isDownloaded);
        QCOMPARE(back.publishedVersion, std::optional<qint64>(4));
        QVERIFY(*back.publishedAt == *full.publishedAt);
        QCOMPARE(back.ranking, 12);
    }

    void copyWithKeepsTheRest() {
        Venue v = plainVenue();
        v.visibility = VenueVisibility::shared;
        v.imagePaths = {"a.jpg"};
        v.isDownloaded = true;
        // Only the first argument, `hidden`, is given; the omitted ones keep the values of `v`,
        // which itself stays unchanged.
        const Venue hidden = v.copyWith(true);
        QCOMPARE(hidden.id, v.id);
        QVERIFY(hidden.hidden);
        QVERIFY(!v.hidden);
        QCOMPARE(hidden.visibility, VenueVisibility::shared);
        QCOMPARE(hidden.imagePaths, QStringList{"a.jpg"});
        QVERIFY(hidden.isDownloaded);
        // `nullopt` means "keep", while an empty list and false are real values: they clear the
        // paths and the download flag.
        const Venue changed = v.copyWith(std::nullopt, QStringList{}, false, VenueVisibility::personal);
        QVERIFY(changed.imagePaths.isEmpty());
        QVERIFY(!changed.isDownloaded);
        QCOMPARE(changed.visibility, VenueVisibility::personal);
        QCOMPARE(changed.name, v.name);
    }

    void venueTypePresentation_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<uint>("color");
        QTest::addColumn<bool>("area");
        QTest::newRow("lake") << int(VenueType::lake) << "lake" << "Lake" << "water" << 0xFFFF5722u << true;
        QTest::newRow("river") << int(VenueType::river) << "river" << "River" << "waves" << 0xFF9C27B0u << false;
        QTest::newRow("reservoir") << int(VenueType::reservoir) << "reservoir" << "Reservoir" << "water_drop" << 0xFF3F51B5u << true;
        QTest::newRow("canal") << int(VenueType::canal) << "canal" << "Canal" << "straighten" << 0xFF795548u << false;
        QTest::newRow("estuary") << int(VenueType::estuary) << "estuary" << "Estuary" << "sailing" << 0xFFF44336u << true;
    }
    void venueTypePresentation() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(uint, color);
        QFETCH(bool, area);
        const auto t = VenueType(type);
        QCOMPARE(valueName(t), name);
        QCOMPARE(textForm(t), QStringLiteral("VenueType.") + name);
        // The plain name must lead back to the same value; the prefixed `textForm` is a separate
        // text.
        QCOMPARE(venueTypeByName(name), std::optional<VenueType>(t));
        QCOMPARE(VenueTypeExtension::label(t), label);
        QCOMPARE(VenueTypeExtension::icon(t), icon);
        // `rgba()` includes the alpha byte, as 0xAARRGGBB: 0xFFFF5722 is alpha FF, red FF, green
        // 57, blue 22.
        QCOMPARE(VenueTypeExtension::color(t).rgba(), QRgb(color));
        // The test is on the type alone: a river with a closed boundary is still a line.
        Venue v = plainVenue();
        v.type = t;
        v.boundaryPoints = QList<GeoPoint>{{0, 0}, {0, 1}, {1, 1}, {0, 0}};
        QCOMPARE(v.isAreaType(), area);
    }

    void enumerationTexts() {
        QCOMPARE(textForm(VenueVisibility::personal), QStringLiteral("VenueVisibility.personal"));
        QCOMPARE(venueVisibilityByName("shared"), std::optional<VenueVisibility>(VenueVisibility::shared));
        // An unknown name, here one differing only in case, gives an empty optional and no
        // exception.
        QVERIFY(!venueVisibilityByName("Personal"));
        QCOMPARE(textForm(UnitSystem::imperial), QStringLiteral("UnitSystem.imperial"));
        QCOMPARE(unitSystemByName("metric"), std::optional<UnitSystem>(UnitSystem::metric));
        QVERIFY(!unitSystemByName("Metric"));
        QCOMPARE(textForm(VenueCatchSort::mostRecent), QStringLiteral("VenueCatchSort.mostRecent"));
        QCOMPARE(venueCatchSortByName("heaviest"), std::optional<VenueCatchSort>(VenueCatchSort::heaviest));
        QCOMPARE(WindDirection(WindDirection::sw).textForm(), QStringLiteral("WindDirection.sw"));
        QStringList labels;
        QList<double> degrees;
        // The values run clockwise from north in steps of 45 degrees, so SW at index 5 has 5 × 45
        // = 225.
        for (const WindDirection& d : WindDirection::values()) {
            labels << d.label();
            degrees << d.degrees();
        }
        QCOMPARE(labels, (QStringList{"N", "NE", "E", "SE", "S", "SW", "W", "NW"}));
        QCOMPARE(degrees, (QList<double>{0, 45, 90, 135, 180, 225, 270, 315}));
    }

    void poiDataAndPackage() {
        const PoiData p = PoiData::fromJson(json::parse(QByteArray(R"({"type":"parking","tags":["parking"],"latitude":53,"longitude":-8})")));
        QVERIFY(!p.label);
        QCOMPARE(keysOf(p.toJson()), (QStringList{"type", "tags", "latitude", "longitude"}));
        PoiData labelled = p;
        labelled.label = "North car park";
        QCOMPARE(keysOf(labelled.toJson()), (QStringList{"type", "label", "tags", "latitude", "longitude"}));
        // Unlike the label, the tags are required: leaving them out is refused.
        QVERIFY_THROWS_EXCEPTION(FormatError, PoiData::fromJson(json::parse(QByteArray(R"({"type":"parking","latitude":53,"longitude":-8})"))));
        // A number given as text is not converted: "53" is refused where 53 was read above.
        QVERIFY_THROWS_EXCEPTION(FormatError, PoiData::fromJson(json::parse(QByteArray(R"({"type":"parking","tags":[],"latitude":"53","longitude":-8})"))));

        const VenuePackage package{plainVenue(), {p, labelled}};
        const json::Json out = package.toJson();
        QCOMPARE(keysOf(out), (QStringList{"venue", "pois"}));
        QCOMPARE(out["pois"].size(), size_t(2));
        QCOMPARE(QString::fromStdString(out["venue"]["name"].get<std::string>()), QStringLiteral("Lough Ree"));
    }
};

// Runs the tests on a `QCoreApplication`, so no display is needed. The moc file is included below
// because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(TestVenueRecords)
#include "test_venue_records.moc"
