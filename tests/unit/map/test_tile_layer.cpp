// The tile layer against a real HTTP stand-in on 127.0.0.1: addresses and User-Agent, no request
// with tiles off, 503 repeated three times after 500/750/1125 ms, other failures not repeated,
// requests cancelled when their tiles leave the view, the decoded tiles bounded, connections kept
// (six at most, over http and TLS), redirects followed unless they leave https.

#include "core/http/service_config.h"
#include "map/map_config.h"
#include "map/map_controller.h"
#include "map/slippy_map.h"
#include "map/tile_fetcher.h"
#include "map/tile_layer.h"
#include "support/http2_server.h"
#include "support/loopback_proxy.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/tile_routes.h"
#include "support/streaming_server.h"
#include "support/test_tls.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace tarnwick;

namespace {

QString tilePath(int z, int x, int y) { return QStringLiteral("/api/tiles/%1/%2/%3.png").arg(z).arg(x).arg(y); }

// A PNG of one colour: a few KB on the wire whatever its size in pixels.
QByteArray solidPng(int side) {
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0xAA, 0xD3, 0xDF)});
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class TestTileLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInServer> server;
    QQmlEngine* engine = nullptr;

    // A laid-out map of that size at that camera (no window: the tiles are asked for all the same).
    std::unique_ptr<SlippyMap> makeMap(double lat, double lng, double zoom, QSizeF size = {256, 256},
                                       double rotation = 0) {
        QQmlComponent component(engine);
        component.setData(QStringLiteral("import Tarnwick\nSlippyMap { initialLatitude: %1; initialLongitude: %2; "
                                         "initialZoom: %3; width: %4; height: %5; initialRotation: %6 }")
                              .arg(lat, 0, 'g', 17)
                              .arg(lng, 0, 'g', 17)
                              .arg(zoom, 0, 'g', 17)
                              .arg(size.width())
                              .arg(size.height())
                              .arg(rotation, 0, 'g', 17)
                              .toUtf8(),
                          QUrl());
        auto* map = qobject_cast<SlippyMap*>(component.create());
        if (!map) qWarning() << component.errorString();
        return std::unique_ptr<SlippyMap>(map);
    }

    QStringList tileRequests() const {
        QStringList out;
        for (const StandInRequest& r : server->requests())
            if (r.path.startsWith(QLatin1String("/api/tiles/"))) out << r.path;
        return out;
    }

    // Every request sent before it has been received: the stand-in answers in arrival order.
    void barrier() {
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(server->url(QStringLiteral("/barrier")))));
        QTRY_VERIFY(reply->isFinished());
    }

private slots:
    void initTestCase() {
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/"));
        testing::trustTestCa();
    }

    void init() {
        server = std::make_unique<StandInServer>();
        server->addRouteHandler(testing::tileRoute());
        QVERIFY(server->listen());
        ServiceConfig::setServiceOrigin(server->origin());
    }
    void cleanup() { server.reset(); }

    void layerSettings() {
        QCOMPARE(MapConfig::proxyTileUrlTemplate(), server->origin().toString() + "/api/tiles/{z}/{x}/{y}.png");
        QCOMPARE(MapConfig::tileUrlTemplate(), MapConfig::proxyTileUrlTemplate());
        QVERIFY(!MapConfig::tileLayerOrNull(false));
        const auto layer = MapConfig::tileLayerOrNull(true);
        QVERIFY(layer);
        QCOMPARE(layer->options().maxZoom, 20.0);
        QCOMPARE(layer->options().maxNativeZoom, 19);
        QCOMPARE(layer->options().fadeInMs, 100);
        QCOMPARE(layer->options().keepBuffer, 2);
        QCOMPARE(layer->options().panBuffer, 1);
        // A new layer on every call, each with a fetcher of its own.
        const auto other = MapConfig::tileLayerOrNull(true);
        QVERIFY(&other->fetcher() != &layer->fetcher());
    }

    void requestsCarryTheUserAgent() {
        auto map = makeMap(53.3, -4.0, 7);
        map->setTilesEnabled(true);
        QTRY_VERIFY(tileRequests().contains(tilePath(7, 62, 41)));
        for (const StandInRequest& r : server->requests()) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.header("User-Agent"), QByteArray("TarnwickSlippyMap (app.tarnwick.desktop)"));
        }
        // The view and the pan buffer of one tile around it, nothing else.
        QTRY_COMPARE(map->tileLayer()->fetcher().pending().size(), 0);
        for (const QString& p : tileRequests()) {
            const auto t = testing::parseTilePath(p);
            QVERIFY(t && t->z == 7 && std::abs(t->x - 62) <= 2 && std::abs(t->y - 41) <= 2);
        }
    }

    // Only what the view needs: the visible tiles and the one-tile pan buffer, widened by what the
    // rotation turns into view. A 700 × 200 view centred in tile 62/41 of level 7 covers columns
    // 61..63 and row 41 unturned.
    void requestsFollowTheTurnedView_data() {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QRect>("tiles"); // columns × rows asked for, buffer included
        QTest::newRow("unturned") << 0.0 << QRect(QPoint(60, 40), QPoint(64, 42));
        QTest::newRow("turned 45°") << 45.0 << QRect(QPoint(60, 39), QPoint(64, 43));
        QTest::newRow("turned 90°") << 90.0 << QRect(QPoint(61, 39), QPoint(63, 43));
        QTest::newRow("turned -90°") << -90.0 << QRect(QPoint(61, 39), QPoint(63, 43));
    }
    void requestsFollowTheTurnedView() {
        QFETCH(double, rotation);
        QFETCH(QRect, tiles);
        const map::LatLng centre = map::unproject(QPointF(62 * 256 + 128, 41 * 256 + 128), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {700, 200}, rotation);
        map->setTilesEnabled(true);
        QTRY_VERIFY(!tileRequests().isEmpty());
        QTRY_COMPARE(map->tileLayer()->fetcher().pending().size(), 0);
        QSet<QPoint> asked;
        for (const QString& p : tileRequests()) {
            const auto t = testing::parseTilePath(p);
            QVERIFY(t && t->z == 7);
            asked.insert(QPoint(t->x, t->y));
        }
        QSet<QPoint> expected;
        for (int x = tiles.left(); x <= tiles.right(); ++x)
            for (int y = tiles.top(); y <= tiles.bottom(); ++y) expected.insert(QPoint(x, y));
        QCOMPARE(asked, expected);
    }

    void userAgentAlreadyHeldIsKept() {
        auto fetcher = std::make_unique<map::TileFetcher>();
        fetcher->setHeader("user-agent", "AnglerTest/2");
        auto map = makeMap(53.3, -4.0, 7);
        map->setTileLayer(MapConfig::tileLayerOrNull(true, std::move(fetcher)));
        QTRY_VERIFY(!tileRequests().isEmpty());
        for (const StandInRequest& r : server->requests()) QCOMPARE(r.header("User-Agent"), QByteArray("AnglerTest/2"));
    }

    void noRequestWithTilesOff() {
        auto map = makeMap(53.3, -4.0, 7);
        map->setTilesEnabled(false);
        map->controller()->move({53.0, -7.0}, 9);
        QVERIFY(!map->tileLayer());
        barrier();
        QVERIFY(tileRequests().isEmpty());
        // Switched on again: a fresh layer, asked at once.
        map->setTilesEnabled(true);
        QTRY_VERIFY(!tileRequests().isEmpty());
    }

    void neverAboveLevel19() {
        auto map = makeMap(53.0, -7.0, 19.7);
        map->setTilesEnabled(true);
        QTRY_VERIFY(tileRequests().contains(tilePath(19, 251949, 170787)));
        map->controller()->move({53.0, -7.0}, 20.6);
        QTRY_COMPARE(map->tileLayer()->fetcher().pending().size(), 0);
        for (const QString& p : tileRequests()) QVERIFY2(p.startsWith(QLatin1String("/api/tiles/19/")), qPrintable(p));
    }

    void unavailableIsRepeatedThreeTimesThenFails() {
        const QString path = tilePath(7, 62, 41);
        for (int i = 0; i < 4; ++i) server->enqueue("GET", path, StandInReply::json(503, R"({"error":"busy"})"));
        const QString missing = tilePath(7, 63, 41);
        server->enqueue("GET", missing, StandInReply::json(404, R"({"error":"none"})"));
        // The other tiles answer at once, so the server is never busy when a repetition arrives.
        for (int x = 58; x <= 66; ++x)
            for (int y = 37; y <= 45; ++y)
                if (tilePath(7, x, y) != path) server->script("GET", tilePath(7, x, y), StandInReply::json(404, "{}"));
        QList<qint64> arrivals;
        QElapsedTimer clock;
        clock.start();
        connect(server.get(), &StandInServer::requestReceived, this, [&](const StandInRequest& r) {
            if (r.path == path) arrivals << clock.elapsed();
        });

        auto map = makeMap(53.3, -4.0, 7);
        map->setTilesEnabled(true);
        auto* item = map->findChild<MapTileLayerItem*>();
        QVERIFY(item);
        QTRY_VERIFY_WITH_TIMEOUT(item->isFailed({7, 62, 41}), 6000);
        QCOMPARE(arrivals.size(), 4);
        const qint64 waits[3] = {500, 750, 1125};
        // Never sooner than the pause; later only by the time the other tiles keep the line busy.
        for (int i = 0; i < 3; ++i) {
            const qint64 gap = arrivals[i + 1] - arrivals[i];
            QVERIFY2(gap >= waits[i] - 20 && gap < waits[i] + 1000, qPrintable(QString::number(gap)));
        }
        // A 404 is not repeated; failed tiles are not asked again when the view comes back.
        QVERIFY(item->isFailed({7, 63, 41}));
        map->controller()->move({10.0, 10.0}, 7);
        map->controller()->move({53.3, -4.0}, 7);
        barrier();
        QCOMPARE(tileRequests().count(path), 4);
        QCOMPARE(tileRequests().count(missing), 1);
    }

    void tilesThatLeaveTheViewAreCancelled() {
        // Nothing at level 7 ever answers; once the view is elsewhere none of them is pending.
        auto map = makeMap(53.3, -4.0, 7);
        std::unique_ptr<TileLayer> layer = MapConfig::tileLayerOrNull(true);
        map::TileFetcher& fetcher = layer->fetcher();
        // Scripted replies come before the tile route.
        for (int x = 60; x <= 64; ++x)
            for (int y = 39; y <= 43; ++y) server->script("GET", tilePath(7, x, y), StandInReply::never());
        map->setTileLayer(std::move(layer));
        QTRY_VERIFY(!fetcher.pending().isEmpty());
        map->controller()->move({-33.9, 151.2}, 12);
        for (const map::TileId& t : fetcher.pending()) QCOMPARE(t.z, 12);
    }

    // Replies no tile server should send: each tile fails and nothing of it is held; a reply that
    // declares a huge body is dropped at its headers.
    void hostileTileRepliesFail_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("300 MB with its length") << "300 MB";
        QTest::newRow("PNG of 5000 × 5000") << "5000";
        QTest::newRow("PNG of 512 × 512") << "512";
        QTest::newRow("not an image") << "text";
        QTest::newRow("endless, chunked") << "endless";
        QTest::newRow("endless, chunked, after a redirect") << "endless redirected";
    }
    void hostileTileRepliesFail() {
        QFETCH(QString, kind);
        using testing::StreamingServer;
        std::unique_ptr<StreamingServer> stream;
        if (kind == QLatin1String("300 MB")) {
            stream = std::make_unique<StreamingServer>(
                StreamingServer::Reply{StreamingServer::Framing::ContentLength, 300'000'000, "image/png", testing::drawStandInTile({7, 62, 41})});
        } else if (kind.startsWith(QLatin1String("endless"))) {
            stream = std::make_unique<StreamingServer>(
                StreamingServer::Reply{StreamingServer::Framing::Chunked, -1, "image/png", testing::drawStandInTile({7, 62, 41})});
        } else {
            QByteArray body = "<html>busy</html>";
            if (kind != QLatin1String("text")) body = solidPng(kind.toInt());
            server->script("GET", tilePath(7, 62, 41), StandInReply::text(200, body, "image/png"));
        }
        if (stream) QVERIFY(stream->listen());

        TileLayerOptions options;
        const QString redirect = kind.endsWith(QLatin1String("redirected")) ? "/redirect" : "";
        options.urlTemplate = stream ? stream->origin() + redirect + "/api/tiles/{z}/{x}/{y}.png" : MapConfig::tileUrlTemplate();
        options.panBuffer = 0; // the one tile under the view
        const map::LatLng centre = map::unproject(QPointF(62 * 256 + 128, 41 * 256 + 128), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {64, 64});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::make_unique<map::TileFetcher>()));
        auto* item = map->findChild<MapTileLayerItem*>();
        QTRY_VERIFY_WITH_TIMEOUT(item->isFailed({7, 62, 41}), 10000);
        QCOMPARE(item->decodedCount(), 0);
        QCOMPARE(item->layer()->fetcher().pending().size(), 0);
        if (stream) {
            QCOMPARE(stream->requests(), 1);
            QTRY_COMPARE(stream->hangUps(), 1);
            QVERIFY2(stream->bodyBytesSent() < map::TileFetcher::kMaxTileBytes + 24 * 1024 * 1024,
                     qPrintable(QString::number(stream->bodyBytesSent())));
        }
    }

    void redirectedTilesLoad() {
        using testing::StreamingServer;
        const QByteArray tile = testing::drawStandInTile({7, 62, 41});
        StreamingServer stream({StreamingServer::Framing::ContentLength, tile.size(), "image/png", tile});
        QVERIFY(stream.listen());
        TileLayerOptions options;
        options.urlTemplate = stream.origin() + "/redirect/api/tiles/{z}/{x}/{y}.png";
        options.panBuffer = 0;
        const map::LatLng centre = map::unproject(QPointF(62 * 256 + 128, 41 * 256 + 128), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {64, 64});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::make_unique<map::TileFetcher>()));
        auto* item = map->findChild<MapTileLayerItem*>();
        QTRY_COMPARE(item->decodedCount(), 1);
        QCOMPARE(stream.requests(), 1);
    }

    // The tiles of a 1280 × 800 view with its pan buffer share at most six kept connections, as
    // a browser keeps to one host; the new column of a pan opens none.
    void aViewOfTilesKeepsToSixConnections() {
        testing::LoopbackProxy relay(testing::LoopbackProxy::Mode::Relay, server->port());
        QVERIFY(relay.listen());
        TileLayerOptions options;
        options.urlTemplate = relay.origin() + "/api/tiles/{z}/{x}/{y}.png";
        const map::LatLng centre = map::unproject(QPointF(62 * 256 + 100, 41 * 256 + 100), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {1280, 800});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::make_unique<map::TileFetcher>()));
        auto* item = map->findChild<MapTileLayerItem*>();
        QTRY_VERIFY_WITH_TIMEOUT(item->decodedCount() >= 40 && item->layer()->fetcher().pending().isEmpty(), 15000);
        const int viewTiles = int(tileRequests().size());
        QVERIFY2(relay.connections() <= 6, qPrintable(QString::number(relay.connections())));
        const int opened = relay.connections();
        // One tile column further east.
        map->controller()->move(map::unproject(QPointF(63 * 256 + 100, 41 * 256 + 100), 7), 7);
        QTRY_VERIFY_WITH_TIMEOUT(tileRequests().size() > viewTiles && item->layer()->fetcher().pending().isEmpty(), 15000);
        QCOMPARE(relay.connections(), opened);
    }

    // Over TLS, from a front that offers HTTP/2 too (nghttpx), the tiles of the view keep to six
    // kept connections as well.
    void tlsTilesKeepToSixConnections() {
        testing::Http2Proxy front(server->port());
        QVERIFY2(front.start(), qPrintable(front.error()));
        testing::LoopbackProxy relay(testing::LoopbackProxy::Mode::Relay, front.port());
        QVERIFY(relay.listen());
        TileLayerOptions options;
        options.urlTemplate = QStringLiteral("https://127.0.0.1:%1/api/tiles/{z}/{x}/{y}.png").arg(relay.port());
        const map::LatLng centre = map::unproject(QPointF(62 * 256 + 128, 41 * 256 + 128), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {700, 500});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::make_unique<map::TileFetcher>()));
        auto* item = map->findChild<MapTileLayerItem*>();
        QTRY_VERIFY_WITH_TIMEOUT(item->decodedCount() >= 20 && item->layer()->fetcher().pending().isEmpty(), 15000);
        QVERIFY2(relay.connections() <= 6, qPrintable(QString::number(relay.connections())));
    }

    // Tiles follow a redirect anywhere (another port, http to https) but never from https to http.
    void tileRedirectsNeverLeaveHttps_data() {
        QTest::addColumn<bool>("fromHttps");
        QTest::addColumn<bool>("loads");
        QTest::newRow("http to https") << false << true;
        QTest::newRow("https to http") << true << false;
    }
    void tileRedirectsNeverLeaveHttps() {
        QFETCH(bool, fromHttps);
        QFETCH(bool, loads);
        const QString path = tilePath(7, 62, 41);
        QHttpServer secure;
        secure.sslSetup(testing::serverTls(QStringLiteral("good.pem")));
        int secureHits = 0;
        const quint16 plainPort = server->port();
        secure.route(path, [&secureHits, fromHttps, plainPort, path] {
            ++secureHits;
            if (!fromHttps) return QHttpServerResponse("image/png", testing::drawStandInTile({7, 62, 41}));
            QHttpServerResponse moved(QByteArray(), QHttpServerResponder::StatusCode::Found);
            moved.addHeader("Location", QStringLiteral("http://127.0.0.1:%1%2").arg(plainPort).arg(path).toLatin1());
            return moved;
        });
        const quint16 securePort = secure.listen(QHostAddress::LocalHost, 0);
        QVERIFY(securePort != 0);
        if (!fromHttps)
            server->script("GET", path, StandInReply::text(302, {}).withHeader(
                                            "Location", QStringLiteral("https://127.0.0.1:%1%2").arg(securePort).arg(path).toLatin1()));
        TileLayerOptions options;
        options.urlTemplate = fromHttps ? QStringLiteral("https://127.0.0.1:%1/api/tiles/{z}/{x}/{y}.png").arg(securePort)
                                        : server->origin().toString() + "/api/tiles/{z}/{x}/{y}.png";
        options.panBuffer = 0;
        const map::LatLng centre = map::unproject(QPointF(62 * 256 + 128, 41 * 256 + 128), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {64, 64});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::make_unique<map::TileFetcher>()));
        auto* item = map->findChild<MapTileLayerItem*>();
        if (loads) {
            QTRY_COMPARE_WITH_TIMEOUT(item->decodedCount(), 1, 10000);
            QCOMPARE(secureHits, 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(item->isFailed({7, 62, 41}), 10000);
            QCOMPARE(secureHits, 1);
            barrier();
            QVERIFY(tileRequests().isEmpty()); // the plain server never heard of it
        }
    }

    void tilesThatNeverAnswerFreeTheirConnections() {
        // The twelve tiles nearest the middle never answer; they go first and would hold every
        // connection to the host. Each gives up at its time limit, so the four outer ones arrive.
        const QList<QPoint> silent{{62, 41}, {63, 41}, {62, 42}, {63, 42}, {61, 41}, {61, 42},
                                   {64, 41}, {64, 42}, {62, 40}, {63, 40}, {62, 43}, {63, 43}};
        for (const QPoint& t : silent) server->script("GET", tilePath(7, t.x(), t.y()), StandInReply::never());
        auto fetcher = std::make_unique<map::TileFetcher>();
        fetcher->setRequestTimeout(std::chrono::milliseconds(300));
        TileLayerOptions options;
        options.urlTemplate = MapConfig::tileUrlTemplate();
        // The view covers columns 62..63 and rows 41..42; the pan buffer adds a ring around them.
        const map::LatLng centre = map::unproject(QPointF(63 * 256, 42 * 256), 7);
        auto map = makeMap(centre.latitude, centre.longitude, 7, {200, 200});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::move(fetcher)));
        auto* item = map->findChild<MapTileLayerItem*>();
        QTRY_COMPARE_WITH_TIMEOUT(item->decodedCount(), 4, 5000);
        for (const QPoint& t : silent) QVERIFY(item->isFailed({7, t.x(), t.y()}));
        QCOMPARE(item->layer()->fetcher().pending().size(), 0);
    }

    void decodedTilesAreBounded_data() {
        QTest::addColumn<int>("maxTiles");
        QTest::addColumn<qint64>("maxBytes");
        const qint64 tileBytes = 256 * 256 * 4;
        QTest::newRow("by count") << 6 << (qint64(1) << 30);
        QTest::newRow("by bytes") << 1000 << 6 * tileBytes;
    }
    void decodedTilesAreBounded() {
        QFETCH(int, maxTiles);
        QFETCH(qint64, maxBytes);
        TileLayerOptions options;
        options.urlTemplate = MapConfig::tileUrlTemplate();
        options.maxDecodedTiles = maxTiles;
        options.maxDecodedBytes = maxBytes;
        auto map = makeMap(53.3, -4.0, 9, {64, 64});
        map->setTileLayer(std::make_unique<TileLayer>(options, std::make_unique<map::TileFetcher>()));
        auto* item = map->findChild<MapTileLayerItem*>();
        for (int step = 0; step < 4; ++step) {
            map->controller()->move({53.3, -4.0 + step * 3.0}, 9);
            QTRY_COMPARE(item->layer()->fetcher().pending().size(), 0);
            QVERIFY(item->decodedCount() <= 6);
            QVERIFY(item->decodedBytes() <= 6 * 256 * 256 * 4);
        }
        QVERIFY(tileRequests().size() > 12);
    }
};

QTEST_MAIN(TestTileLayer)
#include "test_tile_layer.moc"
