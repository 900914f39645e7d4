#pragma once
// The pages the journal's tabs open, pushed on the window's one stack. A page that is not part
// of the build yet is not pushed (the link stays inert rather than failing).

#include "core/state/provider_container.h"
#include "domain/trip_with_catches.h"
#include "models/catch.h"

#include <QList>
#include <QString>

namespace tarnwick {

// TripDetailPage for one fishing day; with `days`, the list of days it steps through. Days travel
// as their local midnights ("day", "days"), by which the page finds its entries in the trip list.
bool openTripPage(const TripWithCatches& entry, const TripList& days = {});
// The photo viewer on catches (identifiers, "catchIds") at an index ("initialIndex").
bool openCatchGallery(const QList<CatchPtr>& catches, int index);
// The species' catches (newest first; the cover alone when the species has none listed) and the
// position of the first with the cover's identifier (else 0).
struct SpeciesGallery {
    QList<CatchPtr> catches;
    int index = 0;
};
SpeciesGallery speciesGallery(ProviderContainer& state, const QString& species, const CatchPtr& cover);
// The photo viewer on speciesGallery.
bool openSpeciesGallery(ProviderContainer& state, const QString& species, const CatchPtr& cover);
// A page without parameters: "SettingsScreen", "PendingPhotosScreen", "SpeciesStatsScreen".
bool openScreen(const QString& fileBaseName);

} // namespace tarnwick
