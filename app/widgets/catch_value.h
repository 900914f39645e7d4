#pragma once
// A catch as QML holds it: a value wrapping the shared record, so a page hands the very record it
// shows on to the tile, the viewer and the edit sheet (the edit sheet keeps the record's id, date
// and photos exactly). Its properties are read-only views of the record's fields; an unset
// optional reads as undefined in QML (an invalid QVariant).
//
// From C++: `CatchValue(record)` and `catchValueList(records)` (a QVariantList for a QML property
// such as CatchListTile.catches or CatchGalleryScreen.catches); back with `catchValuesToRecords`.
// From QML (tests, pages without a view-model list): `CatchValues.fromMap({title: "Pike", ...})`.

#include "models/catch.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarnwick {

class CatchValue {
    Q_GADGET
    QML_VALUE_TYPE(catchValue)
    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant species READ species CONSTANT)
    Q_PROPERTY(QVariant description READ description CONSTANT)
    Q_PROPERTY(QVariant weightGrams READ weightGrams CONSTANT)
    Q_PROPERTY(QVariant lengthMm READ lengthMm CONSTANT)
    Q_PROPERTY(QVariant method READ method CONSTANT)
    Q_PROPERTY(QVariant bait READ bait CONSTANT)
    Q_PROPERTY(QVariant rig READ rig CONSTANT)
    Q_PROPERTY(double latitude READ latitude CONSTANT)
    Q_PROPERTY(double longitude READ longitude CONSTANT)
    Q_PROPERTY(QStringList imagePaths READ imagePaths CONSTANT)
    Q_PROPERTY(QString imagePath READ imagePath CONSTANT)
    Q_PROPERTY(int photoCount READ photoCount CONSTANT)
public:
    CatchValue() = default;
    explicit CatchValue(CatchPtr record) : m_record(std::move(record)) {}

    const CatchPtr& record() const { return m_record; }
    bool valid() const { return m_record != nullptr; }
    QString id() const { return m_record ? m_record->id : QString(); }
    QString title() const { return m_record ? m_record->title : QString(); }
    QVariant species() const { return text(m_record ? m_record->species : std::nullopt); }
    QVariant description() const { return text(m_record ? m_record->description : std::nullopt); }
    QVariant weightGrams() const { return number(m_record ? m_record->weightGrams : std::nullopt); }
    QVariant lengthMm() const { return number(m_record ? m_record->lengthMm : std::nullopt); }
    QVariant method() const { return text(m_record ? m_record->method : std::nullopt); }
    QVariant bait() const { return text(m_record ? m_record->bait : std::nullopt); }
    QVariant rig() const { return text(m_record ? m_record->rig : std::nullopt); }
    double latitude() const { return m_record ? m_record->latitude : 0.0; }
    double longitude() const { return m_record ? m_record->longitude : 0.0; }
    QStringList imagePaths() const { return m_record ? m_record->imagePaths : QStringList(); }
    QString imagePath() const { return m_record ? m_record->imagePath() : QString(); }
    int photoCount() const { return m_record ? m_record->photoCount() : 0; }

    // Same record (QML compares values with this).
    bool operator==(const CatchValue& other) const { return m_record == other.m_record; }

private:
    static QVariant text(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }
    static QVariant number(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

    CatchPtr m_record;
};

// The records as a list of CatchValue for QML.
QVariantList catchValueList(const QList<CatchPtr>& records);
// The records in a QML list of CatchValue; entries of another kind are skipped.
QList<CatchPtr> catchValuesToRecords(const QVariantList& values);
// One CatchValue from a QVariant holding one, else an invalid value.
CatchValue catchValueOf(const QVariant& value);

// QML helpers for the catch values.
class CatchValues : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CatchValues(QObject* parent = nullptr) : QObject(parent) {}

    // A new record from a plain object with the record's field names (id, title, species,
    // description, weightGrams, lengthMm, method, bait, rig, latitude, longitude, imagePaths, and
    // date as ISO-8601 text or a JavaScript Date); missing fields stay unset.
    Q_INVOKABLE tarnwick::CatchValue fromMap(const QVariantMap& fields) const;
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::CatchValue)
