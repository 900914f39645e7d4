#pragma once
// Reads a network reply's body as it arrives, holding at most a cap of it: Qt's own read buffer
// is asked to stay small, every piece is moved into a buffer of our own at once, and the reply is
// aborted the moment its declared length or the bytes received pass the cap. (Qt's network thread
// does not always keep to that read buffer: a very fast sender can still get megabytes ahead of
// the abort.)

#include <QByteArray>
#include <QObject>

class QNetworkReply;

namespace tarnwick {

class CappedReplyBody : public QObject {
public:
    // Attach right after the reply is made; the reader is a child of the reply and goes with it.
    CappedReplyBody(QNetworkReply* reply, qint64 maxBytes);

    // The body passed the cap (declared or received) and the reply was aborted.
    bool exceeded() const { return m_exceeded; }
    // The body read so far plus whatever is still waiting in the reply.
    QByteArray takeBody();

private:
    void checkDeclaredLength();
    void drain();

    QNetworkReply* m_reply;
    qint64 m_max;
    QByteArray m_body;
    bool m_exceeded = false;
};

} // namespace tarnwick
