#pragma once
// The venue page's view state and actions: the venue shown (the record it was opened with, never
// looked up again), its map camera and overlay, the catches made there after the program-wide
// filters, its points of interest after the tag filter, the update from the catalogue, hiding,
// removing, pin placing and the catch edit and delete with undo.
//
// Every awaited step checks that the page still lives before it touches it again; work done by
// then stays done.

#include "models/geo_point.h"
#include "models/poi.h"
#include "providers/catch_provider.h"
#include "venues/widgets/venue_value.h"
#include "widgets/catch_value.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class ProviderContainer;

// The filtered catches, for the map's markers and the list rows.
class VenueCatchListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { CatchRole = Qt::UserRole + 1, IdRole, LatitudeRole, LongitudeRole };
    using QAbstractListModel::QAbstractListModel;
    void setCatches(QList<CatchPtr> catches);
    const QList<CatchPtr>& catches() const { return m_catches; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CatchPtr> m_catches;
};

// The points of interest shown, with the look of their type.
class VenuePoiListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { IdRole = Qt::UserRole + 1, LatitudeRole, LongitudeRole, IconRole, ColorRole };
    using QAbstractListModel::QAbstractListModel;
    void setPois(QList<PoiPtr> pois);
    const QList<PoiPtr>& pois() const { return m_pois; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PoiPtr> m_pois;
};

class VenueProfileScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set once, when the page is made; the update check starts then.
    Q_PROPERTY(QVariant venue READ venue WRITE setVenue NOTIFY venueChanged)
    Q_PROPERTY(QString venueName READ venueName NOTIFY venueChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY venueChanged)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY venueChanged)
    Q_PROPERTY(QColor typeColor READ typeColor NOTIFY venueChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY venueChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY venueChanged)
    Q_PROPERTY(QString description READ description NOTIFY venueChanged)
    Q_PROPERTY(QStringList fishSpecies READ fishSpecies NOTIFY venueChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY venueChanged)
    Q_PROPERTY(double venueLatitude READ venueLatitude NOTIFY venueChanged)
    Q_PROPERTY(double venueLongitude READ venueLongitude NOTIFY venueChanged)
    Q_PROPERTY(bool hasBoundary READ hasBoundary NOTIFY venueChanged)
    // "circle", "polygon" or "line".
    Q_PROPERTY(QString overlayKind READ overlayKind NOTIFY venueChanged)
    Q_PROPERTY(QVariantList boundaryPath READ boundaryPath NOTIFY venueChanged)
    Q_PROPERTY(double initialLatitude READ initialLatitude NOTIFY venueChanged)
    Q_PROPERTY(double initialLongitude READ initialLongitude NOTIFY venueChanged)
    Q_PROPERTY(double initialZoom READ initialZoom NOTIFY venueChanged)

    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY mapTilesEnabledChanged)
    Q_PROPERTY(bool pinPlacing READ pinPlacing NOTIFY flagsChanged)
    Q_PROPERTY(bool boundaryShown READ boundaryShown NOTIFY flagsChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY flagsChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY flagsChanged)

    Q_PROPERTY(VenueCatchListModel* catches READ catches CONSTANT)
    Q_PROPERTY(QVariantList catchValues READ catchValues NOTIFY catchesChanged)
    Q_PROPERTY(int catchCount READ catchCount NOTIFY catchesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY catchesChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY filtersChanged)
    // 0: all months.
    Q_PROPERTY(int monthFilter READ monthFilter NOTIFY filtersChanged)
    // "": all.
    Q_PROPERTY(QString speciesFilter READ speciesFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString methodFilter READ methodFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool sortHeaviest READ sortHeaviest NOTIFY filtersChanged)
    Q_PROPERTY(QStringList speciesOptions READ speciesOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList methodOptions READ methodOptions NOTIFY optionsChanged)

    Q_PROPERTY(VenuePoiListModel* pois READ pois CONSTANT)
    // [{tag, label, icon, color}] of the venue's tags, sorted; kept while only the selection
    // changes, so the row does not lose its scroll position. A selected tag that none of the
    // venue's pins carries is listed too: a filter that hides pins is always in sight.
    Q_PROPERTY(QVariantList poiTags READ poiTags NOTIFY poiTagsChanged)
    // The program-wide tag filter.
    Q_PROPERTY(QStringList selectedPoiTags READ selectedPoiTags NOTIFY poiTagFilterChanged)

public:
    explicit VenueProfileScreenModel(QObject* parent = nullptr);
    ~VenueProfileScreenModel() override;

    static constexpr const char* kTag = "VenueProfile";
    static constexpr const char* kCatchTag = "VenueProfileScreen";
    static constexpr const char* kPinSheet = "qrc:/Tarnwick/widgets/PoiTypeSelector.qml";
    static constexpr const char* kPoiSheet = "qrc:/Tarnwick/venues/screens/VenuePoiDetailsSheet.qml";

    QVariant venue() const;
    void setVenue(const QVariant& venue);
    // C++ side (tests, openVenueProfile's callers): the same as setting the property.
    void setVenueRecord(VenuePtr venue);
    const VenuePtr& venueRecord() const { return m_venue; }

    QString venueName() const;
    QString typeLabel() const;
    QString typeIcon() const;
    QColor typeColor() const;
    QString subtitleText() const;
    QString badgeText() const;
    QString description() const;
    QStringList fishSpecies() const;
    bool hidden() const;
    double venueLatitude() const;
    double venueLongitude() const;
    bool hasBoundary() const;
    QString overlayKind() const;
    QVariantList boundaryPath() const;
    double initialLatitude() const;
    double initialLongitude() const;
    double initialZoom() const;

    bool mapTilesEnabled() const;
    bool pinPlacing() const { return m_pinPlacing; }
    bool boundaryShown() const { return m_boundaryShown; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool updating() const { return m_updating; }

    VenueCatchListModel* catches() { return &m_catches; }
    QVariantList catchValues() const { return catchValueList(m_catches.catches()); }
    int catchCount() const { return int(m_catches.catches().size()); }
    QString emptyText() const;
    bool filterActive() const;
    int monthFilter() const;
    QString speciesFilter() const;
    QString methodFilter() const;
    bool sortHeaviest() const;
    QStringList speciesOptions() const;
    QStringList methodOptions() const;

    VenuePoiListModel* pois() { return &m_pois; }
    QVariantList poiTags() const;
    QStringList selectedPoiTags() const;

    // View actions.
    Q_INVOKABLE void toggleBoundary();
    Q_INVOKABLE void togglePinPlacing();
    Q_INVOKABLE void applyUpdate();
    // "toggle_hidden" or "delete".
    Q_INVOKABLE void chooseMenu(const QString& value);
    Q_INVOKABLE void suggestEdit();
    Q_INVOKABLE void addPhoto();
    Q_INVOKABLE void openCatchGallery(int index);
    // 0: all months.
    Q_INVOKABLE void setMonthFilter(int month);
    // null or "": all.
    Q_INVOKABLE void setSpeciesFilter(const QVariant& species);
    Q_INVOKABLE void setMethodFilter(const QVariant& method);
    // "recent" or "heaviest".
    Q_INVOKABLE void setSort(const QString& sort);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void setTagSelected(const QString& tag, bool selected);
    Q_INVOKABLE void editCatch(const QString& id);
    Q_INVOKABLE void deleteCatch(const QString& id);
    Q_INVOKABLE void showPoiDetails(const QString& id);
    // A tap on the map outside the markers; places a pin only while pin placing is on.
    Q_INVOKABLE void mapTapped(double latitude, double longitude);

    // The steps behind the actions, awaited by the tests.
    QCoro::Task<void> _checkForUpdate();
    QCoro::Task<void> _applyUpdate();
    QCoro::Task<void> _toggleHidden();
    QCoro::Task<void> _removeVenue();
    QCoro::Task<void> _confirmDeleteCatch(CatchPtr record);
    QCoro::Task<void> _showPoiDetails(PoiPtr point);
    QCoro::Task<void> _showPoiTypeSelector(GeoPoint position);
    QCoro::Task<void> _runPhotoImport();
    QCoro::Task<void> _clearTagsNoPinCarries(QSet<QString> tags);
    // The type selector's confirmation: new custom tags stored, the point saved (neither awaited).
    void _confirmPoi(GeoPoint position, const QStringList& knownCustomTags, const QString& type,
                     const QStringList& tags, const std::optional<QString>& label);

    // "53.27070°N, 9.05680°W".
    static QString positionText(double latitude, double longitude);
    // The details sheet's content for a point: typeLabel, icon, color, label (or none), chips
    // ([{label, icon, color}] only for more than one tag), positionText.
    static QVariantMap poiDetails(const Poi& point);

signals:
    void venueChanged();
    void mapTilesEnabledChanged();
    void flagsChanged();
    void catchesChanged();
    void filtersChanged();
    void optionsChanged();
    void poiTagsChanged();
    void poiTagFilterChanged();

private:
    void watchVenue();
    void syncLists();
    // After the venue's tags or the tag filter changed: a selected tag whose last pin went is
    // taken out of the filter, and the chip row follows.
    void syncPoiTags();
    QStringList rowTags() const;
    CatchPtr findCatch(const QString& id) const;

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    ProviderContainer* m_container = nullptr;
    VenuePtr m_venue;
    VenueCatchListModel m_catches;
    VenuePoiListModel m_pois;
    QStringList m_venueTags; // the venue's tags as last seen
    QStringList m_rowTags;   // the chips shown
    bool m_pinPlacing = false;
    bool m_boundaryShown = true;
    bool m_updateAvailable = false;
    bool m_updating = false;
};

} // namespace tarnwick
