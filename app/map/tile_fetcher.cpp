#include "map/tile_fetcher.h"

#include "core/http/reply_body.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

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
    it->body = new CappedReplyBody(reply, kMaxTileBytes);
    // Owned by the reply, so it goes with it; it only ever aborts that reply. It runs from the
    // moment the request leaves (a connection opened or the request written), not while it waits
    // in the queue behind the host's other tiles.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->setInterval(m_requestTimeout);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    const auto startDeadline = [deadline] {
        if (!deadline->isActive()) deadline->start();
    };
    connect(reply, &QNetworkReply::socketStartedConnecting, deadline, startDeadline);
    connect(reply, &QNetworkReply::requestSent, deadline, startDeadline);
    it->deadline = deadline;
    connect(reply, &QNetworkReply::finished, this, [this, tile, reply] { finished(tile, reply); });
}

QImage TileFetcher::decode(const QByteArray& data) const {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header alone gives the size: a small file may still unpack to a huge picture.
    if (reader.size() != QSize(m_tileSize, m_tileSize)) return {};
    return reader.read();
}

void TileFetcher::finished(const TileId& tile, QNetworkReply* reply) {
    reply->deleteLater();
    auto it = m_pending.find(tile);
    if (it == m_pending.end() || it->reply != reply) return; // cancelled meanwhile
    it->reply = nullptr;
    it->deadline->stop();
    it->deadline = nullptr;
    CappedReplyBody* body = std::exchange(it->body, nullptr);
    // Aborted here only by its deadline or its size cap (a cancelled tile has left m_pending).
    const bool aborted = reply->error() == QNetworkReply::OperationCanceledError;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!aborted && status == 503 && it->attempt < int(m_retryDelays.size())) {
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
    if (!aborted && reply->error() == QNetworkReply::NoError && status == 200 && !body->exceeded())
        image = decode(body->takeBody());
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
