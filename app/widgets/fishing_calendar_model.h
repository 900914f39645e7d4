#pragma once
// The fishing calendar's state and everything it shows: the month grid (or the week list) of the
// days it is given, its navigation and its statistics. The QML view (FishingCalendar.qml) draws
// the cells and rows this model lists and forwards its signals to the calendar's user, always in
// the order year, month, selection.
//
// With navigation the calendar keeps its own month, taken from `year` and `month` when it is
// made; without, it shows the `year` and `month` it is given.

#include "domain/trip_with_catches.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tarnwick {

// The month grid's cells (role "cell": one of FishingCalendarModel::cells()) for the grid's
// Repeater. A new month of the same size changes the cells in place, so the grid keeps its
// delegates instead of making all of them again on every change of the calendar's inputs.
class CalendarCellListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by FishingCalendarModel")
public:
    enum Role { CellRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    void setCells(const QVariantList& cells);
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cells.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{CellRole, "cell"}}; }

private:
    QVariantList m_cells;
};

class FishingCalendarModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY inputsChanged)
    Q_PROPERTY(int month READ month WRITE setMonth NOTIFY inputsChanged)
    Q_PROPERTY(bool showNavigation READ showNavigation WRITE setShowNavigation NOTIFY inputsChanged)
    // A CalendarMonthHandle: the days (local midnights) with their fishing day.
    Q_PROPERTY(QVariant tripsByDay READ tripsByDay WRITE setTripsByDay NOTIFY inputsChanged)
    // A day (QDateTime) or null.
    Q_PROPERTY(QVariant selectedDate READ selectedDate WRITE setSelectedDate NOTIFY inputsChanged)

    Q_PROPERTY(bool weekView READ weekView NOTIFY shownChanged)
    Q_PROPERTY(int activeYear READ activeYear NOTIFY shownChanged)
    Q_PROPERTY(int activeMonth READ activeMonth NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY shownChanged)
    Q_PROPERTY(int rows READ rows NOTIFY shownChanged)
    // Month view: rows × 7 positions {day (0: blank), date, hasTrip, catches, initial, weatherIcon,
    // selected, today, color}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY shownChanged)
    // The same cells as a list model (none in the week view), kept up to date once the calendar
    // is complete.
    Q_PROPERTY(CalendarCellListModel* cellList READ cellList CONSTANT)
    // Week view: seven rows {date, dayLabel, dayNumber, hasTrip, venue, weatherIcon, range,
    // species, catchLabel, selected, today}.
    Q_PROPERTY(QVariantList weekRows READ weekRows NOTIFY shownChanged)
    Q_PROPERTY(int sessions READ sessions NOTIFY shownChanged)
    Q_PROPERTY(int catches READ catches NOTIFY shownChanged)
    Q_PROPERTY(int species READ species NOTIFY shownChanged)
public:
    explicit FishingCalendarModel(QObject* parent = nullptr);

    int year() const { return m_year; }
    void setYear(int year);
    int month() const { return m_month; }
    void setMonth(int month);
    bool showNavigation() const { return m_showNavigation; }
    void setShowNavigation(bool show);
    QVariant tripsByDay() const { return m_tripsVariant; }
    void setTripsByDay(const QVariant& trips);
    QVariant selectedDate() const;
    void setSelectedDate(const QVariant& day);

    bool weekView() const { return m_weekView; }
    int activeYear() const { return m_showNavigation ? m_ownYear : m_year; }
    int activeMonth() const { return m_showNavigation ? m_ownMonth : m_month; }
    QString title() const;
    int rows() const;
    QVariantList cells() const;
    CalendarCellListModel* cellList() { return &m_cellList; }
    QVariantList weekRows() const;
    int sessions() const;
    int catches() const;
    int species() const;

    // The Monday the week view starts at: of the selected day, else of the 1st of the month.
    DateTime currentWeekStart() const;

    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void goToToday();
    Q_INVOKABLE void toggleView();
    // A tap on a day: tells the user; the selection comes back through `selectedDate`.
    Q_INVOKABLE void tapDay(const QDateTime& day);
    // Opens the month and year picker on the shown month (month view only).
    Q_INVOKABLE void openPicker();
    // A month chosen in the picker.
    Q_INVOKABLE void pickMonth(int year, int month);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void shownChanged();
    void daySelected(const QDateTime& day);
    void calendarYearChanged(int year);
    void calendarMonthChanged(int month);
    // A day (QDateTime) or null.
    void selectionChanged(const QVariant& day);

private:
    void moveMonth(int delta);
    void moveWeek(int delta);
    void moveTo(int year, int month, std::optional<DateTime> selection);
    const TripWithCatches* tripOn(const DateTime& day) const;

    int m_year = 1970;
    int m_month = 1;
    int m_ownYear = 1970;
    int m_ownMonth = 1;
    bool m_complete = false;
    bool m_showNavigation = false;
    bool m_weekView = false;
    QVariant m_tripsVariant;
    std::shared_ptr<const CalendarMonth> m_trips;
    std::optional<DateTime> m_selected;
    CalendarCellListModel m_cellList;
};

} // namespace tarnwick
