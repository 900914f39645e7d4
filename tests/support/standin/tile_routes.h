#pragma once
// The map tiles of the local stand-in of the web service: GET "/api/tiles/{z}/{x}/{y}.png"
// answered with a PNG drawn on the spot (land, water, the tile grid and the tile's z/x/y), the
// same picture for the same tile on every run, so a developer's map works without any network.
// Tests script 503s and 404s per path on the server and read the requests it logs.

#include "support/standin/stand_in_server.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick::testing {

struct TileAddress {
    int z = 0;
    int x = 0;
    int y = 0;
};

// z, x and y of a tile path; none for any other path (or a tile outside its level).
std::optional<TileAddress> parseTilePath(const QString& path);

// The PNG of a tile, 256 × 256.
QByteArray drawStandInTile(const TileAddress& tile);

// Answers GET /api/tiles/{z}/{x}/{y}.png with 200 and an image/png body; a tile path outside
// the levels 0..19 or the level's columns and rows gets 404.
StandInHandler tileRoute();

} // namespace tarnwick::testing
