// The transport against servers on 127.0.0.1 that misbehave at the edges of a reply: a connection
// closed inside the reply's headers (plain, over TLS, on a kept-alive connection), stacked codings
// with bytes after their end, compressed input that unpacks to nothing, chunked trailers that look
// like a status line, a proxy whose tunnel reply carries headers of its own, and the failures each
// of them is reported with.

#include "async_test_support.h"

#include "core/async/async.h"
#include "core/http/http_client.h"
#include "core/http/http_transport.h"
#include "exceptions/exceptions.h"
#include "support/compressed_zeros.h"
#include "support/http2_server.h"
#include "support/longest_turn.h"
#include "support/loopback_proxy.h"
#include "support/streaming_server.h"
#include "support/test_tls.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>

#include <memory>
#include <optional>

using namespace tarnwick;
using core_test::runBounded;
using core_test::runTask;
using namespace std::chrono_literals;

namespace {

// How a request ended: "<status> <body>", or the failure's text.
QCoro::Task<QString> outcome(QUrl url, qint64 cap = HttpClient::kDefaultMaxBodyBytes) {
    try {
        const HttpResponse response = co_await HttpClient::send("GET", url, {}, {}, 30s, cap);
        co_return QString::number(response.status) + QLatin1Char(' ') + QString::fromUtf8(response.body);
    } catch (const TarnwickError& e) {
        co_return e.message();
    }
}

QByteArray chunked(const QByteArray& body, const QByteArray& trailer = {}) {
    return QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n" + trailer + "\r\n";
}

// Answers on 127.0.0.1, plain or over TLS, from a script: the raw bytes for each request on a
// connection in turn, then how it leaves the connection. It may also answer (and end) at the
// first byte it reads, before any request, as a server that gives up inside the TLS handshake.
class ScriptedServer {
public:
    enum class Ending {
        Close,  // a close (over TLS with close_notify)
        Abrupt, // TLS: the TCP connection ends without close_notify
        Reset,  // RST on the wire
    };
    struct Script {
        QList<QByteArray> replies;
        Ending ending = Ending::Close;
        bool atFirstByte = false;
    };

    explicit ScriptedServer(Script script, std::optional<QSslConfiguration> tls = std::nullopt)
        : m_script(std::move(script)), m_tls(tls.has_value()) {
        if (tls) {
            auto* server = new QSslServer;
            server->setSslConfiguration(*tls);
            m_server.reset(server);
        } else {
            m_server.reset(new QTcpServer);
        }
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) serve(socket);
        });
    }

    bool listen() { return m_server->listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString& scheme = {}) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/reply").arg(scheme.isEmpty() ? QString::fromLatin1(m_tls ? "https" : "http") : scheme).arg(port()));
    }
    int connections() const { return m_connections; }

private:
    void serve(QTcpSocket* socket) {
        ++m_connections;
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<int>(0);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, answered] {
            *request += socket->readAll();
            if (m_script.atFirstByte) {
                if (*answered > 0 || request->isEmpty()) return;
                *answered = 1;
                answer(socket, m_script.replies.value(0), true);
                return;
            }
            while (*answered < m_script.replies.size()) {
                const qsizetype end = request->indexOf("\r\n\r\n");
                if (end < 0) return;
                request->remove(0, end + 4);
                const bool last = ++*answered == m_script.replies.size();
                answer(socket, m_script.replies.at(*answered - 1), last);
                if (last) return;
            }
        });
    }

    void answer(QTcpSocket* socket, const QByteArray& reply, bool last) {
        if (!reply.isEmpty()) socket->write(reply);
        if (!last) return;
        const Ending ending = m_script.ending;
        if (ending == Ending::Close) {
            socket->disconnectFromHost();
            return;
        }
        // Once every byte is on the wire: the end must not cut the reply itself.
        auto* ssl = qobject_cast<QSslSocket*>(socket);
        auto ended = std::make_shared<bool>(false);
        const auto endIfWritten = [socket, ssl, ending, ended] {
            if (*ended || socket->bytesToWrite() > 0 || (ssl && ssl->encryptedBytesToWrite() > 0)) return;
            *ended = true;
            const int fd = int(socket->socketDescriptor());
            if (ending == Ending::Reset) {
                const linger discard{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &discard, sizeof discard);
            } else {
                ::shutdown(fd, SHUT_RDWR);
            }
            socket->abort();
            socket->deleteLater();
        };
        // Queued: never inside the socket's own signal.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, endIfWritten, Qt::QueuedConnection);
        if (ssl) QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, socket, endIfWritten, Qt::QueuedConnection);
        QTimer::singleShot(0, socket, endIfWritten);
    }

    Script m_script;
    bool m_tls;
    std::unique_ptr<QTcpServer> m_server;
    int m_connections = 0;
};

const QByteArray kWhole = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

} // namespace

class TestHttpReplyEdges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::trustTestCa(); }

    // A reply whose headers never end is no reply, however far it got: a status line, part of a
    // header line, a header that says how the body is coded, or an interim reply and then part of
    // the real one. Over http, over TLS (closed with or without close_notify), and on a kept-alive
    // connection whose first reply was whole.
    void aReplyCutInsideItsHeadersIsAFailure_data() {
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QByteArray>("cut");
        const QList<QPair<const char*, QByteArray>> cuts{
            {"after the status line", "HTTP/1.1 200 OK\r\n"},
            {"inside a header line", "HTTP/1.1 200 OK\r\nContent-Type: applica"},
            {"after Content-Encoding", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"},
            {"100, then a cut status line", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 20"},
            {"103, then a cut status line", "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 200 O"},
            {"103, then a status line", "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 200 OK\r\n"},
        };
        for (const char* carrier : {"http", "tls", "tls without close_notify", "reused", "tls, reused"})
            for (const auto& [name, cut] : cuts) QTest::addRow("%s, %s", carrier, name) << QString::fromLatin1(carrier) << cut;
    }
    void aReplyCutInsideItsHeadersIsAFailure() {
        QFETCH(QString, carrier);
        QFETCH(QByteArray, cut);
        const bool tls = carrier.startsWith(QLatin1String("tls"));
        const bool reused = carrier.endsWith(QLatin1String("reused"));
        ScriptedServer::Script script;
        script.replies = reused ? QList<QByteArray>{kWhole, cut} : QList<QByteArray>{cut};
        script.ending = carrier.contains(QLatin1String("without")) ? ScriptedServer::Ending::Abrupt : ScriptedServer::Ending::Close;
        ScriptedServer server(script, tls ? std::optional(testing::serverTls(QStringLiteral("good.pem"))) : std::nullopt);
        QVERIFY(server.listen());
        if (reused) QCOMPARE(runBounded(outcome(server.url())), QStringLiteral("200 ok"));
        const QString ended = runBounded(outcome(server.url()));
        QCOMPARE(ended, QStringLiteral("The connection to 127.0.0.1:%1 closed before the reply's headers ended").arg(server.port()));
        QCOMPARE(server.connections(), 1);
    }

    // Stacked codings whose innermost stream has ended: what the outer layers still hold is
    // trailing bytes, as after a single stream, so a middle layer that goes on with 2 GiB of zeros
    // costs nothing; and six small replies from another host load beside it within a second.
    // Likewise beside a legitimate reply that unpacks to 128 MiB and so takes many turns: each
    // turn is shared, so the small replies are done long before it.
    void oneReplyNeverHoldsAnothersBytes_data() {
        QTest::addColumn<QString>("big");
        QTest::newRow("stacked gzip, zeros after the innermost end") << "stacked";
        QTest::newRow("gzip of 128 MiB") << "large";
    }
    void oneReplyNeverHoldsAnothersBytes() {
        QFETCH(QString, big);
        const bool stacked = big == QLatin1String("stacked");
        QByteArray wire;
        QByteArray encoding;
        QByteArray expected;
        if (stacked) {
            const QByteArray inner = testing::compressedOnce("gzip", R"({"ok":true})");
            wire = testing::compressedOnce("gzip", testing::gzipZerosAfter(inner, 2LL * 1024 * 1024 * 1024));
            QVERIFY(!wire.isEmpty());
            encoding = "gzip, gzip, gzip";
            expected = R"({"ok":true})";
        } else {
            expected = QByteArray(128 * 1024 * 1024, '\0');
            wire = testing::compressedZeros("gzip", expected.size());
            encoding = "gzip";
        }
        testing::StreamingServer bigServer({testing::StreamingServer::Framing::ContentLength, wire.size(), "application/json", wire, encoding});
        QVERIFY(bigServer.listen());
        const QByteArray tile(20 * 1024, 't');
        testing::StreamingServer tiles({testing::StreamingServer::Framing::ContentLength, tile.size(), "image/png", tile});
        QVERIFY(tiles.listen());

        QElapsedTimer bigClock;
        bigClock.start();
        qint64 bigEnded = -1;
        QString bigOutcome;
        const auto fetchBig = [&]() -> QCoro::Task<> {
            try {
                const HttpResponse r = co_await HttpClient::send("GET", bigServer.url(QStringLiteral("/venues")), {}, {}, 60s,
                                                                 std::max<qint64>(expected.size(), HttpClient::kVenueListMaxBodyBytes));
                bigOutcome = r.body == expected ? QStringLiteral("whole") : QStringLiteral("%1 bytes").arg(r.body.size());
            } catch (const TarnwickError& e) {
                bigOutcome = e.text();
            }
            bigEnded = bigClock.elapsed();
        };
        QCoro::Task<> bigTask = fetchBig();
        // The big reply is under way before the small ones are asked for.
        QTRY_VERIFY_WITH_TIMEOUT(bigServer.bodyBytesSent() > 0, 10000);
        QElapsedTimer tileClock;
        tileClock.start();
        std::vector<QCoro::Task<QString>> six;
        for (int i = 0; i < 6; ++i) six.push_back(outcome(tiles.url(QStringLiteral("/tile/%1").arg(i))));
        const QList<QString> loaded = runBounded(whenAll(std::move(six)), 60s);
        const qint64 tilesTook = tileClock.elapsed();
        const qint64 tilesEnded = bigClock.elapsed();
        for (const QString& one : loaded) QCOMPARE(one, QStringLiteral("200 ") + QString::fromLatin1(tile));
        QVERIFY2(tilesTook < 1000, qPrintable(QStringLiteral("the tiles took %1 ms").arg(tilesTook)));
        runBounded(std::move(bigTask), 60s);
        QCOMPARE(bigOutcome, QStringLiteral("whole"));
        if (stacked) {
            QVERIFY2(bigEnded < 1000, qPrintable(QStringLiteral("the stacked reply took %1 ms").arg(bigEnded)));
        } else {
            QVERIFY2(tilesEnded < bigEnded, qPrintable(QStringLiteral("the tiles ended at %1 ms, the list at %2 ms").arg(tilesEnded).arg(bigEnded)));
        }
    }

    // A compressed body that goes on and on unpacking to nothing (a real member, then endless
    // empty gzip members; or, stacked, an outer layer whose members each unpack to a MiB of
    // empty ones) still ends, at a bound set by the cap, and no turn of the thread goes to it
    // for long.
    void compressedInputThatUnpacksToNothingEnds_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<qint64>("cap");
        const qint64 small = HttpClient::kDefaultMaxBodyBytes;
        const qint64 venues = HttpClient::kVenueListMaxBodyBytes;
        QTest::newRow("gzip, default cap") << QByteArray("gzip") << small;
        QTest::newRow("gzip, venue-list cap") << QByteArray("gzip") << venues;
        QTest::newRow("gzip, gzip, default cap") << QByteArray("gzip, gzip") << small;
        QTest::newRow("gzip, gzip, venue-list cap") << QByteArray("gzip, gzip") << venues;
    }
    void compressedInputThatUnpacksToNothingEnds() {
        QFETCH(QByteArray, encoding);
        QFETCH(qint64, cap);
        const QByteArray empty = testing::compressedOnce("gzip", QByteArray());
        QByteArray manyEmpty;
        for (int i = 0; i < 50'000; ++i) manyEmpty += empty;
        testing::StreamingServer::Reply reply{testing::StreamingServer::Framing::Chunked, -1, "application/json", {}, encoding};
        if (encoding == "gzip") {
            reply.head = testing::compressedOnce("gzip", R"({"ok":true})");
            reply.filler = empty;
        } else {
            reply.head = testing::compressedOnce("gzip", testing::compressedOnce("gzip", R"({"ok":true})"));
            reply.filler = testing::compressedOnce("gzip", manyEmpty);
        }
        testing::StreamingServer server(reply);
        QVERIFY(server.listen());
        QString ended;
        double longest = 0;
        {
            testing::LongestTurn turns;
            ended = runBounded(outcome(server.url(QStringLiteral("/venues")), cap), 60s);
            longest = turns.ms();
        }
        QVERIFY2(ended.startsWith(QStringLiteral("The reply is larger than ")), qPrintable(ended.left(200)));
        QVERIFY2(longest < testing::kTurnGoalMs, qPrintable(QStringLiteral("a turn took %1 ms").arg(longest)));
        // Bounded by the cap (and what the sockets hold), not by the server's ceiling of 512 MiB.
        QVERIFY2(server.bodyBytesSent() < 4 * cap + 64LL * 1024 * 1024, qPrintable(QString::number(server.bodyBytesSent())));
    }

    // A chunked trailer is a trailer whatever its name, one that starts with "HTTP/" too: it never
    // starts a new reply, so a body cut short stays an error and a whole one keeps its headers.
    void aTrailerIsATrailer_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("trailer");
        QTest::addColumn<bool>("whole");
        for (const char* encoding : {"gzip", "deflate"})
            for (const char* trailer : {"HTTP/1.1: x", "HTTP/x:1"}) {
                QTest::addRow("%s cut in half, %s", encoding, trailer) << QByteArray(encoding) << QByteArray(trailer) << false;
                QTest::addRow("%s whole, %s", encoding, trailer) << QByteArray(encoding) << QByteArray(trailer) << true;
            }
    }
    void aTrailerIsATrailer() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, trailer);
        QFETCH(bool, whole);
        QByteArray text;
        for (int i = 0; text.size() < 50'000; ++i) text += "{\"n\":" + QByteArray::number(i * 7919 % 100003) + "},";
        const QByteArray compressed = testing::compressedOnce(encoding, text);
        const QByteArray body = whole ? compressed : compressed.left(compressed.size() / 2);
        ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Encoding: " + encoding + "\r\nX-Kept: yes\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                chunked(body, trailer + "\r\n")}});
        QVERIFY(server.listen());
        std::optional<HttpResponse> response;
        QString error;
        try {
            response = runBounded(HttpClient::send("GET", server.url(), {}, {}, 10s));
        } catch (const NetworkError& e) {
            error = e.message();
        }
        if (!whole) {
            QVERIFY2(!response, qPrintable(QStringLiteral("a body cut in half was read: %1, %2 bytes").arg(response->status).arg(response->body.size())));
            QCOMPARE(error, QStringLiteral("The reply ends before its compressed body does"));
            return;
        }
        QVERIFY2(response, qPrintable(error));
        QCOMPARE(response->status, 200);
        QVERIFY(response->body == text);
        QCOMPARE(response->header("X-Kept"), QByteArray("yes"));
    }

    // The proxy's answer to CONNECT is the proxy's, never the target's: headers it carries (a
    // length, an encoding) say nothing of the reply through the tunnel, and a 407 is a sign-in
    // asked for, whatever its page.
    void theTunnelsReplyIsNotTheReply_data() {
        QTest::addColumn<QByteArray>("tunnelHeaders");
        QTest::addColumn<QByteArray>("signInHeaders"); // not empty: the proxy asks for a sign-in with this page
        QTest::addColumn<QByteArray>("signInBody");
        QTest::newRow("200 with a length past the cap") << QByteArray("Content-Length: 300000\r\n") << QByteArray() << QByteArray();
        QTest::newRow("200 with a length that is no number") << QByteArray("Content-Length: x\r\n") << QByteArray() << QByteArray();
        QTest::newRow("200 encoded as br") << QByteArray("Content-Encoding: br\r\n") << QByteArray() << QByteArray();
        QTest::newRow("407 with a page past the cap")
            << QByteArray() << QByteArray("Content-Length: 300000\r\n") << QByteArray(300000, 'p');
        QTest::newRow("407 with a page encoded as br")
            << QByteArray() << QByteArray("Content-Encoding: br\r\nContent-Length: 4\r\n") << QByteArray("\x0b\x01\x80\x03", 4);
    }
    void theTunnelsReplyIsNotTheReply() {
        QFETCH(QByteArray, tunnelHeaders);
        QFETCH(QByteArray, signInHeaders);
        QFETCH(QByteArray, signInBody);
        ScriptedServer target({{kWhole}}, testing::serverTls(QStringLiteral("good.pem")));
        QVERIFY(target.listen());
        testing::LoopbackProxy proxy(testing::LoopbackProxy::Mode::Forward, target.port());
        proxy.setTunnelHeaders(tunnelHeaders);
        if (!signInHeaders.isEmpty()) {
            proxy.requireCredentials("tarn", "s3cret");
            proxy.setSignInPage(signInHeaders, signInBody);
        }
        QVERIFY(proxy.listen());
        const auto restore = qScopeGuard([] { qunsetenv("https_proxy"); });
        qputenv("https_proxy", proxy.origin().toLatin1());
        // Through the proxy (nothing bypasses it), which passes the tunnel on to the target.
        const QUrl through(QStringLiteral("https://127.0.0.1:%1/reply").arg(target.port()));
        const QString ended = runBounded(outcome(through));
        if (signInHeaders.isEmpty()) {
            QCOMPARE(ended, QStringLiteral("200 ok"));
            QCOMPARE(proxy.requestLines().size(), 1);
            QVERIFY(proxy.requestLines().first().startsWith("CONNECT "));
        } else {
            QCOMPARE(ended, QStringLiteral("The proxy 127.0.0.1:%1 asks for a sign-in to reach 127.0.0.1:%2").arg(proxy.port()).arg(target.port()));
        }
    }

    // Each failure says what happened, in the program's words, with the server it happened with;
    // never libcurl's or OpenSSL's. "{port}" is the server's port; "|" parts one of the texts that
    // may come from another.
    void failuresSayWhatHappened_data() {
        using Ending = ScriptedServer::Ending;
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("atFirstByte");
        // "": plain; "1.3": Qt's TLS server; "certificate", "certificate, TLSv1.2": nghttpx asking for a client certificate.
        QTest::addColumn<QString>("serverTls");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, const QByteArray& reply, Ending ending, bool atFirstByte, const char* tls,
                            const char* scheme, const QString& error) {
            QTest::newRow(name) << QList<QByteArray>{reply} << int(ending) << atFirstByte << QString::fromLatin1(tls)
                                << QString::fromLatin1(scheme) << error;
        };
        const QString noReply = QStringLiteral("The server 127.0.0.1:{port} closed the connection without a reply");
        row("closed without a reply", {}, Ending::Close, false, "", "http", noReply);
        row("http to a TLS server", {}, Ending::Close, false, "1.3", "http", noReply);
        row("TLS up, then closed without a reply", {}, Ending::Close, false, "1.3", "https", noReply);
        row("TLS up, then reset without a reply", {}, Ending::Reset, false, "1.3", "https",
            QStringLiteral("The connection to 127.0.0.1:{port} was reset by the server"));
        row("body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(100, 'b'), Ending::Close, false, "", "http",
            QStringLiteral("The connection to 127.0.0.1:{port} closed 900 bytes before the end of the reply"));
        row("chunked body cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + QByteArray(100, 'b'), Ending::Close,
            false, "", "http", QStringLiteral("The connection to 127.0.0.1:{port} closed before the end of the reply"));
        row("no HTTP at all", "hello\r\n\r\n", Ending::Close, false, "", "http",
            QStringLiteral("The server 127.0.0.1:{port} did not answer in HTTP"));
        row("an HTTP version not spoken", "HTTP/3.0 200 OK\r\nContent-Length: 2\r\n\r\nok", Ending::Close, false, "", "http",
            QStringLiteral("The server 127.0.0.1:{port} answered in an HTTP version this program does not speak"));
        row("closed inside the TLS handshake", {}, Ending::Close, true, "", "https",
            QStringLiteral("The connection to 127.0.0.1:{port} closed during the TLS handshake"));
        row("reset inside the TLS handshake", {}, Ending::Reset, true, "", "https",
            QStringLiteral("The connection to 127.0.0.1:{port} was reset by the server during the TLS handshake"));
        // TLS 1.3 ends the client's part of the handshake before the server has judged it: the
        // server's alert and close may come before the request is written, and a loaded machine
        // sees that now and then.
        row("a client certificate asked for, TLS 1.3", kWhole, Ending::Close, false, "certificate", "https",
            QStringLiteral("The server 127.0.0.1:{port} asks for a client certificate, which this program does not have|"
                           "The server 127.0.0.1:{port} closed the connection before the request was sent"));
        row("a client certificate asked for, TLS 1.2", kWhole, Ending::Close, false, "certificate, TLSv1.2", "https",
            QStringLiteral("The server 127.0.0.1:{port} refused the TLS handshake (it may ask for a client certificate)"));
        // (A header line past 100 KiB: with the other failures in the client's test.)
        row("a trailer without a colon", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked("ok", "no colon here\r\n"),
            Ending::Close, false, "", "http", QStringLiteral("The reply from 127.0.0.1:{port} ends with a malformed trailer"));
    }
    void failuresSayWhatHappened() {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(int, ending);
        QFETCH(bool, atFirstByte);
        QFETCH(QString, serverTls);
        QFETCH(QString, scheme);
        QFETCH(QString, error);
        std::optional<QSslConfiguration> tls;
        if (serverTls == QLatin1String("1.3")) {
            tls = testing::serverTls(QStringLiteral("good.pem"));
            tls->setProtocol(QSsl::TlsV1_3);
        }
        ScriptedServer server({replies, ScriptedServer::Ending(ending), atFirstByte}, tls);
        QVERIFY(server.listen());
        // Qt's TLS server ends a handshake without a client certificate by closing, with no alert;
        // OpenSSL (in nghttpx) says why.
        std::optional<testing::Http2Proxy> asking;
        QUrl target = server.url(scheme);
        if (serverTls.startsWith(QLatin1String("certificate"))) {
            asking.emplace(server.port());
            asking->requireClientCertificate(serverTls.section(QLatin1String(", "), 1));
            QVERIFY2(asking->start(), qPrintable(asking->error()));
            target = asking->url(QStringLiteral("/reply"));
        }
        QElapsedTimer clock;
        clock.start();
        const QString ended = runBounded(outcome(target));
        const QStringList expected = error.replace(QStringLiteral("{port}"), QString::number(target.port())).split(QLatin1Char('|'));
        QVERIFY2(expected.contains(ended), qPrintable(ended));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestHttpReplyEdges)
#include "test_http_reply_edges.moc"
