/*
 * Describes the pending_photos table and carries its data between result rows, row structs and
 * companions. The field imagePath is the column image_path, so SQL and result lookups use one
 * spelling and the field lists pair both. The optional date is stored as an integer count of
 * seconds.
 */
#include "data/pending_photos_table.h"

#include "core/sql/sql_fields.h"

namespace tarnwick {

SqlColumnValues PendingPhotoRow::toColumns() const {
    return sql_fields::rowColumns(*this);
}

json::Json PendingPhotoRow::toJson() const {
    return sql_fields::rowJson(*this);
}

QString PendingPhotoRow::toString() const {
    return sql_fields::rowText("PendingPhotoRow", *this);
}

size_t qHash(const PendingPhotoRow& row, size_t seed) {
    return sql_fields::rowHash(row, seed);
}

// The date can be absent, which leaves the column out, present but empty, which writes NULL, or
// present with a value. pendingPhotoToCompanion passes the record's date, so the column is
// written.
PendingPhotosCompanion PendingPhotosCompanion::insert(QString id, QString imagePath, CompanionValue<std::optional<DateTime>> date) {
    PendingPhotosCompanion c;
    c.id = std::move(id);
    c.imagePath = std::move(imagePath);
    c.date = std::move(date);
    return c;
}

SqlColumnValues PendingPhotosCompanion::toColumns() const {
    return sql_fields::companionColumns(*this);
}

QString PendingPhotosCompanion::toString() const {
    return sql_fields::companionText("PendingPhotosCompanion", *this);
}

PendingPhotosTable::PendingPhotosTable(SqlDatabase* database, std::optional<QString> alias)
    : SqlTable(database, tableSchema(), std::move(alias)) {}

const SqlTableSchema& PendingPhotosTable::tableSchema() {
    // Only date allows NULL. The primary key id is what an upsert matches on, so saving the same
    // id again updates its row.
    static const SqlTableSchema schema{
        QStringLiteral("pending_photos"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("image_path"), QStringLiteral("imagePath"), SqlType::Text, false, std::nullopt},
            {QStringLiteral("date"), QStringLiteral("date"), SqlType::Integer, true, std::nullopt},
        },
        {QStringLiteral("id")},
    };
    return schema;
}

void PendingPhotosTable::validateIntegrity(const PendingPhotosCompanion& companion, bool isInserting) const {
    schema().checkIntegrity(companion.toColumns(), isInserting);
}

PendingPhotoRow PendingPhotosTable::map(const SqlRow& row, const std::optional<QString>& tablePrefix) const {
    PendingPhotoRow out;
    out.id = row.text(columnKey(QStringLiteral("id"), tablePrefix));
    out.imagePath = row.text(columnKey(QStringLiteral("image_path"), tablePrefix));
    // The condition tests whether a number is present, not whether it is nonzero: a stored 0 still
    // becomes the date 1970-01-01 UTC, while NULL leaves out.date empty.
    if (const auto seconds = row.optInt64(columnKey(QStringLiteral("date"), tablePrefix)))
        out.date = sqlDateTimeFromSeconds(*seconds);
    return out;
}

// The alias shares the database pointer, so it is usable only while that database lives.
PendingPhotosTable PendingPhotosTable::createAlias(const QString& alias) const {
    return PendingPhotosTable(attachedDatabase(), alias);
}

} // namespace tarnwick
