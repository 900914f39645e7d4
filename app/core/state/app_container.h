#pragma once
// The one root container of application state, as the view-models reach it.
//
// The entry point creates the container before the first view exists and keeps it for the whole
// run; QML creates the view-models (`SomeScreenModel {}` inside a page), so they cannot be handed
// the container and take it from here instead:
//
//     SomeScreenModel::SomeScreenModel(QObject* parent)
//         : QObject(parent), m_value(requireAppContainer(), someProvider, [this] { emit valueChanged(); }) {}
//
// Tests set their own container with setAppContainer (and clear it with nullptr at the end).
// A view-model that may be created without one (a view test that drives the view's properties
// directly) checks appContainer() for null and stays inert.

#include "core/state/provider_container.h"

namespace tarnwick {

// The container in use, or null before the entry point (or a test) set one.
ProviderContainer* appContainer();
// The container in use; StateError when none is set.
ProviderContainer& requireAppContainer();
// Not owned: the caller keeps it alive while it is set.
void setAppContainer(ProviderContainer* container);

} // namespace tarnwick
