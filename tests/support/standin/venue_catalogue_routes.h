#pragma once
// The venue catalogue side of the local stand-in of the web service: the search "/api/venues"
// (page, size, q, type, region, countryCode), one venue "/api/venues/<id>", the nearby search
// "/api/venues/nearby" (lat, lng, radiusKm, size), the update check "/api/venues/check-updates"
// and the popular download "/api/venues/popular" (countryCode, limit), all over one list of
// venue package objects in the service's form.

#include "support/standin/stand_in_server.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace tarnwick::testing {

using CatalogueJson = nlohmann::ordered_json;

class VenueCatalogue {
public:
    explicit VenueCatalogue(QList<CatalogueJson> venues = {}) : m_venues(std::move(venues)) {}

    QList<CatalogueJson>& venues() { return m_venues; }
    const QList<CatalogueJson>& venues() const { return m_venues; }

    // The search: a case-insensitive text in the name or region; type, region and country exact;
    // ordered by ranking (highest first), then name.
    CatalogueJson searchPage(const StandInRequest& request) const;

private:
    QList<CatalogueJson> m_venues;
};

// A believable catalogue of a few dozen Irish and British lakes, rivers, reservoirs, canals and
// estuaries with real positions, outlines, species and points of interest. The same on every run.
QList<CatalogueJson> standInCatalogueVenues();

// Answers the five venue endpoints from the catalogue (shared, so a test may change it while the
// server runs). Unknown ids give 404; a malformed check-updates body gives 400.
StandInHandler venueCatalogueRoutes(std::shared_ptr<VenueCatalogue> catalogue);

// The distance between two positions on a sphere of the earth's mean radius, in kilometres.
double standInDistanceKm(double lat1, double lng1, double lat2, double lng2);

} // namespace tarnwick::testing
