#pragma once
// A Material-3-like colour scheme generated from one seed colour.
//
// Each role is a tone of one of six tonal palettes. A palette keeps a hue and a chroma taken from
// the seed (in OKLCH, whose hues stay put when chroma is cut to fit sRGB); its tone is the CIE L*
// of the colour, so tone differences are contrast differences as in Material's own tables.

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>

namespace tarnwick {

enum class ColorRole : std::size_t {
    primary, onPrimary, primaryContainer, onPrimaryContainer,
    secondary, onSecondary, secondaryContainer, onSecondaryContainer,
    tertiary, onTertiary, tertiaryContainer, onTertiaryContainer,
    error, onError, errorContainer, onErrorContainer,
    surface, onSurface, surfaceVariant, onSurfaceVariant,
    surfaceDim, surfaceBright,
    surfaceContainerLowest, surfaceContainerLow, surfaceContainer,
    surfaceContainerHigh, surfaceContainerHighest,
    outline, outlineVariant,
    inverseSurface, onInverseSurface, inversePrimary,
    shadow, scrim,
    count
};

inline constexpr std::size_t kColorRoleCount = static_cast<std::size_t>(ColorRole::count);

// One hue at every tone from 0 (black) to 100 (white).
class TonalPalette {
public:
    TonalPalette(double hueDegrees, double chroma) : m_hue(hueDegrees), m_chroma(chroma) {}
    static TonalPalette fromColor(const QColor& color);

    // The colour of that L* with the palette's hue and, where sRGB allows, its chroma.
    QColor tone(double tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;    // OKLCH hue in degrees
    double m_chroma; // OKLCH chroma
};

class ColorScheme {
public:
    static ColorScheme fromSeed(const QColor& seed, bool dark);

    QColor operator[](ColorRole role) const { return m_colors[static_cast<std::size_t>(role)]; }
    void set(ColorRole role, const QColor& color) { m_colors[static_cast<std::size_t>(role)] = color; }

    // Blends every role: 0 gives `from`, 1 gives `to` (for the animated change of theme).
    static ColorScheme mix(const ColorScheme& from, const ColorScheme& to, double t);

    static QString roleName(ColorRole role);

private:
    std::array<QColor, kColorRoleCount> m_colors{};
};

// Colour science helpers the scheme rests on, also used by its tests.
namespace color_math {
double lstarOf(const QColor& color);     // CIE L* (0..100)
double okHueOf(const QColor& color);     // OKLCH hue in degrees (0..360)
double okChromaOf(const QColor& color);  // OKLCH chroma
double contrastRatio(const QColor& a, const QColor& b); // WCAG, 1..21
} // namespace color_math

} // namespace tarnwick
