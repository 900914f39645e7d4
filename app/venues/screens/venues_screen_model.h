#pragma once
// The view-model of the Venues tab's library side: the search and the six filters (global
// holders, so they outlive the page), the filtered list with its count line, the filter dot, the
// species and region menus, the updates banner with its Update All, and the suggestion banner.

#include "core/state/watched_value.h"
#include "venues/models/venue_package.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/screens/venue_values.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class VenuesScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    // The chosen type's name ("lake", ...), "" for all types.
    Q_PROPERTY(QString typeFilter READ typeFilter NOTIFY filtersChanged)
    // The chosen region / species, undefined for all.
    Q_PROPERTY(QVariant regionFilter READ regionFilter NOTIFY filtersChanged)
    Q_PROPERTY(QVariant speciesFilter READ speciesFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool withCatches READ withCatches WRITE setWithCatches NOTIFY filtersChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY filtersChanged)
    Q_PROPERTY(bool hasActiveFilters READ hasActiveFilters NOTIFY filtersChanged)
    Q_PROPERTY(tarnwick::VenueListModel* venues READ venues CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY venuesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY venuesChanged)
    Q_PROPERTY(QStringList regions READ regions NOTIFY menusChanged)
    Q_PROPERTY(QStringList species READ species NOTIFY menusChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY mapTilesEnabledChanged)
    // Updates banner.
    Q_PROPERTY(bool showUpdates READ showUpdates NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesTitle READ updatesTitle NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesNames READ updatesNames NOTIFY updatesChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY updatesChanged)
    // Suggestion banner: the suggested packages (packageMap each) and the unmatched places.
    Q_PROPERTY(bool showSuggestions READ showSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QVariantList detectPlaces READ detectPlaces NOTIFY suggestionsChanged)
public:
    explicit VenuesScreenModel(QObject* parent = nullptr);
    ~VenuesScreenModel() override;

    QString searchText() const;
    void setSearchText(const QString& text);
    QString typeFilter() const;
    QVariant regionFilter() const;
    QVariant speciesFilter() const;
    bool withCatches() const;
    void setWithCatches(bool on);
    bool showHidden() const;
    void setShowHidden(bool on);
    bool hasActiveFilters() const;
    VenueListModel* venues() { return &m_list; }
    int count() const { return m_list.count(); }
    QString countText() const;
    QStringList regions() const;
    QStringList species() const;
    bool mapTilesEnabled() const;

    bool showUpdates() const;
    QString updatesTitle() const;
    QString updatesNames() const;
    bool updating() const { return m_updating; }
    bool showSuggestions() const;
    QVariantList suggestions() const;
    QVariantList detectPlaces() const;

    // "" clears the type; the chosen type again clears it too.
    Q_INVOKABLE void toggleType(const QString& typeName);
    // undefined / null clears.
    Q_INVOKABLE void setRegionFilter(const QVariant& region);
    Q_INVOKABLE void setSpeciesFilter(const QVariant& species);
    // Type, region and species to none, both switches off, the search text emptied.
    Q_INVOKABLE void clearAllFilters();
    Q_INVOKABLE void openVenue(int row);
    Q_INVOKABLE void addVenueViaPortal();

    // Fetches each offered venue again and stores it with its points of interest, one after
    // another; reports "Updated N venues[, M failed]" while the page is shown.
    Q_INVOKABLE void updateAll();
    QCoro::Task<void> _updateAll(QSet<QString> ids);
    Q_INVOKABLE void dismissUpdates();
    Q_INVOKABLE void openSuggestion(int index);
    Q_INVOKABLE void openDetectPlace(int index);

signals:
    void filtersChanged();
    void venuesChanged();
    void menusChanged();
    void mapTilesEnabledChanged();
    void updatesChanged();
    void suggestionsChanged();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    VenueListModel m_list;
    bool m_updating = false;
    bool m_updatesDismissed = false;
};

// Opens the catalogue venue page of a package (the catalogue list and the suggestion cards).
void openSharedVenuePage(const VenuePackage& package);
// Stores a catalogue package in the library as a downloaded shared venue, with `imagePaths` when
// any were stored, then adds its points of interest under the package's venue name.
QCoro::Task<void> storeCataloguePackage(ProviderContainer& container, VenuePackage package);

} // namespace tarnwick
