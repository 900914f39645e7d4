/*
 * Turns the JSON country table into a lookup map and a sorted pick list, and answers country
 * queries from those or from built-in data. The registry holds both results as optionals that
 * loadFromString fills together, while load only supplies the asset's text. The free functions at
 * the end ask the registry on every call, so their answers change once a table is loaded.
 * References they return to loaded data point into the registry and must not be kept across
 * another loadFromString or a reset.
 */
#include "constants/country_config.h"

#include "exceptions/exceptions.h"

#include <QFile>

#include <algorithm>

namespace tarnwick {

CountryConfig CountryConfig::fromJson(const json::Json& object) {
    CountryConfig c;
    c.name = json::requireString(object, "name");
    c.lat = json::requireNumber(object, "lat");
    c.lng = json::requireNumber(object, "lng");
    c.zoom = json::requireNumber(object, "zoom");
    c.regionLabel = json::requireString(object, "regionLabel");
    // Regions and species may be left out of an entry: a list that is absent becomes an empty one,
    // whereas the fields above are required.
    c.regions = json::optStringList(object, "regions").value_or(QStringList());
    c.species = json::optStringList(object, "species").value_or(QStringList());
    return c;
}

// The pointer leads into m_entries, so a later insert may leave it dangling; use it at once or
// copy the config.
const CountryConfig* CountryConfigMap::find(const QString& code) const {
    for (const auto& entry : m_entries) {
        if (entry.first == code)
            return &entry.second;
    }
    return nullptr;
}

void CountryConfigMap::insert(const QString& code, const CountryConfig& config) {
    // A linear search keeps first-seen order without a second index. Inserting IE, GB, IE leaves
    // two entries, IE still first but with the later config.
    for (auto& entry : m_entries) {
        if (entry.first == code) {
            entry.second = config;
            return;
        }
    }
    m_entries.append({code, config});
}

CountryConfigRegistry& CountryConfigRegistry::instance() {
    static CountryConfigRegistry registry;
    return registry;
}

QString CountryConfigRegistry::assetPath() {
    return QStringLiteral(":/Tarnwick/assets/shared/countries.json");
}

// Nothing in here suspends, so the eagerly started task has finished by the time the caller gets
// it. Errors thrown below are stored in the task and surface when it is awaited.
QCoro::Task<> CountryConfigRegistry::load() {
    if (m_configs)
        co_return;
    QFile file(assetPath());
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read the country table: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    loadFromString(QString::fromUtf8(bytes));
}

void CountryConfigRegistry::loadFromString(const QString& text) {
    const json::Json table = json::parse(text);
    if (!table.is_array())
        throw FormatError(QStringLiteral("The country table is not a JSON array"));
    // Everything is built in locals first, because any entry below may throw and the registry must
    // then keep what it had.
    CountryConfigMap configs;
    for (const json::Json& element : table) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("A country entry is not an object"));
        const QString code = json::requireString(element, "code");
        configs.insert(code, CountryConfig::fromJson(element));
    }
    QList<CountryEntry> countries;
    countries.reserve(configs.size() + builtInCountriesWithoutConfig().size());
    for (const auto& [code, config] : configs.entries())
        countries.append({code, config.name});
    // Appended after the table's own countries, so the stable sort puts a loaded entry ahead of a
    // built-in one of the same name.
    countries.append(builtInCountriesWithoutConfig());
    // Ordinal order by UTF-16 code unit, as the country pickers list them.
    std::stable_sort(countries.begin(), countries.end(),
                     [](const CountryEntry& a, const CountryEntry& b) { return a.name < b.name; });
    // Nothing can be rejected from here on, so the map and the list change together and never
    // describe different tables.
    m_configs = std::move(configs);
    m_countries = std::move(countries);
}

void CountryConfigRegistry::resetForTesting() {
    m_configs.reset();
    m_countries.reset();
}

namespace {

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

const CountryConfig& builtInIrelandConfig() {
    // Filled by position in the member order of CountryConfig: name, lat, lng, zoom, regionLabel,
    // regions, species. Reordering the struct's members would silently swap values of the same
    // type, such as the two lists.
    static const CountryConfig ireland{
        QStringLiteral("Ireland"), 53.5, -7.5, 7.0, QStringLiteral("County"),
        list({"Antrim", "Armagh", "Carlow", "Cavan", "Clare", "Cork", "Derry", "Donegal", "Down", "Dublin",
              "Fermanagh", "Galway", "Kerry", "Kildare", "Kilkenny", "Laois", "Leitrim", "Limerick", "Longford",
              "Louth", "Mayo", "Meath", "Monaghan", "Offaly", "Roscommon", "Sligo", "Tipperary", "Tyrone",
              "Waterford", "Westmeath", "Wexford", "Wicklow"}),
        list({"Bass", "Bream", "Brown Trout", "Char", "Cod", "Dace", "Eel", "Ferox Trout", "Flounder", "Gillaroo",
              "Hybrids", "Mackerel", "Mullet", "Perch", "Pike", "Pollan", "Pollock", "Roach", "Rudd", "Salmon",
              "Sea Trout", "Sonaghan Trout", "Tench", "Wrasse"}),
    };
    return ireland;
}

const CountryConfig& fallbackCountryConfig() {
    // Without known regions the list stays empty; only the label "Region" is given.
    static const CountryConfig other{
        QStringLiteral("Other"), 30.0, 0.0, 2.0, QStringLiteral("Region"), QStringList(),
        list({"Bass", "Bream", "Brown Trout", "Carp", "Catfish", "Cod", "Eel", "Mackerel", "Perch", "Pike",
              "Rainbow Trout", "Roach", "Salmon", "Sea Trout", "Tench", "Zander"}),
    };
    return other;
}

const QList<CountryEntry>& builtInCountriesWithoutConfig() {
    static const QList<CountryEntry> pairs = [] {
        const std::pair<const char*, const char*> raw[] = {
            {"AT", "Austria"}, {"BE", "Belgium"}, {"BA", "Bosnia and Herzegovina"}, {"BR", "Brazil"},
            {"BG", "Bulgaria"}, {"CL", "Chile"}, {"CN", "China"}, {"HR", "Croatia"}, {"CZ", "Czech Republic"},
            {"EE", "Estonia"}, {"GR", "Greece"}, {"HU", "Hungary"}, {"IS", "Iceland"}, {"IN", "India"},
            {"JP", "Japan"}, {"LV", "Latvia"}, {"LT", "Lithuania"}, {"MX", "Mexico"}, {"ME", "Montenegro"},
            {"NI", "Nicaragua"}, {"PL", "Poland"}, {"PT", "Portugal"}, {"RO", "Romania"}, {"RS", "Serbia"},
            {"SK", "Slovakia"}, {"SI", "Slovenia"}, {"ZA", "South Africa"}, {"KR", "South Korea"},
            {"CH", "Switzerland"}, {"TH", "Thailand"}, {"TR", "Turkey"}, {"UA", "Ukraine"},
        };
        // The codes and names above are plain ASCII, which fromLatin1 reads unchanged. An accented
        // name in UTF-8 source would come out garbled and would need fromUtf8.
        QList<CountryEntry> out;
        for (const auto& [code, name] : raw)
            out.append({QString::fromLatin1(code), QString::fromLatin1(name)});
        return out;
    }();
    return pairs;
}

const CountryConfigMap& countryConfigs() {
    if (const auto& loaded = CountryConfigRegistry::instance().configs())
        return *loaded;
    // Built once and never updated: a reference taken before loading goes on showing Ireland
    // alone, so call again after the load.
    static const CountryConfigMap builtIn = [] {
        CountryConfigMap map;
        map.insert(QStringLiteral("IE"), builtInIrelandConfig());
        return map;
    }();
    return builtIn;
}

const QList<CountryEntry>& allCountries() {
    if (const auto& loaded = CountryConfigRegistry::instance().countries())
        return *loaded;
    static const QList<CountryEntry> builtIn{{QStringLiteral("IE"), QStringLiteral("Ireland")}};
    return builtIn;
}

// Never fails: before loading, "IE" gives Ireland and "FR" gives "Other". A country that is listed
// only through builtInCountriesWithoutConfig also ends at "Other", since it has no entry in the
// map.
const CountryConfig& configForCountry(const QString& code) {
    if (const CountryConfig* config = countryConfigs().find(code))
        return *config;
    return fallbackCountryConfig();
}

const QStringList& speciesForCountry(const QString& code) {
    return configForCountry(code).species;
}

} // namespace tarnwick
