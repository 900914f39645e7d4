#pragma once
// The table pois: one row per point of interest; it belongs to the venue of the same name.
// Table class, row class and companion class (the values of one insert or update).

#include "core/json/json.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_table.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct PoiRow {
    QString id;
    QString venueName;
    QString type;
    std::optional<QString> label;
    QString tagsJson;
    double latitude = 0.0;
    double longitude = 0.0;
    DateTime createdAt;

    // Column name to value in column order; a field that holds none is left out.
    SqlColumnValues toColumns() const;
    // Field names as keys; a date-time as whole milliseconds since the epoch.
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const PoiRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("venueName", QStringLiteral("venue_name"), venueName);
        f("type", QStringLiteral("type"), type);
        f("label", QStringLiteral("label"), label);
        f("tagsJson", QStringLiteral("tags_json"), tagsJson);
        f("latitude", QStringLiteral("latitude"), latitude);
        f("longitude", QStringLiteral("longitude"), longitude);
        f("createdAt", QStringLiteral("created_at"), createdAt);
    }
};

size_t qHash(const PoiRow& row, size_t seed = 0);

struct PoisCompanion {
    CompanionValue<QString> id;
    CompanionValue<QString> venueName;
    CompanionValue<QString> type;
    CompanionValue<std::optional<QString>> label;
    CompanionValue<QString> tagsJson;
    CompanionValue<double> latitude;
    CompanionValue<double> longitude;
    CompanionValue<DateTime> createdAt;
    CompanionValue<qint64> rowid;

    // The insert form: the required columns as plain values, the others absent unless given.
    static PoisCompanion insert(QString id,
                          QString venueName,
                          QString type,
                          double latitude,
                          double longitude,
                          DateTime createdAt,
                          CompanionValue<std::optional<QString>> label = {},
                          CompanionValue<QString> tagsJson = {});

    // Every present value by column name, in column order; a present none is NULL.
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const PoisCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("venueName", QStringLiteral("venue_name"), venueName);
        f("type", QStringLiteral("type"), type);
        f("label", QStringLiteral("label"), label);
        f("tagsJson", QStringLiteral("tags_json"), tagsJson);
        f("latitude", QStringLiteral("latitude"), latitude);
        f("longitude", QStringLiteral("longitude"), longitude);
        f("createdAt", QStringLiteral("created_at"), createdAt);
        f("rowid", QStringLiteral("rowid"), rowid);
    }
};

class PoisTable : public SqlTable {
public:
    explicit PoisTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    // Refuses the write (SqlInvalidDataError naming each field) before any SQL runs.
    void validateIntegrity(const PoisCompanion& companion, bool isInserting) const;
    // Builds a row from a result row keyed by column name, or by "prefix.column" with a prefix.
    // A NULL in a NOT NULL column fails the read.
    PoiRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    PoisTable createAlias(const QString& alias) const;
    bool operator==(const PoisTable& other) const { return aliasedName() == other.aliasedName(); }
};

} // namespace tarnwick
