/*
 * Maps the unit choice to its stored name and back.
 */
#include "models/unit_system.h"

namespace tarnwick {

QString valueName(UnitSystem value) {
    // Whatever is not metric is named imperial, so a third unit would need its own branch here and
    // in unitSystemByName.
    return value == UnitSystem::metric ? QStringLiteral("metric") : QStringLiteral("imperial");
}

QString textForm(UnitSystem value) {
    return QStringLiteral("UnitSystem.") + valueName(value);
}

std::optional<UnitSystem> unitSystemByName(const QString& name) {
    if (name == QLatin1String("metric"))
        return UnitSystem::metric;
    if (name == QLatin1String("imperial"))
        return UnitSystem::imperial;
    return std::nullopt;
}

} // namespace tarnwick
