/*
 * Each of the four lists is one field of the logged catches, passed to buildSuggestions with a
 * list of built-in values. suggestionsOf does the shared part; the providers differ in the member
 * pointer and built-ins they hand it. Its watch of catchProvider registers on the calling
 * provider's Ref, so each list depends on the catch holder.
 */
#include "providers/suggestion_providers.h"

#include "constants/catch_options.h"
#include "constants/country_config.h"
#include "domain/species_statistics.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"

namespace tarnwick {

namespace {
QStringList suggestionsOf(Ref& ref, std::optional<QString> Catch::*field, const QStringList& builtIn) {
    const CatchList catches = ref.watch(catchProvider);
    // A null catch list counts as an empty log.
    return buildSuggestions(catches ? *catches : QList<CatchPtr>{}, field, builtIn);
}
} // namespace

const Provider<QStringList> methodSuggestionsProvider{
    [](Ref& ref) { return suggestionsOf(ref, &Catch::method, builtInMethods); }};
const Provider<QStringList> baitSuggestionsProvider{
    [](Ref& ref) { return suggestionsOf(ref, &Catch::bait, builtInBaits); }};
const Provider<QStringList> rigSuggestionsProvider{
    [](Ref& ref) { return suggestionsOf(ref, &Catch::rig, builtInRigs); }};

const Provider<QStringList> speciesSuggestionsProvider{[](Ref& ref) {
    const QString homeCountry =
        ref.watch(settingsProvider.select([](const SettingsStatePtr& settings) { return settings->homeCountry; }));
    return suggestionsOf(ref, &Catch::species, speciesForCountry(homeCountry));
}};

} // namespace tarnwick
