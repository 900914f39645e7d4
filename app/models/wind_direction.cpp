/*
 * Converts between compass points, angles and names, with the enum value serving as the index
 * throughout.
 */
#include "models/wind_direction.h"

#include <cmath>

namespace tarnwick {

namespace {
// Both tables follow the order of the enum, as does values(); a point out of place would get
// another point's name.
const char* const kWindNames[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
const char* const kWindLabels[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
} // namespace

double WindDirection::degrees() const {
    return 45.0 * int(m_value);
}

QString WindDirection::label() const {
    return QString::fromLatin1(kWindLabels[int(m_value)]);
}

QString WindDirection::name() const {
    return QString::fromLatin1(kWindNames[int(m_value)]);
}

QString WindDirection::textForm() const {
    return QStringLiteral("WindDirection.") + name();
}

WindDirection WindDirection::fromDegrees(double degrees) {
    if (!std::isfinite(degrees))
        return n;
    double m = std::fmod(degrees, 360.0);
    // The first fmod keeps the sign, so -90 is lifted to 270 here; 90 becomes 450 and wraps back
    // to 90.
    m = std::fmod(m + 360.0, 360.0);
    // Half a sector is added so that each sector centres on its point: 350 becomes 372.5, wraps to
    // 12.5 and gives index 0, north.
    const double shifted = std::fmod(m + 22.5, 360.0);
    int index = int(shifted / 45.0); // shifted is in [0, 360): the truncation stays in range
    if (index > 7)
        index = 7;
    return values().at(index);
}

std::optional<WindDirection> WindDirection::byName(const QString& name) {
    for (const WindDirection& d : values()) {
        if (d.name() == name)
            return d;
    }
    return std::nullopt;
}

const QList<WindDirection>& WindDirection::values() {
    static const QList<WindDirection> all{n, ne, e, se, s, sw, w, nw};
    return all;
}

} // namespace tarnwick
