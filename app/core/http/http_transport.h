#pragma once
// The HTTP transport of the process: libcurl's multi interface driven by the window's event loop
// (curl_multi_socket_action with a QSocketNotifier per socket direction and one QTimer).
//
// Why libcurl: the replies of the web service and the tile server are held to a size cap however
// fast the sender is (the write callback sees every byte and stops the transfer there;
// QNetworkAccessManager reads ahead of its read buffer on a fast link), connections are kept and
// reused from one cache for the whole process (keep-alive, HTTP/1.1 also over TLS), and proxies
// come from the environment as on any Linux desktop. Its parser refuses malformed framing that a
// hand-written one let through.
//
// Compressed replies (gzip and deflate, the only ones asked for) are decoded here with zlib, not
// by libcurl: libcurl decodes a whole read buffer at once into a buffer of its own that no cap
// sees, so a few KB could unpack to tens of MiB before being refused. Here every decoded piece is
// counted against the cap before it is kept, and any other encoding is refused.
//
// A reply is handed over in bounded pieces: past a few hundred KiB (as decoded) in one turn of
// the event loop, over every transfer, a transfer pauses until the next turn, so a fast sender
// (a compressed venue list decodes many times over) never holds the window's thread for long.
//
// One HttpTransfer is one request and its reply; redirects are not followed here (the callers
// each have their own rule). TLS peers and host names are always verified.

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header of that name, names compared without regard to case as HTTP
// compares them; none when there is no such header.
std::optional<QByteArray> findHeader(const HttpHeaders& headers, QByteArrayView name);

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method = "GET";
        QUrl url;
        HttpHeaders headers;
        QByteArray body;
        // The largest body taken, as decoded; a larger one ends the transfer (Failure::TooLarge).
        qint64 maxBodyBytes = 0;
        // Sent unless a header names one; none at all when empty.
        QByteArray userAgent;
    };

    enum class Failure {
        None,
        Network,  // no complete reply: refused, unreachable, TLS refused, malformed, cut short
        Timeout,  // the connect time-out or the stall limit
        TooLarge, // the body (declared or as decoded) passed the cap, or a header line its limit
        Aborted,  // abort() before the end
    };

    struct Result {
        int status = 0; // 0: no reply (see failure)
        HttpHeaders headers;
        QByteArray body;
        Failure failure = Failure::None;
        QString error; // empty on success
    };

    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Starts at once; `finished` follows, never from within this call.
    void start(Request request);
    // Drops the transfer (and, on HTTP/1.1, its connection); `finished` is emitted with this error
    // unless the transfer had ended.
    void abort(const QString& error);

    bool isFinished() const { return m_finished; }
    const Result& result() const { return m_result; }

signals:
    void finished();

private:
    friend class CurlMulti;
    friend struct CurlCallbacks;
    class Decoder;
    size_t header(const char* data, size_t length);
    size_t body(const char* data, size_t length);
    // Decodes what is left of the compressed bytes taken, up to this turn's share; false when the
    // reply is refused (the reason is in m_refusal).
    bool decodeBacklog();
    // Whether compressed bytes taken are left to decode.
    bool decoding() const;
    bool keep(const char* data, qsizetype length);
    void connected();
    void transferred(long long bytes);
    void checkStall();
    // From the multi handle once libcurl is done with the transfer; false while compressed bytes
    // are still to be decoded (it ends on a later turn, through completeDecoded).
    bool completed(int curlCode);
    void completeDecoded();
    void fail(Failure failure, const QString& error);
    void finish();
    void release();

    void* m_easy = nullptr;          // CURL*
    void* m_headerList = nullptr;    // curl_slist*
    char* m_errorBuffer = nullptr;   // CURL_ERROR_SIZE bytes
    Request m_request;
    Result m_result;
    bool m_finished = false;
    bool m_inMulti = false;
    bool m_paused = false; // by its write callback, until the next turn
    quint64 m_lastServed = 0; // the turn in which it was last handed bytes
    // What the header callback has seen of the reply now being read.
    bool m_inBody = false;
    bool m_encoded = false;
    qint64 m_declaredLength = -1;
    // The reply's codings as applied: its content codings, then its transfer codings ("chunked"
    // aside, which libcurl undoes).
    QList<QByteArray> m_codings;
    QList<QByteArray> m_transferCodings;
    // Holds the compressed bytes taken from libcurl but not yet decoded (at most one of its buffers).
    std::unique_ptr<Decoder> m_decoder;
    bool m_draining = false; // libcurl is done; the backlog ends the transfer
    // What the callbacks found wrong; reported instead of libcurl's own code.
    Failure m_refusal = Failure::None;
    QString m_refusalText;
    // The stall limit: no byte either way for this long, once a connection carries the request,
    // ends the transfer. Interim replies (1xx) are no progress of the reply.
    QTimer m_stallTimer;
    QElapsedTimer m_sinceActivity;
    long long m_transferred = 0; // raw bytes either way, as libcurl counts them
    int m_socketErrno = 0;       // why a socket could not be opened, for the address last dialled
};

// Settings of the one transport, for tests: limits small enough to wait out, and a certificate
// authority of their own. None of them turns any check off.
class HttpTransport {
public:
    // A connection not set up within this ends the request with a time-out (10 s).
    static void setConnectTimeout(std::chrono::milliseconds limit);
    static std::chrono::milliseconds connectTimeout();
    // No byte sent or received for this long ends the request with a time-out (60 s). It is what
    // ends a request without a limit of its own (the account deletion) on a dead connection.
    static void setStallLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds stallLimit();
    // The certificate authorities (a PEM file) trusted instead of the system's; empty: the
    // system's. Peers and host names are verified either way.
    static void setTrustedCaFile(const QString& pemPath);
    static QString trustedCaFile();
    // For tests, whose traffic stays on this machine: host names are looked up through this
    // DNS-over-HTTPS server (on loopback) instead of the system's resolver; empty: the system's.
    static void setNameServer(const QUrl& dnsOverHttps);
    // For tests: the reason (an errno) a socket to that address cannot be had, as a machine
    // without a route there or without descriptors left would give it; 0: none. Unset: none.
    using SocketFailure = std::function<int(const QHostAddress& address)>;
    static void setSocketFailure(SocketFailure failure);
    // At most this many connections to one host and port, as a browser keeps to on HTTP/1.1.
    static constexpr long kMaxConnectionsPerHost = 6;
};

// Which redirects a client follows.
enum class RedirectRule {
    SameOrigin, // scheme, host and port unchanged: credentials never reach another host
    NoLessSafe, // anywhere but from https to http
};

// Where a redirect reply (status and headers) to a request for `from` sends it on, when the rule
// allows it; empty when the reply is no redirect or the rule refuses it.
QUrl redirectTarget(const QUrl& from, int status, const HttpHeaders& headers, RedirectRule rule);

} // namespace tarnwick
