/*
 * Pins down how strict the JSON helpers are: which kinds of value each accessor takes, what
 * parsing refuses, how deep nesting may go and what writing produces. The accessor table runs
 * through readAs, which folds a value, an absence and a refusal into one string, so that a row can
 * state its outcome as plain text. The parsing tables hand raw bytes straight to parse, because
 * several of their cases are not valid text at all. A refusal means FormatError throughout.
 */
#include "core/json/json.h"
#include "exceptions/exceptions.h"

#include <QtTest>

namespace json = tarnwick::json;
using tarnwick::FormatError;

namespace {

// Reads key "v" of the object with the named accessor; "none", "error" or the value's text.
QString readAs(const json::Json& object, const QString& kind) {
    // Only FormatError becomes "error". Another exception type leaves the function and is not
    // mistaken for a refusal.
    try {
        if (kind == "string") {
            const auto v = json::optString(object, "v");
            // The prefix keeps an empty string, "text:", apart from an absent one, "none".
            return v ? "text:" + *v : "none";
        }
        if (kind == "number") {
            const auto v = json::optNumber(object, "v");
            // Seventeen significant digits tell any two doubles apart, so 53.3498 shows as
            // 53.349800000000002 and a loss of precision would be visible.
            return v ? "number:" + QString::number(*v, 'g', 17) : "none";
        }
        if (kind == "integer") {
            const auto v = json::optInteger(object, "v");
            return v ? "integer:" + QString::number(*v) : "none";
        }
        if (kind == "bool") {
            const auto v = json::optBool(object, "v");
            return v ? QString("bool:") + (*v ? "true" : "false") : "none";
        }
        if (kind == "list") {
            const auto v = json::optStringList(object, "v");
            // An empty list gives "list:", which differs from the "none" of a null or absent key.
            return v ? "list:" + v->join('|') : "none";
        }
    } catch (const FormatError&) {
        return "error";
    }
    // A misspelt kind in a row ends here with a text that no row expects, so the row fails instead
    // of passing unnoticed.
    return "unknown accessor";
}

} // namespace

// Qt Test runs each private slot as a test, but a slot ending in _data only fills the rows for the
// slot of the same name. Both names of a pair must change together, or the test loses its rows.
class TestJson : public QObject {
    Q_OBJECT
private slots:
    void strictAccessors_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");

        QTest::newRow("integer 3") << QByteArray(R"({"v": 3})") << "integer" << "integer:3";
        QTest::newRow("integer -7") << QByteArray(R"({"v": -7})") << "integer" << "integer:-7";
        // The way the number is written decides, not its value: 3.0 and 3e0 are whole, yet both
        // are refused as integers.
        QTest::newRow("integer 3.0 refused") << QByteArray(R"({"v": 3.0})") << "integer" << "error";
        QTest::newRow("integer 3e0 refused") << QByteArray(R"({"v": 3e0})") << "integer" << "error";
        QTest::newRow("integer 3.5 refused") << QByteArray(R"({"v": 3.5})") << "integer" << "error";
        QTest::newRow("integer as text refused") << QByteArray(R"({"v": "3"})") << "integer" << "error";
        QTest::newRow("integer largest") << QByteArray(R"({"v": 9223372036854775807})") << "integer" << "integer:9223372036854775807";
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. A plain
        // cast would turn it into -1, so the range has to be checked.
        QTest::newRow("integer beyond 64 bits refused") << QByteArray(R"({"v": 18446744073709551615})") << "integer" << "error";
        QTest::newRow("integer null") << QByteArray(R"({"v": null})") << "integer" << "none";
        QTest::newRow("integer absent") << QByteArray(R"({"w": 1})") << "integer" << "none";

        QTest::newRow("number from integer") << QByteArray(R"({"v": 1200})") << "number" << "number:1200";
        QTest::newRow("number fraction") << QByteArray(R"({"v": 53.3498})") << "number" << "number:53.349800000000002";
        // 10^23 fits no 64-bit integer, so it is read as the nearest double, which prints as
        // 9.9999999999999992e+22 with 17 digits.
        QTest::newRow("number huge integer") << QByteArray(R"({"v": 100000000000000000000000})") << "number" << "number:9.9999999999999992e+22";
        QTest::newRow("number as text refused") << QByteArray(R"({"v": "1.5"})") << "number" << "error";
        QTest::newRow("number bool refused") << QByteArray(R"({"v": true})") << "number" << "error";
        QTest::newRow("number null") << QByteArray(R"({"v": null})") << "number" << "none";

        QTest::newRow("text") << QByteArray(R"({"v": "Pike \u00e9"})") << "string" << QString::fromUtf8("text:Pike é");
        QTest::newRow("text empty") << QByteArray(R"({"v": ""})") << "string" << "text:";
        QTest::newRow("text number refused") << QByteArray(R"({"v": 1})") << "string" << "error";
        QTest::newRow("text list refused") << QByteArray(R"({"v": ["a"]})") << "string" << "error";
        QTest::newRow("text null") << QByteArray(R"({"v": null})") << "string" << "none";

        QTest::newRow("bool") << QByteArray(R"({"v": false})") << "bool" << "bool:false";
        QTest::newRow("bool from 1 refused") << QByteArray(R"({"v": 1})") << "bool" << "error";
        QTest::newRow("bool from text refused") << QByteArray(R"({"v": "true"})") << "bool" << "error";

        QTest::newRow("list") << QByteArray(R"({"v": ["a", "b"]})") << "list" << "list:a|b";
        QTest::newRow("list empty") << QByteArray(R"({"v": []})") << "list" << "list:";
        QTest::newRow("list element not text") << QByteArray(R"({"v": ["a", 1]})") << "list" << "error";
        // A null in place of the whole list counts as absent, but a null inside a list is an
        // element of the wrong kind and refuses the list.
        QTest::newRow("list element null") << QByteArray(R"({"v": ["a", null]})") << "list" << "error";
        QTest::newRow("list from text refused") << QByteArray(R"({"v": "a"})") << "list" << "error";
        QTest::newRow("list null") << QByteArray(R"({"v": null})") << "list" << "none";
    }
    void strictAccessors() {
        QFETCH(QByteArray, document);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // The argument is parsed before readAs enters its try block, so a document that does not
        // parse cannot pass for an accessor's "error".
        QCOMPARE(readAs(json::parse(document), kind), expected);
    }

    void requiredFieldsRefuseAbsentAndNull() {
        const auto object = json::parse(QByteArray(R"({"n": null, "s": "x", "i": 4, "d": 2.5, "b": true, "l": []})"));
        // A key holding null counts as missing, which is why the require calls below refuse "n"
        // just as they refuse "missing".
        QVERIFY(!json::has(object, "n"));
        QVERIFY(!json::has(object, "missing"));
        QVERIFY(json::has(object, "s"));
        QCOMPARE(json::requireString(object, "s"), QStringLiteral("x"));
        QCOMPARE(json::requireInteger(object, "i"), 4);
        QCOMPARE(json::requireNumber(object, "d"), 2.5);
        QCOMPARE(json::requireBool(object, "b"), true);
        // An empty list is a value and satisfies the requirement; only null or a missing key means
        // there is none.
        QCOMPARE(json::requireStringList(object, "l"), QStringList());
        QVERIFY_THROWS_EXCEPTION(FormatError, json::requireString(object, "n"));
        QVERIFY_THROWS_EXCEPTION(FormatError, json::requireString(object, "missing"));
        QVERIFY_THROWS_EXCEPTION(FormatError, json::requireNumber(object, "n"));
        // "d" is present but holds 2.5, so this refusal is about the kind of value and not about
        // absence.
        QVERIFY_THROWS_EXCEPTION(FormatError, json::requireInteger(object, "d"));
        QVERIFY_THROWS_EXCEPTION(FormatError, json::requireBool(object, "missing"));
        QVERIFY_THROWS_EXCEPTION(FormatError, json::requireStringList(object, "n"));
    }

    void accessorsNeedAnObject() {
        // Both texts here are valid JSON, so what is refused is a top-level value that is not an
        // object.
        QVERIFY_THROWS_EXCEPTION(FormatError, json::optString(json::parse(QByteArray("[1]")), "v"));
        QVERIFY_THROWS_EXCEPTION(FormatError, json::has(json::parse(QByteArray("null")), "v"));
    }

    void parseRefusesBadInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << QByteArray(R"({"v": )");
        QTest::newRow("trailing comma") << QByteArray(R"({"v": 1,})");
        // The byte 0xff occurs nowhere in valid UTF-8. An ordinary literal is used because a raw
        // string would keep the escape as four characters.
        QTest::newRow("invalid UTF-8 in a string") << QByteArray("{\"v\": \"\xff\"}");
        // The bytes c0 af spell "/" in two bytes, where UTF-8 allows only the single byte 2f.
        QTest::newRow("overlong UTF-8") << QByteArray("{\"v\": \"\xc0\xaf\"}");
        // The bytes ed a0 80 would encode U+D800, half of a surrogate pair, which UTF-8 forbids.
        QTest::newRow("lone surrogate half encoded") << QByteArray("{\"v\": \"\xed\xa0\x80\"}");
        QTest::newRow("empty") << QByteArray();
    }
    void parseRefusesBadInput() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(FormatError, json::parse(bytes));
    }

    // Nesting is bounded before anything is built: 60,000 levels in 120 KB once overflowed the stack.
    void nestingDepth_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // Wraps inner in the given number of levels: nested(2, '[', ']') gives "[[]]".
        const auto nested = [](int levels, char open, char close, const QByteArray& inner = {}) {
            return QByteArray(levels, open) + inner + QByteArray(levels, close);
        };
        QTest::newRow("60,000 arrays") << nested(60000, '[', ']') << false;
        // This text is also a syntax error, so the test checks the message to make sure that depth
        // was the reason for the refusal.
        QTest::newRow("60,000 arrays, unclosed") << QByteArray(60000, '[') << false;
        QByteArray objects;
        for (int i = 0; i < 60000; ++i) objects += "{\"a\":";
        QTest::newRow("60,000 objects") << objects + "1" + QByteArray(60000, '}') << false;
        // The limit is inclusive: kMaxDepth levels are accepted and one more is refused.
        QTest::newRow("one past the limit") << nested(json::kMaxDepth + 1, '[', ']') << false;
        QTest::newRow("at the limit") << nested(json::kMaxDepth, '[', ']') << true;
        // All 2,000 brackets sit inside one string, with an escaped quote between the two runs.
        // Counting them as levels would refuse a document that is only one level deep.
        QTest::newRow("brackets inside text do not count")
            << "{\"v\": \"" + QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{') + "\"}" << true;
        // The outer array is one level and the nested ones add kMaxDepth - 1, which lands exactly
        // on the limit. If the escaped quote ended the string, the four brackets after it would
        // count too and push the document over.
        QTest::newRow("an escaped quote does not end the text")
            << "[\"\\\"[[[[\", " + nested(json::kMaxDepth - 1, '[', ']') + "]" << true;
    }
    void nestingDepth() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        if (accepted) {
            QVERIFY(!json::parse(bytes).is_null());
            return;
        }
        try {
            json::parse(bytes);
            QFAIL("deep nesting was accepted");
        } catch (const FormatError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("nested deeper than 256 levels")), qPrintable(e.text()));
        }
    }

    void parseFromTextRefusesLoneSurrogate() {
        QString text = QStringLiteral("{\"v\": \"a\"}");
        // Index 7 is the letter a inside the quotes. U+D800 without its partner has no UTF-8 form,
        // so the text must be refused rather than altered.
        text[7] = QChar(0xD800);
        QVERIFY_THROWS_EXCEPTION(FormatError, json::parse(text));
        // These four bytes are one character above U+FFFF, which QString holds as a surrogate
        // pair. A complete pair has to pass unchanged.
        QCOMPARE(json::requireString(json::parse(QString::fromUtf8("{\"v\": \"\xF0\x9F\x90\x9F\"}")), "v"),
                 QString::fromUtf8("\xF0\x9F\x90\x9F"));
    }

    void writingKeepsOrderAndNumberKinds() {
        // The keys go in as b, a, c, d, e, so output sorted by key would not match the expected
        // bytes.
        json::Json object = json::Json::object();
        object["b"] = json::toJson(std::optional<qint64>(3));
        // A double that is whole is still written as 3.0, so it does not turn into an integer when
        // read back.
        object["a"] = json::toJson(std::optional<double>(3.0));
        // An empty optional is written as null and its key is kept, which the accessors then read
        // as no value.
        object["c"] = json::toJson(std::optional<QString>());
        object["d"] = json::toJson(QStringList{"x", "y"});
        object["e"] = json::toJson(std::optional<double>());
        QCOMPARE(json::dump(object), QByteArray(R"({"b":3,"a":3.0,"c":null,"d":["x","y"],"e":null})"));
        QCOMPARE(json::dump(json::parse(QByteArray(R"({"z": 1, "a": 2})"))), QByteArray(R"({"z":1,"a":2})"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
