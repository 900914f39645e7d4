#include "core/http/reply_body.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace tarnwick {

namespace {
// Qt's buffer in front of ours: big enough for few wake-ups, small enough that it never matters.
constexpr qint64 kReadBufferBytes = 64 * 1024;
} // namespace

CappedReplyBody::CappedReplyBody(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply), m_reply(reply), m_max(std::max<qint64>(0, maxBytes)) {
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &CappedReplyBody::checkDeclaredLength);
    connect(reply, &QNetworkReply::readyRead, this, &CappedReplyBody::drain);
}

void CappedReplyBody::checkDeclaredLength() {
    if (m_exceeded) return;
    // Set again once the request runs: the first setting does not always reach Qt's network thread.
    m_reply->setReadBufferSize(kReadBufferBytes);
    bool known = false;
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && declared > m_max) {
        m_exceeded = true;
        m_reply->abort();
    }
}

void CappedReplyBody::drain() {
    while (!m_exceeded && m_reply->bytesAvailable() > 0) {
        // One byte past the cap is enough to know it was passed.
        const QByteArray piece = m_reply->read(std::min(m_max - m_body.size() + 1, m_reply->bytesAvailable()));
        if (piece.isEmpty()) break;
        m_body += piece;
        if (m_body.size() > m_max) {
            m_exceeded = true;
            m_body.clear();
            m_reply->abort();
        }
    }
}

QByteArray CappedReplyBody::takeBody() {
    drain();
    return m_exceeded ? QByteArray() : std::exchange(m_body, {});
}

} // namespace tarnwick
