// HTTP client and service origins against a real server on 127.0.0.1.

#include "async_test_support.h"

#include "core/http/http_client.h"
#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "support/streaming_server.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <vector>

using namespace tarnwick;
using core_test::runTask;
using namespace std::chrono_literals;

class TestHttpClient : public QObject {
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<QHttpServerResponder> m_held; // replies that never come
    int m_neverHits = 0;
    std::optional<QHttpServerResponder> m_trickling; // a reply that sends a byte now and then
    QTimer m_trickle;
    int m_trickled = 0;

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
        // 8 MiB of zeros in a few KB on the wire, compressed though nobody asked for it.
        m_server.route("/deflated", [] {
            QHttpServerResponse response("application/octet-stream", qCompress(QByteArray(8 * 1024 * 1024, '\0'), 9).mid(4));
            response.addHeader("Content-Encoding", "deflate");
            return response;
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
    }
    void cleanupTestCase() {
        m_trickle.stop();
        m_trickling.reset();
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

    void unaskedCompressionIsRefused() {
        // Its decoded size could not be held to the cap, so it is not decoded at all.
        try {
            runTask(HttpClient::send("GET", url("/deflated"), {}, {}, 10s));
            QFAIL("a compressed reply was read");
        } catch (const NetworkError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("compressed (deflate)")), qPrintable(e.text()));
        }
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
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runTask(HttpClient::send("GET", closed, {}, {}, 5s)));
    }

    // Runs before any setter is used: a set origin wins over the environment for the rest of the run.
    void environmentOverridesTheBuildSetting() {
        qunsetenv("TARNWICK_SERVICE_ORIGIN");
        QCOMPARE(ServiceConfig::serviceOrigin(), QUrl(QStringLiteral(TARNWICK_DEFAULT_SERVICE_ORIGIN)));
        QCOMPARE(ServiceConfig::portalOrigin().scheme(), QStringLiteral("https"));
        qputenv("TARNWICK_SERVICE_ORIGIN", "http://127.0.0.1:4321");
        QCOMPARE(ServiceConfig::serviceUrl("/api/weather"), QUrl("http://127.0.0.1:4321/api/weather"));
        qputenv("TARNWICK_SERVICE_ORIGIN", "http://api.example.org");
        QVERIFY_THROWS_EXCEPTION(StateError, ServiceConfig::serviceOrigin());
        qunsetenv("TARNWICK_SERVICE_ORIGIN");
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
