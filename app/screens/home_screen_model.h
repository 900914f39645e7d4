#pragma once
// The Home tab: summary figures of the log, the pending-photos banner, the personal bests, the
// five most recent fishing days and the add-a-catch card. Every figure follows the holders; the
// screen stores nothing. The mini calendar keeps its own month (MiniCalendarSectionModel).

#include "domain/species_statistics.h"
#include "widgets/trip_card_list_model.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tarnwick {

// The species whose best has a weight or a length, heaviest first (no weight counts as 0);
// equal weights keep the order of the personal bests.
QList<std::pair<QString, PersonalBest>> sortedPersonalBests(const PersonalBests& bests);
// "1 photo need attention", "3 photos need attention".
QString pendingBannerTitle(int count);
// Venue names among the days' trips, compared exactly; trips without a venue not counted.
int distinctVenueCount(const TripList& days);

// The personal-best cards: {species, coverUrl, weightText, lengthText}.
class PersonalBestListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by HomeScreenModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { SpeciesRole = Qt::UserRole + 1, CoverUrlRole, WeightTextRole, LengthTextRole };
    explicit PersonalBestListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setEntries(QList<std::pair<QString, PersonalBest>> entries, UnitSystem units);
    const std::pair<QString, PersonalBest>* at(int row) const;
    int count() const { return int(m_entries.size()); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<std::pair<QString, PersonalBest>> m_entries;
    UnitSystem m_units = UnitSystem::metric;
};

class HomeScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int catchCount READ catchCount NOTIFY changed)
    Q_PROPERTY(int speciesCount READ speciesCount NOTIFY changed)
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY changed)
    Q_PROPERTY(int venueCount READ venueCount NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY changed)
    Q_PROPERTY(PersonalBestListModel* personalBests READ personalBests CONSTANT)
    Q_PROPERTY(TripCardListModel* recentTrips READ recentTrips CONSTANT)
public:
    explicit HomeScreenModel(QObject* parent = nullptr);
    ~HomeScreenModel() override;

    int catchCount() const;
    int speciesCount() const;
    int sessionCount() const;
    int venueCount() const;
    int pendingCount() const;
    QString pendingTitle() const { return pendingBannerTitle(pendingCount()); }
    PersonalBestListModel* personalBests() { return &m_bests; }
    TripCardListModel* recentTrips() { return &m_recent; }

    // Starts the photo import without awaiting it; a failure is logged and, while the home view
    // is shown, reported as "Import failed: <error>".
    Q_INVOKABLE void addCatch();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openPendingPhotos();
    Q_INVOKABLE void openSpeciesStats();
    // Switches the shell to the Catches tab.
    Q_INVOKABLE void seeAllTrips();
    Q_INVOKABLE void openRecentTrip(int row);
    // The photo viewer over the species' catches at the card's cover catch.
    Q_INVOKABLE void openPersonalBest(int row);

signals:
    void changed();

private:
    struct Watch;
    void refresh();
    void refreshCards();

    std::unique_ptr<Watch> m_watch;
    bool m_cardsPending = false;
    PersonalBestListModel m_bests;
    TripCardListModel m_recent;
    // What the best cards were made from.
    std::optional<std::shared_ptr<const PersonalBests>> m_bestsShown;
    UnitSystem m_unitsShown = UnitSystem::metric;
    mutable TripListPtr m_venuesCountedFrom;
    mutable int m_venueCount = 0;
};

// The mini calendar's month, kept while its section lives (a new section starts at the present
// month), with the days of that month.
class MiniCalendarSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int calYear READ calYear NOTIFY changed)
    Q_PROPERTY(int calMonth READ calMonth NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariant trips READ trips NOTIFY changed)
public:
    explicit MiniCalendarSectionModel(QObject* parent = nullptr);
    ~MiniCalendarSectionModel() override;

    int calYear() const { return m_year; }
    int calMonth() const { return m_month; }
    QString title() const;
    QVariant trips() const;

    Q_INVOKABLE void prevMonth();
    Q_INVOKABLE void nextMonth();
    // Opens the trip page of the day when it has a trip; else nothing.
    Q_INVOKABLE bool openDay(const QDateTime& day);

signals:
    void changed();

private:
    struct Watch;
    void watchMonth();

    std::unique_ptr<Watch> m_watch;
    int m_year = 0;
    int m_month = 0;
};

} // namespace tarnwick
