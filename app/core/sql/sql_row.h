#pragma once
// One result row: the values keyed by the result's column names. Typed reads name the column in
// their error, so a bad row in a file says where it is bad.

#include "core/sql/sql_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

class SqlRow {
public:
    SqlRow(std::shared_ptr<const QStringList> names, QList<SqlValue> values)
        : m_names(std::move(names)), m_values(std::move(values)) {}

    const QStringList& columnNames() const { return *m_names; }
    const QList<SqlValue>& values() const { return m_values; }
    qsizetype size() const { return m_values.size(); }

    bool contains(const QString& column) const { return indexOf(column) >= 0; }
    // The value of a column; SqlError when the row has no such column.
    const SqlValue& value(const QString& column) const;

    // Strict typed reads: NULL or another type throws SqlError naming the column. A REAL read
    // also takes an integer.
    qint64 int64(const QString& column) const;
    double real(const QString& column) const;
    QString text(const QString& column) const;
    QByteArray blob(const QString& column) const;
    // The same, with NULL as none.
    std::optional<qint64> optInt64(const QString& column) const;
    std::optional<double> optReal(const QString& column) const;
    std::optional<QString> optText(const QString& column) const;

private:
    qsizetype indexOf(const QString& column) const;

    std::shared_ptr<const QStringList> m_names;
    QList<SqlValue> m_values;
    // Readers mostly ask for the columns in order: look after the last hit first.
    mutable qsizetype m_hint = 0;
};

} // namespace tarnwick
