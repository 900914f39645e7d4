/*
 * Turns rows of the catches table into Catch records and back. Reading is one streamed select:
 * each result row fills a CatchRow, which catchFromRow converts before it joins the list. Writing
 * runs the other way, with catchToCompanion handed to the journal_dao helpers, which get the
 * connection and the table on each call. The object keeps only a reference to its JournalDatabase,
 * so the database must outlive it.
 */
#include "data/catches_dao.h"

#include "data/journal_conversion.h"
#include "data/journal_dao_support.h"
#include "data/journal_database.h"

#include "core/sql/sql_date_time.h"
#include "core/sql/sql_error.h"
#include "core/sql/sql_statement.h"

#include <array>

namespace tarnwick {

namespace {

// The columns getAll reads, in the order of the fields below.
const std::array<const char*, 13> kCatchColumns{"id",     "title", "species",  "description", "weight_grams",
                                                "length_mm", "method", "bait", "rig",        "latitude",
                                                "longitude", "image_paths_json", "date"};

// Strict reads of one column of the current row, with the messages of SqlRow's typed reads.
template <typename Read>
auto required(SqlStatement& row, int index, const char* column, Read read) {
    const SqlValue value = row.columnValue(index);
    // Tested outside the try, so this message, which already names the column, is not wrapped a
    // second time by the catch below.
    if (value.isNull())
        throw SqlError(QStringLiteral("Column \"%1\" is NULL where a value is required").arg(QLatin1String(column)));
    try {
        return read(value);
    } catch (const SqlError& e) {
        throw SqlError(QStringLiteral("Column \"%1\": %2").arg(QLatin1String(column), e.message()));
    }
}

// NULL becomes an empty optional without calling read; any other value takes the strict path, so a
// conversion error still names its column. The decltype only derives read's result type and runs
// nothing.
template <typename Read>
auto optional(SqlStatement& row, int index, const char* column, Read read) -> std::optional<decltype(read(SqlValue()))> {
    if (row.isNull(index)) return std::nullopt;
    return required(row, index, column, read);
}

const auto asText = [](const SqlValue& v) { return v.toText(); };
const auto asReal = [](const SqlValue& v) { return v.toDouble(); };
const auto asInt = [](const SqlValue& v) { return v.toInt64(); };

} // namespace

CatchesDao::CatchesDao(JournalDatabase& database) : m_database(database) {}

const CatchesTable& CatchesDao::catches() const {
    return m_database.catches();
}

// Streams the rows straight into records: the whole table is read at every start and library
// change, and holding every row as a list of values first cost as much again as SQLite itself.
QList<CatchPtr> CatchesDao::getAll() {
    QList<CatchPtr> out;
    std::array<int, kCatchColumns.size()> at{};
    bool resolved = false;
    m_database.sql().forEachRow(catches().schema().selectSql({}), {}, [&](SqlStatement& row) {
        // Positions are looked up by name on the first row and reused for the rest, so the select
        // may return its columns in any order. With no rows the lookup never runs and the list
        // stays empty.
        if (!resolved) {
            const auto names = row.columnNames();
            for (size_t i = 0; i < kCatchColumns.size(); ++i) {
                at[i] = int(names->indexOf(QLatin1String(kCatchColumns[i])));
                if (at[i] < 0)
                    throw SqlError(QStringLiteral("The result has no column \"%1\"").arg(QLatin1String(kCatchColumns[i])));
            }
            resolved = true;
        }
        // The index into at and kCatchColumns must match the field: if species is the seventh
        // result column, at[2] is 6. A fresh row each time keeps one catch's optionals out of the
        // next.
        CatchRow r;
        r.id = required(row, at[0], kCatchColumns[0], asText);
        r.title = required(row, at[1], kCatchColumns[1], asText);
        r.species = optional(row, at[2], kCatchColumns[2], asText);
        r.description = optional(row, at[3], kCatchColumns[3], asText);
        r.weightGrams = optional(row, at[4], kCatchColumns[4], asReal);
        r.lengthMm = optional(row, at[5], kCatchColumns[5], asReal);
        r.method = optional(row, at[6], kCatchColumns[6], asText);
        r.bait = optional(row, at[7], kCatchColumns[7], asText);
        r.rig = optional(row, at[8], kCatchColumns[8], asText);
        r.latitude = required(row, at[9], kCatchColumns[9], asReal);
        r.longitude = required(row, at[10], kCatchColumns[10], asReal);
        r.imagePathsJson = required(row, at[11], kCatchColumns[11], asText);
        r.date = sqlDateTimeFromSeconds(required(row, at[12], kCatchColumns[12], asInt));
        out.append(catchFromRow(r));
    });
    return out;
}

// Passes the same conversion function as upsertMany, so single and batch writes map a record
// identically.
void CatchesDao::upsert(const Catch& record) {
    journal_dao::upsertOne(m_database.sql(), catches(), record, catchToCompanion);
}

void CatchesDao::upsertMany(const QList<CatchPtr>& records) {
    journal_dao::upsertAll(m_database.sql(), catches(), records, catchToCompanion);
}

void CatchesDao::deleteById(const QString& id) {
    journal_dao::deleteWhereId(m_database.sql(), catches(), id);
}

void CatchesDao::clearAll() {
    journal_dao::deleteAll(m_database.sql(), catches());
}

} // namespace tarnwick
