#pragma once
// The table catches: one row per catch.
// Table class, row class and companion class (the values of one insert or update).

#include "core/json/json.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_table.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct CatchRow {
    QString id;
    QString title;
    std::optional<QString> species;
    std::optional<QString> description;
    std::optional<double> weightGrams;
    std::optional<double> lengthMm;
    std::optional<QString> method;
    std::optional<QString> bait;
    std::optional<QString> rig;
    double latitude = 0.0;
    double longitude = 0.0;
    QString imagePathsJson;
    DateTime date;

    // Column name to value in column order; a field that holds none is left out.
    SqlColumnValues toColumns() const;
    // Field names as keys; a date-time as whole milliseconds since the epoch.
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const CatchRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("title", QStringLiteral("title"), title);
        f("species", QStringLiteral("species"), species);
        f("description", QStringLiteral("description"), description);
        f("weightGrams", QStringLiteral("weight_grams"), weightGrams);
        f("lengthMm", QStringLiteral("length_mm"), lengthMm);
        f("method", QStringLiteral("method"), method);
        f("bait", QStringLiteral("bait"), bait);
        f("rig", QStringLiteral("rig"), rig);
        f("latitude", QStringLiteral("latitude"), latitude);
        f("longitude", QStringLiteral("longitude"), longitude);
        f("imagePathsJson", QStringLiteral("image_paths_json"), imagePathsJson);
        f("date", QStringLiteral("date"), date);
    }
};

size_t qHash(const CatchRow& row, size_t seed = 0);

struct CatchesCompanion {
    CompanionValue<QString> id;
    CompanionValue<QString> title;
    CompanionValue<std::optional<QString>> species;
    CompanionValue<std::optional<QString>> description;
    CompanionValue<std::optional<double>> weightGrams;
    CompanionValue<std::optional<double>> lengthMm;
    CompanionValue<std::optional<QString>> method;
    CompanionValue<std::optional<QString>> bait;
    CompanionValue<std::optional<QString>> rig;
    CompanionValue<double> latitude;
    CompanionValue<double> longitude;
    CompanionValue<QString> imagePathsJson;
    CompanionValue<DateTime> date;
    CompanionValue<qint64> rowid;

    // The insert form: the required columns as plain values, the others absent unless given.
    static CatchesCompanion insert(QString id,
                          QString title,
                          double latitude,
                          double longitude,
                          DateTime date,
                          CompanionValue<std::optional<QString>> species = {},
                          CompanionValue<std::optional<QString>> description = {},
                          CompanionValue<std::optional<double>> weightGrams = {},
                          CompanionValue<std::optional<double>> lengthMm = {},
                          CompanionValue<std::optional<QString>> method = {},
                          CompanionValue<std::optional<QString>> bait = {},
                          CompanionValue<std::optional<QString>> rig = {},
                          CompanionValue<QString> imagePathsJson = {});

    // Every present value by column name, in column order; a present none is NULL.
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const CatchesCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("title", QStringLiteral("title"), title);
        f("species", QStringLiteral("species"), species);
        f("description", QStringLiteral("description"), description);
        f("weightGrams", QStringLiteral("weight_grams"), weightGrams);
        f("lengthMm", QStringLiteral("length_mm"), lengthMm);
        f("method", QStringLiteral("method"), method);
        f("bait", QStringLiteral("bait"), bait);
        f("rig", QStringLiteral("rig"), rig);
        f("latitude", QStringLiteral("latitude"), latitude);
        f("longitude", QStringLiteral("longitude"), longitude);
        f("imagePathsJson", QStringLiteral("image_paths_json"), imagePathsJson);
        f("date", QStringLiteral("date"), date);
        f("rowid", QStringLiteral("rowid"), rowid);
    }
};

class CatchesTable : public SqlTable {
public:
    explicit CatchesTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    // Refuses the write (SqlInvalidDataError naming each field) before any SQL runs.
    void validateIntegrity(const CatchesCompanion& companion, bool isInserting) const;
    // Builds a row from a result row keyed by column name, or by "prefix.column" with a prefix.
    // A NULL in a NOT NULL column fails the read.
    CatchRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    CatchesTable createAlias(const QString& alias) const;
    bool operator==(const CatchesTable& other) const { return aliasedName() == other.aliasedName(); }
};

} // namespace tarnwick
