#pragma once
// Formatters of stored metric values in the chosen unit system. Fixed decimals round exact ties
// away from zero (12.5 mm -> "1.3 cm"); whole numbers round halves away from zero.

#include "models/unit_system.h"

#include <QString>

namespace tarnwick {

QString formatLength(UnitSystem system, double mm);          // "45.5 cm" / "17.9 in"
QString formatWeight(UnitSystem system, double grams);       // "12 g", "2.50 kg" / "15.0 oz", "1 lb 1.6 oz", "1 lb"
QString formatTemperature(UnitSystem system, double celsius); // "20°C" / "68°F"
// The low first: "8°C / 15°C".
QString formatTemperatureRange(UnitSystem system, double low, double high);
QString formatPressure(double hpa);                          // "1013 hPa"
QString formatWindSpeed(UnitSystem system, double kmh);      // "10.0 km/h" / "6.2 mph"
// "N", "NE", ... "NW"; a sector boundary belongs to the next sector clockwise (22.5 is "NE").
QString windDirectionToCompass(double degrees);

} // namespace tarnwick
