#pragma once
// The network tile fetcher of one tile layer: HTTP GET of each tile address with the fetcher's
// headers, a 503 repeated after 500, 750 and 1125 ms (nothing else repeated), cancellation of
// tiles that left the view. No cache and no authorisation of its own.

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

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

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
        QNetworkReply* reply = nullptr;
        QTimer* retry = nullptr;
        int attempt = 0;
    };
    void send(const TileId& tile);
    void finished(const TileId& tile, QNetworkReply* reply);

    QNetworkAccessManager* m_network;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::vector<std::chrono::milliseconds> m_retryDelays{std::chrono::milliseconds(500), std::chrono::milliseconds(750),
                                                         std::chrono::milliseconds(1125)};
    QHash<TileId, Request> m_pending;
};

} // namespace tarnwick::map
