#include "map/tile_fetcher.h"

#include "core/http/http_transport.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>

#include <utility>

namespace tarnwick::map {

// The service's tiles are fetched fresh; the map keeps its own bounded set of decoded tiles.
TileFetcher::TileFetcher(QObject* parent) : QObject(parent) {}

TileFetcher::~TileFetcher() { cancelAll(); }

bool TileFetcher::hasHeader(const QByteArray& name) const { return findHeader(m_headers, name).has_value(); }

QByteArray TileFetcher::header(const QByteArray& name) const { return findHeader(m_headers, name).value_or(QByteArray()); }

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
    if (!m_queue.contains(tile)) m_queue.append(tile);
    sendQueued();
}

void TileFetcher::sendQueued() {
    while (m_onTheWire < kMaxOnTheWire && !m_queue.isEmpty()) {
        const TileId tile = m_queue.takeFirst();
        auto it = m_pending.find(tile);
        if (it == m_pending.end() || it->transfer) continue;
        auto* transfer = new HttpTransfer(this);
        it->transfer = transfer;
        ++m_onTheWire;
        // Owned by the transfer, so it goes with it; it runs from the moment the request leaves,
        // not while it waits behind the other tiles.
        auto* deadline = new QTimer(transfer);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, transfer, [transfer] { transfer->abort(QStringLiteral("Timed out")); });
        deadline->start(m_requestTimeout);
        connect(transfer, &HttpTransfer::finished, this, [this, tile, transfer] { finished(tile, transfer); });
        HttpTransfer::Request request;
        request.url = it->url;
        // The fetcher's headers only: the layer sets the User-Agent of the map view.
        request.headers = m_headers;
        request.maxBodyBytes = kMaxTileBytes;
        transfer->start(std::move(request));
    }
}

void TileFetcher::drop(HttpTransfer* transfer) {
    transfer->disconnect(this);
    transfer->abort(QStringLiteral("Cancelled"));
    transfer->deleteLater();
    --m_onTheWire;
    // Later: the caller may be in the middle of its own bookkeeping.
    QMetaObject::invokeMethod(this, &TileFetcher::sendQueued, Qt::QueuedConnection);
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

void TileFetcher::finished(const TileId& tile, HttpTransfer* transfer) {
    auto it = m_pending.find(tile);
    if (it == m_pending.end() || it->transfer != transfer) return; // cancelled meanwhile
    transfer->disconnect(this);
    transfer->deleteLater();
    --m_onTheWire;
    QMetaObject::invokeMethod(this, &TileFetcher::sendQueued, Qt::QueuedConnection);
    it->transfer = nullptr;
    const HttpTransfer::Result& result = transfer->result();
    const int status = result.failure == HttpTransfer::Failure::None ? result.status : 0;
    if (status != 0 && it->redirects < kMaxRedirects) {
        const QUrl next = redirectTarget(it->url, result.status, result.headers, RedirectRule::NoLessSafe);
        if (!next.isEmpty()) {
            ++it->redirects;
            it->url = next;
            send(tile);
            return;
        }
    }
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
    if (status == 200) image = decode(result.body);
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
    HttpTransfer* transfer = it->transfer;
    QTimer* retry = it->retry;
    m_pending.erase(it);
    m_queue.removeOne(tile);
    if (retry) retry->deleteLater();
    if (transfer) drop(transfer);
}

void TileFetcher::cancelAll() {
    const QList<TileId> keys = m_pending.keys();
    for (const TileId& t : keys) cancel(t);
}

} // namespace tarnwick::map
