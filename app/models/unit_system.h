#pragma once
// Display units; stored values stay metric whatever is chosen. Stored by value name.

#include <QString>

#include <optional>

namespace tarnwick {

enum class UnitSystem { metric, imperial };

// "metric" / "imperial".
QString valueName(UnitSystem value);
// The text form: "UnitSystem.metric".
QString textForm(UnitSystem value);
// Exact value name; none for any other text.
std::optional<UnitSystem> unitSystemByName(const QString& name);

} // namespace tarnwick
