#pragma once
// The location picker's state: the pinned point, the venue search and the selected venue's
// outline, the hand-typed coordinates with their checks, the home country's default view.
// `showLocationPicker` pushes a fresh page and gives the confirmed point, or none when the page
// was left any other way.

#include "map/map_controller.h"
#include "models/geo_point.h"
#include "venues/providers/venue_list_provider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

// Pushes the picker page and awaits it.
QCoro::Task<std::optional<GeoPoint>> showLocationPicker();

// Handed to the page: it reports the outcome here once (Confirm, or the page going away).
class LocationPickResult : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    using QObject::QObject;
    Q_INVOKABLE void confirm(double latitude, double longitude);
    Q_INVOKABLE void cancel();
    bool isDone() const { return m_done; }
    std::optional<GeoPoint> point() const { return m_point; }
signals:
    void finished();

private:
    bool m_done = false;
    std::optional<GeoPoint> m_point;
};

class LocationPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::MapController* mapController MEMBER m_controller NOTIFY mapControllerChanged)
    Q_PROPERTY(bool hasPoint READ hasPoint NOTIFY pointChanged)
    Q_PROPERTY(double pointLatitude READ pointLatitude NOTIFY pointChanged)
    Q_PROPERTY(double pointLongitude READ pointLongitude NOTIFY pointChanged)
    Q_PROPERTY(bool manualOpen READ manualOpen NOTIFY manualChanged)
    Q_PROPERTY(QString latitudeError READ latitudeError NOTIFY errorsChanged)
    Q_PROPERTY(QString longitudeError READ longitudeError NOTIFY errorsChanged)
    Q_PROPERTY(QString selectedVenueName READ selectedVenueName NOTIFY venueChanged)
    // The outline of the selected venue: points, and whether it is an area (polygon) or a line.
    Q_PROPERTY(QVariantList overlayPath READ overlayPath NOTIFY venueChanged)
    Q_PROPERTY(bool overlayIsArea READ overlayIsArea NOTIFY venueChanged)
    Q_PROPERTY(double defaultLatitude READ defaultLatitude CONSTANT)
    Q_PROPERTY(double defaultLongitude READ defaultLongitude CONSTANT)
    Q_PROPERTY(double defaultZoom READ defaultZoom CONSTANT)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled CONSTANT)

public:
    explicit LocationPickerModel(QObject* parent = nullptr);

    bool hasPoint() const { return m_point.has_value(); }
    double pointLatitude() const { return m_point ? m_point->latitude : 0.0; }
    double pointLongitude() const { return m_point ? m_point->longitude : 0.0; }
    bool manualOpen() const { return m_manualOpen; }
    QString latitudeError() const { return m_latError; }
    QString longitudeError() const { return m_lngError; }
    QString selectedVenueName() const { return m_venue ? m_venue->name : QString(); }
    QVariantList overlayPath() const;
    bool overlayIsArea() const { return m_venue && m_venue->isAreaType(); }
    // The home country's centre and zoom, the settings read now.
    double defaultLatitude() const;
    double defaultLongitude() const;
    double defaultZoom() const;
    bool mapTilesEnabled() const;

    // A tap on the map: the pin goes there.
    Q_INVOKABLE void pick(double latitude, double longitude);
    Q_INVOKABLE void toggleManualEntry();
    // The input filter of the coordinate fields: true when the whole text may stand.
    Q_INVOKABLE bool acceptsCoordinateText(const QString& text) const;
    // The checks of the typed values; with both valid the pin goes there and the camera follows.
    Q_INVOKABLE void applyManualCoordinates(const QString& latitudeText, const QString& longitudeText);
    // Venue names for the search text (all venues for an empty text).
    Q_INVOKABLE QStringList venueCompletions(const QString& text) const;
    // The venue of that name, or none (an empty name): the camera shows it.
    Q_INVOKABLE void selectVenue(const QString& name);

    // "Enter a valid number" / "Must be between -90 and 90" / none.
    static QString latitudeProblem(const QString& text);
    static QString longitudeProblem(const QString& text);

signals:
    void mapControllerChanged();
    void pointChanged();
    void manualChanged();
    void errorsChanged();
    void venueChanged();

private:
    void onVenueSelected(VenuePtr venue);
    VenueList library() const;

    QPointer<MapController> m_controller;
    std::optional<GeoPoint> m_point;
    VenuePtr m_venue;
    bool m_manualOpen = false;
    QString m_latError, m_lngError;
};

} // namespace tarnwick
