/*
 * Date and integer conversions that the record readers and writers share, so dates keep one text
 * form in every record that uses them.
 */
#include "models/record_json.h"

#include "exceptions/exceptions.h"

#include <limits>

namespace tarnwick::record_json {

DateTime requireDate(const json::Json& object, std::string_view key) {
    return DateTime::parse(json::requireString(object, key));
}

std::optional<DateTime> optDate(const json::Json& object, std::string_view key) {
    const auto text = json::optString(object, key);
    if (!text)
        return std::nullopt;
    // Only an absent or null value gives none; text that is present but is not a date fails just
    // as in requireDate.
    return DateTime::parse(*text);
}

json::Json dateJson(const DateTime& value) {
    return json::toStd(value.toIso8601String());
}

json::Json dateJson(const std::optional<DateTime>& value) {
    return value ? dateJson(*value) : json::Json(nullptr);
}

std::optional<int> optInt(const json::Json& object, std::string_view key) {
    const auto value = json::optInteger(object, key);
    if (!value)
        return std::nullopt;
    // Checked before the cast: 2147483648, one above the largest 32-bit int, throws instead of
    // turning into another number.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw FormatError(QStringLiteral("Integer out of range for \"%1\"").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    return int(*value);
}

} // namespace tarnwick::record_json
