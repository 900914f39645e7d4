#pragma once
// The table pending_photos: one row per photo waiting for a position.
// Table class, row class and companion class (the values of one insert or update).

#include "core/json/json.h"
#include "core/sql/companion_value.h"
#include "core/sql/sql_table.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace tarnwick {

struct PendingPhotoRow {
    QString id;
    QString imagePath;
    std::optional<DateTime> date;

    // Column name to value in column order; a field that holds none is left out.
    SqlColumnValues toColumns() const;
    // Field names as keys; a date-time as whole milliseconds since the epoch.
    json::Json toJson() const;
    QString toString() const;
    bool operator==(const PendingPhotoRow&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("imagePath", QStringLiteral("image_path"), imagePath);
        f("date", QStringLiteral("date"), date);
    }
};

size_t qHash(const PendingPhotoRow& row, size_t seed = 0);

struct PendingPhotosCompanion {
    CompanionValue<QString> id;
    CompanionValue<QString> imagePath;
    CompanionValue<std::optional<DateTime>> date;
    CompanionValue<qint64> rowid;

    // The insert form: the required columns as plain values, the others absent unless given.
    static PendingPhotosCompanion insert(QString id,
                          QString imagePath,
                          CompanionValue<std::optional<DateTime>> date = {});

    // Every present value by column name, in column order; a present none is NULL.
    SqlColumnValues toColumns() const;
    QString toString() const;
    bool operator==(const PendingPhotosCompanion&) const = default;

    template <typename F>
    void forEachField(F&& f) const {
        f("id", QStringLiteral("id"), id);
        f("imagePath", QStringLiteral("image_path"), imagePath);
        f("date", QStringLiteral("date"), date);
        f("rowid", QStringLiteral("rowid"), rowid);
    }
};

class PendingPhotosTable : public SqlTable {
public:
    explicit PendingPhotosTable(SqlDatabase* database, std::optional<QString> alias = std::nullopt);

    static const SqlTableSchema& tableSchema();
    // Refuses the write (SqlInvalidDataError naming each field) before any SQL runs.
    void validateIntegrity(const PendingPhotosCompanion& companion, bool isInserting) const;
    // Builds a row from a result row keyed by column name, or by "prefix.column" with a prefix.
    // A NULL in a NOT NULL column fails the read.
    PendingPhotoRow map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;
    PendingPhotosTable createAlias(const QString& alias) const;
    bool operator==(const PendingPhotosTable& other) const { return aliasedName() == other.aliasedName(); }
};

} // namespace tarnwick
