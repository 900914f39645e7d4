#pragma once
// One SQLite value: NULL, a 64-bit integer, a double, text or a blob.

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace tarnwick {

class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    SqlValue(qint64 v) : m_value(v) {}
    SqlValue(int v) : m_value(static_cast<qint64>(v)) {}
    SqlValue(double v) : m_value(v) {}
    SqlValue(const QString& v) : m_value(v) {}
    SqlValue(QString&& v) : m_value(std::move(v)) {}
    SqlValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
    // Raw bytes bind as a blob; text is always QString.
    static SqlValue blob(QByteArray bytes);

    template <typename T>
    SqlValue(const std::optional<T>& v) {
        if (v)
            *this = SqlValue(*v);
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Strict readers: the wrong type throws SqlError. toDouble also takes an integer (a REAL
    // column may hold one).
    qint64 toInt64() const;
    double toDouble() const;
    const QString& toText() const;
    const QByteArray& toBlob() const;

    // Diagnostic text: NULL, the number, the text in single quotes, or x'..' for a blob.
    QString debugText() const;

    bool operator==(const SqlValue& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

QString sqlTypeName(SqlValue::Type type);

} // namespace tarnwick
