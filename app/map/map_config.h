#pragma once
// The one tile layer of every map: the web service's tile endpoint, zoom range, tile size,
// fade-in and the User-Agent of the tile requests; none at all when the angler switched tiles off.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

class TileLayer;
namespace map { class TileFetcher; }

class MapConfig {
public:
    MapConfig() = delete;

    // The service's origin followed by "/api/tiles/{z}/{x}/{y}.png".
    static QString proxyTileUrlTemplate();
    static QString tileUrlTemplate();
    // The map view's name, a blank and the application identifier in parentheses.
    static QByteArray userAgent();

    // A new layer on every call (with a fresh fetcher unless one is handed in); none when off.
    static std::unique_ptr<TileLayer> tileLayerOrNull(bool mapTilesEnabled,
                                                      std::unique_ptr<map::TileFetcher> fetcher = nullptr);
};

} // namespace tarnwick
