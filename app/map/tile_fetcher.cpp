#include "map/tile_fetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tarnwick::map {

TileFetcher::TileFetcher(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {
    // The service's tiles are fetched fresh; the map keeps its own bounded set of decoded tiles.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

TileFetcher::~TileFetcher() { cancelAll(); }

bool TileFetcher::hasHeader(const QByteArray& name) const {
    for (const auto& [k, v] : m_headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray TileFetcher::header(const QByteArray& name) const {
    for (const auto& [k, v] : m_headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

void TileFetcher::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [k, v] : m_headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void TileFetcher::addHeaderIfAbsent(const QByteArray& name, const QByteArray& value) {
    if (!hasHeader(name)) m_headers.append({name, value});
}

void TileFetcher::fetch(const TileId& tile, const QUrl& url) {
    if (m_pending.contains(tile)) return;
    m_pending.insert(tile, Request{url});
    send(tile);
}

void TileFetcher::send(const TileId& tile) {
    auto it = m_pending.find(tile);
    if (it == m_pending.end()) return;
    QNetworkRequest request(it->url);
    for (const auto& [k, v] : m_headers) request.setRawHeader(k, v);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = m_network->get(request);
    it->reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, tile, reply] { finished(tile, reply); });
}

void TileFetcher::finished(const TileId& tile, QNetworkReply* reply) {
    reply->deleteLater();
    auto it = m_pending.find(tile);
    if (it == m_pending.end() || it->reply != reply) return; // cancelled meanwhile
    it->reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError) return;
    if (status == 503 && it->attempt < int(m_retryDelays.size())) {
        const auto delay = m_retryDelays[size_t(it->attempt)];
        ++it->attempt;
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the pauses between tries are the service's to keep.
        timer->setTimerType(Qt::PreciseTimer);
        it->retry = timer;
        connect(timer, &QTimer::timeout, this, [this, tile, timer] {
            timer->deleteLater();
            auto r = m_pending.find(tile);
            if (r == m_pending.end() || r->retry != timer) return;
            r->retry = nullptr;
            send(tile);
        });
        timer->start(delay);
        return;
    }
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status == 200) image.loadFromData(reply->readAll());
    m_pending.erase(it);
    if (image.isNull()) {
        emit failed(tile);
        return;
    }
    emit loaded(tile, image);
}

void TileFetcher::cancel(const TileId& tile) {
    auto it = m_pending.find(tile);
    if (it == m_pending.end()) return;
    QNetworkReply* reply = it->reply;
    QTimer* retry = it->retry;
    m_pending.erase(it);
    if (retry) retry->deleteLater();
    if (reply) {
        reply->abort();
        reply->deleteLater();
    }
}

void TileFetcher::cancelAll() {
    const QList<TileId> keys = m_pending.keys();
    for (const TileId& t : keys) cancel(t);
}

} // namespace tarnwick::map
