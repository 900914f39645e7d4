/*
 * Turns stored metric values into display texts by converting, rounding and then adding the unit.
 * Length, wind speed, kilograms and ounces go through fixed, while grams, pounds, temperature and
 * pressure go through wholeText. The functions keep no state that changes.
 */
#include "utils/units.h"

#include "core/number_text.h"

#include <cmath>

namespace tarnwick {

namespace {

// A whole number rounded half away from zero, as a plain integer text ("-1", never "-0").
QString wholeText(double value) {
    if (!std::isfinite(value))
        return shortestNumberText(value);
    const double rounded = roundHalfAwayFromZero(value);
    // A value such as -0.4 rounds to negative zero, which equals 0.0 and is caught here before the
    // sign can show.
    if (rounded == 0.0)
        return QStringLiteral("0");
    // Converting a double beyond the range of qint64 is undefined, so larger values are printed
    // from the double itself.
    if (std::fabs(rounded) < 9.0e18)
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'f', 0);
}

QString fixed(double value, int decimals) {
    return toFixedAwayFromZero(value, decimals);
}

} // namespace

QString formatLength(UnitSystem system, double mm) {
    if (system == UnitSystem::metric)
        return fixed(mm / 10.0, 1) + QStringLiteral(" cm");
    return fixed(mm / 25.4, 1) + QStringLiteral(" in");
}

QString formatWeight(UnitSystem system, double grams) {
    if (system == UnitSystem::metric) {
        if (grams >= 1000.0)
            return fixed(grams / 1000.0, 2) + QStringLiteral(" kg");
        return wholeText(grams) + QStringLiteral(" g");
    }
    // Ounces that round up to a whole pound carry into the pounds: 15.96 oz reads "1 lb 0.0 oz",
    // never "16.0 oz".
    static const QString kWholePound = QStringLiteral("16.0");
    const double oz = grams / 28.3495;
    if (!(oz >= 16.0)) { // also below 16: NaN
        const QString ounces = fixed(oz, 1);
        if (ounces == kWholePound) return QStringLiteral("1 lb 0.0 oz");
        return ounces + QStringLiteral(" oz");
    }
    // 500 g is about 17.64 oz: one whole pound, 1.64 oz left, shown as "1 lb 1.6 oz".
    const double lb = std::floor(oz / 16.0);
    const double rem = oz - lb * 16.0;
    // A remainder under a tenth of an ounce is dropped. An infinite weight leaves a NaN remainder
    // and also ends here.
    if (!(rem >= 0.1))
        return wholeText(lb) + QStringLiteral(" lb");
    const QString ounces = fixed(rem, 1);
    // 31.97 oz leaves 15.97 after one pound, which rounds to "16.0" and so reads "2 lb 0.0 oz".
    if (ounces == kWholePound) return wholeText(lb + 1.0) + QStringLiteral(" lb 0.0 oz");
    return wholeText(lb) + QStringLiteral(" lb ") + ounces + QStringLiteral(" oz");
}

QString formatTemperature(UnitSystem system, double celsius) {
    if (system == UnitSystem::metric)
        return wholeText(celsius) + QStringLiteral("°C");
    return wholeText(celsius * 9.0 / 5.0 + 32.0) + QStringLiteral("°F");
}

QString formatTemperatureRange(UnitSystem system, double low, double high) {
    return formatTemperature(system, low) + QStringLiteral(" / ") + formatTemperature(system, high);
}

QString formatPressure(double hpa) {
    return wholeText(hpa) + QStringLiteral(" hPa");
}

QString formatWindSpeed(UnitSystem system, double kmh) {
    if (system == UnitSystem::metric)
        return fixed(kmh, 1) + QStringLiteral(" km/h");
    return fixed(kmh / 1.60934, 1) + QStringLiteral(" mph");
}

QString windDirectionToCompass(double degrees) {
    static const char* const points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    if (!std::isfinite(degrees))
        return QStringLiteral("N");
    // The half-sector shift centres each point on its sector: 350 becomes 12.5 and falls in sector
    // 0, "N".
    double m = std::fmod(degrees + 22.5, 360.0);
    // fmod keeps the sign of its input: -90 gives -67.5, then 292.5, which is sector 6, "W".
    if (m < 0.0)
        m += 360.0;
    int index = int(std::floor(m / 45.0));
    // Adding 360 to a tiny negative can round to exactly 360 and give index 8, so it is held at 7.
    index = index < 0 ? 0 : (index > 7 ? 7 : index);
    return QString::fromLatin1(points[index]);
}

} // namespace tarnwick
