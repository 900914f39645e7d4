#pragma once
// The tables of the venue database: `venues` (one row per library venue) and `migration_states`
// (one-time marks). Table, row and companion classes (the values of one insert or update).

#include "core/json/json.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_table.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct VenueRow {
    QString id;
    QString name;
    QString type;
    QString region;
    QString country;
    double latitude = 0.0;
    double longitude = 0.0;
    QString description;
    QString fishSpeciesJson;
    std::optional<QString> boundaryPointsJson;
    bool hidden = false;
    QString visibility;
    std::optional<QString> publishedBy;
    std::optional<DateTime> publishedAt;
    std::optional<qint64> publishedVersion;
    bool isDownloaded = false;
    QString imagePathsJson;
    qint64 ranking = 0;

    // Column name to value in column order; a field that holds none is left out.
    SqlColumnValues toColumns() const;
    // Field names as keys; a date-time as whole milliseconds since the epoch.
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const VenueRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", "id", id);
        f("name", "name", name);
        f("type", "type", type);
        f("region", "region", region);
        f("country", "country", country);
        f("latitude", "latitude", latitude);
        f("longitude", "longitude", longitude);
        f("description", "description", description);
        f("fishSpeciesJson", "fish_species_json", fishSpeciesJson);
        f("boundaryPointsJson", "boundary_points_json", boundaryPointsJson);
        f("hidden", "hidden", hidden);
        f("visibility", "visibility", visibility);
        f("publishedBy", "published_by", publishedBy);
        f("publishedAt", "published_at", publishedAt);
        f("publishedVersion", "published_version", publishedVersion);
        f("isDownloaded", "is_downloaded", isDownloaded);
        f("imagePathsJson", "image_paths_json", imagePathsJson);
        f("ranking", "ranking", ranking);
    }
};

size_t qHash(const VenueRow& row, size_t seed = 0);

struct VenuesCompanion {
    CompanionValue<QString> id;
    CompanionValue<QString> name;
    CompanionValue<QString> type;
    CompanionValue<QString> region;
    CompanionValue<QString> country;
    CompanionValue<double> latitude;
    CompanionValue<double> longitude;
    CompanionValue<QString> description;
    CompanionValue<QString> fishSpeciesJson;
    CompanionValue<std::optional<QString>> boundaryPointsJson;
    CompanionValue<bool> hidden;
    CompanionValue<QString> visibility;
    CompanionValue<std::optional<QString>> publishedBy;
    CompanionValue<std::optional<DateTime>> publishedAt;
    CompanionValue<std::optional<qint64>> publishedVersion;
    CompanionValue<bool> isDownloaded;
    CompanionValue<QString> imagePathsJson;
    CompanionValue<qint64> ranking;
    CompanionValue<qint64> rowid; // never set by this program

    // The insert form: the not-null columns without a default as plain values, the others absent
    // unless given.
    static VenuesCompanion insert(QString id, QString name, QString type, QString region, QString country,
                                  double latitude, double longitude, QString visibility);

    // Every present value by column name, in column order; a present none is NULL.
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const VenuesCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", "id", id);
        f("name", "name", name);
        f("type", "type", type);
        f("region", "region", region);
        f("country", "country", country);
        f("latitude", "latitude", latitude);
        f("longitude", "longitude", longitude);
        f("description", "description", description);
        f("fishSpeciesJson", "fish_species_json", fishSpeciesJson);
        f("boundaryPointsJson", "boundary_points_json", boundaryPointsJson);
        f("hidden", "hidden", hidden);
        f("visibility", "visibility", visibility);
        f("publishedBy", "published_by", publishedBy);
        f("publishedAt", "published_at", publishedAt);
        f("publishedVersion", "published_version", publishedVersion);
        f("isDownloaded", "is_downloaded", isDownloaded);
        f("imagePathsJson", "image_paths_json", imagePathsJson);
        f("ranking", "ranking", ranking);
        f("rowid", "rowid", rowid);
    }
};

class VenuesTable : public SqlTable {
public:
    explicit VenuesTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    // Refuses the write (SqlInvalidDataError naming each field) before any SQL runs: a NULL in a
    // NOT NULL column, a required column missing from an insert, a country not of exactly two
    // characters.
    void validateIntegrity(const VenuesCompanion& companion, bool isInserting) const;
    // Builds a row from a result row keyed by column name, or by "prefix.column" with a prefix.
    VenueRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    VenuesTable createAlias(const QString& alias) const;
    bool operator==(const VenuesTable& other) const { return aliasedName() == other.aliasedName(); }
};

struct MigrationStateRow {
    QString key;
    QString value;

    SqlColumnValues toColumns() const;
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const MigrationStateRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("key", "key", key);
        f("value", "value", value);
    }
};

size_t qHash(const MigrationStateRow& row, size_t seed = 0);

struct MigrationStatesCompanion {
    CompanionValue<QString> key;
    CompanionValue<QString> value;
    CompanionValue<qint64> rowid;

    static MigrationStatesCompanion insert(QString key, QString value);
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const MigrationStatesCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("key", "key", key);
        f("value", "value", value);
        f("rowid", "rowid", rowid);
    }
};

class MigrationStatesTable : public SqlTable {
public:
    explicit MigrationStatesTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    void validateIntegrity(const MigrationStatesCompanion& companion, bool isInserting) const;
    MigrationStateRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    MigrationStatesTable createAlias(const QString& alias) const;
    bool operator==(const MigrationStatesTable& other) const { return aliasedName() == other.aliasedName(); }
};

} // namespace tarnwick
