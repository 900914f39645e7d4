/*
 * Finds result columns by name and reads them with strict types. A typed read goes through
 * readColumn, which takes the value from value(), turns a NULL into an error and adds the column
 * name to a type error. The optional reads test for NULL first and then use the same path. The
 * lookups share m_hint, so even const calls change the row.
 */
#include "core/sql/sql_row.h"

#include "core/sql/sql_error.h"

namespace tarnwick {

qsizetype SqlRow::indexOf(const QString& column) const {
    const QStringList& names = *m_names;
    // Reading a, b, c in order costs one comparison each, as a hit on a moves the hint to 1, where
    // b stands. Past the last column the size test sends the lookup to the full search.
    if (m_hint < names.size() && names[m_hint] == column)
        return m_hint++;
    const qsizetype i = names.indexOf(column);
    if (i >= 0)
        m_hint = i + 1;
    return i;
}

const SqlValue& SqlRow::value(const QString& column) const {
    const auto i = indexOf(column);
    if (i < 0)
        throw SqlError(QStringLiteral("The result has no column \"%1\"").arg(column));
    return m_values.at(i);
}

template <typename Read>
static auto readColumn(const SqlRow& row, const QString& column, Read read) {
    const SqlValue& v = row.value(column);
    if (v.isNull())
        throw SqlError(QStringLiteral("Column \"%1\" is NULL where a value is required").arg(column));
    try {
        return read(v);
    } catch (const SqlError& e) {
        throw SqlError(QStringLiteral("Column \"%1\": %2").arg(column, e.message()));
    }
}

qint64 SqlRow::int64(const QString& column) const {
    return readColumn(*this, column, [](const SqlValue& v) { return v.toInt64(); });
}

double SqlRow::real(const QString& column) const {
    return readColumn(*this, column, [](const SqlValue& v) { return v.toDouble(); });
}

QString SqlRow::text(const QString& column) const {
    return readColumn(*this, column, [](const SqlValue& v) { return v.toText(); });
}

QByteArray SqlRow::blob(const QString& column) const {
    return readColumn(*this, column, [](const SqlValue& v) { return v.toBlob(); });
}

std::optional<qint64> SqlRow::optInt64(const QString& column) const {
    if (value(column).isNull())
        return std::nullopt;
    return int64(column);
}

std::optional<double> SqlRow::optReal(const QString& column) const {
    if (value(column).isNull())
        return std::nullopt;
    return real(column);
}

std::optional<QString> SqlRow::optText(const QString& column) const {
    if (value(column).isNull())
        return std::nullopt;
    return text(column);
}

} // namespace tarnwick
