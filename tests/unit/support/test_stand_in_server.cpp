// The stand-in web service is what every HTTP test stands on: its scripting, routing and request
// log must be exactly what the tests read.

#include "support/standin/stand_in_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest>

#include <memory>

using namespace tarnwick;
using namespace std::chrono_literals;

// Drives the server with a real Qt network client. Requests advance only while the event loop
// runs, which is why the tests wait with QTRY_ macros before they read a reply.
class TestStandInServer : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_nam;

    // The caller owns the reply. It must stay alive until the answer has been read, since
    // destroying it ends the request.
    std::unique_ptr<QNetworkReply> send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                                        const HeaderList& headers = {}) {
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        return std::unique_ptr<QNetworkReply>(m_nam.sendCustomRequest(request, method, body));
    }

    // Gives 0 when no status has arrived, for instance while the request is still waiting.
    static int status(QNetworkReply& reply) {
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private slots:
    void listensOnLoopbackOnAFreePort() {
        StandInServer a, b;
        QVERIFY(a.listen());
        QVERIFY(b.listen());
        QVERIFY(a.port() != b.port());
        QCOMPARE(a.origin().host(), QStringLiteral("127.0.0.1"));
        StandInServer taken;
        // The first server still holds this port, so listen() must report failure and not move to
        // another one.
        QVERIFY(!taken.listen(a.port()));
    }

    void logsEveryRequestAsSent() {
        StandInServer server;
        QVERIFY(server.listen());
        server.script("POST", "/api/auth/login", StandInReply::json(201, R"({"ok":true})").withHeader("X-Trace", "7"));

        // Strict parsing takes the text as it stands, so the escapes reach the server as they are
        // written here.
        const QUrl url(server.origin().toString() + "/api/auth/login?callback=http%3A%2F%2F127.0.0.1%3A8765&q=a+b",
                       QUrl::StrictMode);
        auto reply = send("POST", url, R"({"email":"a@b.c"})", {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}});
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(status(*reply), 201);
        QCOMPARE(reply->rawHeader("X-Trace"), QByteArray("7"));
        QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));

        QCOMPARE(server.requests().size(), 1);
        const StandInRequest logged = server.requests().first();
        QCOMPARE(logged.method, QByteArray("POST"));
        QCOMPARE(logged.path, QStringLiteral("/api/auth/login"));
        // The raw query keeps its escapes, while queryValue() decodes: %3A becomes a colon and the
        // plus sign a blank.
        QCOMPARE(logged.query, QStringLiteral("callback=http%3A%2F%2F127.0.0.1%3A8765&q=a+b"));
        QCOMPARE(logged.queryValue("callback"), std::optional<QString>("http://127.0.0.1:8765"));
        QCOMPARE(logged.queryValue("q"), std::optional<QString>("a b"));
        QCOMPARE(logged.queryValue("absent"), std::nullopt);
        // Sent as "Authorization" and looked up in lower case, as header names do not depend on
        // case.
        QCOMPARE(logged.header("authorization"), QByteArray("Bearer t"));
        QVERIFY(!logged.hasHeader("X-Absent"));
        QCOMPARE(logged.body, QByteArray(R"({"email":"a@b.c"})"));
    }

    void choosesQueuedThenScriptedThenRoutesThenFallback() {
        StandInServer server;
        QVERIFY(server.listen());
        // The standing reply is set first and still has to wait until both queued ones are used
        // up.
        server.script("GET", "/a", StandInReply::text(200, "standing"));
        server.enqueue("GET", "/a", StandInReply::text(500, "first"));
        server.enqueue("GET", "/a", StandInReply::text(503, "second"));
        server.addRouteHandler([](const StandInRequest& r) -> std::optional<StandInReply> {
            // The prefix is 12 characters long, so "/api/venues/v1" answers "v1". An empty result
            // passes the request on to the fallback.
            if (r.path.startsWith("/api/venues/")) return StandInReply::json(200, r.path.mid(12).toUtf8());
            return std::nullopt;
        });

        // The first two calls use up the queue, and the next two show that the standing reply is
        // not consumed. The last path matches nothing and gets the 404.
        const QList<QPair<QString, QPair<int, QByteArray>>> expected = {
            {"/a", {500, "first"}}, {"/a", {503, "second"}}, {"/a", {200, "standing"}}, {"/a", {200, "standing"}},
            {"/api/venues/v1", {200, "v1"}}, {"/nowhere", {404, R"({"error":"Not found"})"}},
        };
        // Each reply is finished before the next request goes out; sent together, they could take
        // the queued answers in another order.
        for (const auto& [path, answer] : expected) {
            auto reply = send("GET", server.url(path));
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(status(*reply), answer.first);
            QCOMPARE(reply->readAll(), answer.second);
        }
        // A script is per method: a POST to the same path is not answered by it.
        auto post = send("POST", server.url("/a"));
        QTRY_VERIFY(post->isFinished());
        QCOMPARE(status(*post), 404);
        // The count by path takes in all methods, four GETs and the POST, while the list below is
        // limited to GET.
        QCOMPARE(server.requestCount("/a"), 5);
        QCOMPARE(server.requests("GET", "/a").size(), 4);
    }

    void delayedReplyArrives() {
        StandInServer server;
        QVERIFY(server.listen());
        server.script("GET", "/slow", StandInReply::json(200, "[]").withDelay(50ms));
        auto reply = send("GET", server.url("/slow"));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(status(*reply), 200);
        QCOMPARE(reply->readAll(), QByteArray("[]"));
        // The current number falls back to 0 once the answer is out, but the highest number
        // reached stays at 1.
        QCOMPARE(server.inFlight("/slow"), 0);
        QCOMPARE(server.maxInFlight("/slow"), 1);
    }

    void countsRequestsInFlightThatNeverGetAnAnswer() {
        StandInServer server;
        QVERIFY(server.listen());
        server.script("GET", "/api/weather", StandInReply::never());
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        // The query differs each time, but the counts go by the path alone and so reach 3.
        for (int i = 0; i < 3; ++i) replies.push_back(send("GET", server.url("/api/weather?i=" + QString::number(i))));
        // The requests arrive on their own time. Waiting for all three first makes the numbers
        // below settled.
        QTRY_COMPARE(server.requestCount("/api/weather"), 3);
        QCOMPARE(server.inFlight("/api/weather"), 3);
        QCOMPARE(server.maxInFlight("/api/weather"), 3);
        for (const auto& reply : replies) QVERIFY(!reply->isFinished());
        // These requests would never finish by themselves, so the client gives them up before the
        // replies and the server are destroyed.
        for (const auto& reply : replies) reply->abort();
    }
};

QTEST_GUILESS_MAIN(TestStandInServer)
#include "test_stand_in_server.moc"
