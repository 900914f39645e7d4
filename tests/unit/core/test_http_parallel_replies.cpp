// Parallel replies from a real HTTPS front on 127.0.0.1: nghttpx, which offers HTTP/2 and
// HTTP/1.1, in front of a plain server, as a real service is fronted. A reply that gets no more
// bytes is what this looks for: the transport's own stall limit ends each one hung, and they are
// counted. On libcurl 7.88's HTTP/2 path many replies of 1 MiB at once hang every time.

#include "async_test_support.h"

#include "core/async/async.h"
#include "core/http/http_client.h"
#include "core/http/http_transport.h"
#include "exceptions/exceptions.h"
#include "support/http2_server.h"
#include "support/loopback_proxy.h"
#include "support/streaming_server.h"
#include "support/test_tls.h"

#include <QScopeGuard>
#include <QtTest>

using namespace tarnwick;
using core_test::runTask;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kReplyBytes = 1024 * 1024;

// How one request ended: "ok", "stalled", or what else went wrong.
QCoro::Task<QString> outcome(QUrl url) {
    try {
        const HttpResponse response = co_await HttpClient::send("GET", url, {}, {}, std::nullopt, 2 * kReplyBytes);
        if (response.status != 200) co_return QStringLiteral("status %1").arg(response.status);
        if (response.body.size() != kReplyBytes) co_return QStringLiteral("%1 bytes").arg(response.body.size());
        co_return QStringLiteral("ok");
    } catch (const TimeoutError& e) {
        co_return e.text().contains(QLatin1String("stalled")) ? QStringLiteral("stalled") : e.text();
    } catch (const TarnwickError& e) {
        co_return e.text();
    }
}

} // namespace

class TestHttpParallelReplies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::trustTestCa(); }

    // 240 replies of 1 MiB, six at a time, as a view's tiles or the weather of a sync come: none
    // hangs, each arrives whole, and six kept-alive connections carry them all.
    void parallelRepliesNeverHang() {
        testing::StreamingServer backend({testing::StreamingServer::Framing::ContentLength, kReplyBytes});
        QVERIFY(backend.listen());
        testing::Http2Proxy front(quint16(backend.url(QStringLiteral("/")).port()));
        QVERIFY2(front.start(), qPrintable(front.error()));
        testing::LoopbackProxy relay(testing::LoopbackProxy::Mode::Relay, front.port());
        QVERIFY(relay.listen());
        const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(relay.port());
        // Far above any pause of a loaded machine; a hung reply waits it out.
        const auto restore = qScopeGuard([] { HttpTransport::setStallLimit(60s); });
        HttpTransport::setStallLimit(3s);
        constexpr int kRounds = 40;
        constexpr int kAtOnce = 6;
        int hung = 0;
        QStringList other;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<QCoro::Task<QString>> together;
            for (int i = 0; i < kAtOnce; ++i) together.push_back(outcome(QUrl(origin + QStringLiteral("/r/%1/%2").arg(round).arg(i))));
            for (const QString& ended : runTask(whenAll(std::move(together)))) {
                if (ended == QLatin1String("stalled")) {
                    ++hung;
                } else if (ended != QLatin1String("ok")) {
                    other.append(ended);
                }
            }
        }
        QVERIFY2(hung == 0, qPrintable(QStringLiteral("%1 of %2 replies hung").arg(hung).arg(kRounds * kAtOnce)));
        QVERIFY2(other.isEmpty(), qPrintable(other.join(QStringLiteral("; "))));
        QVERIFY2(relay.connections() <= int(HttpTransport::kMaxConnectionsPerHost), qPrintable(QString::number(relay.connections())));
    }
};

QTEST_GUILESS_MAIN(TestHttpParallelReplies)
#include "test_http_parallel_replies.moc"
