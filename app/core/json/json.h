#pragma once
// JSON on nlohmann::ordered_json (keeps key order, tells 3 from 3.0) with strict accessors.
// Absent and null are alike (none); a present value of another type throws FormatError.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tarnwick::json {

using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects that parse accepts; every record is far shallower.
inline constexpr int kMaxDepth = 256;

// Parses UTF-8 text; throws FormatError on invalid JSON or nesting beyond kMaxDepth.
Json parse(const QByteArray& utf8);
Json parse(const QString& text);
// Compact UTF-8 text.
QByteArray dump(const Json& value);

std::string toStd(const QString& s);
QString fromStd(const std::string& s);

// Accessors on an object; FormatError when `object` is not an object.
bool has(const Json& object, std::string_view key); // present and not null
std::optional<QString> optString(const Json& object, std::string_view key);
QString requireString(const Json& object, std::string_view key);
std::optional<double> optNumber(const Json& object, std::string_view key);   // int or float
double requireNumber(const Json& object, std::string_view key);
std::optional<qint64> optInteger(const Json& object, std::string_view key);  // integers only: 3.0 refused
qint64 requireInteger(const Json& object, std::string_view key);
std::optional<bool> optBool(const Json& object, std::string_view key);
bool requireBool(const Json& object, std::string_view key);
std::optional<QStringList> optStringList(const Json& object, std::string_view key); // every element text
QStringList requireStringList(const Json& object, std::string_view key);

// Value converters for optional fields when writing.
Json toJson(const std::optional<QString>& v);
Json toJson(const std::optional<double>& v);
Json toJson(const std::optional<qint64>& v);
Json toJson(const QStringList& v);

} // namespace tarnwick::json
