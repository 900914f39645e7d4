#pragma once
// The Catches tab: the fishing days as a searchable, filterable grid of cards, or as a month
// calendar with the list of that month's days (or of the day picked). The screen keeps only its
// view state here; the filters are the application-wide holders.

#include "domain/trip_with_catches.h"
#include "widgets/trip_card_list_model.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

// The entries whose venue, one of whose species, or whose date as "Sat, Mar 2, 2024" contains
// the query (all lower-cased; the query is not trimmed). The list itself for an empty query.
TripListPtr applyTripSearch(const TripListPtr& list, const QString& query);

// The same search over one list whose lower-cased texts are made once: formatting every day's
// date anew on each keystroke cost more than a frame at ten thousand days.
class TripSearchIndex {
public:
    TripSearchIndex() = default;
    explicit TripSearchIndex(TripListPtr list);

    const TripListPtr& list() const { return m_list; }
    // As applyTripSearch(list(), query).
    TripListPtr search(const QString& query) const;

private:
    TripListPtr m_list;
    // Each entry's texts stand at m_texts[m_first[i]] up to m_texts[m_first[i + 1]].
    std::vector<QString> m_texts;
    std::vector<qsizetype> m_first;
};

class FishingTripsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasTrips READ hasTrips NOTIFY changed)
    Q_PROPERTY(bool showCalendar READ showCalendar WRITE setShowCalendar NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY changed)
    Q_PROPERTY(TripCardListModel* grid READ grid CONSTANT)
    // "" while the grid has cards; "search" or "filters" for the empty-result view.
    Q_PROPERTY(QString emptyKind READ emptyKind NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The set filters the screen shows as chips ("" when unset).
    Q_PROPERTY(QString yearChip READ yearChip NOTIFY changed)
    Q_PROPERTY(QString venueChip READ venueChip NOTIFY changed)
    Q_PROPERTY(QString speciesChip READ speciesChip NOTIFY changed)
    // The filter panel's choices, from the whole trip list.
    Q_PROPERTY(QVariantList years READ years NOTIFY changed)
    Q_PROPERTY(QStringList venueNames READ venueNames NOTIFY changed)
    Q_PROPERTY(QStringList speciesNames READ speciesNames NOTIFY changed)
    // The holders' values, for the chips' selected state (null when unset).
    Q_PROPERTY(QVariant yearFilter READ yearFilter NOTIFY changed)
    Q_PROPERTY(QVariant venueFilter READ venueFilter NOTIFY changed)
    Q_PROPERTY(QVariant speciesFilter READ speciesFilter NOTIFY changed)
    Q_PROPERTY(int noVenueCount READ noVenueCount NOTIFY changed)
    // The calendar view.
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(QVariant selectedDate READ selectedDate NOTIFY changed)
    Q_PROPERTY(QVariant calendarTrips READ calendarTrips NOTIFY changed)
    Q_PROPERTY(QString listHeader READ listHeader NOTIFY changed)
    Q_PROPERTY(QString listEmptyText READ listEmptyText NOTIFY changed)
    Q_PROPERTY(TripCardListModel* calendarCards READ calendarCards CONSTANT)
public:
    explicit FishingTripsScreenModel(QObject* parent = nullptr);
    ~FishingTripsScreenModel() override;

    bool hasTrips() const;
    bool showCalendar() const { return m_showCalendar; }
    void setShowCalendar(bool show);
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    bool filterActive() const;
    TripCardListModel* grid() { return &m_grid; }
    QString emptyKind() const;
    QString emptyText() const;
    QString yearChip() const;
    QString venueChip() const;
    QString speciesChip() const;
    QVariantList years() const;
    QStringList venueNames() const;
    QStringList speciesNames() const;
    int noVenueCount() const { return int(m_noVenue.size()); }
    int year() const { return m_year; }
    int month() const { return m_month; }
    QVariant selectedDate() const;
    QVariant calendarTrips() const;
    QString listHeader() const;
    QString listEmptyText() const;
    TripCardListModel* calendarCards() { return &m_calendarCards; }

    Q_INVOKABLE void toggleView() { setShowCalendar(!m_showCalendar); }
    Q_INVOKABLE void clearSearch() { setSearchQuery(QString()); }
    // The nine filter holders to none, in the order season, month, year, venue, species, method,
    // weather group, start date, end date.
    Q_INVOKABLE void clearAllFilters();
    // One row's holder to the value, or none for null / undefined.
    Q_INVOKABLE void setYearFilter(const QVariant& year);
    Q_INVOKABLE void setVenueFilter(const QVariant& venue);
    Q_INVOKABLE void setSpeciesFilter(const QVariant& species);
    QVariant yearFilter() const;
    QVariant venueFilter() const;
    QVariant speciesFilter() const;
    Q_INVOKABLE void showFilterSheet();

    Q_INVOKABLE void openGridTrip(int row);
    Q_INVOKABLE void openCalendarTrip(int row);
    Q_INVOKABLE void openNoVenueTrips();
    Q_INVOKABLE void openSpeciesStats();

    // The calendar's callbacks.
    Q_INVOKABLE void calendarDaySelected(const QDateTime& day);
    Q_INVOKABLE void calendarYearChanged(int year);
    Q_INVOKABLE void calendarMonthChanged(int month);
    Q_INVOKABLE void calendarSelectionChanged(const QVariant& day);
    Q_INVOKABLE void showAll();

signals:
    void changed();

private:
    struct Watch;
    void refresh();
    void refreshGrid();
    void refreshCalendar();
    void watchMonth();

    std::unique_ptr<Watch> m_watch;
    bool m_showCalendar = false;
    QString m_searchQuery;
    int m_year = 0;
    int m_month = 0;
    std::optional<DateTime> m_selected;
    TripCardListModel m_grid;
    TripCardListModel m_calendarCards;
    // Of the filtered list; made when a search first needs it after the list changed.
    TripSearchIndex m_searchIndex;
    TripListPtr m_noVenueSource;
    TripList m_noVenue;
};

} // namespace tarnwick
