/*
 * Checks a table description from two sides: the exact SQL text generated from it, and the verdict
 * checkIntegrity gives on a set of column values before a write. The tests share one constant
 * schema whose five columns each carry a different mix of rules. No database is opened, so the
 * expected SQL is compared as plain text, and a change in spacing or quoting is enough to fail a
 * test.
 */
#include "core/sql/sql_table_schema.h"

#include <QtTest>

using namespace tarnwick;

namespace {

// After the type come the nullable flag, the default, the CHECK expression and a check run on the
// value in C++. Default and CHECK are SQL fragments copied into the statement as written, so '[]'
// has to bring its own quotes.
const SqlTableSchema kPlaces{
    QStringLiteral("places"),
    {
        {QStringLiteral("id"), QStringLiteral("id"), SqlType::Text},
        {QStringLiteral("country"), QStringLiteral("country"), SqlType::Text, false, std::nullopt, std::nullopt, sqlExactLengthCheck(2)},
        {QStringLiteral("weight_grams"), QStringLiteral("weightGrams"), SqlType::Real, true},
        {QStringLiteral("tags_json"), QStringLiteral("tagsJson"), SqlType::Text, false, QStringLiteral("'[]'")},
        {QStringLiteral("hidden"), QStringLiteral("hidden"), SqlType::Integer, false, QStringLiteral("0"), QStringLiteral("\"hidden\" IN (0, 1)")},
    },
    {QStringLiteral("id")},
};

} // namespace

// Lets QTest store the type in a data table column and fetch it back; it has to stand at global
// scope.
Q_DECLARE_METATYPE(SqlColumnValues)

class TestSqlTableSchema : public QObject {
    Q_OBJECT
private slots:
    // The length rule on country leaves no trace in the SQL; checkIntegrity enforces it.
    void createTableDeclaresEveryRule() {
        QCOMPARE(kPlaces.createTableSql(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS \"places\" (\"id\" TEXT NOT NULL, \"country\" TEXT NOT NULL, "
                                "\"weight_grams\" REAL NULL, \"tags_json\" TEXT NOT NULL DEFAULT '[]', "
                                "\"hidden\" INTEGER NOT NULL DEFAULT 0 CHECK (\"hidden\" IN (0, 1)), PRIMARY KEY (\"id\"));"));
    }

    // The key column is the conflict target and is left out of the SET list. Columns without a
    // supplied value, such as tags_json, appear nowhere in the statement.
    void upsertTargetsThePrimaryKey() {
        const SqlColumnValues values{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("country"), QStringLiteral("IE")}};
        QCOMPARE(kPlaces.upsertSql(values),
                 QStringLiteral("INSERT INTO \"places\" (\"id\", \"country\") VALUES (?, ?) ON CONFLICT(\"id\") "
                                "DO UPDATE SET \"country\" = excluded.\"country\""));
    }

    void integrity_data() {
        QTest::addColumn<SqlColumnValues>("values");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QStringList>("refused"); // "field: message"
        const SqlValue null;
        QTest::newRow("complete insert") << SqlColumnValues{{"id", "a"}, {"country", "IE"}} << true << QStringList{};
        // tags_json and hidden are absent too but not reported, because their defaults fill them
        // in.
        QTest::newRow("missing required, in column order")
            << SqlColumnValues{{"weight_grams", 2.0}} << true
            << QStringList{"id: is required but missing", "country: is required but missing"};
        QTest::newRow("an update may leave columns out") << SqlColumnValues{{"weight_grams", 2.0}} << false << QStringList{};
        // A default only helps when the column is left out; an explicit null is still refused. The
        // message names the field, tagsJson, not the column tags_json.
        QTest::newRow("null in a NOT NULL column with a default")
            << SqlColumnValues{{"id", "a"}, {"country", "IE"}, {"tags_json", null}} << true << QStringList{"tagsJson: must not be null"};
        QTest::newRow("null in a nullable column") << SqlColumnValues{{"id", "a"}, {"country", "IE"}, {"weight_grams", null}} << true << QStringList{};
        QTest::newRow("too short") << SqlColumnValues{{"id", "a"}, {"country", "I"}} << true << QStringList{"country: Must at least be 2 characters long."};
        QTest::newRow("too long, also on update") << SqlColumnValues{{"country", "IRL"}} << false << QStringList{"country: Must at most be 2 characters long."};
        // The fish is a surrogate pair in UTF-16, so it counts as length 2 and passes.
        QTest::newRow("two code units, one character") << SqlColumnValues{{"id", "a"}, {"country", "🐟"}} << true << QStringList{};
    }
    void integrity() {
        QFETCH(SqlColumnValues, values);
        QFETCH(bool, inserting);
        QFETCH(QStringList, refused);
        QStringList got;
        try {
            // When nothing is thrown, got stays empty and matches the rows that expect no refusal.
            kPlaces.checkIntegrity(values, inserting);
        } catch (const SqlInvalidDataError& e) {
            QCOMPARE(e.table(), QStringLiteral("places"));
            for (const auto& p : e.problems())
                got << p.field + QStringLiteral(": ") + p.message;
            QVERIFY(e.text().contains(got.first()));
        }
        QCOMPARE(got, refused);
    }

    void unknownColumnIsAProgrammingError() {
        QVERIFY_THROWS_EXCEPTION(SqlError, kPlaces.checkIntegrity({{QStringLiteral("nope"), 1}}, true));
    }
};

QTEST_GUILESS_MAIN(TestSqlTableSchema)
#include "test_sql_table_schema.moc"
