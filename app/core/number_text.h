#pragma once
// Number texts as the system writes them.

#include <QString>

namespace tarnwick {

// Shortest text that reads back as the same double; whole numbers get ".0"; exponent form below
// 1e-6 and from 1e21 ("1e-7", "1e+21"); "NaN", "Infinity", "-Infinity".
QString shortestNumberText(double value);

// Exactly `decimals` decimals; an exact binary tie rounds away from zero (0.25 -> "0.3"); what
// rounds to zero has no minus sign (-0.04 -> "0.0").
QString toFixedAwayFromZero(double value, int decimals);

// Half away from zero to a whole number (2.5 -> 3, -2.5 -> -3).
double roundHalfAwayFromZero(double value);

} // namespace tarnwick
