#pragma once
// The eight compass points, each with its degrees and label.

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

class WindDirection {
public:
    enum Value { n, ne, e, se, s, sw, w, nw };

    constexpr WindDirection(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    double degrees() const;   // 0, 45, ... 315
    QString label() const;    // "N", "NE", ...
    QString name() const;     // "n", "ne", ...
    QString textForm() const; // "WindDirection.n"

    // The point whose 45° sector holds the angle (22.5 is NE); N for a non-finite angle.
    static WindDirection fromDegrees(double degrees);
    static std::optional<WindDirection> byName(const QString& name);
    // The eight points in order n, ne, e, se, s, sw, w, nw.
    static const QList<WindDirection>& values();

private:
    Value m_value;
};

} // namespace tarnwick
