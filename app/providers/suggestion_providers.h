#pragma once
// The catch form's suggestion lists: the built-in values with those already used in the log.

#include "core/state/provider_container.h"

#include <QStringList>

namespace tarnwick {

extern const Provider<QStringList> methodSuggestionsProvider;
extern const Provider<QStringList> baitSuggestionsProvider;
extern const Provider<QStringList> rigSuggestionsProvider;
// Follows the home country's species list; other settings do not recompute it.
extern const Provider<QStringList> speciesSuggestionsProvider;

} // namespace tarnwick
