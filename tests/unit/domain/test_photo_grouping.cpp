/*
 * Checks how imported photos are split into groups by time and place. Each data row lists photos
 * with small offsets from one base time and position, and the groups expected from them as a short
 * string. The single test function groups the list, turns the result into the same notation with
 * shape and compares the two. It then confirms that no photo was lost and that the input list is
 * unchanged.
 */
#include "domain/photo_grouping.h"

#include <GeographicLib/Geodesic.hpp>

#include <QtTest>

using namespace tarnwick;

// Lets QVariant hold an entry, and with it a QList of entries, as the "photos" data column needs.
// The macro must stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(tarnwick::PhotoImportEntry)

namespace {

const GeoPoint kHere{53.4, -7.9};

GeoPoint moved(double metres) {
    GeoPoint to;
    GeographicLib::Geodesic::WGS84().Direct(kHere.latitude, kHere.longitude, 90.0, metres, to.latitude, to.longitude);
    return to;
}

// A photo named `name` taken `seconds` (plus microseconds) after 10:00 at `metres` east of here.
PhotoImportEntry dated(const QString& name, qint64 us, double metres = 0.0) {
    const DateTime at = DateTime::local(2024, 5, 17, 10).addMicroseconds(us);
    return PhotoImportEntry{name, ExifData{moved(metres), at}, std::nullopt};
}

PhotoImportEntry undated(const QString& name, bool withPosition) {
    // The entry's own date is 09:00, an hour before the dated photos. Sorting by it would put
    // these entries first, yet the rows expect them last.
    PhotoImportEntry e{name, std::nullopt, DateTime::local(2024, 5, 17, 9)};
    if (withPosition)
        e.exif = ExifData{kHere, std::nullopt};
    return e;
}

// Microseconds in a second, the unit dated takes: 120 * S + 1 is one microsecond past two minutes.
constexpr qint64 S = 1000000;

// Groups as "a b|c" for comparison.
QString shape(const QList<QList<PhotoImportEntry>>& groups) {
    QStringList parts;
    for (const auto& group : groups) {
        QStringList names;
        for (const auto& e : group)
            names << e.path;
        parts << names.join(' ');
    }
    return parts.join('|');
}

} // namespace

class TestPhotoGrouping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grouping_data() {
        QTest::addColumn<QList<PhotoImportEntry>>("photos");
        QTest::addColumn<QString>("groups");
        QTest::newRow("empty") << QList<PhotoImportEntry>{} << "";
        QTest::newRow("one") << QList<PhotoImportEntry>{dated("a", 0)} << "a";
        // c is only 60 s after b but 150 s after a, the photo that opened the group, so it starts
        // a new one.
        QTest::newRow("anchor is the first photo")
            << QList<PhotoImportEntry>{dated("a", 0), dated("b", 90 * S), dated("c", 150 * S)} << "a b|c";
        QTest::newRow("exactly 120 s stays") << QList<PhotoImportEntry>{dated("a", 0), dated("b", 120 * S)} << "a b";
        QTest::newRow("120.000001 s splits") << QList<PhotoImportEntry>{dated("a", 0), dated("b", 120 * S + 1)} << "a|b";
        QTest::newRow("300 m apart stays") << QList<PhotoImportEntry>{dated("a", 0), dated("b", 10 * S, 300)} << "a b";
        QTest::newRow("600 m apart splits") << QList<PhotoImportEntry>{dated("a", 0), dated("b", 10 * S, 600)} << "a|b";
        // c is 400 m from b, which would be close enough, but 800 m from a.
        QTest::newRow("distance from the anchor, not the previous")
            << QList<PhotoImportEntry>{dated("a", 0), dated("b", 10 * S, 400), dated("c", 20 * S, 800)} << "a b|c";
        QTest::newRow("reverse order")
            << QList<PhotoImportEntry>{dated("c", 150 * S), dated("b", 90 * S), dated("a", 0)} << "a b|c";
        QTest::newRow("undated after dated, in input order")
            << QList<PhotoImportEntry>{undated("u1", true), dated("b", 60 * S), undated("u2", false), dated("a", 0)}
            << "a b|u1|u2";
        // b opens a group at 200 s. c follows 110 s later and stays; d comes 130 s after b and
        // splits off, though only 20 s after c.
        QTest::newRow("new group gets its own anchor")
            << QList<PhotoImportEntry>{dated("a", 0), dated("b", 200 * S), dated("c", 310 * S), dated("d", 330 * S)}
            << "a|b c|d";
    }
    void grouping() {
        QFETCH(QList<PhotoImportEntry>, photos);
        QFETCH(QString, groups);
        // A copy taken before the call, so that sorting done on the caller's list would show up in
        // the path comparison below.
        const QList<PhotoImportEntry> before = photos;
        const auto result = groupPhotosByProximity(photos);
        QCOMPARE(shape(result), groups);
        qsizetype total = 0;
        for (const auto& g : result) {
            QVERIFY(!g.isEmpty());
            total += g.size();
        }
        QCOMPARE(total, photos.size());
        QCOMPARE(photos.size(), before.size());
        for (qsizetype i = 0; i < photos.size(); ++i)
            QCOMPARE(photos[i].path, before[i].path);
    }
};

QTEST_GUILESS_MAIN(TestPhotoGrouping)
#include "test_photo_grouping.moc"
