#pragma once
// The venue picker's view-model: the library names with their filter, the suggestion, the nearby
// catalogue venues the library lacks (downloaded into it with one tap, one save per sheet at a
// time) and "No venue". The sheet answers with a name, "" for no venue, or nothing when dismissed.

#include "venues/models/venue.h"
#include "venues/models/venue_package.h"

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tarnwick {

// What the picker asks of the venue catalogue: the web service's venues near a position, and
// storing a venue in the library. The program's reach the venue web client and the venue library.
struct VenuePickerCatalogue {
    std::function<QCoro::Task<QList<VenuePackage>>(double latitude, double longitude)> findNearby;
    std::function<QCoro::Task<void>(Venue venue)> saveToLibrary;
};
const VenuePickerCatalogue& venuePickerCatalogue();
// Tests put their own in place; an empty one goes back to the program's.
void setVenuePickerCatalogue(VenuePickerCatalogue catalogue);

// The packages whose names, in lower case, are not among the library names in lower case.
QList<VenuePackage> downloadableVenues(const QList<VenuePackage>& nearby, const QStringList& libraryNames);

class VenuePickerSheetModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString currentVenueName READ currentVenueName WRITE setCurrentVenueName NOTIFY inputChanged)
    Q_PROPERTY(QStringList venueNames READ venueNames WRITE setVenueNames NOTIFY inputChanged)
    Q_PROPERTY(QString suggestedVenueName READ suggestedVenueName WRITE setSuggestedVenueName NOTIFY inputChanged)
    Q_PROPERTY(double latitude MEMBER m_latitude NOTIFY inputChanged)
    Q_PROPERTY(double longitude MEMBER m_longitude NOTIFY inputChanged)

    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY viewChanged)
    Q_PROPERTY(QStringList filteredNames READ filteredNames NOTIFY viewChanged)
    Q_PROPERTY(bool searchingNearby READ searchingNearby NOTIFY viewChanged)
    Q_PROPERTY(bool nearbySearchDone READ nearbySearchDone NOTIFY viewChanged)
    // [{id, name, subtitle, icon}]
    Q_PROPERTY(QVariantList downloadable READ downloadable NOTIFY viewChanged)
    Q_PROPERTY(QString savingVenueId READ savingVenueId NOTIFY viewChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY viewChanged)
    // What the sheet shows, top to bottom.
    Q_PROPERTY(bool showNoVenue READ showNoVenue NOTIFY viewChanged)
    Q_PROPERTY(bool showSearching READ showSearching NOTIFY viewChanged)
    Q_PROPERTY(bool showDownloads READ showDownloads NOTIFY viewChanged)
    Q_PROPERTY(bool showSuggestion READ showSuggestion NOTIFY viewChanged)
    Q_PROPERTY(bool showLibraryHeading READ showLibraryHeading NOTIFY viewChanged)

public:
    explicit VenuePickerSheetModel(QObject* parent = nullptr) : QObject(parent) {}

    QString currentVenueName() const { return m_current; }
    void setCurrentVenueName(const QString& name);
    QStringList venueNames() const { return m_names; }
    void setVenueNames(const QStringList& names);
    QString suggestedVenueName() const { return m_suggested; }
    void setSuggestedVenueName(const QString& name);

    QString filterText() const { return m_filter; }
    void setFilterText(const QString& text);
    QStringList filteredNames() const;
    bool searchingNearby() const { return m_searching; }
    bool nearbySearchDone() const { return m_searchDone; }
    QVariantList downloadable() const;
    QString savingVenueId() const { return m_savingId; }
    QString saveError() const { return m_saveError; }
    bool showNoVenue() const { return !m_current.isEmpty(); }
    bool showSearching() const { return m_searching && m_filter.isEmpty(); }
    bool showDownloads() const;
    bool showSuggestion() const { return !m_suggested.isEmpty() && m_filter.isEmpty(); }
    bool showLibraryHeading() const { return m_filter.isEmpty() && !m_names.isEmpty(); }

    void classBegin() override {}
    // The nearby search starts once, when the sheet is made.
    void componentComplete() override;

    // Stores the tapped nearby venue in the library, then answers with its name (chosen()).
    Q_INVOKABLE void saveNearbyVenue(const QString& venueId);

    QCoro::Task<void> searchNearbyVenues();
    QCoro::Task<void> saveNearby(QString venueId);

signals:
    void inputChanged();
    void viewChanged();
    // The sheet closes with this answer.
    void chosen(const QString& name);

private:
    QString m_current;
    QStringList m_names;
    QString m_suggested;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    QString m_filter;
    bool m_searching = false;
    bool m_searchDone = false;
    QList<VenuePackage> m_nearby;
    QString m_savingId;
    QString m_saveError;
    bool m_started = false;
};

} // namespace tarnwick
