/*
 * Checks what the country lookups answer before a table is loaded, after one is read from text,
 * after a bad one is refused, and with the shipped asset. The registry is a single shared instance
 * that free functions such as configForCountry and allCountries draw on, so it is reset before
 * each test. Loading a table takes over from the built-in Ireland config and also brings a fixed
 * set of built-in country names into the full list.
 */
#include "constants/country_config.h"
#include "exceptions/exceptions.h"

#include <qcoro/qcorotask.h>

#include <QtTest>

using namespace tarnwick;

namespace {

// ZZ stands before CC here, so a list in name order can't come from keeping the order of the text.
// CC leaves out regions and species, which must then read as empty lists.
const char* const kTwo = R"([
  {"code":"ZZ","name":"Zedland","lat":1,"lng":2,"zoom":5,"regionLabel":"Shire","regions":["North"],"species":["Pike"]},
  {"code":"CC","name":"Cobaltia","lat":-3.5,"lng":4.25,"zoom":6.5,"regionLabel":"Province"}
])";

// Keeps order and duplicates, which the sorting and repeat checks rely on.
QStringList names(const QList<CountryEntry>& list) {
    QStringList out;
    for (const CountryEntry& e : list)
        out << e.name;
    return out;
}

} // namespace

class TestCountryConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and each data row; without it a table loaded by
    // one test would still answer in the next.
    void init() { CountryConfigRegistry::instance().resetForTesting(); }

    void builtInBeforeLoading() {
        QVERIFY(!CountryConfigRegistry::instance().configs());
        const CountryConfig& ie = configForCountry("IE");
        QCOMPARE(ie.name, QStringLiteral("Ireland"));
        QCOMPARE(ie.lat, 53.5);
        QCOMPARE(ie.lng, -7.5);
        QCOMPARE(ie.zoom, 7.0);
        QCOMPARE(ie.regionLabel, QStringLiteral("County"));
        QCOMPARE(ie.regions.size(), 32);
        QCOMPARE(ie.regions.first(), QStringLiteral("Antrim"));
        QCOMPARE(ie.regions.last(), QStringLiteral("Wicklow"));
        QCOMPARE(ie.species.size(), 24);
        QCOMPARE(ie.species.at(21), QStringLiteral("Sonaghan Trout"));
        // AT has no config, so the lookup returns a general one named Other instead of failing.
        const CountryConfig& at = configForCountry("AT");
        QCOMPARE(at.name, QStringLiteral("Other"));
        QCOMPARE(at.lat, 30.0);
        QCOMPARE(at.zoom, 2.0);
        QCOMPARE(at.regionLabel, QStringLiteral("Region"));
        QVERIFY(at.regions.isEmpty());
        QCOMPARE(speciesForCountry("AT"), (QStringList{"Bass", "Bream", "Brown Trout", "Carp", "Catfish", "Cod", "Eel", "Mackerel",
                                                       "Perch", "Pike", "Rainbow Trout", "Roach", "Salmon", "Sea Trout",
                                                       "Tench", "Zander"}));
        // The built-in names without a config are not listed yet; they join once a table has been
        // loaded.
        QCOMPARE(allCountries().size(), 1);
        QCOMPARE(allCountries().first().code, QStringLiteral("IE"));
        QCOMPARE(allCountries().first().name, QStringLiteral("Ireland"));
        QCOMPARE(countryConfigs().size(), 1);
        QVERIFY(countryConfigs().contains("IE"));
    }

    void loadsTableAmongBuiltInNames() {
        CountryConfigRegistry::instance().loadFromString(QString::fromUtf8(kTwo));
        const QList<CountryEntry>& list = allCountries();
        // The 2 loaded entries plus the 32 built-in names without a config.
        QCOMPARE(list.size(), 34);
        QStringList sorted = names(list);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names(list), sorted);
        QCOMPARE(names(list).indexOf("Cobaltia"), names(list).indexOf("China") + 1); // China < Cobaltia < Croatia
        QCOMPARE(names(list).last(), QStringLiteral("Zedland"));

        const CountryConfig& cc = configForCountry("CC");
        QCOMPARE(cc.lat, -3.5);
        QCOMPARE(cc.zoom, 6.5);
        QVERIFY(cc.regions.isEmpty());
        QVERIFY(cc.species.isEmpty());
        QCOMPARE(speciesForCountry("ZZ"), QStringList{"Pike"});
        // Once loaded the built-in Ireland config is no longer consulted.
        QCOMPARE(configForCountry("IE").name, QStringLiteral("Other"));
        // A code the loaded table lacks still gets the general list of 16 species.
        QCOMPARE(speciesForCountry("AT").size(), 16);
    }

    void laterCodeReplacesKeepingPlace() {
        CountryConfigRegistry::instance().loadFromString(QStringLiteral(
            R"([{"code":"AA","name":"First","lat":0,"lng":0,"zoom":1,"regionLabel":"R"},)"
            R"({"code":"BB","name":"Second","lat":0,"lng":0,"zoom":1,"regionLabel":"R"},)"
            R"({"code":"AA","name":"Again","lat":0,"lng":0,"zoom":1,"regionLabel":"R"},)"
            R"({"code":"AT","name":"Austria","lat":47.5,"lng":14.5,"zoom":7,"regionLabel":"State"}])"));
        // A repeated code takes the content of its last entry but the place of its first: AA, BB,
        // AA, AT gives three entries, with AA still at index 0 and now named Again.
        const auto& entries = countryConfigs().entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].first, QStringLiteral("AA"));
        QCOMPARE(entries[0].second.name, QStringLiteral("Again"));
        // A table that lists a built-in pair shows it twice.
        QCOMPARE(names(allCountries()).count("Austria"), 2);
    }

    // Names sort by character code, not by locale: lower-case "a" comes after the upper-case
    // letters, so "aland" ends up last, where a case-blind sort would put it near the top.
    void ordinalOrder() {
        CountryConfigRegistry::instance().loadFromString(QStringLiteral(
            R"([{"code":"XA","name":"aland","lat":0,"lng":0,"zoom":1,"regionLabel":"R"}])"));
        QCOMPARE(names(allCountries()).last(), QStringLiteral("aland")); // after "Ukraine"
    }

    // Each row breaks one rule, and a single bad field is enough to refuse the whole text.
    void badTablesLeaveBuiltIns_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not json") << "[{";
        QTest::newRow("not an array") << R"({"code":"ZZ"})";
        QTest::newRow("element not object") << R"([1])";
        QTest::newRow("missing zoom") << R"([{"code":"ZZ","name":"Z","lat":1,"lng":2,"regionLabel":"R"}])";
        QTest::newRow("missing code") << R"([{"name":"Z","lat":1,"lng":2,"zoom":3,"regionLabel":"R"}])";
        QTest::newRow("lat as text") << R"([{"code":"ZZ","name":"Z","lat":"1","lng":2,"zoom":3,"regionLabel":"R"}])";
        // Species may be left out, but when present its elements must be text.
        QTest::newRow("species not text") << R"([{"code":"ZZ","name":"Z","lat":1,"lng":2,"zoom":3,"regionLabel":"R","species":[1]}])";
    }
    void badTablesLeaveBuiltIns() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, CountryConfigRegistry::instance().loadFromString(text));
        // A refused table leaves nothing half loaded: both the configs and the merged list stay
        // unset, so lookups go on answering from the built-in Ireland config.
        QVERIFY(!CountryConfigRegistry::instance().configs());
        QVERIFY(!CountryConfigRegistry::instance().countries());
        QCOMPARE(configForCountry("IE").name, QStringLiteral("Ireland"));
        QCOMPARE(allCountries().size(), 1);
    }

    // The shipped table: it loads, and it adds countries without repeating the built-in pairs.
    void loadsShippedAsset() {
        QCoro::waitFor(CountryConfigRegistry::instance().load());
        QVERIFY(CountryConfigRegistry::instance().configs());
        const CountryConfigMap& configs = countryConfigs();
        for (const char* code : {"IE", "GB", "US", "CA", "AU", "NZ", "FR", "DE", "ES", "IT", "NL", "DK", "NO", "SE", "FI"}) {
            const CountryConfig* c = configs.find(QString::fromLatin1(code));
            QVERIFY2(c, code);
            // Passing the code as the message shows which country of the loop failed.
            QVERIFY2(!c->regions.isEmpty() && !c->species.isEmpty(), code);
            QVERIFY2(c->lat >= -90 && c->lat <= 90 && c->lng >= -180 && c->lng <= 180 && c->zoom > 0, code);
        }
        // A code found in both places would be listed twice, as Austria is in
        // laterCodeReplacesKeepingPlace, and the sum below relies on there being no overlap.
        for (const CountryEntry& builtIn : builtInCountriesWithoutConfig())
            QVERIFY2(!configs.contains(builtIn.code), qPrintable(builtIn.code));
        QCOMPARE(allCountries().size(), configs.size() + 32);
        QCOMPARE(configForCountry("IE").regions, builtInIrelandConfig().regions);
        // A second load changes nothing.
        const CountryConfigMap* before = &*CountryConfigRegistry::instance().configs();
        QCoro::waitFor(CountryConfigRegistry::instance().load());
        // Compares addresses, not values: a reference to the map taken before the second load
        // still points at it.
        QCOMPARE(&*CountryConfigRegistry::instance().configs(), before);
    }
};

QTEST_GUILESS_MAIN(TestCountryConfig)
#include "test_country_config.moc"
