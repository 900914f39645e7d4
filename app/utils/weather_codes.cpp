/*
 * Looks up the text and symbol of a weather code in one fixed table. Both public lookups go
 * through findCode, which returns a pointer into that table or null, and they turn null into none.
 * The table is built on the first call and then stays unchanged for the rest of the run.
 */
#include "utils/weather_codes.h"

namespace tarnwick {

// The returned reference and pointers to its entries stay usable after the call because the list
// is static. The symbols are declared before the table, since its rows copy them.
const QList<WmoCode>& wmoCodes() {
    // Every symbol but the one of code 2 carries the emoji presentation selector.
    static const QString sun = QStringLiteral(u"\u2600\uFE0F");
    // This symbol lies beyond the 16-bit range, so QString holds it as two units plus one for the
    // selector: size() is 3 for one visible sign.
    static const QString mainlyClear = QStringLiteral(u"\U0001F324\uFE0F");
    static const QString partlyCloudy = QStringLiteral(u"\u26C5");
    static const QString cloud = QStringLiteral(u"\u2601\uFE0F");
    static const QString fog = QStringLiteral(u"\U0001F32B\uFE0F");
    static const QString drizzle = QStringLiteral(u"\U0001F326\uFE0F");
    static const QString rain = QStringLiteral(u"\U0001F327\uFE0F");
    static const QString snow = QStringLiteral(u"\U0001F328\uFE0F");
    static const QString thunder = QStringLiteral(u"\u26C8\uFE0F");
    static const QList<WmoCode> table{
        {0, QStringLiteral("Clear sky"), sun},
        {1, QStringLiteral("Mainly clear"), mainlyClear},
        {2, QStringLiteral("Partly cloudy"), partlyCloudy},
        {3, QStringLiteral("Overcast"), cloud},
        {45, QStringLiteral("Fog"), fog},
        {48, QStringLiteral("Depositing rime fog"), fog},
        {51, QStringLiteral("Light drizzle"), drizzle},
        {53, QStringLiteral("Moderate drizzle"), drizzle},
        {55, QStringLiteral("Dense drizzle"), drizzle},
        {56, QStringLiteral("Light freezing drizzle"), drizzle},
        {57, QStringLiteral("Dense freezing drizzle"), drizzle},
        {61, QStringLiteral("Slight rain"), rain},
        {63, QStringLiteral("Moderate rain"), rain},
        {65, QStringLiteral("Heavy rain"), rain},
        {66, QStringLiteral("Light freezing rain"), rain},
        {67, QStringLiteral("Heavy freezing rain"), rain},
        {71, QStringLiteral("Slight snow"), snow},
        {73, QStringLiteral("Moderate snow"), snow},
        {75, QStringLiteral("Heavy snow"), snow},
        {77, QStringLiteral("Snow grains"), snow},
        {80, QStringLiteral("Slight rain showers"), rain},
        {81, QStringLiteral("Moderate rain showers"), rain},
        {82, QStringLiteral("Violent rain showers"), rain},
        {85, QStringLiteral("Slight snow showers"), snow},
        {86, QStringLiteral("Heavy snow showers"), snow},
        {95, QStringLiteral("Thunderstorm"), thunder},
        {96, QStringLiteral("Thunderstorm with slight hail"), thunder},
        {99, QStringLiteral("Thunderstorm with heavy hail"), thunder},
    };
    return table;
}

namespace {

const WmoCode* findCode(std::optional<int> code) {
    // Tests whether a code is present, not its value, because 0 is a real code ("Clear sky").
    if (!code)
        return nullptr;
    // The entry has to be a reference into the table; the address of a loop copy would dangle
    // after the return. The scan compares for equality and does not rely on the ascending order.
    for (const WmoCode& entry : wmoCodes()) {
        if (entry.code == *code)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<QString> wmoCodeToCondition(std::optional<int> code) {
    if (const WmoCode* entry = findCode(code))
        return entry->condition;
    return std::nullopt;
}

// Codes may share a symbol: 45 and 48 both give the fog one, though their conditions differ. A
// code such as 4, which has no row, gives none.
std::optional<QString> wmoCodeToIcon(std::optional<int> code) {
    if (const WmoCode* entry = findCode(code))
        return entry->icon;
    return std::nullopt;
}

} // namespace tarnwick
