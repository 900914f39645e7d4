/*
 * Derives species groups, personal bests and statistics from catchProvider's list, with the bests
 * worked out in pbBySpeciesProvider and shared by the two providers after it.
 */
#include "providers/statistics_provider.h"

#include "providers/catch_provider.h"

namespace tarnwick {

namespace {
// A null list reads as empty; otherwise the reference is valid only while the caller's list lives.
const QList<CatchPtr>& listOf(const CatchList& catches) {
    static const QList<CatchPtr> none;
    return catches ? *catches : none;
}
} // namespace

const Provider<CatchesBySpeciesPtr> catchesBySpeciesProvider{[](Ref& ref) {
    return std::make_shared<const CatchesBySpecies>(groupCatchesBySpecies(listOf(ref.watch(catchProvider))));
}};

const Provider<PersonalBestsPtr> pbBySpeciesProvider{[](Ref& ref) {
    return std::make_shared<const PersonalBests>(computePersonalBests(listOf(ref.watch(catchProvider))));
}};

// Dereferenced unchecked, since pbBySpeciesProvider returns a make_shared result even without
// catches.
const ProviderFamily<bool, QString> isCatchPbProvider{
    [](Ref& ref, const QString& id) { return isCatchPb(id, *ref.watch(pbBySpeciesProvider)); }};

const Provider<SpeciesStatsList> speciesStatsProvider{[](Ref& ref) {
    // This local keeps the list alive while listOf's reference is in use.
    const CatchList catches = ref.watch(catchProvider);
    const PersonalBestsPtr bests = ref.watch(pbBySpeciesProvider);
    return std::make_shared<const QList<SpeciesStats>>(computeSpeciesStats(listOf(catches), *bests));
}};

} // namespace tarnwick
