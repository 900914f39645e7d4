#pragma once
// Date and small helpers shared by the records' JSON readers and writers.

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <optional>
#include <string_view>

namespace tarnwick::record_json {

// ISO-8601 text, required; FormatError when missing, not text or not a date.
DateTime requireDate(const json::Json& object, std::string_view key);
// Absent or null gives none; otherwise ISO-8601 text.
std::optional<DateTime> optDate(const json::Json& object, std::string_view key);
json::Json dateJson(const DateTime& value);
json::Json dateJson(const std::optional<DateTime>& value);
// An integer that fits an int; FormatError otherwise.
std::optional<int> optInt(const json::Json& object, std::string_view key);

} // namespace tarnwick::record_json
