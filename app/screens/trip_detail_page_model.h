#pragma once
// The trip page's view-model: the day shown (of one handed-over day, or of a list to page
// through), what the title bar, the details panel and the map show of it, and the page's actions
// (delete the day with an undo, the weather, the venue, a catch's edit and delete).
//
// The page shows the day as the holders have it now: each build takes the day's entry of the
// trip list by calendar day, so a catch deleted or edited elsewhere, a venue picked or weather
// saved shows at once. A day no longer listed (its last catch deleted) keeps its stored trip, or
// the record the page was opened with, and shows no catches.

#include "domain/trip_with_catches.h"
#include "models/unit_system.h"
#include "venues/models/venue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

// One day as handed to the page through its QML properties: a value QML holds and passes on
// without reading it.
struct TripPageEntry {
    std::optional<TripWithCatches> day;
};
using TripPageEntries = QList<TripPageEntry>;

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::TripPageEntry)
Q_DECLARE_METATYPE(tarnwick::TripPageEntries)

namespace tarnwick {

class TripDetailPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A TripPageEntry (entryOf); and, optionally, TripPageEntries (entriesOf) or a list of
    // TripPageEntry to page through, whose first element the caller also passes as `trip`.
    Q_PROPERTY(QVariant trip READ trip WRITE setTrip NOTIFY sourceChanged)
    Q_PROPERTY(QVariant trips READ trips WRITE setTrips NOTIFY sourceChanged)
    // The same by calendar day, as the journal's tabs open the page: a date, and a list of dates.
    // The day's entry of the trip list is taken when they are set.
    Q_PROPERTY(QVariant day READ day WRITE setDay NOTIFY sourceChanged)
    Q_PROPERTY(QVariant days READ days WRITE setDays NOTIFY sourceChanged)

    Q_PROPERTY(int index READ index NOTIFY dayChanged)
    Q_PROPERTY(bool hasList READ hasList NOTIFY dayChanged)
    Q_PROPERTY(bool hasPrev READ hasPrev NOTIFY dayChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY dayChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY dayChanged)
    // The title bar: the date ("Jun 5, 2024") and the trip's venue name ("" when none).
    Q_PROPERTY(QString title READ title NOTIFY dayChanged)
    Q_PROPERTY(QString venueName READ venueName NOTIFY dayChanged)
    // The day's weather map (tripWeatherToVariant) and whether it counts as weather.
    Q_PROPERTY(QVariantMap weather READ weather NOTIFY dayChanged)
    Q_PROPERTY(bool hasWeather READ hasWeather NOTIFY dayChanged)
    Q_PROPERTY(QString catchCountText READ catchCountText NOTIFY dayChanged)
    // The catches as CatchListTile takes them (catchValueList).
    Q_PROPERTY(QVariantList catchValues READ catchValues NOTIFY dayChanged)
    // The map: one marker per catch, the venue's outline {points, isArea, color} (empty without
    // one of 3 or more points), the points its first view fits (two or more) or else the one
    // point it centres on at zoom 14.
    Q_PROPERTY(QVariantList catchPoints READ catchPoints NOTIFY dayChanged)
    Q_PROPERTY(QVariantMap venueOutline READ venueOutline NOTIFY dayChanged)
    Q_PROPERTY(QVariantList mapFitPoints READ mapFitPoints NOTIFY dayChanged)
    Q_PROPERTY(QVariantMap mapCentre READ mapCentre NOTIFY dayChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY mapTilesChanged)
    // Changes with the day shown, so the page builds a new map for another day.
    Q_PROPERTY(QString dayKey READ dayKey NOTIFY dayChanged)

    // The day's library venue (its name equals the trip's venue name exactly), as
    // {name, typeLabel, icon}; and the library's names, sorted by UTF-16 code units.
    Q_PROPERTY(bool hasLibraryVenue READ hasLibraryVenue NOTIFY dayChanged)
    Q_PROPERTY(QVariantMap libraryVenue READ libraryVenueView NOTIFY dayChanged)
    Q_PROPERTY(QStringList venueNames READ venueNames NOTIFY dayChanged)
    Q_PROPERTY(bool savingVenue READ savingVenue NOTIFY busyChanged)

    Q_PROPERTY(QString unitSystem READ unitSystem NOTIFY unitSystemChanged)
    Q_PROPERTY(bool fetchingWeather READ fetchingWeather NOTIFY busyChanged)

public:
    explicit TripDetailPageModel(QObject* parent = nullptr);
    ~TripDetailPageModel() override;

    // Pushes the trip page for the day, with the list to page through when one is given.
    static bool open(const TripWithCatches& trip, const std::optional<TripList>& trips = std::nullopt);
    // The values of the page's `trip` and `trips` properties.
    static QVariant entryOf(const TripWithCatches& trip);
    static QVariant entriesOf(const TripList& trips);

    QVariant trip() const;
    void setTrip(const QVariant& trip);
    QVariant trips() const;
    void setTrips(const QVariant& trips);
    QVariant day() const { return m_dayValue; }
    void setDay(const QVariant& day);
    QVariant days() const { return m_daysValue; }
    void setDays(const QVariant& days);
    QVariantList catchValues() const;
    QVariantList catchPoints() const;
    QVariantMap venueOutline() const;
    QVariantList mapFitPoints() const;
    QVariantMap mapCentre() const;
    bool mapTilesEnabled() const;

    int index() const { return m_index; }
    bool hasList() const { return m_trips.has_value(); }
    bool hasPrev() const;
    bool hasNext() const;
    QString counterText() const;
    QString title() const;
    QString venueName() const;
    QVariantMap weather() const;
    bool hasWeather() const;
    QString catchCountText() const;
    QString dayKey() const;
    QString unitSystem() const;
    bool fetchingWeather() const { return m_fetchingWeather; }
    bool hasLibraryVenue() const { return libraryVenue().has_value(); }
    QVariantMap libraryVenueView() const;
    QStringList venueNames() const;
    bool savingVenue() const { return m_savingVenue; }

    // The venue library, and the day's venue in it.
    QList<Venue> library() const;
    std::optional<Venue> libraryVenue() const;

    // The day shown: its trip (never null once a trip is set) and its catches.
    struct Day {
        FishingTripPtr trip;
        QList<CatchPtr> catches;
    };
    Day current() const;
    UnitSystem units() const;

    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    // Asks, removes the catches and then the trip, closes the page and offers Undo at the window.
    Q_INVOKABLE void confirmDeleteTrip();
    // Opens the weather form and saves what it gives back into the day's trip.
    Q_INVOKABLE void editWeather();
    // Stores the day's trip when it has none yet and fetches its weather from the web service.
    Q_INVOKABLE void fetchWeather();
    // Asks, removes the catch and offers Undo.
    Q_INVOKABLE void confirmDeleteCatch(const QString& catchId);
    // Opens the edit-catch sheet of the catch.
    Q_INVOKABLE void editCatch(const QString& catchId);
    // Opens the venue picker and saves the chosen venue name into the day's trip.
    Q_INVOKABLE void pickVenue();
    // The web portal's page for a new venue at the day's position, in the browser.
    Q_INVOKABLE void detectVenue();
    // The page of the day's library venue.
    Q_INVOKABLE void openVenue();

    // The actions as tasks, for the QML wrappers above and for tests.
    QCoro::Task<void> deleteTrip();
    QCoro::Task<void> saveWeatherFromSheet();
    QCoro::Task<void> fetchWeatherForDay();
    QCoro::Task<void> deleteCatch(QString catchId);
    QCoro::Task<void> pickVenueFromSheet();

signals:
    void sourceChanged();
    void dayChanged();
    void unitSystemChanged();
    void mapTilesChanged();
    void busyChanged();

private:
    const TripWithCatches* handedAt(int index) const;
    // The listed entry of the day, or a day of its own with no catch.
    TripWithCatches entryForDay(const QVariant& date) const;
    void setFetchingWeather(bool busy);

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    std::optional<TripWithCatches> m_trip;
    std::optional<TripList> m_trips;
    QVariant m_dayValue;
    QVariant m_daysValue;
    int m_index = 0;
    bool m_fetchingWeather = false;
    bool m_savingVenue = false;
};

} // namespace tarnwick
