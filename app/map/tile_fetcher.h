#pragma once
// The network tile fetcher of one tile layer: HTTP GET of each tile address with the fetcher's
// headers, a 503 repeated after 500, 750 and 1125 ms (nothing else repeated), cancellation of
// tiles that left the view. No cache and no authorisation of its own. A tile is whatever the
// service sends, so each reply is held to a size, a time limit and the layer's tile size before
// it is decoded: one bad tile server must not take the memory or the connections of the map.
// At most six tiles are on the wire at once, as a browser keeps to one host; the rest wait in
// the order asked for. Tiles travel on the process's HTTP transport, over its kept connections.

#include "map/mercator.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

class QTimer;

namespace tarnwick {
class HttpTransfer;
}

namespace tarnwick::map {

inline size_t qHash(const TileId& t, size_t seed = 0) noexcept {
    return ::qHash((quint64(quint32(t.z)) << 58) ^ (quint64(quint32(t.x)) << 29) ^ quint64(quint32(t.y)), seed);
}

class TileFetcher : public QObject {
    Q_OBJECT
public:
    explicit TileFetcher(QObject* parent = nullptr);
    ~TileFetcher() override;

    // Header names compare without regard to case.
    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    // Adds the header only when none of that name is held.
    void addHeaderIfAbsent(const QByteArray& name, const QByteArray& value);
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }

    void setRetryDelays(std::vector<std::chrono::milliseconds> delays) { m_retryDelays = std::move(delays); }
    const std::vector<std::chrono::milliseconds>& retryDelays() const { return m_retryDelays; }

    // A tile reply larger than this is aborted as it arrives (a 256-pixel tile is tens of KB).
    static constexpr qint64 kMaxTileBytes = 1024 * 1024;
    // Each request (each try of it) is aborted after this, freeing its connection; the tile fails.
    void setRequestTimeout(std::chrono::milliseconds limit) { m_requestTimeout = limit; }
    std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }
    // The width and height in pixels a tile image must have; anything else fails undecoded.
    void setTileSize(int pixels) { m_tileSize = pixels; }
    int tileSize() const { return m_tileSize; }

    // Starts fetching unless the tile is already on its way.
    void fetch(const TileId& tile, const QUrl& url);
    void cancel(const TileId& tile);
    void cancelAll();
    bool isPending(const TileId& tile) const { return m_pending.contains(tile); }
    QList<TileId> pending() const { return m_pending.keys(); }

signals:
    void loaded(tarnwick::map::TileId tile, QImage image);
    // The tile could not be fetched or decoded (after its retries).
    void failed(tarnwick::map::TileId tile);

private:
    struct Request {
        QUrl url;
        HttpTransfer* transfer = nullptr; // on the wire
        QTimer* retry = nullptr;
        int attempt = 0;
        int redirects = 0;
    };
    static constexpr int kMaxOnTheWire = 6;
    static constexpr int kMaxRedirects = 20;
    // Queues the tile's request; it goes out once fewer than kMaxOnTheWire are out.
    void send(const TileId& tile);
    void sendQueued();
    void finished(const TileId& tile, HttpTransfer* transfer);
    QImage decode(const QByteArray& data) const;
    void drop(HttpTransfer* transfer);

    QList<TileId> m_queue;
    int m_onTheWire = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::vector<std::chrono::milliseconds> m_retryDelays{std::chrono::milliseconds(500), std::chrono::milliseconds(750),
                                                         std::chrono::milliseconds(1125)};
    std::chrono::milliseconds m_requestTimeout{std::chrono::seconds(10)};
    int m_tileSize = 256;
    QHash<TileId, Request> m_pending;
};

} // namespace tarnwick::map
