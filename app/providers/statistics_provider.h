#pragma once
// Per-species figures of the catch list, recomputed whenever the catch holder publishes.

#include "core/state/provider_container.h"
#include "domain/species_statistics.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarnwick {

using CatchesBySpeciesPtr = std::shared_ptr<const CatchesBySpecies>;
using PersonalBestsPtr = std::shared_ptr<const PersonalBests>;
using SpeciesStatsList = std::shared_ptr<const QList<SpeciesStats>>;

extern const Provider<CatchesBySpeciesPtr> catchesBySpeciesProvider;
extern const Provider<PersonalBestsPtr> pbBySpeciesProvider;
// Keyed by catch identifier; told only when the answer changes.
extern const ProviderFamily<bool, QString> isCatchPbProvider;
extern const Provider<SpeciesStatsList> speciesStatsProvider;

} // namespace tarnwick
