/*
 * Serves one configured reply over plain sockets, from a thread that the server object owns.
 * listen() creates the worker on that thread; from there each connection collects a request, gets
 * its header, and has its body pumped out as the socket drains. Connection state is touched on
 * that thread alone, and the atomic counters are what tests read from outside while it runs.
 * Creation and teardown block the calling thread, so neither may be called from the server thread
 * itself.
 */
#include "support/streaming_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

namespace tarnwick::testing {

namespace {
constexpr qint64 kPiece = 64 * 1024;
// Kept in the socket's own buffer at most: what was sent is close to what the client took.
constexpr qint64 kQueued = 128 * 1024;

// The state of one client connection, reused for each request it carries. `sent` counts body bytes
// only, without header or chunk framing, because it is also the position in the body.
struct Connection {
    QTcpSocket* socket = nullptr;
    QByteArray request;
    bool answering = false;
    bool done = false;
    qint64 sent = 0;
};
} // namespace

class StreamingServer::Worker : public QTcpServer {
public:
    Worker(const Reply& reply, Counts& counts) : m_reply(reply), m_counts(counts) {
        connect(this, &QTcpServer::newConnection, this, &Worker::accept);
    }
    // Frees the records only. The sockets are children of the server and go with it afterwards.
    ~Worker() override { qDeleteAll(m_connections); }

private:
    void accept() {
        // One signal may stand for several waiting connections, so the queue is drained. The
        // lambdas hold the record's pointer, which stays valid because records are kept until the
        // worker goes.
        while (QTcpSocket* socket = nextPendingConnection()) {
            auto* c = new Connection;
            c->socket = socket;
            m_connections.append(c);
            connect(socket, &QTcpSocket::readyRead, this, [this, c] { readRequest(*c); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, c] { pump(*c); });
            connect(socket, &QTcpSocket::disconnected, this, [this, c] {
                // A close by this side comes after `done` is set, and an idle connection is not
                // answering, so neither counts as a hang-up.
                if (c->answering && !c->done) ++m_counts.hangUps;
                c->done = true;
            });
        }
    }

    // Runs on each arrival of data and starts over from the collected bytes, since a request may
    // come in several parts.
    void readRequest(Connection& c) {
        c.request += c.socket->readAll();
        const qsizetype headEnd = c.request.indexOf("\r\n\r\n");
        if (c.answering || headEnd < 0) return;
        // The whole request, body included, before answering: a redirect keeps the connection.
        qint64 bodyLength = 0;
        for (const QByteArray& line : c.request.left(headEnd).split('\n'))
            if (line.trimmed().toLower().startsWith("content-length:")) bodyLength = line.mid(15).trimmed().toLongLong();
        // With the blank line found at 100 and a content length of 20, this waits for 124 bytes.
        if (c.request.size() < headEnd + 4 + bodyLength) return;
        const QByteArray target = c.request.split(' ').value(1);
        if (target.startsWith("/redirect/")) {
            // Only this request is removed, so the one that follows the redirect starts at the
            // front of the buffer. mid(9) keeps the second slash: "/redirect/a" leads to "/a".
            // Redirects are not counted as requests.
            c.request.remove(0, headEnd + 4 + bodyLength);
            c.socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target.mid(9) +
                            "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        c.answering = true;
        ++m_counts.requests;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_reply.contentType + "\r\n";
        if (!m_reply.contentEncoding.isEmpty()) head += "Content-Encoding: " + m_reply.contentEncoding + "\r\n";
        if (m_reply.framing == Framing::ContentLength) head += "Content-Length: " + QByteArray::number(m_reply.bodyBytes) + "\r\n";
        if (m_reply.framing == Framing::Chunked) {
            const QByteArray codings = m_reply.transferCoding.isEmpty() ? QByteArray() : m_reply.transferCoding + ", ";
            head += "Transfer-Encoding: " + codings + "chunked\r\n";
        }
        if (m_reply.framing == Framing::UntilClose) head += "Connection: close\r\n";
        c.socket->write(head + "\r\n");
        pump(c);
    }

    // Tops up the socket until about kQueued bytes wait in it, then returns; bytesWritten calls it
    // again once the client has taken some. Without that limit an endless body would pile up in
    // memory, and the sent count would say nothing about what the client read.
    void pump(Connection& c) {
        if (!c.answering || c.done || c.socket->state() != QAbstractSocket::ConnectedState) return;
        const qint64 total = m_reply.bodyBytes < 0 ? kSafetyCeiling : std::min(m_reply.bodyBytes, kSafetyCeiling);
        while (c.socket->bytesToWrite() < kQueued && c.sent < total) {
            // A piece takes what is left of the head first and fills up with filler. A head of 100
            // bytes and a body of 1000 go out as one piece of 100 plus 900. Only the filler is cut
            // to the total, so the head must fit within bodyBytes.
            QByteArray piece = c.sent < m_reply.head.size() ? m_reply.head.mid(c.sent, kPiece) : QByteArray();
            const qint64 filler = std::min(kPiece, total - c.sent) - piece.size();
            if (filler > 0 && m_reply.filler.isEmpty()) piece += QByteArray(filler, 'x');
            if (filler > 0 && !m_reply.filler.isEmpty()) {
                const QByteArray& pattern = m_reply.filler;
                // Picks up the pattern where the previous piece left off. With a head of 4 and a
                // pattern of 10, the first piece holds 65532 filler bytes, so the second starts at
                // pattern byte 2.
                qint64 at = (c.sent + piece.size() - m_reply.head.size()) % pattern.size();
                for (qint64 left = filler; left > 0;) {
                    const qint64 take = std::min(left, pattern.size() - at);
                    piece += pattern.mid(at, take);
                    left -= take;
                    at = 0;
                }
            }
            if (m_reply.framing == Framing::Chunked) {
                c.socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            } else {
                c.socket->write(piece);
            }
            c.sent += piece.size();
            m_counts.sent += piece.size();
        }
        if (c.sent < total) return;
        c.done = true;
        // An endless body, or one above the ceiling, is cut off by closing without the final
        // chunk, so the client can't take it for a finished reply.
        const bool complete = m_reply.bodyBytes >= 0 && m_reply.bodyBytes <= kSafetyCeiling;
        if (complete && m_reply.framing == Framing::Chunked) c.socket->write("0\r\n\r\n");
        if (!complete || m_reply.framing == Framing::UntilClose) {
            c.socket->disconnectFromHost();
            return;
        }
        // Kept alive: the next request on this connection is answered alike.
        c.answering = false;
        // Late bytesWritten signals find `answering` false and do nothing until the next request
        // is complete.
        c.done = false;
        c.sent = 0;
        c.request.clear();
    }

    Reply m_reply;
    Counts& m_counts;
    QList<Connection*> m_connections;
};

StreamingServer::StreamingServer(Reply reply)
    : m_reply(std::move(reply)), m_thread(new QThread), m_context(new QObject) {
    // The context has to be moved before anything is queued through it, as its thread decides
    // where the queued calls run.
    m_context->moveToThread(m_thread);
    m_thread->start();
}

StreamingServer::~StreamingServer() {
    // The worker and its sockets must be deleted on the thread they live in. Blocking keeps `this`
    // alive for the lambda, and the thread has to finish before its object is deleted.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            delete m_worker;
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool StreamingServer::listen() {
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_worker = new Worker(m_reply, m_counts);
            if (m_worker->listen(QHostAddress::LocalHost, 0)) m_port = m_worker->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return m_port != 0;
}

QString StreamingServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

} // namespace tarnwick::testing
