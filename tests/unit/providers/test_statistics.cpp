// Per-species figures: catches by species, personal bests, species statistics, most frequent value.

#include "domain/species_statistics.h"
#include "support/journal_builders.h"

#include <QtTest>

using namespace tarnwick;

// Checks the functions that turn a list of catches into per-species groups, personal bests,
// statistics and a most frequent value. Each test is a pair of slots: the one ending in _data
// fills a table of named rows, and Qt Test runs its partner once per row, which fetches the
// columns by name. Results with several parts are flattened to strings, so a single list
// comparison checks content and order together. The metatype declarations here let these types be
// used as table columns.
Q_DECLARE_METATYPE(QList<tarnwick::CatchPtr>)
Q_DECLARE_METATYPE(QList<std::optional<QString>>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// All days fall in May 2024 at noon unless an hour is given, so in a row the day number alone
// decides which catch is newer.
DateTime day(int d, int h = 12) { return DateTime::local(2024, 5, d, h); }

// A null catch prints as a dash, which lets a row say that a species has no heaviest or no longest
// catch.
QString idOf(const CatchPtr& c) { return c ? c->id : QStringLiteral("-"); }
// Only a missing value becomes a dash; an empty text stays empty, so the two remain distinct in a
// result.
QString text(const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); }

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    void groupCatchesBySpecies_data() {
        QTest::addColumn<QList<CatchPtr>>("catches");
        QTest::addColumn<QStringList>("expected"); // "species:ids newest first"
        QTest::newRow("no catches") << QList<CatchPtr>{} << QStringList{};
        // Pike leads because p1 is first in the list, although Roach has a newer catch than any
        // Pike. Within Pike, days 1, 3 and 2 come out as p2, p3, p1. Catch x has no species and is
        // dropped even though day 9 is the newest, while the empty species of e1 forms a group of
        // its own.
        QTest::newRow("species by first catch, each newest first, none left out, empty kept")
            << QList<CatchPtr>{catchRecord("p1").species("Pike").on(day(1)), catchRecord("x").on(day(9)),
                               catchRecord("r1").species("Roach").on(day(5)), catchRecord("p2").species("Pike").on(day(3)),
                               catchRecord("e1").species("").on(day(2)), catchRecord("p3").species("Pike").on(day(2))}
            << QStringList{"Pike:p2,p3,p1", "Roach:r1", ":e1"};
    }

    void groupCatchesBySpecies() {
        QFETCH(QList<CatchPtr>, catches);
        QFETCH(QStringList, expected);
        QStringList actual;
        const CatchesBySpecies groups = tarnwick::groupCatchesBySpecies(catches);
        // The entries are walked in the order the result holds them, so a wrong order of species
        // fails as surely as a wrong member.
        for (const auto& [species, list] : groups.entries()) {
            QStringList ids;
            for (const CatchPtr& c : list) ids.append(c->id);
            actual.append(species + QLatin1Char(':') + ids.join(QLatin1Char(',')));
        }
        QCOMPARE(actual, expected);
    }

    void computePersonalBests_data() {
        QTest::addColumn<QList<CatchPtr>>("catches");
        QTest::addColumn<QStringList>("expected"); // "species:heaviest/longest"
        QTest::newRow("no catches") << QList<CatchPtr>{} << QStringList{};
        QTest::newRow("equal weight keeps the earlier")
            << QList<CatchPtr>{catchRecord("a").species("Pike").weight(2000), catchRecord("b").species("Pike").weight(2000)}
            << QStringList{"Pike:a/-"};
        // The half unit matters: cut down to whole numbers, 2000.5 would tie with 2000 and a would
        // stay the best.
        QTest::newRow("strictly heavier replaces")
            << QList<CatchPtr>{catchRecord("a").species("Pike").weight(2000), catchRecord("b").species("Pike").weight(2000),
                               catchRecord("c").species("Pike").weight(2000.5)}
            << QStringList{"Pike:c/-"};
        // One species can have two holders: a wins on weight with 3000 and b on length with 800.
        QTest::newRow("weight and length independent")
            << QList<CatchPtr>{catchRecord("a").species("Pike").weight(3000).length(700),
                               catchRecord("b").species("Pike").weight(2500).length(800)}
            << QStringList{"Pike:a/b"};
        QTest::newRow("species without weight or length is listed with both none")
            << QList<CatchPtr>{catchRecord("a").species("Rudd")} << QStringList{"Rudd:-/-"};
        // Pike is met before Bream, through p, but is first weighed at p2, after b, so Bream leads
        // although 4000 is more than 1500. Tench has only a length and follows them; Rudd was met
        // first of all but has neither figure and comes last. Catch x has no species and gets no
        // entry.
        QTest::newRow("order: weighed, then measured only, then the rest; no species left out")
            << QList<CatchPtr>{catchRecord("r").species("Rudd"), catchRecord("x"),
                               catchRecord("t").species("Tench").length(400), catchRecord("p").species("Pike").length(900),
                               catchRecord("b").species("Bream").weight(1500), catchRecord("p2").species("Pike").weight(4000)}
            << QStringList{"Bream:b/-", "Pike:p2/p", "Tench:-/t", "Rudd:-/-"};
        // Past a handful of species the look-up changes hands: every species is still found again.
        QList<CatchPtr> many;
        QStringList manyExpected;
        for (int i = 0; i < 20; ++i) many << catchRecord(QStringLiteral("w%1").arg(i)).species(QStringLiteral("S%1").arg(i)).weight(100);
        // S3 and S16 get a heavier catch and must keep their places in the list. For S19 the
        // weight of 50 loses to 100, but 300 is its first length, so the expected entry is
        // S19:w19/late19.
        many << catchRecord("late3").species("S3").weight(500) << catchRecord("late16").species("S16").weight(500)
             << catchRecord("late19").species("S19").weight(50).length(300);
        for (int i = 0; i < 20; ++i)
            manyExpected << QStringLiteral("S%1:%2/%3").arg(i).arg(i == 3 ? "late3" : i == 16 ? "late16" : QStringLiteral("w%1").arg(i),
                                                            i == 19 ? "late19" : "-");
        QTest::newRow("twenty species") << many << manyExpected;
        // Presence decides, not size: a test for a weight above zero would wrongly give Perch:-/-.
        QTest::newRow("a zero weight is a weight")
            << QList<CatchPtr>{catchRecord("z").species("Perch").weight(0)} << QStringList{"Perch:z/-"};
    }

    void computePersonalBests() {
        QFETCH(QList<CatchPtr>, catches);
        QFETCH(QStringList, expected);
        QStringList actual;
        const PersonalBests bests = tarnwick::computePersonalBests(catches);
        for (const auto& [species, best] : bests.entries())
            actual.append(species + QLatin1Char(':') + idOf(best.heaviest) + QLatin1Char('/') + idOf(best.longest));
        QCOMPARE(actual, expected);
    }

    void isCatchPb_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("expected");
        QTest::newRow("heaviest") << "heavy" << true;
        QTest::newRow("longest") << "long" << true;
        QTest::newRow("beaten") << "small" << false;
        // At 9000 this is the heaviest catch of the set, but without a species it competes for no
        // best.
        QTest::newRow("no species") << "loose" << false;
        QTest::newRow("case matters") << "HEAVY" << false;
        QTest::newRow("unknown") << "nope" << false;
    }

    void isCatchPb() {
        QFETCH(QString, id);
        QFETCH(bool, expected);
        // The rows share these four catches. The catch heavy has only a weight and long only a
        // length, so each proves that holding one of the two bests is enough; small has both
        // figures and loses both, 100 to 5000 and 10 to 1000.
        const PersonalBests bests = tarnwick::computePersonalBests(
            {catchRecord("small").species("Pike").weight(100).length(10), catchRecord("heavy").species("Pike").weight(5000),
             catchRecord("long").species("Pike").length(1000), catchRecord("loose").weight(9000)});
        QCOMPARE(tarnwick::isCatchPb(id, bests), expected);
        // With no bests at all the answer is no for every row, including the ids that were
        // accepted just above.
        QVERIFY(!tarnwick::isCatchPb(id, PersonalBests{}));
    }

    void computeSpeciesStats_data() {
        QTest::addColumn<QList<CatchPtr>>("catches");
        QTest::addColumn<QStringList>("expected"); // "species:count:heaviest:longest:method:bait"
        QTest::newRow("no catches") << QList<CatchPtr>{} << QStringList{};
        // Pike is met second but has two catches, so it leads; Rudd and Bream have one each and
        // keep the order they were met in. Lure comes from p1 and Worm from p2, since a catch
        // without a method or bait casts no vote. Catch x has no species, so its Float is counted
        // nowhere.
        QTest::newRow("most catches first, ties by first catch")
            << QList<CatchPtr>{catchRecord("r1").species("Rudd"), catchRecord("p1").species("Pike").weight(3000).method("Lure"),
                               catchRecord("b1").species("Bream"), catchRecord("p2").species("Pike").length(800).bait("Worm"),
                               catchRecord("x").method("Float")}
            << QStringList{"Pike:2:p1:p2:Lure:Worm", "Rudd:1:-:-:-:-", "Bream:1:-:-:-:-"};
        // Both methods end at two, but Feeder gets there first, at the third catch. Picking a
        // leader while still counting would give Feeder, so the tie has to be settled on the final
        // counts.
        QTest::newRow("top method tie goes to the first met")
            << QList<CatchPtr>{catchRecord("1").species("Carp").method("Float"), catchRecord("2").species("Carp").method("Feeder"),
                               catchRecord("3").species("Carp").method("Feeder"), catchRecord("4").species("Carp").method("Float")}
            << QStringList{"Carp:4:-:-:Float:-"};
    }

    void computeSpeciesStats() {
        QFETCH(QList<CatchPtr>, catches);
        QFETCH(QStringList, expected);
        QStringList actual;
        // The bests are a separate argument, so they are computed from the same list as the
        // counts; otherwise the ids in a row could not be matched to its catches.
        for (const SpeciesStats& s : tarnwick::computeSpeciesStats(catches, tarnwick::computePersonalBests(catches))) {
            actual.append(QStringList{s.species, QString::number(s.catchCount), idOf(s.heaviest), idOf(s.longest),
                                      text(s.topMethod), text(s.topBait)}
                              .join(QLatin1Char(':')));
        }
        QCOMPARE(actual, expected);
    }

    void mostFrequent_data() {
        QTest::addColumn<QList<std::optional<QString>>>("values");
        QTest::addColumn<std::optional<QString>>("expected");
        using V = std::optional<QString>;
        // With nothing to count the result is no value, not an empty text.
        QTest::newRow("nothing") << QList<V>{} << V{};
        QTest::newRow("only none") << QList<V>{V{}, V{}} << V{};
        QTest::newRow("tie to the first met") << QList<V>{"Float", "Feeder", "Feeder", "Float"} << V{"Float"};
        QTest::newRow("greatest count wins over first") << QList<V>{"Float", "Feeder", "Feeder"} << V{"Feeder"};
        QTest::newRow("case matters") << QList<V>{"float", "Float", "Float"} << V{"Float"};
        // The empty text occurs twice and beats Lure with one, so the result holds a value that
        // happens to be empty, which differs from none.
        QTest::newRow("empty text is a value") << QList<V>{"", V{}, "", "Lure"} << V{""};
        // Three missing values do not outvote a single Lure.
        QTest::newRow("none not counted") << QList<V>{V{}, V{}, V{}, "Lure"} << V{"Lure"};
    }

    void mostFrequent() {
        QFETCH(QList<std::optional<QString>>, values);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(tarnwick::_mostFrequent(values), expected);
    }
};

// The tests need an event loop but no window system, so a core application is enough. The moc
// output is included after the class because a Q_OBJECT class defined in a source file needs it
// there.
QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
