#pragma once
// Generic pieces of table row and companion classes. A row class lists its fields once in
// forEachField(f), calling f(fieldName, columnName, value) in column order; a companion does the
// same with CompanionValue fields. Column names are QStringLiterals: no allocation per record. Column maps, JSON forms, text forms and hashes follow from it.

#include "core/json/json.h"
#include "core/number_text.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_date_time.h"
#include "core/sql/sql_table_schema.h"
#include "core/sql/sql_value.h"
#include "core/time/date_time.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace tarnwick::sql_fields {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline SqlValue toSql(const QString& v) { return v; }
inline SqlValue toSql(double v) { return v; }
inline SqlValue toSql(bool v) { return qint64(v ? 1 : 0); }
inline SqlValue toSql(int v) { return qint64(v); }
inline SqlValue toSql(qint64 v) { return v; }
inline SqlValue toSql(const DateTime& v) { return sqlSecondsFromDateTime(v); }
template <typename T>
SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue();
}

// JSON form of a row field: a date-time as whole milliseconds since the epoch.
inline json::Json toJsonValue(const QString& v) { return json::toStd(v); }
inline json::Json toJsonValue(double v) { return v; }
inline json::Json toJsonValue(bool v) { return v; }
inline json::Json toJsonValue(int v) { return v; }
inline json::Json toJsonValue(qint64 v) { return v; }
inline json::Json toJsonValue(const DateTime& v) { return v.millisecondsSinceEpoch(); }
template <typename T>
json::Json toJsonValue(const std::optional<T>& v) {
    return v ? toJsonValue(*v) : json::Json(nullptr);
}

inline QString toText(const QString& v) { return v; }
inline QString toText(double v) { return shortestNumberText(v); }
inline QString toText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString toText(int v) { return QString::number(v); }
inline QString toText(qint64 v) { return QString::number(v); }
inline QString toText(const DateTime& v) { return v.toIso8601String(); }
template <typename T>
QString toText(const std::optional<T>& v) {
    return v ? toText(*v) : QStringLiteral("null");
}

inline size_t hashOf(const QString& v, size_t seed) { return ::qHash(v, seed); }
inline size_t hashOf(double v, size_t seed) { return ::qHash(v == 0.0 ? 0.0 : v, seed); } // -0.0 == 0.0
inline size_t hashOf(bool v, size_t seed) { return ::qHash(v, seed); }
inline size_t hashOf(int v, size_t seed) { return ::qHash(v, seed); }
inline size_t hashOf(qint64 v, size_t seed) { return ::qHash(v, seed); }
inline size_t hashOf(const DateTime& v, size_t seed) {
    return ::qHashMulti(seed, v.microsecondsSinceEpoch(), int(v.kind()));
}
template <typename T>
size_t hashOf(const std::optional<T>& v, size_t seed) {
    return v ? hashOf(*v, seed) : ::qHash(0, seed ^ 0x9e3779b9u);
}

// The column map of a row: a nullable field that holds none is left out.
template <typename Row>
SqlColumnValues rowColumns(const Row& row) {
    SqlColumnValues out;
    row.forEachField([&](const char*, const QString& column, const auto& value) {
        using V = std::remove_cvref_t<decltype(value)>;
        if constexpr (IsOptional<V>::value) {
            if (!value)
                return;
        }
        out.append({column, toSql(value)});
    });
    return out;
}

template <typename Row>
json::Json rowJson(const Row& row) {
    json::Json out = json::Json::object();
    row.forEachField([&](const char* field, const QString&, const auto& value) { out[field] = toJsonValue(value); });
    return out;
}

// "ClassName(field: value, ...)".
template <typename Row>
QString rowText(const char* className, const Row& row) {
    QStringList parts;
    row.forEachField([&](const char* field, const QString&, const auto& value) {
        parts << QString::fromLatin1(field) + QStringLiteral(": ") + toText(value);
    });
    return QString::fromLatin1(className) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

template <typename Row>
size_t rowHash(const Row& row, size_t seed) {
    size_t h = seed;
    row.forEachField([&](const char*, const QString&, const auto& value) { h = hashOf(value, h) ^ (h << 1); });
    return h;
}

// The column map of a companion: every present value (a present none as NULL), absent ones left out.
template <typename Companion>
SqlColumnValues companionColumns(const Companion& companion) {
    SqlColumnValues out;
    companion.forEachField([&](const char*, const QString& column, const auto& value) {
        if (value.isPresent())
            out.append({column, toSql(value.value())});
    });
    return out;
}

// "ClassName(field: Value(v), other: Value.absent(), ..., rowid: ...)".
template <typename Companion>
QString companionText(const char* className, const Companion& companion) {
    QStringList parts;
    companion.forEachField([&](const char* field, const QString&, const auto& value) {
        parts << QString::fromLatin1(field) + QStringLiteral(": ") +
                     (value.isPresent() ? QStringLiteral("Value(") + toText(value.value()) + QLatin1Char(')')
                                        : QStringLiteral("Value.absent()"));
    });
    return QString::fromLatin1(className) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace tarnwick::sql_fields
