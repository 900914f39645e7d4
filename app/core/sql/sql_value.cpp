#include "core/sql/sql_value.h"

#include "core/sql/sql_error.h"

namespace tarnwick {

SqlValue SqlValue::blob(QByteArray bytes) {
    SqlValue v;
    v.m_value = std::move(bytes);
    return v;
}

QString sqlTypeName(SqlValue::Type type) {
    switch (type) {
    case SqlValue::Type::Null: return QStringLiteral("NULL");
    case SqlValue::Type::Integer: return QStringLiteral("INTEGER");
    case SqlValue::Type::Real: return QStringLiteral("REAL");
    case SqlValue::Type::Text: return QStringLiteral("TEXT");
    case SqlValue::Type::Blob: return QStringLiteral("BLOB");
    }
    return {};
}

static SqlError wrongType(SqlValue::Type expected, SqlValue::Type found) {
    return SqlError(QStringLiteral("Expected a value of type %1, found %2").arg(sqlTypeName(expected), sqlTypeName(found)));
}

qint64 SqlValue::toInt64() const {
    if (auto p = std::get_if<qint64>(&m_value))
        return *p;
    throw wrongType(Type::Integer, type());
}

double SqlValue::toDouble() const {
    if (auto p = std::get_if<double>(&m_value))
        return *p;
    // Integers beyond 2^53 in size may lose their last digits here, as a double holds 53
    // significant bits.
    if (auto p = std::get_if<qint64>(&m_value))
        return static_cast<double>(*p);
    throw wrongType(Type::Real, type());
}

// The reference points into this value, so copy the text if it must outlive the value.
const QString& SqlValue::toText() const {
    if (auto p = std::get_if<QString>(&m_value))
        return *p;
    throw wrongType(Type::Text, type());
}

const QByteArray& SqlValue::toBlob() const {
    if (auto p = std::get_if<QByteArray>(&m_value))
        return *p;
    throw wrongType(Type::Blob, type());
}

QString SqlValue::debugText() const {
    switch (type()) {
    case Type::Null: return QStringLiteral("NULL");
    case Type::Integer: return QString::number(std::get<qint64>(m_value));
    // 17 significant digits are enough to tell two different doubles apart: 0.1 prints as
    // 0.10000000000000001.
    case Type::Real: return QString::number(std::get<double>(m_value), 'g', 17);
    case Type::Text: return QLatin1Char('\'') + std::get<QString>(m_value) + QLatin1Char('\'');
    case Type::Blob: return QStringLiteral("x'") + QString::fromLatin1(std::get<QByteArray>(m_value).toHex()) + QLatin1Char('\'');
    }
    return {};
}

} // namespace tarnwick
