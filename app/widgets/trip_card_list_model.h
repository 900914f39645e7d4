#pragma once
// Fishing days as the journal's cards show them (grid cards, calendar cards, recent trips): one
// row per entry of a published trip list, its texts made when a delegate asks for them, so a grid
// of thousands of days costs only what is on screen.

#include "domain/trip_with_catches.h"
#include "models/unit_system.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class TripCardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the journal's view-models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // "trip_card_2024-3-7"
        DayRole,          // the day's local midnight (QDateTime)
        DateShortRole,    // "Mar 7"
        DateDayRole,      // "Sat, Mar 2"
        VenueNameRole,    // the trip's venue name or ""
        VenueLineRole,    // the venue, else the first two species, else ""
        WeatherLineRole,  // symbol, conditions and temperature range, or ""
        CatchCountRole,
        CatchLabelRole,   // "4 catches"
        SpeciesRole,      // the first three distinct species
        PhotoUrlRole,     // the first catch's first photo as a file URL, or an empty URL
        PhotoPathRole     // the same photo as an absolute path, or ""
    };
    Q_ENUM(Role)

    explicit TripCardListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Replaces the rows when the list is another object; at most `limit` rows (-1: all).
    void setEntries(TripListPtr entries, qsizetype limit = -1);
    void setUnitSystem(UnitSystem units);
    const TripList& entries() const { return m_view; }
    const TripWithCatches* at(int row) const;

    int count() const { return int(m_view.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    TripListPtr m_source;
    qsizetype m_limit = -1;
    TripList m_view;
    UnitSystem m_units = UnitSystem::metric;
};

// The first photo of a catch as a file URL; empty without a photo or a library.
QUrl catchPhotoUrl(const CatchPtr& item);

} // namespace tarnwick
