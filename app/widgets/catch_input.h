#pragma once
// What the catch details form hands its owner: the entered values in grams and millimetres. The
// add-catch sheet closes with it (as a QVariantMap through the window's sheet); the pending photos
// screen makes the catch from it.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tarnwick {

struct CatchInput {
    QString title; // trimmed, never empty
    std::optional<QString> species;
    std::optional<double> weightGrams; // only above 0
    std::optional<double> lengthMm;    // only above 0
    std::optional<QString> method;
    std::optional<QString> bait;
    std::optional<QString> rig;
    std::optional<QString> description;

    // Keys as the fields; an unset field is left out.
    QVariantMap toVariant() const;
    // None unless the value is a map with a non-empty "title".
    static std::optional<CatchInput> fromVariant(const QVariant& value);
};

} // namespace tarnwick
