/*
 * Sorts a width into one of three classes and picks values by class. The QML-facing methods
 * delegate to the free functions, so both sides share the same limits.
 */
#include "utils/window_size.h"

#include <cmath>

namespace tarnwick {

WindowSize windowSizeOf(double width) {
    if (width < 600) return WindowSize::compact;
    // NaN fails every comparison, so it must be caught before the medium range.
    if (std::isnan(width) || width > 840) return WindowSize::expanded;
    return WindowSize::medium;
}

int responsiveColumns(WindowSize size, int compact, int medium, int expanded) {
    switch (size) {
    case WindowSize::compact: return compact;
    case WindowSize::medium: return medium;
    case WindowSize::expanded: return expanded;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return expanded;
}

int responsiveColumns(double width, int compact, int medium, int expanded) {
    return responsiveColumns(windowSizeOf(width), compact, medium, expanded);
}

QString toString(WindowSize size) {
    switch (size) {
    case WindowSize::compact: return QStringLiteral("WindowSize.compact");
    case WindowSize::medium: return QStringLiteral("WindowSize.medium");
    case WindowSize::expanded: return QStringLiteral("WindowSize.expanded");
    }
    return {};
}

int WindowSizeRules::of(qreal width) const { return static_cast<int>(windowSizeOf(width)); }

int WindowSizeRules::responsiveColumns(qreal width, int compact, int medium, int expanded) const {
    // The namespace is needed: inside the class, the member of the same name hides the free
    // functions.
    return tarnwick::responsiveColumns(width, compact, medium, expanded);
}

QString WindowSizeRules::name(int windowSize) const {
    // QML passes a plain int, so the range is checked before the cast; others give an empty name.
    if (windowSize < 0 || windowSize > 2) return {};
    return toString(static_cast<WindowSize>(windowSize));
}

} // namespace tarnwick
