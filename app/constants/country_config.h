#pragma once
// Per-country defaults of the log (map centre and zoom, region word and regions, species),
// read once at start from the asset "shared/countries.json"; built-in data answers before that
// and for countries the table does not have.

#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace tarnwick {

struct CountryConfig {
    QString name;
    double lat = 0.0;
    double lng = 0.0;
    double zoom = 0.0;
    QString regionLabel;
    QStringList regions;
    QStringList species;

    // One object of the asset; throws FormatError on a missing key or a wrong type.
    static CountryConfig fromJson(const json::Json& object);
};

// A (code, name) pair of the country lists.
struct CountryEntry {
    QString code;
    QString name;
};

// Configs by two-letter code, in the order the codes first appeared.
class CountryConfigMap {
public:
    const CountryConfig* find(const QString& code) const;
    bool contains(const QString& code) const { return find(code) != nullptr; }
    qsizetype size() const { return m_entries.size(); }
    const QList<std::pair<QString, CountryConfig>>& entries() const { return m_entries; }
    // A code that comes again replaces the earlier config and keeps its place.
    void insert(const QString& code, const CountryConfig& config);

private:
    QList<std::pair<QString, CountryConfig>> m_entries;
};

class CountryConfigRegistry {
public:
    static CountryConfigRegistry& instance();

    // Both none until the table is loaded.
    const std::optional<CountryConfigMap>& configs() const { return m_configs; }
    const std::optional<QList<CountryEntry>>& countries() const { return m_countries; }

    // Reads the asset and loads it, unless loaded already. Fails (leaving the registry unloaded)
    // when the asset cannot be read or is not a valid table.
    QCoro::Task<> load();
    // Loads the table from JSON text: an array of country objects. Throws FormatError and
    // stores nothing when the text is not such a table.
    void loadFromString(const QString& text);

    // The asset as the application's resources hold it.
    static QString assetPath();

    void resetForTesting();

private:
    CountryConfigRegistry() = default;
    std::optional<CountryConfigMap> m_configs;
    std::optional<QList<CountryEntry>> m_countries;
};

// The built-in configs: Ireland (the only one before loading) and the fallback "Other".
const CountryConfig& builtInIrelandConfig();
const CountryConfig& fallbackCountryConfig();
// The 32 (code, name) pairs without a config of their own, added to every loaded list.
const QList<CountryEntry>& builtInCountriesWithoutConfig();

// The loaded configs, or only the built-in Ireland config under "IE" before loading.
const CountryConfigMap& countryConfigs();
// The loaded country list, or the single pair ("IE", "Ireland") before loading.
const QList<CountryEntry>& allCountries();
// The config of the code, or the fallback "Other".
const CountryConfig& configForCountry(const QString& code);
const QStringList& speciesForCountry(const QString& code);

} // namespace tarnwick
