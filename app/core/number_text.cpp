#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tarnwick {

namespace {

QString nonFiniteText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

} // namespace

QString shortestNumberText(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in scientific form, e.g. "1.2345e-07".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // the decimal point stands after n digits

    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        const int e = n - 1;
        out += e >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(e));
    }
    if (value < 0) out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString toFixedAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (std::fabs(value) >= 1e21) return shortestNumberText(value);
    decimals = std::clamp(decimals, 0, 20);

    // The double's exact decimal expansion: every double below 1e21 has at most 1074 fraction
    // digits, so at this precision to_chars does not round at all.
    static constexpr int kExactDigits = 1080;
    char buf[kExactDigits + 32];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, kExactDigits);
    std::string exact(buf, res.ptr);
    const auto point = exact.find('.');
    std::string intPart = exact.substr(0, point);
    std::string frac = exact.substr(point + 1);

    std::string kept = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
    // Anything from half upward rounds the magnitude up: away from zero, ties included.
    if (frac[static_cast<std::size_t>(decimals)] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<std::size_t>(i)];
        } else {
            kept.insert(kept.begin(), '1');
        }
    }
    const std::size_t intDigits = kept.size() - static_cast<std::size_t>(decimals);
    std::string out = kept.substr(0, intDigits);
    if (decimals > 0) out += "." + kept.substr(intDigits);
    // A value that rounds to zero reads as zero: "-0.0" would tell of a sign that is not shown.
    const bool allZero = kept.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !allZero) out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

double roundHalfAwayFromZero(double value) { return std::round(value); }

} // namespace tarnwick
