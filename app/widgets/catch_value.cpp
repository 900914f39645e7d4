/*
 * Moves catches between C++ records and the values QML holds. Lists are wrapped and unwrapped
 * around the same shared records, while fromMap builds a new record from loose fields. Since
 * CatchValue compares by record, a value stays equal after a trip through a list, but two fromMap
 * calls with the same fields give unequal values.
 */
#include "widgets/catch_value.h"

#include <QDateTime>

namespace tarnwick {

QVariantList catchValueList(const QList<CatchPtr>& records) {
    QVariantList list;
    list.reserve(records.size());
    for (const CatchPtr& record : records) list.append(QVariant::fromValue(CatchValue(record)));
    return list;
}

// The type must match exactly; no conversion is tried, so a map or a text gives an invalid value.
CatchValue catchValueOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<CatchValue>()) return value.value<CatchValue>();
    return CatchValue();
}

// Invalid values are dropped too, so the result can be shorter than the input.
QList<CatchPtr> catchValuesToRecords(const QVariantList& values) {
    QList<CatchPtr> records;
    records.reserve(values.size());
    for (const QVariant& value : values) {
        const CatchValue item = catchValueOf(value);
        if (item.valid()) records.append(item.record());
    }
    return records;
}

namespace {

std::optional<QString> optionalText(const QVariantMap& fields, const QString& key) {
    const QVariant value = fields.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

// Text such as "1500" reads as 1500; text that is no number leaves the field unset.
std::optional<double> optionalNumber(const QVariantMap& fields, const QString& key) {
    const QVariant value = fields.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

CatchValue CatchValues::fromMap(const QVariantMap& fields) const {
    auto record = std::make_shared<Catch>();
    record->id = fields.value(QStringLiteral("id")).toString();
    record->title = fields.value(QStringLiteral("title")).toString();
    record->species = optionalText(fields, QStringLiteral("species"));
    record->description = optionalText(fields, QStringLiteral("description"));
    record->weightGrams = optionalNumber(fields, QStringLiteral("weightGrams"));
    record->lengthMm = optionalNumber(fields, QStringLiteral("lengthMm"));
    record->method = optionalText(fields, QStringLiteral("method"));
    record->bait = optionalText(fields, QStringLiteral("bait"));
    record->rig = optionalText(fields, QStringLiteral("rig"));
    // The coordinates aren't optional here: a missing one becomes 0.
    record->latitude = fields.value(QStringLiteral("latitude")).toDouble();
    record->longitude = fields.value(QStringLiteral("longitude")).toDouble();
    record->imagePaths = fields.value(QStringLiteral("imagePaths")).toStringList();
    // A JavaScript Date arrives as a QDateTime; other values are parsed as text, and text that
    // doesn't parse leaves the record's initial date.
    const QVariant date = fields.value(QStringLiteral("date"));
    if (date.metaType() == QMetaType::fromType<QDateTime>())
        record->date = DateTime::fromQDateTime(date.toDateTime());
    else if (const auto parsed = DateTime::tryParse(date.toString()))
        record->date = *parsed;
    return CatchValue(record);
}

} // namespace tarnwick
