#pragma once
// A library venue as QML holds it: a value wrapping the shared record, so the page that opens the
// venue page hands on the very record it shows (the page's catch values are keyed by it).
//
// Opening the venue page:
//   C++:  openVenueProfile(venuePtr)                      (false when no page stack is there)
//   QML:  VenueProfile.open(venueValue)                   (a VenueValue from a view-model)
//   or    AppNavigator.push(VenueProfile.page, {venue: venueValue})

#include "venues/providers/venue_list_provider.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class VenueValue {
    Q_GADGET
    QML_VALUE_TYPE(venueValue)
    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(double latitude READ latitude CONSTANT)
    Q_PROPERTY(double longitude READ longitude CONSTANT)
    Q_PROPERTY(bool hidden READ hidden CONSTANT)
public:
    VenueValue() = default;
    explicit VenueValue(VenuePtr record) : m_record(std::move(record)) {}

    const VenuePtr& record() const { return m_record; }
    bool valid() const { return m_record != nullptr; }
    QString id() const { return m_record ? m_record->id : QString(); }
    QString name() const { return m_record ? m_record->name : QString(); }
    double latitude() const { return m_record ? m_record->latitude : 0.0; }
    double longitude() const { return m_record ? m_record->longitude : 0.0; }
    bool hidden() const { return m_record && m_record->hidden; }

    bool operator==(const VenueValue& other) const { return m_record == other.m_record; }

private:
    VenuePtr m_record;
};

// The VenueValue inside a QVariant, else an invalid one.
VenueValue venueValueOf(const QVariant& value);

inline constexpr const char* kVenueProfilePage = "qrc:/Tarnwick/venues/screens/VenueProfileScreen.qml";

// Pushes the venue page of the record; false for a null record or without a page stack.
bool openVenueProfile(const VenuePtr& venue);

class VenueProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString page READ page CONSTANT)
public:
    explicit VenueProfile(QObject* parent = nullptr) : QObject(parent) {}
    QString page() const { return QString::fromLatin1(kVenueProfilePage); }
    Q_INVOKABLE bool open(const QVariant& venue) const { return openVenueProfile(venueValueOf(venue).record()); }
    // The library's record with the id, else the first with the name; invalid when none (pages
    // pushed with {venueId, venueName} instead of the record).
    Q_INVOKABLE QVariant find(const QString& id, const QString& name) const;
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::VenueValue)
