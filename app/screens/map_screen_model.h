#pragma once
// The Map tab's state: every catch as a bulk point layer, the venues of the library (only those
// in view while the visible-area holder has any) as clustered markers, the legend with its
// per-type counts and hidden types, the catches switch, the one preview card of a tapped catch or
// venue, and the 250 ms pause after the end of a drag, rotation, double-tap zoom or fling after
// which the visible area goes to the viewport holder. Lives as long as the shell.

#include "map/map_controller.h"
#include "venues/models/venue_type.h"
#include "venues/providers/venue_list_provider.h"
#include "widgets/catch_value.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

class MapPointLayer;

// The venues drawn, in the order of their keys (venue_marker_0, venue_marker_1, ...).
class MapVenueMarkers : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { LatitudeRole = Qt::UserRole + 1, LongitudeRole, NameRole, IconRole, ColorRole };
    using QAbstractListModel::QAbstractListModel;
    void setVenues(QList<VenuePtr> venues);
    const QList<VenuePtr>& venues() const { return m_venues; }
    // The position of the venue of that name among the drawn ones, -1 when not drawn.
    Q_INVOKABLE int indexOfName(const QString& name) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<VenuePtr> m_venues;
};

class MapScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::MapController* mapController READ mapController WRITE setMapController NOTIFY mapControllerChanged)
    Q_PROPERTY(tarnwick::MapPointLayer* catchLayer READ catchLayer WRITE setCatchLayer NOTIFY catchLayerChanged)
    Q_PROPERTY(MapVenueMarkers* venueMarkers READ venueMarkers CONSTANT)
    Q_PROPERTY(double startLatitude READ startLatitude CONSTANT)
    Q_PROPERTY(double startLongitude READ startLongitude CONSTANT)
    Q_PROPERTY(double startZoom READ startZoom CONSTANT)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY mapTilesEnabledChanged)
    Q_PROPERTY(int catchCount READ catchCount NOTIFY catchesChanged)
    Q_PROPERTY(bool catchesShown READ catchesShown WRITE setCatchesShown NOTIFY catchesShownChanged)
    Q_PROPERTY(QString catchesChipLabel READ catchesChipLabel NOTIFY catchesChanged)
    // [{type, label, icon, color, count, hidden}] in the order lake, river, reservoir, canal, estuary.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY legendChanged)
    Q_PROPERTY(bool venueSelected READ venueSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool catchSelected READ catchSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString venueName READ venueName NOTIFY selectionChanged)
    Q_PROPERTY(QString venueIcon READ venueIcon NOTIFY selectionChanged)
    Q_PROPERTY(QString venueSubtitle READ venueSubtitle NOTIFY venueCatchesChanged)
    Q_PROPERTY(QString venueSpecies READ venueSpecies NOTIFY selectionChanged)
    Q_PROPERTY(tarnwick::CatchValue selectedCatch READ selectedCatch NOTIFY selectionChanged)
    Q_PROPERTY(QString catchHeadline READ catchHeadline NOTIFY selectionChanged)
    // Queries handed to the viewport holder (tests).
    Q_PROPERTY(int viewportQueries READ viewportQueries NOTIFY viewportQueriesChanged)

public:
    static constexpr int kPauseMs = 250;

    explicit MapScreenModel(QObject* parent = nullptr);
    ~MapScreenModel() override;

    MapController* mapController() const { return m_controller; }
    void setMapController(MapController* controller);
    MapPointLayer* catchLayer() const { return m_catchLayer; }
    void setCatchLayer(MapPointLayer* layer);
    MapVenueMarkers* venueMarkers() { return &m_markers; }
    double startLatitude() const;
    double startLongitude() const;
    double startZoom() const;
    bool mapTilesEnabled() const;
    int catchCount() const;
    bool catchesShown() const { return m_catchesShown; }
    void setCatchesShown(bool shown);
    QString catchesChipLabel() const { return QStringLiteral("Catches (%1)").arg(catchCount()); }
    QVariantList legend() const;
    bool venueSelected() const { return m_selectedVenue != nullptr; }
    bool catchSelected() const { return m_selectedCatch != nullptr; }
    QString venueName() const;
    QString venueIcon() const;
    QString venueSubtitle() const;
    QString venueSpecies() const;
    CatchValue selectedCatch() const { return CatchValue(m_selectedCatch); }
    QString catchHeadline() const;
    int viewportQueries() const { return m_queries; }

    // The visible area to the viewport holder (not awaited).
    Q_INVOKABLE void fetchViewportVenues();
    Q_INVOKABLE void onVenueMarkerTap(int index);
    Q_INVOKABLE void onCatchMarkerTap(int index);
    Q_INVOKABLE void dismissPreview();
    Q_INVOKABLE void toggleType(const QString& typeName);
    // The cards' open actions: the photo viewer at the catch, the venue's page.
    Q_INVOKABLE void openSelectedCatch();
    Q_INVOKABLE void openSelectedVenue();
    // The pause handler of the map's events.
    Q_INVOKABLE void onMapEvent(int type, int source);
    // The markers the keyboard steps through: those within the map's width × height now, each
    // {kind: "catch" | "venue" | "cluster", index, x, y} at its place on the map, left to right
    // and, at one x, top to bottom: the catches (only while shown), and the venue markers and
    // cluster symbols drawn (`venueItems`, as the cluster layer's shownItems gives them). Empty
    // before the map's first layout.
    Q_INVOKABLE QVariantList keyboardMarkers(double width, double height, const QVariantList& venueItems) const;

signals:
    void mapControllerChanged();
    void catchLayerChanged();
    void mapTilesEnabledChanged();
    void catchesChanged();
    void catchesShownChanged();
    void legendChanged();
    void selectionChanged();
    void venueCatchesChanged();
    void viewportQueriesChanged();

private:
    struct Watch;
    struct VenueWatch;
    void rebuildVenues();
    void pushCatches();
    void watchSelectedVenue();

    std::unique_ptr<Watch> m_watch;
    std::unique_ptr<VenueWatch> m_venueWatch;
    QPointer<MapController> m_controller;
    QMetaObject::Connection m_eventConnection;
    QPointer<MapPointLayer> m_catchLayer;
    MapVenueMarkers m_markers;
    QSet<VenueType> m_hiddenTypes;
    bool m_catchesShown = true;
    VenuePtr m_selectedVenue;
    CatchPtr m_selectedCatch;
    QTimer m_pause;
    int m_queries = 0;
};

} // namespace tarnwick
