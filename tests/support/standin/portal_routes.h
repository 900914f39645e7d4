#pragma once
// The portal side of the local stand-in: the two pages the app opens in the browser, "/venues/new"
// (with an optional lat and lng) and "/venues/<id>/edit", as small local pages, so the portal
// links of a run against the stand-in work without any network.

#include "support/standin/stand_in_server.h"

namespace tarnwick::testing {

// Answers GET /venues/new and GET /venues/<id>/edit with 200 and an HTML page naming what the
// real portal would show; none for anything else.
StandInHandler portalRoutes();

} // namespace tarnwick::testing
