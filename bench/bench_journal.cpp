// Journal storage against raw SQLite: upserting 10,000 catches in one upsertMany and reading them
// back with getAll, beside the same work done with hand-written prepared statements on the C API
// in the same run. Prints the best of a few rounds and the layer's overhead as a ratio.

#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "models/catch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarnwick;

namespace {

// The size of the list that goes through both sides, and the count named in the printed heading.
// Figures taken with different values can't be set side by side.
constexpr int kCatches = 10000;
constexpr int kRounds = 5;

// Builds the same list on each run, with nothing random in it. Species is set on even rows and
// length on every third, so both the value and the NULL branches of the binding and reading
// helpers get used.
QList<CatchPtr> makeCatches() {
    QList<CatchPtr> out;
    out.reserve(kCatches);
    const DateTime start = DateTime::local(2020, 1, 1, 6);
    for (int i = 0; i < kCatches; ++i) {
        auto c = std::make_shared<Catch>();
        // The index is padded to twelve digits, so 42 ends the identifier as 000000000042.
        // Distinct identifiers keep the upserts into a new table on the insert path.
        c->id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        c->title = QStringLiteral("IMG_%1").arg(i);
        if (i % 2 == 0)
            c->species = QStringLiteral("Pike");
        c->weightGrams = 100.0 + i;
        if (i % 3 == 0)
            c->lengthMm = 300.5;
        c->method = QStringLiteral("Spinning");
        c->latitude = 53.0 + i * 1e-5;
        c->longitude = -6.0 - i * 1e-5;
        c->imagePaths = {QStringLiteral("photos/2020/01/%1.jpg").arg(i), QStringLiteral("photos/2020/01/%1b.jpg").arg(i)};
        c->date = start.addSeconds(qint64(i) * 600);
        out.append(c);
    }
    return out;
}

// Accepts SQLITE_DONE and SQLITE_ROW beside SQLITE_OK, so one helper serves exec, prepare and
// step. Other codes end the process, which keeps figures from a failed statement out of the
// report.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void bindText(sqlite3_stmt* st, int i, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, because u is gone when this function
    // returns. An empty string is bound as text of length 0, since a null pointer would store NULL
    // instead.
    sqlite3_bind_text(st, i, u.isEmpty() ? "" : u.constData(), int(u.size()), SQLITE_TRANSIENT);
}
void bindOptText(sqlite3_stmt* st, int i, const std::optional<QString>& s) {
    if (s)
        bindText(st, i, *s);
    else
        sqlite3_bind_null(st, i);
}
void bindOptReal(sqlite3_stmt* st, int i, const std::optional<double>& v) {
    if (v)
        sqlite3_bind_double(st, i, *v);
    else
        sqlite3_bind_null(st, i);
}
// NULL becomes nullopt, while stored empty text comes back as an empty string, the reverse of
// bindOptText. Columns count from 0 here, but parameters count from 1 there.
std::optional<QString> optText(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}
std::optional<double> optReal(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(st, i);
}

// The column order fixes the parameter numbers 1 to 13 used in rawRound. A new column needs a
// name, a placeholder and an update clause here, plus a bind and a read there.
const char* kUpsert =
    "INSERT INTO \"catches\" (\"id\", \"title\", \"species\", \"description\", \"weight_grams\", \"length_mm\", \"method\", \"bait\", "
    "\"rig\", \"latitude\", \"longitude\", \"image_paths_json\", \"date\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(\"id\") DO UPDATE SET \"title\" = excluded.\"title\", \"species\" = excluded.\"species\", \"description\" = "
    "excluded.\"description\", \"weight_grams\" = excluded.\"weight_grams\", \"length_mm\" = excluded.\"length_mm\", \"method\" = "
    "excluded.\"method\", \"bait\" = excluded.\"bait\", \"rig\" = excluded.\"rig\", \"latitude\" = excluded.\"latitude\", "
    "\"longitude\" = excluded.\"longitude\", \"image_paths_json\" = excluded.\"image_paths_json\", \"date\" = excluded.\"date\"";

struct Times {
    double upsertMs;
    double readMs;
};

Times rawRound(const QString& path, const QList<CatchPtr>& catches) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    // The table definition comes from CatchesTable, so a schema change arrives here by itself,
    // while kUpsert and the numbered binds and reads have to be changed by hand.
    const QByteArray create = CatchesTable::tableSchema().createTableSql().toUtf8();
    check(sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), db);

    QElapsedTimer timer;
    timer.start();
    // One transaction spans the whole list. Without it each insert would commit on its own, and
    // the commits would swamp the cost being measured.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, kUpsert, -1, &st, nullptr), db);
    for (const auto& c : catches) {
        // The JSON text is built inside the timed loop, because turning the paths into a column
        // value is part of storing a catch.
        nlohmann::ordered_json paths = nlohmann::ordered_json::array();
        for (const auto& p : c->imagePaths)
            paths.push_back(p.toStdString());
        bindText(st, 1, c->id);
        bindText(st, 2, c->title);
        bindOptText(st, 3, c->species);
        bindOptText(st, 4, c->description);
        bindOptReal(st, 5, c->weightGrams);
        bindOptReal(st, 6, c->lengthMm);
        bindOptText(st, 7, c->method);
        bindOptText(st, 8, c->bait);
        bindOptText(st, 9, c->rig);
        sqlite3_bind_double(st, 10, c->latitude);
        sqlite3_bind_double(st, 11, c->longitude);
        bindText(st, 12, QString::fromStdString(paths.dump()));
        sqlite3_bind_int64(st, 13, c->date.secondsSinceEpochTruncated());
        check(sqlite3_step(st), db);
        // A stepped statement has to be reset before it takes new values. Reset keeps the old
        // bindings, which does no harm because the loop binds all 13 again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double upsertMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    QList<CatchPtr> read;
    check(sqlite3_prepare_v2(db, "SELECT * FROM \"catches\"", -1, &st, nullptr), db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto c = std::make_shared<Catch>();
        // SELECT * returns the table's own column order, so parameter 1 comes back as column 0. Id
        // and title can be dereferenced because the loop above bound text for both in each row.
        c->id = *optText(st, 0);
        c->title = *optText(st, 1);
        c->species = optText(st, 2);
        c->description = optText(st, 3);
        c->weightGrams = optReal(st, 4);
        c->lengthMm = optReal(st, 5);
        c->method = optText(st, 6);
        c->bait = optText(st, 7);
        c->rig = optText(st, 8);
        c->latitude = sqlite3_column_double(st, 9);
        c->longitude = sqlite3_column_double(st, 10);
        const auto paths = nlohmann::ordered_json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 11)));
        for (const auto& p : paths)
            c->imagePaths << QString::fromStdString(p.get<std::string>());
        // The column holds whole seconds and the constructor wants milliseconds, hence the factor
        // of 1000.
        c->date = DateTime::fromMillisecondsSinceEpoch(sqlite3_column_int64(st, 12) * 1000);
        read.append(c);
    }
    sqlite3_finalize(st);
    const double readMs = timer.nsecsElapsed() / 1e6;
    sqlite3_close_v2(db);
    // A read that stopped early would look fast, so a wrong count ends the program instead of
    // yielding a time.
    if (read.size() != catches.size())
        std::exit(1);
    return {upsertMs, readMs};
}

Times layerRound(const QString& path, const QList<CatchPtr>& catches) {
    JournalDatabase journal(path);
    journal.getMigrationState(QStringLiteral("json_import_v1")); // open and create outside the timing
    QElapsedTimer timer;
    timer.start();
    journal.catchesDao().upsertMany(catches);
    const double upsertMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const auto read = journal.catchesDao().getAll();
    const double readMs = timer.nsecsElapsed() / 1e6;
    if (read.size() != catches.size())
        std::exit(1);
    return {upsertMs, readMs};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto catches = makeCatches();
    // Starting values far above any real time let the first round replace them.
    Times bestRaw{1e18, 1e18};
    Times bestLayer{1e18, 1e18};
    for (int round = 0; round < kRounds; ++round) {
        // A new directory each round means both databases start without rows, so no round upserts
        // over the rows of the one before.
        QTemporaryDir dir;
        const Times raw = rawRound(dir.filePath(QStringLiteral("raw.db")), catches);
        const Times layer = layerRound(dir.filePath(QStringLiteral("layer.db")), catches);
        // Each figure keeps its own minimum, so the two may come from different rounds: 40/12 ms
        // followed by 45/10 ms gives 40/10.
        bestRaw = {std::min(bestRaw.upsertMs, raw.upsertMs), std::min(bestRaw.readMs, raw.readMs)};
        bestLayer = {std::min(bestLayer.upsertMs, layer.upsertMs), std::min(bestLayer.readMs, layer.readMs)};
    }
    std::printf("journal storage, %d catches, best of %d rounds\n", kCatches, kRounds);
    // The ratio is layer time over raw time: 60 ms against 40 ms prints 1.50, half as much again.
    std::printf("  upsertMany: layer %8.1f ms   raw prepared statements %8.1f ms   ratio %.2f\n", bestLayer.upsertMs, bestRaw.upsertMs,
                bestLayer.upsertMs / bestRaw.upsertMs);
    std::printf("  getAll:     layer %8.1f ms   raw prepared statements %8.1f ms   ratio %.2f\n", bestLayer.readMs, bestRaw.readMs,
                bestLayer.readMs / bestRaw.readMs);
    return 0;
}
