/*
 * Builds the map's tile layer, or none when tiles are off, from the service's own tile URL and an
 * identifying User-Agent.
 */
#include "map/map_config.h"

#include "core/http/service_config.h"
#include "map/tile_fetcher.h"
#include "map/tile_layer.h"

namespace tarnwick {

namespace {
// The bundle identifier of the build (host/CMakeLists.txt).
constexpr const char* kApplicationId = "app.tarnwick.desktop";
constexpr const char* kMapViewName = "TarnwickSlippyMap";
} // namespace

QString MapConfig::proxyTileUrlTemplate() {
    // The path added below starts with a slash, so trailing ones go first: an origin ending in
    // "//" still joins with one.
    QString origin = ServiceConfig::serviceOrigin().toString(QUrl::FullyEncoded);
    while (origin.endsWith(QLatin1Char('/'))) origin.chop(1);
    return origin + QStringLiteral("/api/tiles/{z}/{x}/{y}.png");
}

QString MapConfig::tileUrlTemplate() { return proxyTileUrlTemplate(); }

QByteArray MapConfig::userAgent() { return QByteArray(kMapViewName) + " (" + kApplicationId + ")"; }

// Null when tiles are disabled, so callers must check; a fetcher passed in is then destroyed with
// the parameter.
std::unique_ptr<TileLayer> MapConfig::tileLayerOrNull(bool mapTilesEnabled, std::unique_ptr<map::TileFetcher> fetcher) {
    if (!mapTilesEnabled) return nullptr;
    TileLayerOptions options;
    options.urlTemplate = tileUrlTemplate();
    options.tileSize = 256;
    options.minZoom = 0;
    options.maxZoom = 20;
    options.minNativeZoom = 0;
    options.maxNativeZoom = 19;
    options.fadeInMs = 100;
    options.keepBuffer = 2;
    options.panBuffer = 1;
    options.evictErrorTiles = false;
    if (!fetcher) fetcher = std::make_unique<map::TileFetcher>();
    // Must come before the move below, which leaves `fetcher` null.
    fetcher->addHeaderIfAbsent("User-Agent", userAgent());
    return std::make_unique<TileLayer>(std::move(options), std::move(fetcher));
}

} // namespace tarnwick
