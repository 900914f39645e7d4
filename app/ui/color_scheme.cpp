/*
 * Builds the colours of all roles from one seed. The seed goes from sRGB to linear light to OKLab,
 * where its hue and chroma are read and its lightness is dropped; palettes made from these then
 * give each role the colour of its tone. A tone is found backwards: L* gives a luminance, one
 * search finds the OKLab lightness that reaches it, and a second cuts the chroma when sRGB cannot
 * show the result. The matrices and luminance weights need linear light, so colours are decoded
 * first and encoded again only in toQColor.
 */
#include "ui/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace tarnwick {

namespace {

// Channels may lie outside 0..1 when an OKLab colour does not fit sRGB; inGamut tests for that.
struct Rgb { double r, g, b; }; // linear sRGB
struct OkLab { double l, a, b; };

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

Rgb linearOf(const QColor& color) {
    return {toLinear(color.redF()), toLinear(color.greenF()), toLinear(color.blueF())};
}

// Björn Ottosson's OKLab (2020).
OkLab okLabOf(const Rgb& c) {
    const double l = std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
    const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// The inverse of okLabOf. Cubing keeps the sign, so a colour outside sRGB shows up as a channel
// below 0 or above 1 instead of being hidden here.
Rgb linearOf(const OkLab& c) {
    const double l = std::pow(c.l + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.l - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.l - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

double luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// The straight and the cube-root branch meet at L* 8 (24389/27 times 216/24389 is 8), the same
// limit yFromLstar switches at, so the two functions undo each other.
double lstarFromY(double y) {
    const double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return y <= e ? k * y : 116.0 * std::cbrt(y) - 16.0;
}

double yFromLstar(double lstar) {
    const double k = 24389.0 / 27.0;
    return lstar > 8.0 ? std::pow((lstar + 16.0) / 116.0, 3) : lstar / k;
}

bool inGamut(const Rgb& c) {
    // Slack for rounding, so that colours on the edge of sRGB still pass; toQColor clamps the tiny
    // excess.
    constexpr double eps = 1e-7;
    return c.r >= -eps && c.r <= 1 + eps && c.g >= -eps && c.g <= 1 + eps && c.b >= -eps && c.b <= 1 + eps;
}

OkLab fromLch(double l, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    return {l, chroma * std::cos(h), chroma * std::sin(h)};
}

// The OKLab lightness at which hue and chroma reach the target luminance (luminance grows with
// lightness at fixed hue and chroma).
double okLightnessFor(double targetY, double chroma, double hue) {
    // Forty halvings shrink the bracket to about 1e-12. A target that no lightness in 0..1 reaches
    // ends at the nearer bound.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (luminance(linearOf(fromLch(mid, chroma, hue))) < targetY) lo = mid;
        else hi = mid;
    }
    return (lo + hi) / 2;
}

QColor toQColor(const Rgb& c) {
    auto channel = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(c.r)), float(channel(c.g)), float(channel(c.b)));
}

} // namespace

TonalPalette TonalPalette::fromColor(const QColor& color) {
    return {color_math::okHueOf(color), color_math::okChromaOf(color)};
}

// Tone 50, for example, asks for a luminance of (66/116)^3, about 0.184, whatever the hue.
QColor TonalPalette::tone(double tone) const {
    tone = std::clamp(tone, 0.0, 100.0);
    // Only black and white have these tones, so hue and chroma no longer matter and no search is
    // run.
    if (tone <= 0.0) return QColor(0, 0, 0);
    if (tone >= 100.0) return QColor(255, 255, 255);
    const double targetY = yFromLstar(tone);
    // Each candidate gets its own lightness search, so cutting the chroma leaves the tone, and
    // with it the contrast, unchanged.
    auto candidate = [&](double chroma) {
        return linearOf(fromLch(okLightnessFor(targetY, chroma, m_hue), chroma, m_hue));
    };
    Rgb best = candidate(m_chroma);
    if (!inGamut(best)) {
        // The most colourful in-gamut colour of that tone and hue.
        double lo = 0.0, hi = m_chroma;
        // Grey is the fallback if no tried chroma fits. From here lo is a chroma that fits and hi
        // one that does not, and best is the colour at lo.
        best = candidate(0.0);
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2;
            const Rgb c = candidate(mid);
            if (inGamut(c)) {
                lo = mid;
                best = c;
            } else {
                hi = mid;
            }
        }
    }
    return toQColor(best);
}

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark) {
    // Chromas of Material's "tonal spot" variant, in OKLCH units.
    const TonalPalette source = TonalPalette::fromColor(seed);
    const double hue = source.hue();
    // A dull seed is raised to chroma 0.125 so the primary colour stays vivid: 0.05 becomes 0.125,
    // while 0.2 is kept. A black seed has hue 0 and so also gets a coloured primary.
    const TonalPalette p(hue, std::max(source.chroma(), 0.125));
    const TonalPalette s(hue, 0.042);
    // The wrap keeps the hue below 360: 330 becomes 30.
    const TonalPalette t(std::fmod(hue + 60.0, 360.0), 0.063);
    const TonalPalette n(hue, 0.011);
    const TonalPalette nv(hue, 0.021);
    // Independent of the seed. Only the hue and chroma of this red are used; the lightness comes
    // from the tones below.
    const TonalPalette e = TonalPalette::fromColor(QColor(0xB3, 0x26, 0x1E)); // Material's error red

    ColorScheme c;
    using R = ColorRole;
    // The first tone is for the light theme, the second for the dark one. Pairs keep their
    // distance in both: primary and onPrimary are 40 and 100, or 80 and 20, which gives contrast
    // ratios of about 6.5 and 7.7.
    auto role = [&](R r, const TonalPalette& palette, double lightTone, double darkTone) {
        c.set(r, palette.tone(dark ? darkTone : lightTone));
    };
    role(R::primary, p, 40, 80);
    role(R::onPrimary, p, 100, 20);
    role(R::primaryContainer, p, 90, 30);
    role(R::onPrimaryContainer, p, 10, 90);
    role(R::secondary, s, 40, 80);
    role(R::onSecondary, s, 100, 20);
    role(R::secondaryContainer, s, 90, 30);
    role(R::onSecondaryContainer, s, 10, 90);
    role(R::tertiary, t, 40, 80);
    role(R::onTertiary, t, 100, 20);
    role(R::tertiaryContainer, t, 90, 30);
    role(R::onTertiaryContainer, t, 10, 90);
    role(R::error, e, 40, 80);
    role(R::onError, e, 100, 20);
    role(R::errorContainer, e, 90, 30);
    role(R::onErrorContainer, e, 10, 90);
    role(R::surface, n, 98, 6);
    role(R::onSurface, n, 10, 90);
    role(R::surfaceVariant, nv, 90, 30);
    role(R::onSurfaceVariant, nv, 30, 80);
    // The dim surface equals the plain one in the dark theme, the bright one equals it in the
    // light theme.
    role(R::surfaceDim, n, 87, 6);
    role(R::surfaceBright, n, 98, 24);
    role(R::surfaceContainerLowest, n, 100, 4);
    role(R::surfaceContainerLow, n, 96, 10);
    role(R::surfaceContainer, n, 94, 12);
    role(R::surfaceContainerHigh, n, 92, 17);
    role(R::surfaceContainerHighest, n, 90, 22);
    role(R::outline, nv, 50, 60);
    role(R::outlineVariant, nv, 80, 30);
    role(R::inverseSurface, n, 20, 90);
    role(R::onInverseSurface, n, 95, 20);
    // The primary tones swapped, so it matches the other theme's primary.
    role(R::inversePrimary, p, 80, 40);
    role(R::shadow, n, 0, 0);
    role(R::scrim, n, 0, 0);
    return c;
}

ColorScheme ColorScheme::mix(const ColorScheme& from, const ColorScheme& to, double t) {
    // Keeps an animation that overshoots from leading outside the two schemes.
    t = std::clamp(t, 0.0, 1.0);
    ColorScheme out;
    for (std::size_t i = 0; i < kColorRoleCount; ++i) {
        const QColor& a = from.m_colors[i];
        const QColor& b = to.m_colors[i];
        // Blends the encoded sRGB values, not linear light: from 0.2 to 0.6 at t = 0.25 gives 0.3.
        out.m_colors[i] = QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                           float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                           float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                           float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    }
    return out;
}

QString ColorScheme::roleName(ColorRole role) {
    // Must follow the order of ColorRole; the assertion below checks only the number of names, not
    // their order.
    static const char* const names[] = {
        "primary", "onPrimary", "primaryContainer", "onPrimaryContainer",
        "secondary", "onSecondary", "secondaryContainer", "onSecondaryContainer",
        "tertiary", "onTertiary", "tertiaryContainer", "onTertiaryContainer",
        "error", "onError", "errorContainer", "onErrorContainer",
        "surface", "onSurface", "surfaceVariant", "onSurfaceVariant",
        "surfaceDim", "surfaceBright",
        "surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
        "surfaceContainerHigh", "surfaceContainerHighest",
        "outline", "outlineVariant",
        "inverseSurface", "onInverseSurface", "inversePrimary",
        "shadow", "scrim"};
    static_assert(std::size(names) == kColorRoleCount);
    const auto i = static_cast<std::size_t>(role);
    return i < kColorRoleCount ? QString::fromLatin1(names[i]) : QString();
}

namespace color_math {

double lstarOf(const QColor& color) { return lstarFromY(luminance(linearOf(color))); }

double okHueOf(const QColor& color) {
    const OkLab lab = okLabOf(linearOf(color));
    const double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    // atan2 gives -180..180; negative angles move up a turn, so -30 becomes 330.
    return h < 0 ? h + 360.0 : h;
}

double okChromaOf(const QColor& color) {
    const OkLab lab = okLabOf(linearOf(color));
    return std::hypot(lab.a, lab.b);
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double ya = luminance(linearOf(a)), yb = luminance(linearOf(b));
    // The lighter colour goes on top, so the order of arguments does not matter; white on black
    // gives 1.05 / 0.05 = 21.
    return (std::max(ya, yb) + 0.05) / (std::min(ya, yb) + 0.05);
}

} // namespace color_math

} // namespace tarnwick
