#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for replies the scripted stand-in cannot give: a body
// streamed as fast as the socket takes it (declared by Content-Length, chunked, or neither and
// closed at the end), a fixed size or endless. It serves from a thread of its own, as a sender in
// another process would, counts the body bytes it handed to the socket and notes when the client
// hung up, so a test sees how much a client took before it gave up. A request for
// "/redirect/<path>" is first sent on to "/<path>" (307, on the same connection).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QObject;
class QThread;

namespace tarnwick::testing {

class StreamingServer {
public:
    enum class Framing { ContentLength, Chunked, UntilClose };
    // Endless replies still stop here, so a client that never gives up cannot take the machine.
    static constexpr qint64 kSafetyCeiling = 512LL * 1024 * 1024;

    struct Reply {
        Framing framing = Framing::Chunked;
        qint64 bodyBytes = -1; // -1: endless
        QByteArray contentType = "application/octet-stream";
        // The first bytes of the body (an image header, say); the rest is filler.
        QByteArray head;
        // Sent as Content-Encoding when set: the body is then given whole as `head`.
        QByteArray contentEncoding;
        // Chunked only: a transfer coding applied before "chunked" ("gzip": Transfer-Encoding:
        // gzip, chunked), the body again given whole as `head`.
        QByteArray transferCoding;
        // What the body goes on with after `head`, repeated (endless empty gzip members, say);
        // empty: "x".
        QByteArray filler;
    };

    explicit StreamingServer(Reply reply);
    ~StreamingServer();
    StreamingServer(const StreamingServer&) = delete;
    StreamingServer& operator=(const StreamingServer&) = delete;

    bool listen();
    // "http://127.0.0.1:<port>"
    QString origin() const;
    QUrl url(const QString& path) const { return QUrl(origin() + path); }

    int requests() const { return m_counts.requests; }
    // Body bytes written to the sockets, over every request.
    qint64 bodyBytesSent() const { return m_counts.sent; }
    // Connections the client closed before its body was complete.
    int hangUps() const { return m_counts.hangUps; }

    struct Counts {
        std::atomic<int> requests = 0;
        std::atomic<qint64> sent = 0;
        std::atomic<int> hangUps = 0;
    };
    class Worker;

private:
    Reply m_reply;
    Counts m_counts;
    QThread* m_thread;
    QObject* m_context; // lives in m_thread: what runs there is queued through it
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace tarnwick::testing
