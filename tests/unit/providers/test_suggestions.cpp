// The catch form's suggestion lists.

#include "constants/catch_options.h"
#include "domain/species_statistics.h"
#include "support/journal_builders.h"

#include <QtTest>

using namespace tarnwick;

// Checks how the texts of one chosen catch field are merged with a built-in list into sorted
// suggestions without repeats. The table-driven test always reads the method field and varies the
// catches and built-ins, while a second test picks other fields through member pointers.
Q_DECLARE_METATYPE(QList<tarnwick::CatchPtr>)

class TestSuggestions : public QObject {
    Q_OBJECT

private slots:
    void buildSuggestions_data() {
        QTest::addColumn<QList<CatchPtr>>("catches");
        QTest::addColumn<QStringList>("builtIn");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no catches: the built-in rigs, sorted")
            << QList<CatchPtr>{} << builtInRigs
            << QStringList{"Carolina rig", "Drop shot", "Hair rig", "Ledger", "Paternoster", "Waggler"};
        QTest::newRow("built-ins come out sorted")
            << QList<CatchPtr>{} << QStringList{"Worm", "Bread", "Boilie"} << QStringList{"Boilie", "Bread", "Worm"};
        // Sorting goes by character code, so Zig comes before feeder. Feeder and feeder differ in
        // case and are both kept.
        QTest::newRow("small letters after every capital")
            << QList<CatchPtr>{catchRecord("1").method("feeder"), catchRecord("2").method("Zig")} << QStringList{"Float", "Feeder"}
            << QStringList{"Feeder", "Float", "Zig", "feeder"};
        // Float is already built in, catch 2 has no method, catch 3 has an empty one, and the two
        // Trolling catches give one entry.
        QTest::newRow("duplicates, none and empty dropped")
            << QList<CatchPtr>{catchRecord("1").method("Float"), catchRecord("2"), catchRecord("3").method(""),
                               catchRecord("4").method("Trolling"), catchRecord("5").method("Trolling")}
            << QStringList{"Float"} << QStringList{"Float", "Trolling"};
    }

    void buildSuggestions() {
        QFETCH(QList<CatchPtr>, catches);
        QFETCH(QStringList, builtIn);
        QFETCH(QStringList, expected);
        QCOMPARE(tarnwick::buildSuggestions(catches, &Catch::method, builtIn), expected);
    }

    // The field chosen is the one read.
    void fieldIsRespected() {
        // Each field holds its own letter and the built-ins are empty, so reading the wrong field
        // gives a visibly wrong result.
        const QList<CatchPtr> catches{catchRecord("1").method("M").bait("B").rig("R").species("S")};
        QCOMPARE(tarnwick::buildSuggestions(catches, &Catch::bait, {}), QStringList{"B"});
        QCOMPARE(tarnwick::buildSuggestions(catches, &Catch::rig, {}), QStringList{"R"});
        QCOMPARE(tarnwick::buildSuggestions(catches, &Catch::species, {}), QStringList{"S"});
    }
};

QTEST_GUILESS_MAIN(TestSuggestions)
#include "test_suggestions.moc"
