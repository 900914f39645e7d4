#include "core/http/http_transport.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>

#include <curl/curl.h>
#include <zlib.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tarnwick {

namespace {

struct Settings {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds stallLimit{std::chrono::seconds(60)};
    QString caFile;
    QByteArray nameServer;
    HttpTransport::SocketFailure socketFailure;
};

Settings& settings() {
    static Settings s;
    return s;
}

// Connections kept for reuse, over every host: a few hosts at most, six each on HTTP/1.1.
constexpr long kMaxKeptConnections = 24;

// The most body bytes (as decoded, and what each layer of a stacked coding unpacked) handed over
// in one turn of the event loop, over every call into libcurl in it (six sockets may be ready at
// once). Past it the transfer is paused and taken up again on the next turn: libcurl would
// otherwise read up to a hundred buffers of a fast socket in one call, which for a compressed
// reply holds the window's thread for far longer than a frame.
constexpr qint64 kBytesPerTurn = 256 * 1024;

// Each layer of decoding writes into a piece this large, counted before it is kept; the turn's
// share is checked after each piece.
constexpr uInt kDecodedPiece = 16 * 1024;

// The most compressed input a layer of decoding takes, for a cap on the decoded body: what a
// compressor adds to data it cannot shrink is far less. Input that unpacks to little or nothing
// (empty gzip members one after another, bytes after the end) would otherwise never end.
qint64 compressedBound(qint64 cap) { return cap + cap / 64 + 64 * 1024; }

// What libcurl refuses a longer header line with (as "Out of memory"): it is a reply too large.
constexpr qint64 kMaxHeaderLine = 100 * 1024;
// libcurl's limit on a reply's header lines together ("Too large response headers").
constexpr qint64 kMaxHeaders = 300 * 1024;

QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    if (bytes >= 1024 && bytes % 1024 == 0) return QString::number(bytes / 1024) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString durationText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return QString::number(limit.count() / 1000) + QStringLiteral(" s");
    return QString::number(limit.count()) + QStringLiteral(" ms");
}

// "host:port", an IPv6 literal in brackets as in an address ("[::1]:8080").
QString hostAndPort(const QString& host, long port) {
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

QString hostAndPort(const QUrl& url) {
    return hostAndPort(url.host(), url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

QString tooLargeText(qint64 cap) { return QStringLiteral("The reply is larger than ") + sizeText(cap); }

bool isToken(const QByteArray& bytes) {
    return !bytes.isEmpty() && !bytes.contains('\r') && !bytes.contains('\n') && !bytes.contains(':') &&
           !bytes.contains(' ') && !bytes.contains('\t');
}

// A Content-Length value: digits only; a list of equal values counts as one. -1 when invalid.
qint64 parseLength(const QByteArray& value) {
    qint64 length = -1;
    for (const QByteArray& raw : value.split(',')) {
        const QByteArray part = raw.trimmed();
        if (part.isEmpty() || part.size() > 18) return -1;
        for (char c : part)
            if (c < '0' || c > '9') return -1;
        const qint64 one = part.toLongLong();
        if (length >= 0 && one != length) return -1;
        length = one;
    }
    return length;
}

// The host and port libcurl could not connect to, as its message names them ("Failed to connect
// to <host> port <port> …"), when that is not the server of `url`: the proxy it took from the
// environment. Empty when it was the server, or the message names neither.
QString refusingProxy(const QString& message, const QUrl& url) {
    static const QRegularExpression named(QStringLiteral("^Failed to connect to (\\S+) port (\\d+)"));
    const QRegularExpressionMatch match = named.match(message);
    if (!match.hasMatch()) return {};
    const QString host = match.captured(1);
    const int port = match.captured(2).toInt();
    const int targetPort = url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    if (port == targetPort && host.compare(url.host(), Qt::CaseInsensitive) == 0) return {};
    return hostAndPort(host, port);
}

// The coding names of a Content-Encoding or Transfer-Encoding value, in the order applied, without
// those that change nothing ("identity") or only frame the body ("chunked", libcurl's part).
QList<QByteArray> codingsOf(const QByteArray& value) {
    QList<QByteArray> codings;
    for (const QByteArray& raw : value.split(',')) {
        const QByteArray coding = raw.trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity" && coding != "chunked") codings.append(coding);
    }
    return codings;
}

} // namespace

// A reply's codings undone in turn, each by a zlib stream that writes into a piece of its own.
// The work goes a step at a time (one call into zlib, at most one piece out), the innermost layer
// first, and the turn's share is checked after every step in every layer: a layer that unpacks
// what another unpacked (gzip, gzip) stops with the rest, and takes up where it stopped. Nothing
// decoded is held but the pieces, what a layer has not taken yet (at most a piece) and the body.
class HttpTransfer::Decoder {
public:
    // Takes the last layer's piece; false when it is refused.
    using Sink = std::function<bool(const char* data, qsizetype length)>;
    // Whether this turn's share is used up.
    using TurnIsFull = std::function<bool()>;
    // Told of what a layer other than the last unpacked, which costs the turn too.
    using Spend = std::function<void(qsizetype bytes)>;

    // Only these are asked for, so only these are read.
    static bool reads(const QByteArray& coding) { return coding == "gzip" || coding == "x-gzip" || coding == "deflate"; }

    // `codings` as the sender applied them, each one that reads() takes; no layer takes more
    // input than `inputBound` bytes.
    Decoder(const QList<QByteArray>& codings, qint64 inputBound) : m_inputBound(inputBound) {
        for (auto it = codings.crbegin(); it != codings.crend(); ++it) m_layers.push_back(std::make_unique<Layer>(*it));
    }

    // Compressed bytes as they came, taken while nothing is left to decode (!busy()); false when
    // they pass the bound on input (overBound()).
    bool take(const char* data, qsizetype length) { return give(0, data, length); }

    // Whether a layer was given more input than the bound allows.
    bool overBound() const { return m_overBound; }

    // Decodes what the layers hold into `sink` until nothing more can be done with it or the
    // turn's share is used up; false when the sink refused a piece or the data is damaged (then
    // `error` says so).
    bool run(const Sink& sink, const TurnIsFull& turnIsFull, const Spend& spend, QString* error) {
        while (!turnIsFull()) {
            size_t index = m_layers.size();
            while (index > 0 && !m_layers[index - 1]->canStep()) --index;
            if (index == 0) return true;
            if (!step(index - 1, sink, spend, error)) return false;
        }
        return true;
    }

    // Whether bytes taken are left that can be decoded now (on a later turn).
    bool busy() const {
        return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& layer) { return layer->canStep(); });
    }

    // Whether every stream that began came to its end.
    bool complete() const {
        return std::all_of(m_layers.begin(), m_layers.end(),
                           [](const auto& layer) { return !layer->started || layer->ended || layer->memberEnded; });
    }

private:
    struct Layer {
        explicit Layer(const QByteArray& coding)
            : name(coding), gzip(coding != "deflate"), decided(gzip), piece(qsizetype(kDecodedPiece), '\0') {
            inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS);
        }
        ~Layer() { inflateEnd(&z); }
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer&) = delete;

        qsizetype left() const { return input.size() - at; }
        quint8 next(qsizetype i) const { return quint8(input.at(at + i)); }
        void give(const char* data, qsizetype length) {
            if (ended || length == 0) return; // nothing a stream's end is followed by is body
            started = true;
            if (at > 0) {
                input.remove(0, at);
                at = 0;
            }
            input.append(data, length);
        }
        void end() {
            ended = true;
            input.clear();
            at = 0;
        }
        bool canStep() const {
            if (ended) return false;
            // Both of zlib's header bytes, or both of a gzip member's magic bytes, tell what follows.
            if (!decided) return left() >= 2;
            if (memberEnded) return left() >= 2 || (left() == 1 && next(0) != 0x1f);
            return left() > 0 || outputFull;
        }

        QByteArray name;
        bool gzip;
        bool decided;  // deflate: whether zlib's wrapper is there is settled
        bool raw = false; // "deflate" sent without zlib's wrapper, as some servers do
        bool started = false;
        bool memberEnded = false; // gzip: a member ended; another may follow
        bool ended = false;       // what follows is no body
        bool outputFull = false;  // the last call filled the piece: zlib may hold more
        z_stream z{};
        qint64 given = 0; // every byte handed to this layer, kept or not
        QByteArray input; // given to this layer, taken from `at` on
        qsizetype at = 0;
        QByteArray piece;
    };

    // Counted against the bound even once the layer has ended: bytes after the end still arrive.
    bool give(size_t index, const char* data, qsizetype length) {
        Layer& layer = *m_layers[index];
        layer.given += length;
        if (layer.given > m_inputBound) {
            m_overBound = true;
            return false;
        }
        layer.give(data, length);
        return true;
    }

    // A layer's stream has ended: what the layers before it still hold or would unpack could only
    // go to it, and is no body, as bytes after the end of a single stream are not.
    void ended(size_t index) {
        m_layers[index]->end();
        for (size_t outer = 0; outer < index; ++outer) m_layers[outer]->end();
    }

    bool step(size_t index, const Sink& sink, const Spend& spend, QString* error) {
        Layer& layer = *m_layers[index];
        z_stream& z = layer.z;
        if (layer.memberEnded) {
            // A gzip reply may be several members one after another (as gzip itself writes them
            // when files are joined); other bytes after the end are no body, as browsers take it.
            if (layer.left() < 2 || layer.next(0) != 0x1f || layer.next(1) != 0x8b) {
                ended(index);
                return true;
            }
            inflateReset(&z);
            layer.memberEnded = false;
        }
        const bool deciding = !layer.decided;
        // Deciding: only zlib's two header bytes, which it refuses at once when they are not its.
        const uInt offered = deciding ? 2u : uInt(std::min<qsizetype>(layer.left(), 64 * 1024));
        z.next_in = reinterpret_cast<Bytef*>(layer.input.data() + layer.at);
        z.avail_in = offered;
        z.next_out = reinterpret_cast<Bytef*>(layer.piece.data());
        z.avail_out = kDecodedPiece;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype taken = qsizetype(offered - z.avail_in);
        const qsizetype produced = qsizetype(kDecodedPiece - z.avail_out);
        if (deciding) {
            layer.decided = true;
            if (rc == Z_DATA_ERROR) {
                // Raw deflate: the same bytes are read again without the wrapper.
                inflateEnd(&z);
                z = z_stream{};
                inflateInit2(&z, -MAX_WBITS);
                layer.raw = true;
                return true;
            }
        }
        layer.at += taken;
        // What a layer reads costs the turn as what it writes does: input that unpacks to
        // nothing must not hold the thread either.
        spend(taken);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            *error = QStringLiteral("The reply's %1 body is damaged: %2")
                         .arg(QString::fromLatin1(layer.name), QString::fromUtf8(z.msg ? z.msg : "invalid data"));
            return false;
        }
        layer.outputFull = z.avail_out == 0;
        if (rc == Z_STREAM_END) {
            layer.outputFull = false;
            if (layer.gzip) {
                layer.memberEnded = true;
            } else {
                ended(index);
            }
        } else if (taken == 0 && produced == 0 && layer.left() > 0) {
            // zlib took nothing it was offered and gave nothing: never waited on again.
            *error = QStringLiteral("The reply's %1 body is damaged: invalid data").arg(QString::fromLatin1(layer.name));
            return false;
        }
        if (produced == 0) return true;
        if (index + 1 == m_layers.size()) return sink(layer.piece.constData(), produced);
        spend(produced);
        return give(index + 1, layer.piece.constData(), produced);
    }

    std::vector<std::unique_ptr<Layer>> m_layers; // in the order they are undone
    qint64 m_inputBound;
    bool m_overBound = false;
};

// The one multi handle of the process and what drives it from the event loop: a notifier for each
// direction libcurl waits on, and libcurl's one timer. Every callback runs on the thread that made
// it (the window's); it lives until the process ends, so transfers never outlive it.
class CurlMulti : public QObject {
public:
    static CurlMulti& instance() {
        static CurlMulti* multi = new CurlMulti;
        return *multi;
    }

    bool add(HttpTransfer* transfer) {
        if (curl_multi_add_handle(m_multi, static_cast<CURL*>(transfer->m_easy)) != CURLM_OK) return false;
        transfer->m_inMulti = true;
        m_live.insert(transfer);
        return true;
    }

    void remove(HttpTransfer* transfer) {
        m_live.remove(transfer);
        curl_multi_remove_handle(m_multi, static_cast<CURL*>(transfer->m_easy));
        transfer->m_inMulti = false;
        transfer->m_paused = false;
    }

    // Whether this turn has handed over its share of body bytes; the caller then pauses.
    bool turnIsFull() const { return m_turnBytes >= kBytesPerTurn; }
    void handedOver(HttpTransfer* transfer, size_t bytes) {
        transfer->m_lastServed = m_turn;
        m_turnBytes += qint64(bytes);
        // The share is this turn's: it is handed out afresh once the event loop has turned.
        if (!m_turnOver.isActive()) m_turnOver.start();
    }

    // The transfer's write callback has paused it: it goes on next turn.
    void pausedUntilNextTurn(HttpTransfer* transfer) {
        transfer->m_paused = true;
        takeUpNextTurn(transfer);
    }

    // The transfer has compressed bytes left to decode: they are, next turn.
    void takeUpNextTurn(HttpTransfer* transfer) {
        if (!m_paused.contains(transfer)) m_paused.append(transfer);
        if (!m_resumeTimer.isActive()) m_resumeTimer.start();
    }

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    CurlMulti() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, HttpTransport::kMaxConnectionsPerHost);
        curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, kMaxKeptConnections);
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        m_resumeTimer.setSingleShot(true);
        m_resumeTimer.setInterval(0);
        connect(&m_resumeTimer, &QTimer::timeout, this, &CurlMulti::resume);
        m_turnOver.setSingleShot(true);
        m_turnOver.setInterval(0);
        connect(&m_turnOver, &QTimer::timeout, this, [this] {
            m_turnBytes = 0;
            ++m_turn;
        });
    }

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void* socketData) {
        static_cast<CurlMulti*>(self)->watch(socket, what, static_cast<Watch*>(socketData));
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* self) {
        auto& timer = static_cast<CurlMulti*>(self)->m_timer;
        // Never acted on here: libcurl must not be called back from inside its own callback.
        if (timeoutMs < 0) {
            timer.stop();
        } else {
            timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
        }
        return 0;
    }

    void watch(curl_socket_t socket, int what, Watch* w) {
        if (what == CURL_POLL_REMOVE) {
            if (!w) return;
            // Disabled now: libcurl closes the socket next, and its number may come back at once.
            for (QSocketNotifier* n : {w->read, w->write}) {
                if (!n) continue;
                n->setEnabled(false);
                n->deleteLater();
            }
            delete w;
            curl_multi_assign(m_multi, socket, nullptr);
            return;
        }
        if (!w) {
            w = new Watch;
            curl_multi_assign(m_multi, socket, w);
        }
        const auto set = [this, socket](QSocketNotifier*& n, QSocketNotifier::Type type, bool on, int flag) {
            if (on && !n) {
                n = new QSocketNotifier(qintptr(socket), type, this);
                connect(n, &QSocketNotifier::activated, this, [this, socket, flag] { act(socket, flag); });
            }
            if (n) n->setEnabled(on);
        };
        set(w->read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
        set(w->write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
    }

    // One call into libcurl: it reads or writes what the socket has (a buffer at a time), runs
    // its timers, and then the finished transfers are handed back.
    void act(curl_socket_t socket, int flags) {
        int running = 0;
        curl_multi_socket_action(m_multi, socket, flags, &running);
        collect();
    }

    // A turn of its own for the paused transfers: each first decodes what it took and left (up to
    // this turn's share), then libcurl hands over what it kept back (a transfer may pause again at
    // once) and asks for a call of its own through its timer, which reads on. Those served longest
    // ago go first: one that would take every share it is given (a reply that unpacks many times
    // over) gets the rest of a turn only after the others had theirs.
    void resume() {
        QList<QPointer<HttpTransfer>> paused;
        paused.swap(m_paused);
        std::stable_sort(paused.begin(), paused.end(), [](const QPointer<HttpTransfer>& a, const QPointer<HttpTransfer>& b) {
            return (a ? a->m_lastServed : 0) < (b ? b->m_lastServed : 0);
        });
        QList<QPointer<HttpTransfer>> ended;
        for (const QPointer<HttpTransfer>& transfer : paused) {
            if (!transfer || transfer->m_finished) continue;
            if (!transfer->decodeBacklog()) {
                // Refused (past the cap, or damaged): it ends here, as it would inside libcurl.
                if (transfer->m_inMulti) remove(transfer);
                if (transfer->completed(int(CURLE_WRITE_ERROR))) ended.append(transfer);
                continue;
            }
            if (transfer->decoding()) {
                takeUpNextTurn(transfer);
                continue;
            }
            if (transfer->m_draining) {
                transfer->completeDecoded();
                ended.append(transfer);
                continue;
            }
            if (!transfer->m_paused || !m_live.contains(transfer.data())) continue;
            transfer->m_paused = false;
            const CURLcode code = curl_easy_pause(static_cast<CURL*>(transfer->m_easy), CURLPAUSE_CONT);
            if (code == CURLE_OK) continue;
            // What was kept back was refused (past the cap) or could not be handed over: the
            // transfer ends here, as it would have inside libcurl.
            remove(transfer);
            if (transfer->completed(int(code))) ended.append(transfer);
        }
        for (const QPointer<HttpTransfer>& transfer : ended)
            if (transfer) transfer->finish();
    }

    void collect() {
        QList<QPointer<HttpTransfer>> done;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            char* owner = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
            auto* transfer = reinterpret_cast<HttpTransfer*>(owner);
            if (!transfer || !m_live.contains(transfer)) {
                curl_multi_remove_handle(m_multi, easy);
                continue;
            }
            // Its connection goes back to the cache before anyone hears of the reply.
            remove(transfer);
            if (transfer->completed(int(code))) done.append(transfer);
        }
        // Only now: whoever hears of one may start or drop others.
        for (const QPointer<HttpTransfer>& transfer : done)
            if (transfer) transfer->finish();
    }

    CURLM* m_multi = nullptr;
    QTimer m_timer;
    QSet<HttpTransfer*> m_live;
    // Body bytes handed over in this turn of the event loop, and the turn's number.
    qint64 m_turnBytes = 0;
    quint64 m_turn = 1;
    QTimer m_turnOver;
    QList<QPointer<HttpTransfer>> m_paused;
    QTimer m_resumeTimer;
};

// libcurl's callbacks, each handing over to its transfer.
struct CurlCallbacks {
    static size_t header(char* data, size_t size, size_t count, void* self) {
        return static_cast<HttpTransfer*>(self)->header(data, size * count);
    }
    static size_t body(char* data, size_t size, size_t count, void* self) {
        return static_cast<HttpTransfer*>(self)->body(data, size * count);
    }
    static int progress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
        static_cast<HttpTransfer*>(self)->transferred(downloaded + uploaded);
        return 0;
    }
    // Sockets not handed to programs the app starts (the browser), and the reason one could not
    // be had kept for the message, for as long as no later address got one.
    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address) {
        auto* transfer = static_cast<HttpTransfer*>(self);
        int failure = 0;
        if (const HttpTransport::SocketFailure& test = settings().socketFailure) {
            QHostAddress dialled;
            dialled.setAddress(reinterpret_cast<const sockaddr*>(&address->addr));
            failure = test(dialled);
        }
        const int fd = failure ? -1 : ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0 && !failure) failure = errno;
        transfer->m_socketErrno = fd < 0 ? failure : 0;
        return fd < 0 ? CURL_SOCKET_BAD : curl_socket_t(fd);
    }
    // A connection carries the request from now on (new or reused): the stall clock starts.
    static int connected(void* self, char*, char*, int, int) {
        static_cast<HttpTransfer*>(self)->connected();
        return CURL_PREREQFUNC_OK;
    }
};

HttpTransfer::HttpTransfer(QObject* parent) : QObject(parent) {
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &HttpTransfer::checkStall);
}

HttpTransfer::~HttpTransfer() {
    release();
    delete[] m_errorBuffer;
}

void HttpTransfer::start(Request request) {
    m_request = std::move(request);
    m_request.method = m_request.method.toUpper();
    m_request.maxBodyBytes = std::max<qint64>(0, m_request.maxBodyBytes);
    const auto failLater = [this](const QString& error) {
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                fail(Failure::Network, error);
                finish();
            },
            Qt::QueuedConnection);
    };
    const QUrl& url = m_request.url;
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || (!tls && scheme != QLatin1String("http"))) {
        failLater(QStringLiteral("Not an HTTP address: %1").arg(url.toString()));
        return;
    }
    if (!isToken(m_request.method)) {
        failLater(QStringLiteral("Invalid request method"));
        return;
    }
    for (const auto& [name, value] : m_request.headers) {
        // A line break in a header would start a header (or a request) of the sender's choosing.
        if (!isToken(name) || value.contains('\r') || value.contains('\n')) {
            failLater(QStringLiteral("Invalid request header: %1").arg(QString::fromLatin1(name.left(64))));
            return;
        }
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        failLater(QStringLiteral("The HTTP transport could not be set up"));
        return;
    }
    m_easy = easy;
    m_errorBuffer = new char[CURL_ERROR_SIZE];
    m_errorBuffer[0] = '\0';

    curl_easy_setopt(easy, CURLOPT_URL, url.toString(QUrl::FullyEncoded).toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<char*>(this));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlCallbacks::header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlCallbacks::body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlCallbacks::progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlCallbacks::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlCallbacks::connected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    if (!settings().nameServer.isEmpty()) curl_easy_setopt(easy, CURLOPT_DOH_URL, settings().nameServer.constData());
    // Only what the body callback decodes itself, bounded by the cap, is asked for; libcurl
    // hands over the bytes as they came.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // HTTP/1.1 over TLS too, on up to six kept-alive connections per host: libcurl 7.88's HTTP/2
    // under curl_multi_socket_action leaves some of several parallel streams without data until
    // the stall limit (against nghttpx on loopback, 66 of 540 replies of 1 MiB; none on HTTP/1.1).
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy's answer to CONNECT is its own (its status is read as the connect code): its
    // headers never reach the header callback, where they would pass for the target's.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(settings().connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings().caFile.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings().caFile.toLocal8Bit().constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    if (!m_request.userAgent.isEmpty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, m_request.userAgent.constData());

    const QByteArray& method = m_request.method;
    const bool sendsBody = !m_request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && !sendsBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    if (sendsBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, m_request.body.constData());
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : m_request.headers) {
        // "Name;" is how libcurl sends a header with an empty value ("Name:" would remove it).
        const QByteArray line = value.isEmpty() ? QByteArray(name + ';') : QByteArray(name + ": " + value);
        list = curl_slist_append(list, line.constData());
    }
    if (sendsBody) {
        // No form type of libcurl's own, and no wait for a "100 Continue" the service never sends.
        if (!findHeader(m_request.headers, "Content-Type")) list = curl_slist_append(list, "Content-Type:");
        list = curl_slist_append(list, "Expect:");
    }
    m_headerList = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (!CurlMulti::instance().add(this)) {
        release();
        failLater(QStringLiteral("The HTTP transport could not take the request"));
        return;
    }
    // The stall clock starts once a connection carries the request (connected()): waiting for
    // one of the host's connections is no silence of the server's, and the connect time-out
    // bounds setting one up.
}

void HttpTransfer::connected() {
    m_sinceActivity.start();
    m_stallTimer.start(settings().stallLimit);
}

void HttpTransfer::abort(const QString& error) {
    if (m_finished) return;
    release();
    fail(Failure::Aborted, error);
    finish();
}

size_t HttpTransfer::header(const char* data, size_t length) {
    QByteArrayView line(data, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (m_inBody) {
        // The trailer of a chunked body, whatever its names look like: the reply's headers ended
        // (a tunnel's reply never reaches here), so no line of it starts another reply.
        m_sinceActivity.restart();
        const bool folded = line.startsWith(' ') || line.startsWith('\t'); // continues the line before, as in headers
        if (!line.isEmpty() && !folded && line.indexOf(':') <= 0) {
            m_refusal = Failure::Network;
            m_refusalText = QStringLiteral("The reply from %1 ends with a malformed trailer").arg(hostAndPort(m_request.url));
            return 0;
        }
        return length;
    }
    if (line.startsWith("HTTP/")) {
        // A new reply: an interim one (1xx) or the real one.
        m_inBody = false;
        m_encoded = false;
        m_declaredLength = -1;
        m_codings.clear();
        m_transferCodings.clear();
        m_decoder.reset();
        m_result.headers.clear();
        const QList<QByteArray> parts = line.toByteArray().split(' ');
        m_result.status = parts.value(1).toInt();
        if (m_result.status >= 200) m_sinceActivity.restart();
        return length;
    }
    // An interim reply is no progress of the reply: a server sending one now and then forever
    // must still meet the stall limit.
    if (m_result.status >= 200) m_sinceActivity.restart();
    if (line.isEmpty()) {
        if (m_result.status < 200) return length; // another reply follows
        m_inBody = true;
        const bool hasBody = m_request.method != "HEAD" && m_result.status != 204 && m_result.status != 304;
        if (hasBody && !m_encoded && m_declaredLength > m_request.maxBodyBytes) {
            m_refusal = Failure::TooLarge;
            m_refusalText = tooLargeText(m_request.maxBodyBytes);
            return 0;
        }
        const QList<QByteArray> codings = m_codings + m_transferCodings;
        if (hasBody && !codings.isEmpty()) {
            for (const QByteArray& coding : codings) {
                if (Decoder::reads(coding)) continue;
                m_refusal = Failure::Network;
                m_refusalText = QStringLiteral("The reply is encoded as \"%1\", which was not asked for")
                                    .arg(QString::fromLatin1(coding.left(64)));
                return 0;
            }
            m_decoder = std::make_unique<Decoder>(codings, compressedBound(m_request.maxBodyBytes));
        }
        if (hasBody && !m_encoded && m_declaredLength > 0) m_result.body.reserve(qsizetype(m_declaredLength));
        return length;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // An old-style folded line continues the header before it.
        if (!m_result.headers.isEmpty()) m_result.headers.last().second += ' ' + line.trimmed().toByteArray();
        return length;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return length;
    const QByteArray name = line.first(colon).trimmed().toByteArray();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    m_result.headers.append({name, value});
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        const qint64 declared = parseLength(value);
        // libcurl takes the last of several lengths and reads "+3" as 3; either would cut or
        // stretch the body of a reply that frames it some other way.
        if (declared < 0 || (m_declaredLength >= 0 && declared != m_declaredLength)) {
            m_refusal = Failure::Network;
            m_refusalText = declared < 0 ? QStringLiteral("The reply's length is not a number: %1").arg(QString::fromLatin1(value.left(64)))
                                         : QStringLiteral("The reply declares two different lengths");
            return 0;
        }
        m_declaredLength = declared;
    } else if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
        const QList<QByteArray> codings = codingsOf(value);
        if (!codings.isEmpty()) m_encoded = true;
        m_codings += codings;
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        // The length no longer frames the body; the decoded bytes are counted as they come.
        m_encoded = true;
        // Applied after every content coding, so undone before them.
        m_transferCodings += codingsOf(value);
    }
    return length;
}

size_t HttpTransfer::body(const char* data, size_t length) {
    m_sinceActivity.restart();
    CurlMulti& multi = CurlMulti::instance();
    if (!m_decoder) {
        if (qint64(length) > m_request.maxBodyBytes - m_result.body.size()) {
            m_refusal = Failure::TooLarge;
            m_refusalText = tooLargeText(m_request.maxBodyBytes);
            return 0; // anything but `length` (or a pause) stops the transfer
        }
        if (multi.turnIsFull()) {
            // Not taken: libcurl keeps these bytes and hands them over again once resumed.
            multi.pausedUntilNextTurn(this);
            return CURL_WRITEFUNC_PAUSE;
        }
        keep(data, qsizetype(length));
        return length;
    }
    // Compressed: taken once the bytes before them are decoded, then decoded as far as this turn
    // allows. While paused, libcurl keeps only compressed bytes.
    if (decoding() || multi.turnIsFull()) {
        multi.pausedUntilNextTurn(this);
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!m_decoder->take(data, qsizetype(length))) {
        m_refusal = Failure::TooLarge;
        m_refusalText = tooLargeText(m_request.maxBodyBytes);
        return 0;
    }
    if (!decodeBacklog()) return 0;
    if (decoding()) multi.takeUpNextTurn(this);
    return length;
}

bool HttpTransfer::keep(const char* data, qsizetype length) {
    if (length > m_request.maxBodyBytes - m_result.body.size()) {
        m_refusal = Failure::TooLarge;
        m_refusalText = tooLargeText(m_request.maxBodyBytes);
        return false;
    }
    // Room for the largest body taken, once, when no length said how much comes: growing the body
    // as it arrives would copy all of it again at every doubling, many MiB in one turn, while
    // room that is never written to costs no memory.
    if (m_result.body.capacity() == 0) m_result.body.reserve(qsizetype(m_request.maxBodyBytes));
    m_result.body.append(data, length);
    CurlMulti::instance().handedOver(this, size_t(length));
    return true;
}

bool HttpTransfer::decoding() const { return m_decoder && m_decoder->busy(); }

bool HttpTransfer::decodeBacklog() {
    if (!m_decoder || m_refusal != Failure::None) return m_refusal == Failure::None;
    CurlMulti& multi = CurlMulti::instance();
    const Decoder::Sink sink = [this](const char* data, qsizetype length) { return keep(data, length); };
    const Decoder::TurnIsFull turnIsFull = [&multi] { return multi.turnIsFull(); };
    const Decoder::Spend spend = [this, &multi](qsizetype bytes) { multi.handedOver(this, size_t(bytes)); };
    QString damaged;
    if (m_decoder->run(sink, turnIsFull, spend, &damaged)) return true;
    if (m_refusal == Failure::None && m_decoder->overBound()) {
        // Compressed input that unpacks to far less than it weighs, past what the cap allows.
        m_refusal = Failure::TooLarge;
        m_refusalText = tooLargeText(m_request.maxBodyBytes);
    } else if (m_refusal == Failure::None) {
        m_refusal = Failure::Network;
        m_refusalText = damaged;
    }
    return false;
}

void HttpTransfer::transferred(long long bytes) {
    if (bytes == m_transferred) return;
    m_transferred = bytes;
    m_sinceActivity.restart();
}

void HttpTransfer::checkStall() {
    if (m_finished || !m_easy) return;
    const std::chrono::milliseconds limit = settings().stallLimit;
    const qint64 idle = m_sinceActivity.elapsed();
    if (idle < limit.count()) {
        m_stallTimer.start(int(limit.count() - idle));
        return;
    }
    release();
    fail(Failure::Timeout, QStringLiteral("The connection to %1 stalled: nothing arrived for %2")
                               .arg(hostAndPort(m_request.url), durationText(limit)));
    finish();
}

bool HttpTransfer::completed(int curlCode) {
    auto* easy = static_cast<CURL*>(m_easy);
    const auto code = CURLcode(curlCode);
    // libcurl ends a transfer whose connection closed inside the reply's headers as done (or as
    // an empty reply) once any of it arrived: without the blank line that ends them, no reply.
    const bool headersCut = !m_inBody && m_result.status > 0;
    if (m_refusal != Failure::None) {
        fail(m_refusal, m_refusalText);
    } else if (headersCut && (code == CURLE_OK || code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE)) {
        fail(Failure::Network,
             QStringLiteral("The connection to %1 closed before the reply's headers ended").arg(hostAndPort(m_request.url)));
    } else if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        m_result.status = int(status);
        if (decoding()) {
            // libcurl is done and its connection back in the cache; what it handed over is
            // decoded on the next turns, a share at a time.
            m_draining = true;
            release();
            CurlMulti::instance().takeUpNextTurn(this);
            return false;
        }
        completeDecoded();
    } else if (code == CURLE_OUT_OF_MEMORY && !m_inBody) {
        // libcurl's word for a header line past its limit: the reply is too large, not the machine short.
        fail(Failure::TooLarge, QStringLiteral("A header line of the reply from %1 is larger than %2")
                                    .arg(hostAndPort(m_request.url), sizeText(kMaxHeaderLine)));
    } else {
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        if (m_socketErrno) osErrno = m_socketErrno;
        const QString detail = m_errorBuffer && m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer)
                                                                 : QString::fromUtf8(curl_easy_strerror(code));
        const QString where = hostAndPort(m_request.url);
        long connectStatus = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        if (!m_inBody && detail.startsWith(QLatin1String("Too large response headers"))) {
            fail(Failure::TooLarge, QStringLiteral("The headers of the reply from %1 are larger than %2").arg(where, sizeText(kMaxHeaders)));
            release();
            return true;
        }
        if (connectStatus >= 300 || detail.startsWith(QLatin1String("CONNECT tunnel failed"))) {
            // The proxy's own answer to the tunnel asked of it; the connection was the proxy's.
            char* proxyIp = nullptr;
            long proxyPort = 0;
            curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &proxyIp);
            curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &proxyPort);
            const QString proxy = proxyIp && *proxyIp ? hostAndPort(QString::fromLatin1(proxyIp), proxyPort) : QStringLiteral("server");
            if (connectStatus == 407) {
                fail(Failure::Network, QStringLiteral("The proxy %1 asks for a sign-in to reach %2").arg(proxy, where));
            } else {
                fail(Failure::Network, QStringLiteral("The proxy %1 would not reach %2 (its answer: %3)").arg(proxy, where).arg(connectStatus));
            }
            release();
            return true;
        }
        // What OpenSSL says of a server that wants a certificate of the client's (TLS 1.3 says so
        // plainly, on the first read; TLS 1.2 only refuses the handshake).
        if (detail.contains(QLatin1String("alert certificate required"))) {
            fail(Failure::Network, QStringLiteral("The server %1 asks for a client certificate, which this program does not have").arg(where));
            release();
            return true;
        }
        if (detail.contains(QLatin1String("alert handshake failure"))) {
            fail(Failure::Network, QStringLiteral("The server %1 refused the TLS handshake (it may ask for a client certificate)").arg(where));
            release();
            return true;
        }
        const bool reset = osErrno == ECONNRESET || detail.contains(QLatin1String("Connection reset by peer"));
        // Over TLS, whether the handshake was done when it failed.
        curl_off_t secured = 0;
        curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &secured);
        const bool inHandshake = m_request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && secured == 0;
        switch (code) {
        case CURLE_GOT_NOTHING:
            if (reset) {
                fail(Failure::Network, QStringLiteral("The connection to %1 was reset by the server").arg(where));
            } else {
                fail(Failure::Network, QStringLiteral("The server %1 closed the connection without a reply").arg(where));
            }
            break;
        case CURLE_PARTIAL_FILE: {
            // "transfer closed with N bytes remaining to read", or without a count when chunked.
            static const QRegularExpression remaining(QStringLiteral("with (\\d+) bytes? remaining"));
            const QRegularExpressionMatch match = remaining.match(detail);
            if (match.hasMatch()) {
                fail(Failure::Network, QStringLiteral("The connection to %1 closed %2 bytes before the end of the reply").arg(where, match.captured(1)));
            } else {
                fail(Failure::Network, QStringLiteral("The connection to %1 closed before the end of the reply").arg(where));
            }
            break;
        }
        case CURLE_UNSUPPORTED_PROTOCOL:
            if (detail.contains(QLatin1String("HTTP/0.9"))) {
                // No status line at all: what came is not HTTP.
                fail(Failure::Network, QStringLiteral("The server %1 did not answer in HTTP").arg(where));
            } else if (detail.contains(QLatin1String("HTTP version"))) {
                fail(Failure::Network, QStringLiteral("The server %1 answered in an HTTP version this program does not speak").arg(where));
            } else {
                fail(Failure::Network, detail);
            }
            break;
        case CURLE_BAD_FUNCTION_ARGUMENT:
            // What libcurl 7.88 ends a reply with whose trailer it cannot read.
            if (m_inBody) {
                fail(Failure::Network, QStringLiteral("The reply from %1 ends with a malformed trailer").arg(where));
            } else {
                fail(Failure::Network, detail);
            }
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            fail(Failure::Network, QStringLiteral("Could not find the server %1").arg(m_request.url.host()));
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
            fail(Failure::Network, QStringLiteral("Could not find the proxy server: %1").arg(detail));
            break;
        case CURLE_COULDNT_CONNECT: {
            const QString reason = osErrno ? qt_error_string(int(osErrno)) : detail;
            const QString proxy = refusingProxy(detail, m_request.url);
            if (proxy.isEmpty()) {
                fail(Failure::Network, QStringLiteral("Could not connect to %1: %2").arg(where, reason));
            } else {
                fail(Failure::Network, QStringLiteral("Could not connect to the proxy %1 for %2: %3").arg(proxy, where, reason));
            }
            break;
        }
        case CURLE_OPERATION_TIMEDOUT:
            // The only time-out libcurl is given is the connect time-out (TLS handshake included).
            fail(Failure::Timeout,
                 QStringLiteral("Could not connect to %1 within %2").arg(where, durationText(settings().connectTimeout)));
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            fail(Failure::Network, QStringLiteral("The server's certificate was refused: %1").arg(detail));
            break;
        case CURLE_SSL_CONNECT_ERROR:
            // OpenSSL's words for a first answer that is no TLS record (a plain http server's).
            if (detail.contains(QLatin1String("wrong version number"))) {
                fail(Failure::Network, QStringLiteral("The server %1 did not answer with TLS").arg(where));
            } else if (reset) {
                fail(Failure::Network, QStringLiteral("The connection to %1 was reset by the server during the TLS handshake").arg(where));
            } else if (detail.contains(QLatin1String("SSL_ERROR_SYSCALL")) || detail.contains(QLatin1String("unexpected eof"))) {
                // The peer closed the connection before the handshake was done.
                fail(Failure::Network, QStringLiteral("The connection to %1 closed during the TLS handshake").arg(where));
            } else {
                fail(Failure::Network, QStringLiteral("The TLS handshake with %1 failed: %2").arg(where, detail));
            }
            break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            if (reset && inHandshake) {
                fail(Failure::Network, QStringLiteral("The connection to %1 was reset by the server during the TLS handshake").arg(where));
            } else if (reset) {
                fail(Failure::Network, QStringLiteral("The connection to %1 was reset by the server").arg(where));
            } else if (code == CURLE_SEND_ERROR && osErrno == EPIPE) {
                fail(Failure::Network, QStringLiteral("The server %1 closed the connection before the request was sent").arg(where));
            } else {
                fail(Failure::Network, QStringLiteral("The connection to %1 failed: %2").arg(where, osErrno ? qt_error_string(int(osErrno)) : detail));
            }
            break;
        default:
            fail(Failure::Network, detail);
            break;
        }
    }
    release();
    return true;
}

void HttpTransfer::completeDecoded() {
    m_draining = false;
    if (m_refusal != Failure::None) {
        fail(m_refusal, m_refusalText);
        return;
    }
    if (m_decoder && !m_decoder->complete()) {
        fail(Failure::Network, QStringLiteral("The reply ends before its compressed body does"));
        return;
    }
    // A small body gives back the room kept for a large one; the copy is as small as the body.
    if (m_result.body.size() <= kBytesPerTurn && m_result.body.capacity() > 2 * m_result.body.size())
        m_result.body.squeeze();
}

void HttpTransfer::fail(Failure failure, const QString& error) {
    if (m_finished) return;
    m_result.failure = failure;
    m_result.error = error;
    m_result.status = 0;
    m_result.headers.clear();
    m_result.body.clear();
}

void HttpTransfer::finish() {
    if (m_finished) return;
    m_finished = true;
    m_stallTimer.stop();
    emit finished();
}

void HttpTransfer::release() {
    m_stallTimer.stop();
    if (m_inMulti) CurlMulti::instance().remove(this);
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
    m_easy = nullptr;
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
    m_headerList = nullptr;
}

void HttpTransport::setConnectTimeout(std::chrono::milliseconds limit) { settings().connectTimeout = limit; }
std::chrono::milliseconds HttpTransport::connectTimeout() { return settings().connectTimeout; }
void HttpTransport::setStallLimit(std::chrono::milliseconds limit) { settings().stallLimit = limit; }
std::chrono::milliseconds HttpTransport::stallLimit() { return settings().stallLimit; }
void HttpTransport::setTrustedCaFile(const QString& pemPath) { settings().caFile = pemPath; }
QString HttpTransport::trustedCaFile() { return settings().caFile; }
void HttpTransport::setNameServer(const QUrl& dnsOverHttps) {
    settings().nameServer = dnsOverHttps.isEmpty() ? QByteArray() : dnsOverHttps.toString(QUrl::FullyEncoded).toUtf8();
}
void HttpTransport::setSocketFailure(SocketFailure failure) { settings().socketFailure = std::move(failure); }

std::optional<QByteArray> findHeader(const HttpHeaders& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

QUrl redirectTarget(const QUrl& from, int status, const HttpHeaders& headers, RedirectRule rule) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
    const QByteArray location = findHeader(headers, "Location").value_or(QByteArray());
    if (location.isEmpty()) return {};
    const QUrl to = from.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (!to.isValid() || to.host().isEmpty() || (toScheme != QLatin1String("http") && toScheme != QLatin1String("https")))
        return {};
    if (rule == RedirectRule::NoLessSafe)
        return fromScheme == QLatin1String("https") && toScheme == QLatin1String("http") ? QUrl() : to;
    const auto defaultPort = [](const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; };
    const bool sameOrigin = toScheme == fromScheme && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
                            to.port(defaultPort(toScheme)) == from.port(defaultPort(fromScheme));
    return sameOrigin ? to : QUrl();
}

} // namespace tarnwick
