/*
 * Carries a catch form's entries through a QVariantMap and back. toVariant writes the set fields
 * and fromVariant reads them under the same literal keys, so a key renamed on one side alone would
 * come back as unset.
 */
#include "widgets/catch_input.h"

namespace tarnwick {

namespace {
template <typename T>
void putIf(QVariantMap& map, const char* key, const std::optional<T>& value) {
    if (value) map.insert(QLatin1String(key), *value);
}
std::optional<QString> textAt(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}
// A value that doesn't convert to a number counts as unset rather than 0.
std::optional<double> numberAt(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}
} // namespace

QVariantMap CatchInput::toVariant() const {
    QVariantMap map;
    map.insert(QStringLiteral("title"), title);
    putIf(map, "species", species);
    putIf(map, "weightGrams", weightGrams);
    putIf(map, "lengthMm", lengthMm);
    putIf(map, "method", method);
    putIf(map, "bait", bait);
    putIf(map, "rig", rig);
    putIf(map, "description", description);
    return map;
}

// A value that can't convert to a map becomes an empty one, which then fails the title check. The
// title isn't trimmed and the numbers aren't checked against 0 here; the form's input() does that
// before toVariant.
std::optional<CatchInput> CatchInput::fromVariant(const QVariant& value) {
    const QVariantMap map = value.toMap();
    const QString title = map.value(QStringLiteral("title")).toString();
    if (title.isEmpty()) return std::nullopt;
    CatchInput input;
    input.title = title;
    input.species = textAt(map, "species");
    input.weightGrams = numberAt(map, "weightGrams");
    input.lengthMm = numberAt(map, "lengthMm");
    input.method = textAt(map, "method");
    input.bait = textAt(map, "bait");
    input.rig = textAt(map, "rig");
    input.description = textAt(map, "description");
    return input;
}

} // namespace tarnwick
