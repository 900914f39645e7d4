// HTTP client and service origins against real servers on 127.0.0.1: the stand-in kind
// (QHttpServer, plain and TLS), a bare streaming server in a thread of its own, a server of
// canned raw replies, nghttpx as an HTTPS front that offers HTTP/2, and small proxies that count
// connections.

#include "async_test_support.h"

#include "core/async/async.h"
#include "core/http/http_client.h"
#include "core/http/http_transport.h"
#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "screens/about_screen_model.h"
#include "support/closed_port.h"
#include "support/compressed_zeros.h"
#include "support/http2_server.h"
#include "support/loopback_names.h"
#include "support/longest_turn.h"
#include "support/loopback_proxy.h"
#include "support/memory_peak.h"
#include "support/standin/stand_in_server.h"
#include "support/streaming_server.h"
#include "support/test_tls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace tarnwick;
using core_test::runBounded;
using core_test::runTask;
using namespace std::chrono_literals;

namespace {

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// HTTP's "deflate" is a zlib stream, which is what qCompress gives after its 4-byte length.
QByteArray deflated(const QByteArray& data, int level = 6) { return qCompress(data, level).mid(4); }

QByteArray gzipped(const QByteArray& data) {
    const QByteArray zlib = deflated(data);
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += zlib.mid(2, zlib.size() - 6); // the raw deflate data between zlib's header and check
    const quint32 crc = crc32(data);
    const quint32 size = quint32(data.size());
    for (int i = 0; i < 4; ++i) out += char((crc >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) out += char((size >> (8 * i)) & 0xFF);
    return out;
}

// Text such as a venue list is made of, `bytes` long.
QByteArray venueListText(qsizetype bytes) {
    QByteArray out = "[";
    for (int i = 0; out.size() < bytes - 200; ++i)
        out += "{\"id\":\"v" + QByteArray::number(i) + "\",\"name\":\"Lough " + QByteArray::number(i * 7919 % 100003) +
               "\",\"type\":\"lake\",\"latitude\":53." + QByteArray::number(i * 31 % 9973) + ",\"longitude\":-6." +
               QByteArray::number(i * 17 % 9967) + "},";
    out.chop(1);
    out += ']';
    out += QByteArray(bytes - out.size(), ' ');
    return out;
}

// Answers every connection's first request with the same raw bytes, then closes it.
class RawReplyServer : public QTcpServer {
public:
    explicit RawReplyServer(QByteArray reply) : m_reply(std::move(reply)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n") || request->isEmpty()) return;
                    request->clear();
                    request->append('!'); // answered once
                    socket->write(m_reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/reply").arg(serverPort())); }

private:
    QByteArray m_reply;
};

// A plain http server of the kind that answers whatever it is sent, a TLS greeting too, with a
// 400 reply at once and closes.
class PlainOnlyServer : public QTcpServer {
public:
    PlainOnlyServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// Reads each request's head and resets the connection (a close that discards, RST on the wire),
// as a server that crashed or a middlebox that cut it.
class ResettingServer : public QTcpServer {
public:
    ResettingServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->peek(1 << 16).contains("\r\n\r\n")) return;
                    const linger discard{1, 0};
                    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &discard, sizeof discard);
                    socket->abort();
                    socket->deleteLater();
                });
            }
        });
    }
};

// Answers every request with "102 Processing" every 100 ms and never anything more (for at most
// 30 s), as a server that says it is still working on it.
class InterimOnlyServer : public QTcpServer {
public:
    InterimOnlyServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool()) return;
                    socket->setProperty("answering", true);
                    auto* every = new QTimer(socket);
                    every->setInterval(100);
                    connect(every, &QTimer::timeout, socket, [socket, every, sent = 0]() mutable {
                        if (++sent > 300) every->stop();
                        socket->write("HTTP/1.1 102 Processing\r\n\r\n");
                    });
                    every->start();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/users/me").arg(serverPort())); }
};

// A listening socket whose queue of connections is full and never taken from: a further connect
// gets no answer at all, as from a host that drops everything.
class DeafListener {
public:
    DeafListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 0) != 0) return;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
            m_fillers.push_back(filler);
        }
        QTest::qWait(100);
    }
    ~DeafListener() {
        for (int fd : m_fillers) ::close(fd);
        if (m_fd >= 0) ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};

// Uses up every file descriptor the process may have until it goes.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const qsizetype inUse = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
        rlimit lower = m_saved;
        lower.rlim_cur = rlim_t(inUse + 16);
        ::setrlimit(RLIMIT_NOFILE, &lower);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            m_fds.push_back(fd);
        }
    }
    ~NoDescriptorsLeft() {
        for (int fd : m_fds) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved{};
    std::vector<int> m_fds;
};

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<QHttpServerResponder> m_held; // replies that never come
    int m_neverHits = 0;
    std::optional<QHttpServerResponder> m_trickling; // a reply that sends a byte now and then
    QTimer m_trickle;
    int m_trickled = 0;
    std::optional<QHttpServerResponder> m_dripping; // a short reply, a byte every 100 ms
    QTimer m_drip;
    int m_dripped = 0;

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

private slots:
    void initTestCase() {
        m_server.route("/status/<arg>", [](int status) {
            QHttpServerResponse response(QByteArray("body of ") + QByteArray::number(status),
                                         static_cast<QHttpServerResponder::StatusCode>(status));
            response.addHeader("X-Reply", "yes");
            return response;
        });
        m_server.route("/echo", [](const QHttpServerRequest& request) {
            const QByteArray method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                static_cast<int>(request.method())));
            return QHttpServerResponse(method + "|" + request.value("X-Probe") + "|" + request.body());
        });
        m_server.route("/bytes/<arg>", [](qint64 size) { return QHttpServerResponse(QByteArray(size, 'x')); });
        // Compressed as the request allows: gzip first, then deflate; plain otherwise.
        m_server.route("/compressed", [](const QHttpServerRequest& request) {
            const QByteArray text = venueListText(200 * 1024);
            const QByteArray accepted = request.value("Accept-Encoding");
            if (accepted.contains("gzip")) {
                QHttpServerResponse response("application/json", gzipped(text));
                response.addHeader("Content-Encoding", "gzip");
                return response;
            }
            if (accepted.contains("deflate")) {
                QHttpServerResponse response("application/json", deflated(text));
                response.addHeader("Content-Encoding", "deflate");
                return response;
            }
            return QHttpServerResponse("application/json", text);
        });
        // A redirect of that status to /echo, to another port, or one of a chain of n.
        m_server.route("/hop/<arg>", [](int status) {
            QHttpServerResponse response(QByteArray(), static_cast<QHttpServerResponder::StatusCode>(status));
            response.addHeader("Location", "/echo");
            return response;
        });
        m_server.route("/away/<arg>", [](int port) {
            QHttpServerResponse response(QByteArray(), QHttpServerResponder::StatusCode::Found);
            response.addHeader("Location", "http://127.0.0.1:" + QByteArray::number(port) + "/echo");
            return response;
        });
        m_server.route("/chain/<arg>", [](int left) {
            if (left == 0) return QHttpServerResponse(QByteArray("end of the chain"));
            QHttpServerResponse response(QByteArray(), QHttpServerResponder::StatusCode::Found);
            response.addHeader("Location", "/chain/" + QByteArray::number(left - 1));
            return response;
        });
        m_server.route("/drip", [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
            responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            responder.writeHeader("Content-Length", "12");
            responder.writeHeader("Content-Type", "text/plain");
            m_dripping.emplace(std::move(responder));
            m_dripped = 0;
            m_drip.start();
        });
        m_drip.setInterval(100);
        connect(&m_drip, &QTimer::timeout, this, [this] {
            if (!m_dripping || m_dripped == 12) {
                m_drip.stop();
                return;
            }
            ++m_dripped;
            m_dripping->writeBody("d");
        });
        // Answers after that many ms.
        m_server.route("/late/<arg>", [this](int ms, const QHttpServerRequest&, QHttpServerResponder&& responder) {
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            QTimer::singleShot(ms, this, [held] { held->write(QByteArray("late"), "text/plain"); });
        });
        m_server.route("/never", [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
            ++m_neverHits;
            m_held.push_back(std::move(responder));
        });
        m_server.route("/trickle", [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
            responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            responder.writeHeader("Content-Length", "100000");
            responder.writeHeader("Content-Type", "text/plain");
            m_trickling.emplace(std::move(responder));
            m_trickled = 0;
            m_trickle.start();
        });
        // Bounded: stops by itself long before the body would be complete.
        m_trickle.setInterval(20);
        connect(&m_trickle, &QTimer::timeout, this, [this] {
            if (!m_trickling || ++m_trickled > 500) {
                m_trickle.stop();
                return;
            }
            m_trickling->writeBody("x");
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
        testing::trustTestCa();
    }
    void cleanupTestCase() {
        m_trickle.stop();
        m_trickling.reset();
        m_drip.stop();
        m_dripping.reset();
        m_held.clear();
    }

    void everyStatusIsAResponse_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("201") << 201;
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    void everyStatusIsAResponse() {
        QFETCH(int, status);
        const HttpResponse response = runTask(HttpClient::send("GET", url(QStringLiteral("/status/%1").arg(status)), {}, {}, 5s));
        QCOMPARE(response.status, status);
        QCOMPARE(response.body, QByteArray("body of ") + QByteArray::number(status));
        QCOMPARE(response.header("x-reply"), QByteArray("yes"));
        QCOMPARE(response.header("X-Absent"), QByteArray());
    }

    void sendsMethodHeadersAndBody_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"email":"a@b.c"})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray("raw \x01 bytes");
        QTest::newRow("DELETE without body") << QByteArray("DELETE") << QByteArray();
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
    }
    void sendsMethodHeadersAndBody() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        const HttpHeaders headers{{"X-Probe", "probe value"}, {"Content-Type", "application/json"}};
        const HttpResponse response = runTask(HttpClient::send(method, url("/echo"), headers, body));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, method.at(0) + method.mid(1).toLower() + "|probe value|" + body);
    }

    void deadlineAbortsTheWholeRequest() {
        const int before = m_neverHits;
        QVERIFY_THROWS_EXCEPTION(TimeoutError, runTask(HttpClient::send("GET", url("/never"), {}, {}, 150ms)));
        QCOMPARE(m_neverHits, before + 1); // the request did reach the server
        // The client is still usable afterwards.
        QCOMPARE(runTask(HttpClient::send("GET", url("/status/204"), {}, {}, 5s)).status, 204);
    }

    // The limit is kept to the millisecond: never called before it has passed, wherever in the
    // second a request starts.
    void deadlineIsNeverEarly() {
        std::vector<QCoro::Task<qint64>> waits;
        QElapsedTimer since;
        since.start();
        const auto waitOut = [this](std::chrono::milliseconds startAt) -> QCoro::Task<qint64> {
            co_await QCoro::sleepFor(startAt);
            QElapsedTimer clock;
            clock.start();
            try {
                co_await HttpClient::send("GET", url("/never"), {}, {}, 1000ms);
            } catch (const TimeoutError&) {
            }
            co_return clock.elapsed();
        };
        for (int i = 0; i < 8; ++i) waits.push_back(waitOut(std::chrono::milliseconds(i * 73)));
        for (const qint64 elapsed : runBounded(whenAll(std::move(waits)))) QVERIFY2(elapsed >= 1000, qPrintable(QString::number(elapsed)));
    }

    void deadlineCoversAReplyThatKeepsTrickling() {
        // Bytes keep arriving, so an idle-gap time-out would never fire; the whole-request limit does.
        QVERIFY_THROWS_EXCEPTION(TimeoutError, runTask(HttpClient::send("GET", url("/trickle"), {}, {}, 300ms)));
        QVERIFY(m_trickled > 0);
        m_trickle.stop();
        m_trickling.reset();
    }

    void replyBodiesAreCapped_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << "/bytes/4096" << qint64(4096) << true;
        QTest::newRow("one byte over") << "/bytes/4097" << qint64(4096) << false;
        QTest::newRow("3 MB against the default") << "/bytes/3000000" << HttpClient::kDefaultMaxBodyBytes << false;
        QTest::newRow("default limit is generous for a small reply") << "/bytes/100000" << HttpClient::kDefaultMaxBodyBytes << true;
        QTest::newRow("declared length over the limit, body trickling") << "/trickle" << qint64(1000) << false;
        // Taken over many turns (the transport pauses and resumes it): not a byte lost or added.
        QTest::newRow("venue-list cap, at the limit") << "/bytes/16777216" << HttpClient::kVenueListMaxBodyBytes << true;
        QTest::newRow("venue-list cap, one byte over") << "/bytes/16777217" << HttpClient::kVenueListMaxBodyBytes << false;
    }
    void replyBodiesAreCapped() {
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(bool, accepted);
        QElapsedTimer elapsed;
        elapsed.start();
        if (accepted) {
            const HttpResponse response = runTask(HttpClient::send("GET", url(path), {}, {}, 10s, limit));
            QCOMPARE(response.status, 200);
            QVERIFY(response.body.size() <= limit);
            const qsizetype size = path.section(QLatin1Char('/'), -1).toLongLong();
            QCOMPARE(response.body.size(), size);
            QVERIFY(response.body == QByteArray(size, 'x'));
        } else {
            try {
                runTask(HttpClient::send("GET", url(path), {}, {}, 10s, limit));
                QFAIL("an oversized reply was read");
            } catch (const NetworkError& e) {
                QVERIFY2(e.text().contains(QStringLiteral("The reply is larger than ")), qPrintable(e.text()));
            }
            QVERIFY(elapsed.elapsed() < 5000); // refused as it arrives, not after the trickle or time-out
        }
        m_trickle.stop();
        m_trickling.reset();
        // The client is still usable afterwards.
        QCOMPARE(runTask(HttpClient::send("GET", url("/status/204"), {}, {}, 5s)).status, 204);
    }

    void compressedRepliesAreDecoded() {
        const HttpResponse response = runTask(HttpClient::send("GET", url("/compressed"), {}, {}, 10s));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.header("Content-Encoding"), QByteArray("gzip"));
        QCOMPARE(response.body, venueListText(200 * 1024));
    }

    // A few hundred KB on the wire that unpack to 256 MiB of zeros: the cap counts what they
    // unpack to, and the transfer stops there however fast they come. What the process holds
    // meanwhile grows by no more than the cap and a few buffers, and no turn of the thread goes
    // to unpacking more than a frame's worth. An encoding never asked for is refused as such.
    void aCompressedBombStopsAtTheCap_data() {
        using Framing = testing::StreamingServer::Framing;
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("transferCoding"); // applied after the content codings
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("error");
        const qint64 small = HttpClient::kDefaultMaxBodyBytes;
        const qint64 mib = 1024 * 1024;
        const qint64 venues = HttpClient::kVenueListMaxBodyBytes;
        const QString over = QStringLiteral("The reply is larger than ");
        const auto row = [](const char* name, const QByteArray& encoding, Framing framing, const QString& path, qint64 limit,
                            const QString& error, const QByteArray& transferCoding = {}) {
            QTest::newRow(name) << encoding << transferCoding << framing << path << limit << error;
        };
        row("deflate", "deflate", Framing::ContentLength, "/body", small, over + "256 KiB");
        row("gzip", "gzip", Framing::ContentLength, "/body", small, over + "256 KiB");
        row("deflate, after a redirect", "deflate", Framing::ContentLength, "/redirect/body", small, over + "256 KiB");
        row("gzip, 1 MiB cap", "gzip", Framing::ContentLength, "/body", mib, over + "1 MiB");
        row("deflate, 1 MiB cap, chunked", "deflate", Framing::Chunked, "/body", mib, over + "1 MiB");
        // Far past what one turn hands over: the cap is reached on a later turn, from the bytes
        // kept back while the transfer waited.
        row("deflate, venue-list cap", "deflate", Framing::ContentLength, "/body", venues, over + "16 MiB");
        row("gzip, venue-list cap, chunked", "gzip", Framing::Chunked, "/body", venues, over + "16 MiB");
        // A layer that unpacks what another unpacked keeps to the turn's share too.
        row("gzip, gzip, venue-list cap", "gzip, gzip", Framing::ContentLength, "/body", venues, over + "16 MiB");
        row("gzip, and gzip as transfer coding, venue-list cap", "gzip", Framing::Chunked, "/body", venues, over + "16 MiB",
            "gzip");
        row("br, never asked for", "br", Framing::ContentLength, "/body", mib,
            "The reply is encoded as \"br\", which was not asked for");
    }
    void aCompressedBombStopsAtTheCap() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, transferCoding);
        QFETCH(testing::StreamingServer::Framing, framing);
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(QString, error);
        const QByteArray applied = transferCoding.isEmpty() ? encoding : encoding + ", " + transferCoding;
        const QByteArray bomb = testing::compressedZeros(applied, 256LL * 1024 * 1024);
        QVERIFY(!bomb.isEmpty());
        QVERIFY(bomb.size() < 2 * HttpClient::kDefaultMaxBodyBytes);
        testing::StreamingServer::Reply reply{framing, bomb.size(), "application/json", bomb, encoding};
        reply.transferCoding = transferCoding;
        testing::StreamingServer server(reply);
        QVERIFY(server.listen());
        std::optional<testing::MemoryPeak> peak;
        std::optional<testing::LongestTurn> turns;
        peak.emplace();
        turns.emplace();
        try {
            runBounded(HttpClient::send("GET", server.url(path), {}, {}, 30s, limit));
            QFAIL("a compressed bomb was read");
        } catch (const NetworkError& e) {
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
        const qint64 growth = peak->growth();
        const double longest = turns->ms();
        turns.reset();
        const qint64 bound = limit + 8 * 1024 * 1024;
        QVERIFY2(growth < bound, qPrintable(QStringLiteral("the process grew by %1 MiB").arg(double(growth) / (1024 * 1024), 0, 'f', 1)));
        QVERIFY2(longest < testing::kTurnGoalMs, qPrintable(QStringLiteral("a turn took %1 ms").arg(longest)));
        // The transport is still usable afterwards.
        QCOMPARE(runBounded(HttpClient::send("GET", url("/status/204"), {}, {}, 5s)).status, 204);
    }

    // However the sender cuts a compressed body into pieces (chunks here; TCP segments alike),
    // it reads the same: a gzip body may be several members one after another, as gzip itself
    // writes them, and bytes after the end that start no member are no body; whether "deflate"
    // carries zlib's wrapper is told from its first two bytes, wherever they arrive.
    void compressedBodiesReadTheSameHoweverCut_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("body"); // empty: refused as cut short
        const QByteArray first = venueListText(50'000);
        const QByteArray second = venueListText(7'000);
        const QByteArray both = gzipped(first) + gzipped(second);
        const qsizetype joint = gzipped(first).size();
        const QByteArray raw = deflated(first).mid(2, deflated(first).size() - 6);
        const auto bytewise = [](const QByteArray& data) {
            QList<QByteArray> out;
            for (char c : data) out.append(QByteArray(1, c));
            return out;
        };
        QTest::newRow("gzip of two members") << QByteArray("gzip") << QList<QByteArray>{both} << first + second;
        QTest::newRow("gzip of two members, cut inside the second's magic bytes")
            << QByteArray("gzip") << QList<QByteArray>{both.left(joint + 1), both.mid(joint + 1)} << first + second;
        QTest::newRow("gzip of three members, a byte a piece")
            << QByteArray("gzip") << bytewise(gzipped("one ") + gzipped("two ") + gzipped("three")) << QByteArray("one two three");
        QTest::newRow("gzip, then bytes that start no member")
            << QByteArray("gzip") << QList<QByteArray>{gzipped(first) + "\n\0\0junk"} << first;
        QTest::newRow("gzip, then a lone first magic byte") << QByteArray("gzip") << QList<QByteArray>{gzipped(first) + "\x1f"} << first;
        QTest::newRow("gzip, a second member cut short")
            << QByteArray("gzip") << QList<QByteArray>{gzipped(first) + gzipped(second).left(40)} << QByteArray();
        QTest::newRow("raw deflate, a first piece of one byte") << QByteArray("deflate") << QList<QByteArray>{raw.left(1), raw.mid(1)} << first;
        QTest::newRow("raw deflate, a byte a piece") << QByteArray("deflate") << bytewise(deflated("a byte a piece").mid(2).chopped(4))
                                                     << QByteArray("a byte a piece");
        QTest::newRow("zlib deflate, a first piece of one byte")
            << QByteArray("deflate") << QList<QByteArray>{deflated(first).left(1), deflated(first).mid(1)} << first;
        QTest::newRow("deflate of one byte, and nothing after it") << QByteArray("deflate") << QList<QByteArray>{raw.left(1)} << QByteArray();
    }
    void compressedBodiesReadTheSameHoweverCut() {
        QFETCH(QByteArray, encoding);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, body);
        QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: " + encoding +
                           "\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (const QByteArray& piece : pieces) reply += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        reply += "0\r\n\r\n";
        RawReplyServer server(reply);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        std::optional<HttpResponse> response;
        QString error;
        try {
            response = runBounded(HttpClient::send("GET", server.url(), {}, {}, 10s));
        } catch (const NetworkError& e) {
            error = e.text();
        }
        if (body.isEmpty()) {
            QVERIFY2(!response, qPrintable(QStringLiteral("a body cut short was read, %1 bytes").arg(response ? response->body.size() : 0)));
            QVERIFY2(error.contains(QStringLiteral("The reply ends before its compressed body does")), qPrintable(error));
            return;
        }
        QVERIFY2(response, qPrintable(error));
        QCOMPARE(response->status, 200);
        QCOMPARE(response->body.size(), body.size());
        QVERIFY(response->body == body);
    }

    // A sender on loopback is faster than any reader: the cap must hold while the reply streams in,
    // also when the request carries a body or follows a redirect onto a kept-alive connection.
    void capsHoldAgainstAFastSender_data() {
        using Framing = testing::StreamingServer::Framing;
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        const qint64 endless = -1;
        QTest::newRow("endless chunked, GET") << Framing::Chunked << endless << QByteArray("GET") << "/body";
        QTest::newRow("endless chunked, POST") << Framing::Chunked << endless << QByteArray("POST") << "/body";
        QTest::newRow("endless until close, GET") << Framing::UntilClose << endless << QByteArray("GET") << "/body";
        QTest::newRow("endless until close, POST") << Framing::UntilClose << endless << QByteArray("POST") << "/body";
        QTest::newRow("300 MB chunked, POST") << Framing::Chunked << qint64(300'000'000) << QByteArray("POST") << "/body";
        QTest::newRow("endless chunked, GET redirected") << Framing::Chunked << endless << QByteArray("GET") << "/redirect/body";
        QTest::newRow("endless chunked, POST redirected") << Framing::Chunked << endless << QByteArray("POST") << "/redirect/body";
        QTest::newRow("endless until close, DELETE redirected") << Framing::UntilClose << endless << QByteArray("DELETE") << "/redirect/body";
    }
    void capsHoldAgainstAFastSender() {
        QFETCH(testing::StreamingServer::Framing, framing);
        QFETCH(qint64, bodyBytes);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        testing::StreamingServer server({framing, bodyBytes});
        QVERIFY(server.listen());
        const QByteArray payload = method == "POST" ? QByteArray(R"({"since":"2026-01-01"})") : QByteArray();
        // A few times over: a late limit is a race the reader loses only now and then.
        for (int round = 1; round <= 3; ++round) {
            try {
                runTask(HttpClient::send(method, server.url(path), {{"Content-Type", "application/json"}}, payload, 30s));
                QFAIL("an endless reply was read");
            } catch (const NetworkError& e) {
                QVERIFY2(e.text().contains(QStringLiteral("The reply is larger than 256 KiB")), qPrintable(e.text()));
            }
            QTRY_COMPARE(server.hangUps(), round);
        }
        // Besides the cap, only what the sockets' buffers on both ends hold can have been sent.
        const qint64 bound = 3 * 32LL * 1024 * 1024;
        QVERIFY2(server.bodyBytesSent() < bound, qPrintable(QStringLiteral("%1 bytes sent").arg(server.bodyBytesSent())));
    }

    void transportFailureIsANetworkError() {
        const testing::ClosedPort probe;
        QVERIFY(probe.isValid());
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(probe.port()));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runTask(HttpClient::send("GET", closed, {}, {}, 5s)));
    }

    // One connection carries request after request (keep-alive), and a reply cut off at the cap
    // costs only its own connection.
    void connectionsAreKeptAndReused() {
        testing::LoopbackProxy relay(testing::LoopbackProxy::Mode::Relay, m_port);
        QVERIFY(relay.listen());
        const auto at = [&relay](const QString& path) { return QUrl(relay.origin() + path); };
        for (int i = 0; i < 8; ++i) {
            const QByteArray method = i % 2 ? QByteArray("POST") : QByteArray("GET");
            const HttpResponse response = runBounded(HttpClient::send(method, at("/echo"), {}, "n" + QByteArray::number(i), 5s));
            QCOMPARE(response.status, 200);
        }
        QCOMPARE(relay.connections(), 1);
        // Five at once need five connections; afterwards they serve again.
        std::vector<QCoro::Task<HttpResponse>> together;
        for (int i = 0; i < 5; ++i) together.push_back(HttpClient::send("GET", at("/status/200"), {}, {}, 5s));
        for (const HttpResponse& r : runBounded(whenAll(std::move(together)))) QCOMPARE(r.status, 200);
        QVERIFY2(relay.connections() <= 5, qPrintable(QString::number(relay.connections())));
        const int opened = relay.connections();
        for (int i = 0; i < 5; ++i) QCOMPARE(runBounded(HttpClient::send("GET", at("/status/204"), {}, {}, 5s)).status, 204);
        QCOMPARE(relay.connections(), opened);
    }

    // Over TLS the client speaks HTTP/1.1 to a front that offers HTTP/2 as well (nghttpx names the
    // one that carried a request in the Via header it passes on), and keeps its connections as over http: twelve
    // requests at once take at most six, which serve the next ones.
    void tlsConnectionsAreKeptAndReused() {
        QHttpServer backend;
        backend.route("/file/<arg>", [](int i, const QHttpServerRequest& request) {
            QHttpServerResponse response(QByteArray(1000 + i, char('a' + i)));
            response.addHeader("X-Request-Via", request.value("Via"));
            return response;
        });
        const quint16 backendPort = backend.listen(QHostAddress::LocalHost, 0);
        QVERIFY(backendPort != 0);
        testing::Http2Proxy front(backendPort);
        QVERIFY2(front.start(), qPrintable(front.error()));
        testing::LoopbackProxy relay(testing::LoopbackProxy::Mode::Relay, front.port());
        QVERIFY(relay.listen());
        const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(relay.port());
        std::vector<QCoro::Task<HttpResponse>> together;
        for (int i = 0; i < 12; ++i) together.push_back(HttpClient::send("GET", QUrl(origin + QStringLiteral("/file/%1").arg(i)), {}, {}, 10s));
        const QList<HttpResponse> replies = runBounded(whenAll(std::move(together)));
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(replies[i].status, 200);
            QCOMPARE(replies[i].body, QByteArray(1000 + i, char('a' + i)));
            QVERIFY2(replies[i].header("X-Request-Via").startsWith("1.1 "), replies[i].header("X-Request-Via").constData());
        }
        QVERIFY2(relay.connections() <= int(HttpTransport::kMaxConnectionsPerHost), qPrintable(QString::number(relay.connections())));
        const int opened = relay.connections();
        for (int i = 0; i < 6; ++i) QCOMPARE(runBounded(HttpClient::send("GET", QUrl(origin + "/file/3"), {}, {}, 10s)).body.size(), 1003);
        QCOMPARE(relay.connections(), opened);
    }

    // Framing that RFC 9112 forbids ends in a network error, never in a body cut short or
    // stretched; what it allows a client to read leniently is read.
    void replyFramingIsChecked_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("body"); // empty: refused
        QTest::newRow("two different lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 10\r\n\r\n0123456789") << QByteArray();
        QTest::newRow("length with a sign") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +3\r\n\r\nabc") << QByteArray();
        QTest::newRow("length with letters") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3x\r\n\r\nabc") << QByteArray();
        QTest::newRow("unknown transfer coding")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: xchunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n") << QByteArray();
        QTest::newRow("chunk size 0x3")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x3\r\nabc\r\n0\r\n\r\n") << QByteArray();
        QTest::newRow("body shorter than its length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << QByteArray();
        QTest::newRow("gzip, then chunked")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" +
                          QByteArray::number(gzipped("hello world").size(), 16) + "\r\n" + gzipped("hello world") +
                          "\r\n0\r\n\r\n")
            << QByteArray("hello world");
        QTest::newRow("repeated equal lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3, 3\r\n\r\nabc") << QByteArray("abc");
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 3\n\nabc") << QByteArray("abc");
        QTest::newRow("folded header")
            << QByteArray("HTTP/1.1 200 OK\r\nX-Folded: one\r\n two\r\nContent-Length: 3\r\n\r\nabc") << QByteArray("abc");
    }
    void replyFramingIsChecked() {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, body);
        RawReplyServer server(reply);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        if (body.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(NetworkError, runBounded(HttpClient::send("GET", server.url(), {}, {}, 10s)));
            return;
        }
        const HttpResponse response = runBounded(HttpClient::send("GET", server.url(), {}, {}, 10s));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, body);
        if (reply.contains("X-Folded")) QCOMPARE(response.header("X-Folded"), QByteArray("one two"));
    }

    // The peer and its name are always checked: the test certificate authority is trusted, and
    // nothing else is accepted.
    void tlsPeersAreVerified_data() {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good") << "good.pem" << "127.0.0.1" << true;
        QTest::newRow("good, by name") << "good.pem" << "localhost" << true;
        QTest::newRow("self-signed") << "self-signed.pem" << "127.0.0.1" << false;
        QTest::newRow("expired") << "expired.pem" << "127.0.0.1" << false;
        QTest::newRow("for another host") << "wrong-host.pem" << "127.0.0.1" << false;
    }
    void tlsPeersAreVerified() {
        QFETCH(QString, certificate);
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        QHttpServer server;
        server.sslSetup(testing::serverTls(certificate));
        server.route("/hello", [] { return QHttpServerResponse(QByteArray("over tls")); });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        const QUrl target(QStringLiteral("https://%1:%2/hello").arg(host).arg(port));
        if (accepted) {
            const HttpResponse response = runBounded(HttpClient::send("GET", target, {}, {}, 10s));
            QCOMPARE(response.status, 200);
            QCOMPARE(response.body, QByteArray("over tls"));
            return;
        }
        try {
            runBounded(HttpClient::send("GET", target, {}, {}, 10s));
            QFAIL("a certificate that does not hold was accepted");
        } catch (const NetworkError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("certificate"), Qt::CaseInsensitive), qPrintable(e.text()));
        }
    }

    // A bearer token never leaves the origin: a redirect to another port is answered as it came,
    // and that port hears nothing.
    void redirectsStayOnTheOrigin() {
        QHttpServer other;
        int reached = 0;
        other.route("/echo", [&reached] {
            ++reached;
            return QHttpServerResponse(QByteArray("elsewhere"));
        });
        const quint16 otherPort = other.listen(QHostAddress::LocalHost, 0);
        QVERIFY(otherPort != 0);
        const HttpHeaders bearer{{"Authorization", "Bearer secret-token"}};
        const HttpResponse response = runBounded(HttpClient::send("DELETE", url(QStringLiteral("/away/%1").arg(otherPort)), bearer, {}, 5s));
        QCOMPARE(response.status, 302);
        QCOMPARE(reached, 0);
    }

    void atMostTwentyRedirects_data() {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("followed");
        QTest::newRow("20") << 20 << true;
        QTest::newRow("21") << 21 << false;
    }
    void atMostTwentyRedirects() {
        QFETCH(int, redirects);
        QFETCH(bool, followed);
        const QUrl start = url(QStringLiteral("/chain/%1").arg(redirects));
        if (followed) {
            QCOMPARE(runBounded(HttpClient::send("GET", start, {}, {}, 10s)).body, QByteArray("end of the chain"));
        } else {
            QVERIFY_THROWS_EXCEPTION(NetworkError, runBounded(HttpClient::send("GET", start, {}, {}, 10s)));
        }
    }

    void redirectsKeepOrChangeTheMethod_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("arrives"); // what /echo saw
        QTest::newRow("301 POST") << 301 << QByteArray("POST") << QByteArray("Get|p|");
        QTest::newRow("302 POST") << 302 << QByteArray("POST") << QByteArray("Get|p|");
        QTest::newRow("301 DELETE") << 301 << QByteArray("DELETE") << QByteArray("Delete|p|body");
        QTest::newRow("303 POST") << 303 << QByteArray("POST") << QByteArray("Get|p|");
        QTest::newRow("303 DELETE") << 303 << QByteArray("DELETE") << QByteArray("Get|p|");
        QTest::newRow("307 POST") << 307 << QByteArray("POST") << QByteArray("Post|p|body");
        QTest::newRow("308 PATCH") << 308 << QByteArray("PATCH") << QByteArray("Patch|p|body");
    }
    void redirectsKeepOrChangeTheMethod() {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, arrives);
        const HttpResponse response = runBounded(
            HttpClient::send(method, url(QStringLiteral("/hop/%1").arg(status)), {{"X-Probe", "p"}}, "body", 5s));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, arrives);
    }

    // http_proxy, https_proxy, all_proxy and no_proxy as every Linux program reads them. The
    // host "service.test" resolves nowhere: only the proxy can reach it.
    void proxiesComeFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<bool>("bypassed"); // no_proxy names the host
        QTest::newRow("http_proxy") << QByteArray("http_proxy") << false << false << false;
        QTest::newRow("https_proxy, tunnelled") << QByteArray("https_proxy") << true << false << false;
        QTest::newRow("all_proxy") << QByteArray("all_proxy") << false << false << false;
        QTest::newRow("proxy asking for credentials") << QByteArray("http_proxy") << false << true << false;
        QTest::newRow("no_proxy") << QByteArray("http_proxy") << false << false << true;
    }
    void proxiesComeFromTheEnvironment() {
        QFETCH(QByteArray, variable);
        QFETCH(bool, tls);
        QFETCH(bool, credentials);
        QFETCH(bool, bypassed);
        QHttpServer secure;
        quint16 targetPort = m_port;
        if (tls) {
            secure.sslSetup(testing::serverTls(QStringLiteral("good.pem")));
            secure.route("/status/<arg>", [](int status) {
                return QHttpServerResponse(QByteArray("body of ") + QByteArray::number(status),
                                           static_cast<QHttpServerResponder::StatusCode>(status));
            });
            targetPort = secure.listen(QHostAddress::LocalHost, 0);
            QVERIFY(targetPort != 0);
        }
        testing::LoopbackProxy proxy(testing::LoopbackProxy::Mode::Forward, targetPort);
        if (credentials) proxy.requireCredentials("tarn", "s3cret");
        QVERIFY(proxy.listen());
        const QByteArray proxyUrl = credentials ? "http://tarn:s3cret@127.0.0.1:" + QByteArray::number(proxy.port())
                                                : proxy.origin().toLatin1();
        const auto restore = qScopeGuard([] {
            for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"}) qunsetenv(name);
        });
        qputenv(variable.constData(), proxyUrl);
        if (bypassed) qputenv("no_proxy", "127.0.0.1");
        const QString host = bypassed ? QStringLiteral("127.0.0.1") : QStringLiteral("service.test");
        const QUrl target(QStringLiteral("%1://%2:%3/status/200").arg(QString::fromLatin1(tls ? "https" : "http"), host).arg(targetPort));
        const HttpResponse response = runBounded(HttpClient::send("GET", target, {}, {}, 10s));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("body of 200"));
        if (bypassed) {
            QVERIFY(proxy.requestLines().isEmpty());
            return;
        }
        QCOMPARE(proxy.requestLines().size(), 1);
        const QByteArray expected = tls ? "CONNECT service.test:" + QByteArray::number(targetPort)
                                        : "GET http://service.test:" + QByteArray::number(targetPort) + "/status/200";
        QVERIFY2(proxy.requestLines().first().startsWith(expected), proxy.requestLines().first().constData());
        QCOMPARE(proxy.refused(), 0);
    }

    // A request without a limit of its own (the account deletion) still ends: a connection that is
    // never set up at the connect time-out, one that goes silent at the stall limit. A reply that
    // keeps coming, however slowly, is no stall.
    void requestsWithoutALimitStillEnd_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // empty: a reply
        QTest::newRow("never connected") << "deaf" << "Could not connect to 127.0.0.1";
        QTest::newRow("silent after the request") << "/never" << "stalled: nothing arrived for 400 ms";
        QTest::newRow("slow but alive") << "/drip" << "";
        // Interim replies are no progress of the reply.
        QTest::newRow("interim replies only") << "interim" << "stalled: nothing arrived for 400 ms";
    }
    void requestsWithoutALimitStillEnd() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const auto restore = qScopeGuard([] {
            HttpTransport::setConnectTimeout(10s);
            HttpTransport::setStallLimit(60s);
        });
        HttpTransport::setConnectTimeout(400ms);
        // Never connected: the connect time-out must end it, not a stall limit racing it.
        HttpTransport::setStallLimit(kind == QLatin1String("deaf") ? 2000ms : 400ms);
        DeafListener deaf;
        InterimOnlyServer interim;
        QVERIFY(interim.listen(QHostAddress::LocalHost, 0));
        const QUrl target = kind == QLatin1String("deaf")      ? QUrl(QStringLiteral("http://127.0.0.1:%1/api/users/me").arg(deaf.port()))
                            : kind == QLatin1String("interim") ? interim.url()
                                                               : url(kind);
        QElapsedTimer clock;
        clock.start();
        if (error.isEmpty()) {
            const HttpResponse response = runBounded(HttpClient::send("DELETE", target, {}, {}, std::nullopt));
            QCOMPARE(response.body, QByteArray(12, 'd'));
            QVERIFY(clock.elapsed() >= 1000); // twelve bytes 100 ms apart, each well inside the limit
            return;
        }
        try {
            runBounded(HttpClient::send("DELETE", target, {}, {}, std::nullopt));
            QFAIL("the request did not end");
        } catch (const TimeoutError& e) {
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
        QVERIFY(clock.elapsed() >= 350);
    }

    // Waiting for one of the host's six connections is no silence of the server's: requests
    // queued behind six slow ones are judged from when a connection carries them.
    void waitingForAConnectionIsNoStall() {
        const auto restore = qScopeGuard([] { HttpTransport::setStallLimit(60s); });
        HttpTransport::setStallLimit(1000ms);
        testing::LoopbackProxy relay(testing::LoopbackProxy::Mode::Relay, m_port);
        QVERIFY(relay.listen());
        const QUrl target(relay.origin() + QStringLiteral("/late/600"));
        const auto outcome = [&target]() -> QCoro::Task<QString> {
            try {
                const HttpResponse response = co_await HttpClient::send("GET", target, {}, {}, std::nullopt);
                co_return QString::number(response.status) + QLatin1Char(' ') + QString::fromUtf8(response.body);
            } catch (const TarnwickError& e) {
                co_return e.text();
            }
        };
        std::vector<QCoro::Task<QString>> together;
        for (int i = 0; i < 8; ++i) together.push_back(outcome());
        for (const QString& answer : runBounded(whenAll(std::move(together)))) QCOMPARE(answer, QStringLiteral("200 late"));
        QVERIFY2(relay.connections() <= int(HttpTransport::kMaxConnectionsPerHost), qPrintable(QString::number(relay.connections())));
    }

    // The web service hears who sends each request, by the version the About page shows: the one
    // the program is built as.
    void everyRequestSaysWhoSendsIt_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }
    void everyRequestSaysWhoSendsIt() {
        QFETCH(QByteArray, method);
        StandInServer standIn;
        QVERIFY(standIn.listen());
        standIn.script(method, QStringLiteral("/api/users/me"), StandInReply::json(200, "{}"));
        const HttpResponse response = runBounded(HttpClient::send(method, standIn.url(QStringLiteral("/api/users/me")), {}, {}, 5s));
        QCOMPARE(response.status, 200);
        QCOMPARE(standIn.requests().size(), 1);
        const StandInRequest seen = standIn.requests().first();
        const QString shown = AboutScreenModel().version();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(shown).hasMatch(), qPrintable(shown));
        QCOMPARE(seen.header("User-Agent"), "Tarnwick/" + shown.toUtf8());
        // Compression is always offered.
        const QByteArray accepted = seen.header("Accept-Encoding");
        QVERIFY2(accepted.contains("gzip") && accepted.contains("deflate"), accepted.constData());
    }

    // Each failure is reported when it happens, with what went wrong, never as the time-out it
    // would otherwise wait for. Made on this machine: names are looked up on a loopback name
    // server, and an address without a route is one the transport is told it cannot reach.
    // "{port}" is the closed port dialled, "{proxy}" the port of a proxy that is down (or, for a
    // proxy that asks for a sign-in, its port), "{raw}" the port of the server of canned replies
    // or resets, "{plain}" that of a plain http server that answers a TLS greeting with a 400.
    void failuresAreReportedWhenTheyHappen_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        const QString closed = QStringLiteral("http://127.0.0.1:{port}/");
        QTest::newRow("connection refused") << "" << closed << "Could not connect to 127.0.0.1:{port}: Connection refused";
        QTest::newRow("connection refused, IPv6") << "ipv6" << "http://[::1]:{port}/" << "Could not connect to [::1]:{port}: Connection refused";
        QTest::newRow("no route") << "unreachable" << "http://127.0.0.3:9/" << "Could not connect to 127.0.0.3:9: Network is unreachable";
        QTest::newRow("unknown host") << "" << "http://nowhere.invalid/" << "Could not find the server nowhere.invalid";
        QTest::newRow("no file descriptors left") << "emfile" << closed << "Too many open files";
        // The reason is the last address's: the one before it had no socket, this one refused.
        QTest::newRow("no socket for one address, the next refused")
            << "no socket for the first" << "http://two.test:{port}/" << "Could not connect to two.test:{port}: Connection refused";
        // The target is never dialled, but a loopback one of its own tells it from the proxy.
        QTest::newRow("proxy down") << "proxy" << "http://127.0.0.5:{port}/"
                                    << "Could not connect to the proxy 127.0.0.1:{proxy} for 127.0.0.5:{port}: Connection refused";
        QTest::newRow("proxy asking for a sign-in") << "proxy sign-in" << "https://127.0.0.5:{port}/"
                                                    << "The proxy 127.0.0.1:{proxy} asks for a sign-in to reach 127.0.0.5:{port}";
        QTest::newRow("header line of 100 KiB") << "big header" << "http://127.0.0.1:{raw}/" << "A header line of the reply from 127.0.0.1:{raw} is larger than 100 KiB";
        QTest::newRow("headers of 350 KiB")
            << "many headers" << "http://127.0.0.1:{raw}/" << "The headers of the reply from 127.0.0.1:{raw} are larger than 300 KiB";
        QTest::newRow("TLS to a plain server") << "" << "https://127.0.0.1:{plain}/" << "The server 127.0.0.1:{plain} did not answer with TLS";
        QTest::newRow("connection reset") << "reset" << "http://127.0.0.1:{raw}/" << "The connection to 127.0.0.1:{raw} was reset by the server";
    }
    void failuresAreReportedWhenTheyHappen() {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(QString, error);
        if (kind == QLatin1String("ipv6")) {
            QTcpServer v6;
            if (!v6.listen(QHostAddress::LocalHostIPv6, 0)) QSKIP("this machine has no IPv6 loopback");
        }
        const testing::ClosedPort probe(kind == QLatin1String("ipv6") ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
        QVERIFY(probe.isValid());
        const testing::ClosedPort proxyProbe;
        QVERIFY(proxyProbe.isValid());
        QString closedPort = QString::number(probe.port());
        QString proxyPort = QString::number(proxyProbe.port());

        testing::LoopbackNames names;
        names.add(QStringLiteral("two.test"), {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.1"))});
        QVERIFY(names.listen());
        QByteArray canned = "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(100 * 1024, 'a') + "\r\nContent-Length: 2\r\n\r\nok";
        if (kind == QLatin1String("many headers")) {
            canned = "HTTP/1.1 200 OK\r\n";
            for (int i = 0; i < 35; ++i) canned += "X-Part-" + QByteArray::number(i) + ": " + QByteArray(10 * 1024, 'a') + "\r\n";
            canned += "Content-Length: 2\r\n\r\nok";
        }
        RawReplyServer raw(canned);
        ResettingServer resetting;
        QTcpServer& rawServer = kind == QLatin1String("reset") ? static_cast<QTcpServer&>(resetting) : raw;
        QVERIFY(rawServer.listen(QHostAddress::LocalHost, 0));
        PlainOnlyServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost, 0));
        QHttpServer secure;
        secure.sslSetup(testing::serverTls(QStringLiteral("good.pem")));
        secure.route("/", [] { return QHttpServerResponse(QByteArray("over tls")); });
        std::optional<testing::LoopbackProxy> signInProxy;
        if (kind == QLatin1String("proxy sign-in")) {
            // The target behind the proxy answers over TLS; the proxy lets no one through.
            const quint16 securePort = secure.listen(QHostAddress::LocalHost, 0);
            QVERIFY(securePort != 0);
            closedPort = QString::number(securePort);
            signInProxy.emplace(testing::LoopbackProxy::Mode::Forward, securePort);
            signInProxy->requireCredentials("tarn", "s3cret");
            QVERIFY(signInProxy->listen());
            proxyPort = QString::number(signInProxy->port());
        }
        const auto filled = [&](QString text) {
            return text.replace(QStringLiteral("{port}"), closedPort)
                .replace(QStringLiteral("{proxy}"), proxyPort)
                .replace(QStringLiteral("{raw}"), QString::number(rawServer.serverPort()))
                .replace(QStringLiteral("{plain}"), QString::number(plain.serverPort()));
        };
        target = filled(target);
        error = filled(error);
        const auto restore = qScopeGuard([] {
            HttpTransport::setNameServer({});
            HttpTransport::setSocketFailure({});
            qunsetenv("http_proxy");
            qunsetenv("https_proxy");
        });
        HttpTransport::setNameServer(names.url());
        if (kind == QLatin1String("unreachable")) {
            HttpTransport::setSocketFailure([](const QHostAddress& a) { return a == QHostAddress(QStringLiteral("127.0.0.3")) ? ENETUNREACH : 0; });
        } else if (kind == QLatin1String("no socket for the first")) {
            HttpTransport::setSocketFailure([](const QHostAddress& a) { return a == QHostAddress(QStringLiteral("127.0.0.2")) ? EMFILE : 0; });
        } else if (kind == QLatin1String("proxy")) {
            qputenv("http_proxy", filled(QStringLiteral("http://127.0.0.1:{proxy}")).toLatin1());
        } else if (kind == QLatin1String("proxy sign-in")) {
            qputenv("https_proxy", filled(QStringLiteral("http://127.0.0.1:{proxy}")).toLatin1());
        }
        std::optional<NoDescriptorsLeft> exhausted;
        if (kind == QLatin1String("emfile")) exhausted.emplace();
        QElapsedTimer clock;
        clock.start();
        QString failure;
        try {
            runBounded(HttpClient::send("GET", QUrl(target), {}, {}, 15s), 30s);
        } catch (const NetworkError& e) {
            failure = e.text();
        } catch (const TimeoutError& e) {
            failure = QStringLiteral("time-out: ") + e.text();
        }
        exhausted.reset();
        QVERIFY2(failure.contains(error), qPrintable(failure));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // Names are answered only by the name server on loopback: the system resolver is never asked.
        if (target.contains(QLatin1String(".invalid")) || target.contains(QLatin1String("two.test")))
            QVERIFY2(!names.questions().isEmpty(), "the name was looked up elsewhere");
    }

    // A venue list of the largest size arrives at full loopback speed while the window's thread
    // keeps turning: no turn spends more than 16 ms of the thread's own time on it, compressed or
    // not, over http or TLS, and it comes in many pieces. Thread CPU time, not wall time, so
    // a busy machine (other processes, or the server's thread taking the other core) does not
    // count against it; what is left of a turn is the transport's own work, bounded by the bytes
    // it hands over per call, which stays a few ms however loaded the machine is.
    void theWindowThreadIsNeverHeld_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << QByteArray() << false;
        QTest::newRow("deflate") << QByteArray("deflate") << false;
        QTest::newRow("gzip") << QByteArray("gzip") << false;
        QTest::newRow("plain, TLS") << QByteArray() << true;
        QTest::newRow("gzip, TLS") << QByteArray("gzip") << true;
    }
    void theWindowThreadIsNeverHeld() {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, tls);
        const QByteArray list = venueListText(HttpClient::kVenueListMaxBodyBytes);
        const QByteArray wire = encoding.isEmpty() ? list : encoding == "gzip" ? gzipped(list) : deflated(list);
        testing::StreamingServer server({testing::StreamingServer::Framing::ContentLength, wire.size(),
                                         "application/json", wire, encoding});
        QVERIFY(server.listen());
        testing::Http2Proxy front(quint16(server.url(QStringLiteral("/")).port()));
        QUrl target = server.url("/venues");
        if (tls) {
            QVERIFY2(front.start(), qPrintable(front.error()));
            target = front.url(QStringLiteral("/venues"));
        }
        // A paused transfer that were never taken up again would end here, not at the 60 s limit.
        const auto restore = qScopeGuard([] { HttpTransport::setStallLimit(60s); });
        HttpTransport::setStallLimit(2s);
        std::optional<testing::LongestTurn> watch;
        watch.emplace();
        const HttpResponse response =
            runBounded(HttpClient::send("GET", target, {}, {}, 60s, HttpClient::kVenueListMaxBodyBytes), 60s);
        const double longest = watch->ms();
        const int turns = watch->turns();
        watch.reset();
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), list.size());
        QVERIFY(response.body == list);
        QVERIFY2(longest < testing::kTurnGoalMs, qPrintable(QStringLiteral("a turn took %1 ms").arg(longest)));
        // Pieces of at most about a MiB a turn: the transport hands over a few hundred KiB per
        // call, and a loaded machine only lets more arrive between turns, not more be taken.
        const int fewest = int(list.size() / (1024 * 1024));
        QVERIFY2(turns >= fewest, qPrintable(QStringLiteral("%1 turns, fewer than %2").arg(turns).arg(fewest)));
    }

    // Every test program starts with the service and the portal on this machine, so a test that
    // sets no origin of its own can never reach the real ones. Runs before any setter is used.
    void everyTestStartsOnThisMachine() {
        for (const QUrl& origin : {ServiceConfig::serviceOrigin(), ServiceConfig::portalOrigin()})
            QVERIFY2(QHostAddress(origin.host()).isLoopback(), qPrintable(origin.toString()));
    }

    // Runs before any setter is used: a set origin wins over the environment for the rest of the run.
    void environmentOverridesTheBuildSetting() {
        const QByteArray service = qgetenv("TARNWICK_SERVICE_ORIGIN");
        const QByteArray portal = qgetenv("TARNWICK_PORTAL_ORIGIN");
        const auto restore = qScopeGuard([&] {
            qputenv("TARNWICK_SERVICE_ORIGIN", service);
            qputenv("TARNWICK_PORTAL_ORIGIN", portal);
        });
        qunsetenv("TARNWICK_SERVICE_ORIGIN");
        qunsetenv("TARNWICK_PORTAL_ORIGIN");
        QCOMPARE(ServiceConfig::serviceOrigin(), QUrl(QStringLiteral(TARNWICK_DEFAULT_SERVICE_ORIGIN)));
        QCOMPARE(ServiceConfig::portalOrigin().scheme(), QStringLiteral("https"));
        qputenv("TARNWICK_SERVICE_ORIGIN", "http://127.0.0.1:4321");
        QCOMPARE(ServiceConfig::serviceUrl("/api/weather"), QUrl("http://127.0.0.1:4321/api/weather"));
        qputenv("TARNWICK_SERVICE_ORIGIN", "http://api.example.org");
        QVERIFY_THROWS_EXCEPTION(StateError, ServiceConfig::serviceOrigin());
    }

    void originsMustBeSecureUnlessLoopback_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.example.org" << true;
        QTest::newRow("https with port") << "https://api.example.org:8443" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http loopback 127/8") << "http://127.4.5.6" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:9000" << true;
        QTest::newRow("http localhost") << "http://LocalHost:9000" << true;
        QTest::newRow("http remote") << "http://api.example.org" << false;
        QTest::newRow("http private address") << "http://192.168.1.10" << false;
        QTest::newRow("http look-alike host") << "http://127.0.0.1.example.org" << false;
        QTest::newRow("http localhost subdomain") << "http://localhost.example.org" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
        QTest::newRow("no host") << "https://" << false;
    }
    void originsMustBeSecureUnlessLoopback() {
        QFETCH(QString, origin);
        QFETCH(bool, allowed);
        QCOMPARE(ServiceConfig::isAllowedOrigin(QUrl(origin)), allowed);
        if (allowed) {
            ServiceConfig::setServiceOrigin(QUrl(origin));
            QCOMPARE(ServiceConfig::serviceOrigin(), QUrl(origin));
        } else {
            QVERIFY_THROWS_EXCEPTION(StateError, ServiceConfig::setServiceOrigin(QUrl(origin)));
            QVERIFY_THROWS_EXCEPTION(StateError, ServiceConfig::setPortalOrigin(QUrl(origin)));
        }
    }

    void urlsJoinOriginAndPath() {
        ServiceConfig::setServiceOrigin(QUrl("http://127.0.0.1:8080/"));
        QCOMPARE(ServiceConfig::serviceUrl("/api/auth/login"), QUrl("http://127.0.0.1:8080/api/auth/login"));
        ServiceConfig::setPortalOrigin(QUrl("https://portal.example.org"));
        QCOMPARE(ServiceConfig::portalUrl("/venues/new"), QUrl("https://portal.example.org/venues/new"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
