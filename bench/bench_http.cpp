// The web service's traffic as the app makes it, through a loopback relay that delays each
// direction by D ms and holds a new connection's first bytes for one more round trip (2D: the
// handshake a real network charges), for D = 0, 20 and 50 ms: the tiles of one 1280x800 view with
// its pan buffer (48) through TileFetcher, a pan's new column (6 tiles, on the same fetcher), the
// weather of 30 days through WeatherService (five at a time, as the sync asks for it) and a sign-in
// after another one through AuthService. Each scenario talks to a relay of its own, so the
// connections the relay accepted are the ones the scenario opened.
// Goals: at most 6 connections for the view, at most 5 for the weather, none new for the second
// sign-in; each time within 1.2x of what kept-alive connections allow: the scenario's round trips
// x 2D plus its own time at D = 0 (48 tiles on six connections: one round trip to open them, then
// eight requests each, 9 round trips; the pan 1; the weather 2 + 5 = 7; the sign-in 1). With
// --https the relay passes TLS on to nghttpx (Debian nghttp2-proxy) in front of the stand-in, as a
// real service is fronted, and a new connection costs one round trip more (the TLS handshake).
// The stand-in and the relay each run on a thread of their own, so neither the delays nor the
// stand-in's work wait on the client's event loop; the tiles are drawn before the clock starts.
//
// Then compressed bombs: replies of a few hundred KB (gzip, deflate), a few KB (br, never asked
// for; gzip applied twice, as two content codings or as a content and a transfer coding) that
// unpack to 512 MiB of zeros, and one gzip member followed by empty members without end (which
// unpack to nothing), from a loopback server on a thread of its own at full speed, one at
// a time and six at once (as a view's tiles or the venue lists come), against the default cap,
// 1 MiB and the venue-list cap (16 MiB). Each row: how much the process's peak
// memory grew (VmHWM, reset before the row), the longest turn of the event loop (wall time, and
// the thread's own CPU time), and how the requests ended. Goals: growth within the cap per reply
// plus a few MiB, no turn over 16 ms, every bomb refused with the cap's text (or, br, as an
// encoding not asked for).
//
//     bench_http [--rounds N] [--bombs-only] [--https]
//     (median of N rounds, 5 by default, after one unrecorded round; --https needs
//     TARNWICK_SOURCE_DIR=<checkout> for the test certificates)

#include "core/async/async.h"
#include "core/http/service_config.h"
#include "core/time/date_time.h"
#include "map/map_config.h"
#include "map/mercator.h"
#include "map/tile_fetcher.h"
#include "services/auth_service.h"
#include "services/weather_service.h"

#include "support/compressed_zeros.h"
#include "support/fake_platform.h"
#include "support/http2_server.h"
#include "support/log_capture.h"
#include "support/memory_peak.h"
#include "support/run_task.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/tile_routes.h"
#include "support/standin/weather_routes.h"
#include "support/streaming_server.h"
#include "support/test_tls.h"

#include "core/http/http_client.h"
#include "exceptions/exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <time.h>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDelays[] = {0, 20, 50};
constexpr double kTimeGoalFactor = 1.2;

// Runs `work` on the thread that owns `context` and waits for it.
void runOn(QObject* context, const std::function<void()>& work) {
    QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// The relay. One link per accepted connection: the client's socket, a socket to the stand-in, and
// a pipe each way that hands every piece read on one side to the other side D ms after it arrived,
// in order. The first bytes the client sends wait 2D more, as its handshake would. A close travels
// the same way, behind the bytes sent before it.

class Pipe {
public:
    Pipe(QTcpSocket* from, QTcpSocket* to, Clock::duration oneWay, Clock::duration firstBytesHold)
        : m_from(from), m_to(to), m_oneWay(oneWay), m_hold(firstBytesHold) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { deliver(); });
    }

    // Everything the source has, stamped with the moment it may be handed on.
    void take() {
        const QByteArray bytes = m_from->readAll();
        if (bytes.isEmpty()) return;
        Clock::time_point due = Clock::now() + m_oneWay;
        if (m_first) {
            due += m_hold;
            m_first = false;
        }
        push({std::max(due, m_lastDue), bytes, false});
    }
    void sourceClosed() {
        take();
        if (m_closeQueued) return;
        m_closeQueued = true;
        push({std::max(Clock::now() + m_oneWay, m_lastDue), {}, true});
    }
    // Hands on what is due; the rest waits for the timer. Nothing goes to a sink still connecting.
    void deliver() {
        if (m_to->state() != QAbstractSocket::ConnectedState && m_to->state() != QAbstractSocket::ClosingState) {
            if (m_to->state() == QAbstractSocket::UnconnectedState && m_sinkWasConnected) m_queue.clear();
            return;
        }
        m_sinkWasConnected = true;
        const Clock::time_point now = Clock::now();
        while (!m_queue.empty() && m_queue.front().due <= now) {
            Piece piece = std::move(m_queue.front());
            m_queue.pop_front();
            if (piece.close) {
                m_to->disconnectFromHost(); // after what was written before it
                m_queue.clear();
                return;
            }
            m_to->write(piece.bytes);
        }
        arm();
    }
private:
    struct Piece {
        Clock::time_point due;
        QByteArray bytes;
        bool close = false;
    };
    void push(Piece piece) {
        m_lastDue = piece.due;
        m_queue.push_back(std::move(piece));
        if (!m_timer.isActive()) arm();
    }
    // Never early: the wait is rounded up to the timer's whole milliseconds.
    void arm() {
        if (m_queue.empty()) return;
        const auto wait = m_queue.front().due - Clock::now();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, Clock::duration::zero()));
        m_timer.start(ms);
    }

    QTcpSocket* m_from;
    QTcpSocket* m_to;
    Clock::duration m_oneWay;
    Clock::duration m_hold;
    std::deque<Piece> m_queue;
    Clock::time_point m_lastDue{};
    QTimer m_timer;
    bool m_first = true;
    bool m_closeQueued = false;
    bool m_sinkWasConnected = false;
};

class Link : public QObject {
public:
    Link(QTcpSocket* client, quint16 upstreamPort, Clock::duration oneWay, QObject* parent)
        : QObject(parent), m_client(client), m_upstream(new QTcpSocket(this)),
          m_up(client, m_upstream, oneWay, 2 * oneWay), m_down(m_upstream, client, oneWay, Clock::duration::zero()) {
        m_client->setParent(this);
        // Small pieces must not wait for acknowledgements on either side of the relay.
        m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_client, &QTcpSocket::readyRead, this, [this] { m_up.take(); });
        connect(m_client, &QTcpSocket::disconnected, this, [this] { m_up.sourceClosed(); });
        connect(m_upstream, &QTcpSocket::connected, this, [this] {
            m_upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_up.deliver();
        });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { m_down.take(); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { m_down.sourceClosed(); });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError) m_client->abort();
        });
        m_upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
        m_up.take(); // bytes that came with the connection
    }

private:
    QTcpSocket* m_client;
    QTcpSocket* m_upstream;
    Pipe m_up;
    Pipe m_down;
};

class Relay : public QObject {
public:
    Relay(quint16 upstreamPort, int oneWayMs) : m_upstreamPort(upstreamPort), m_oneWay(std::chrono::milliseconds(oneWayMs)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                m_accepted.fetch_add(1);
                new Link(client, m_upstreamPort, m_oneWay, this);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return m_accepted.load(); }

private:
    QTcpServer m_server;
    quint16 m_upstreamPort;
    Clock::duration m_oneWay;
    std::atomic<int> m_accepted{0};
};

// A thread with an event loop of its own and a context object on it.
class Worker {
public:
    Worker() {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~Worker() {
        m_thread.quit();
        m_thread.wait();
    }
    QObject* context() { return &m_context; }

private:
    QThread m_thread;
    QObject m_context;
};

// The relays live on one worker; each is made and ended there.
class RelayHandle {
public:
    RelayHandle(Worker& worker, quint16 upstreamPort, int oneWayMs, bool https) : m_worker(worker), m_https(https) {
        runOn(m_worker.context(), [&] {
            m_relay = new Relay(upstreamPort, oneWayMs);
            m_port = m_relay->port();
        });
    }
    ~RelayHandle() {
        Relay* relay = m_relay;
        runOn(m_worker.context(), [relay] { delete relay; });
    }
    QUrl origin() const { return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(m_https ? "https" : "http")).arg(m_port)); }
    int accepted() const { return m_relay->accepted(); }

private:
    Worker& m_worker;
    bool m_https;
    Relay* m_relay = nullptr;
    quint16 m_port = 0;
};

// ---------------------------------------------------------------------------------------------
// The scenarios, on the main thread as the app runs them.

struct Figure {
    double ms = 0;
    int connections = 0;
    int failures = 0;
};

// The tiles of a 1280x800 view over the midlands of Ireland at zoom 12 with a pan buffer of one
// tile on every side, as the tile layer asks for them, and the column a pan of one tile east adds.
struct ViewTiles {
    QList<map::TileId> view;
    QList<map::TileId> panColumn;
};

ViewTiles viewTiles() {
    constexpr int z = 12;
    const QSizeF size(1280, 800);
    // A centre off the tile grid (as a view mostly is), with its top rows inside four tiles.
    const QPointF c = map::project({53.40, -7.90}, z);
    const double ts = map::kTileSize;
    const int x0 = int(std::floor((c.x() - size.width() / 2) / ts)) - 1, x1 = int(std::floor((c.x() + size.width() / 2) / ts)) + 1;
    const int y0 = int(std::floor((c.y() - size.height() / 2) / ts)) - 1, y1 = int(std::floor((c.y() + size.height() / 2) / ts)) + 1;
    ViewTiles out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.view.append({z, x, y});
    for (int y = y0; y <= y1; ++y) out.panColumn.append({z, x1 + 1, y});
    return out;
}

// Fetches the tiles through the fetcher and waits until each has loaded or failed.
Figure fetchTiles(map::TileFetcher& fetcher, const QList<map::TileId>& tiles, const RelayHandle& relay) {
    QEventLoop loop;
    Figure figure;
    int left = int(tiles.size());
    const auto done = [&] {
        if (--left == 0) loop.quit();
    };
    const auto onLoaded = [&](map::TileId, const QImage&) { done(); };
    const auto onFailed = [&](map::TileId) {
        ++figure.failures;
        done();
    };
    const QMetaObject::Connection loaded = QObject::connect(&fetcher, &map::TileFetcher::loaded, &loop, onLoaded);
    const QMetaObject::Connection failed = QObject::connect(&fetcher, &map::TileFetcher::failed, &loop, onFailed);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [] { qFatal("bench_http: the tiles did not arrive"); });
    guard.start(120s);
    const QString urlTemplate = MapConfig::tileUrlTemplate();
    const int before = relay.accepted();
    QElapsedTimer timer;
    timer.start();
    for (const map::TileId& tile : tiles) fetcher.fetch(tile, QUrl(map::tileUrl(urlTemplate, tile)));
    if (left > 0) loop.exec();
    figure.ms = double(timer.nsecsElapsed()) / 1e6;
    figure.connections = relay.accepted() - before;
    QObject::disconnect(loaded);
    QObject::disconnect(failed);
    return figure;
}

constexpr int kWeatherDays = 30;
constexpr int kWeatherChunk = 5;

// The weather of 30 days of June, in chunks of five side by side, as the sync fetches it.
QCoro::Task<int> fetchMonthOfWeather() {
    int missing = 0;
    for (int start = 0; start < kWeatherDays; start += kWeatherChunk) {
        std::vector<QCoro::Task<std::optional<WeatherData>>> chunk;
        for (int day = start; day < std::min(start + kWeatherChunk, kWeatherDays); ++day)
            chunk.push_back(WeatherService::fetchHistoricalWeather(DateTime::local(2024, 6, day + 1, 7), 53.4, -7.9));
        QCoro::Task<QList<std::optional<WeatherData>>> all = whenAll(std::move(chunk));
        const QList<std::optional<WeatherData>> answers = co_await std::move(all);
        missing += int(std::count(answers.begin(), answers.end(), std::nullopt));
    }
    co_return missing;
}

template <typename F>
Figure measure(const RelayHandle& relay, F&& work) {
    const int before = relay.accepted();
    QElapsedTimer timer;
    timer.start();
    Figure figure;
    figure.failures = work();
    figure.ms = double(timer.nsecsElapsed()) / 1e6;
    figure.connections = relay.accepted() - before;
    return figure;
}

struct Round {
    Figure view, pan, weather, firstSignIn, signIn;
};

Round runRound(Worker& relays, quint16 standInPort, int oneWayMs, const ViewTiles& tiles, bool https) {
    Round round;
    {
        RelayHandle relay(relays, standInPort, oneWayMs, https);
        ServiceConfig::setServiceOrigin(relay.origin());
        map::TileFetcher fetcher;
        fetcher.addHeaderIfAbsent("User-Agent", MapConfig::userAgent());
        round.view = fetchTiles(fetcher, tiles.view, relay);
        round.pan = fetchTiles(fetcher, tiles.panColumn, relay);
    }
    {
        RelayHandle relay(relays, standInPort, oneWayMs, https);
        ServiceConfig::setServiceOrigin(relay.origin());
        round.weather = measure(relay, [] { return runTask(fetchMonthOfWeather(), 120s); });
    }
    {
        RelayHandle relay(relays, standInPort, oneWayMs, https);
        ServiceConfig::setServiceOrigin(relay.origin());
        AuthService auth;
        const auto signIn = [&auth] {
            const AuthStatePtr state =
                runTask(auth.loginWithEmailPassword(QStringLiteral("angler@example.com"), QStringLiteral("tight lines")), 120s);
            return state && state->token ? 0 : 1;
        };
        round.firstSignIn = measure(relay, signIn);
        round.signIn = measure(relay, signIn);
    }
    return round;
}

// ---------------------------------------------------------------------------------------------
// Report.

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Scenario {
    const char* label;
    Figure Round::*figure;
    int roundTrips;     // on kept-alive connections, the opening one included
    int maxConnections; // the goal; -1: none set
    const char* connectionGoal;
    int handshakes;     // round trips more over TLS: those of the connections it opens
};

const Scenario kScenarios[] = {
    {"view 1280x800 + pan buffer, 48 tiles", &Round::view, 9, 6, "<= 6", 1},
    {"pan, its new column of 6 tiles", &Round::pan, 1, -1, "", 0},
    {"weather of 30 days, 5 at a time", &Round::weather, 7, 5, "<= 5", 1},
    {"sign-in after another sign-in", &Round::signIn, 1, 0, "none new", 0},
};

// ---------------------------------------------------------------------------------------------
// Compressed bombs.

constexpr qint64 kBombDecodedBytes = 512LL * 1024 * 1024;
constexpr int kBombTurnGoalMs = 16;

qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct BombRow {
    double growthMiB = 0;
    double longestMs = 0;
    double longestCpuMs = 0;
    QMap<QString, int> outcomes; // the error text (or "read, N bytes") and how often
};

BombRow runBomb(const QByteArray& bomb, const QByteArray& encoding, const QByteArray& transferCoding,
                testing::StreamingServer::Framing framing, qint64 cap, int together, const QByteArray& filler = {}) {
    // With a filler: the bomb, then the filler over and over without end (up to the server's ceiling).
    testing::StreamingServer::Reply reply{framing, filler.isEmpty() ? bomb.size() : -1, "application/json", bomb, encoding};
    reply.transferCoding = transferCoding;
    reply.filler = filler;
    testing::StreamingServer server(reply);
    if (!server.listen()) qFatal("bench_http: the bomb server cannot listen");
    BombRow row;
    // Every turn of the event loop, timed while the requests run.
    qint64 lastCpu = threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    qint64 lastWall = 0;
    qint64 longest = 0, longestCpu = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 nowCpu = threadCpuNs(), nowWall = wall.nsecsElapsed();
        longest = std::max(longest, nowWall - lastWall);
        longestCpu = std::max(longestCpu, nowCpu - lastCpu);
        lastWall = nowWall;
        lastCpu = nowCpu;
    });
    const testing::MemoryPeak peak;
    lastCpu = threadCpuNs();
    lastWall = wall.nsecsElapsed();
    turn.start();
    const auto one = [&](int) -> QCoro::Task<QString> {
        try {
            const HttpResponse response = co_await HttpClient::send("GET", server.url(QStringLiteral("/body")), {}, {}, 60s, cap);
            co_return QStringLiteral("read, %1 bytes").arg(response.body.size());
        } catch (const TarnwickError& e) {
            co_return e.text();
        }
    };
    std::vector<QCoro::Task<QString>> requests;
    for (int i = 0; i < together; ++i) requests.push_back(one(i));
    const QList<QString> outcomes = runTask(whenAll(std::move(requests)), 120s);
    turn.stop();
    row.growthMiB = double(peak.growth()) / (1024 * 1024);
    row.longestMs = double(longest) / 1e6;
    row.longestCpuMs = double(longestCpu) / 1e6;
    for (const QString& outcome : outcomes) row.outcomes[outcome] += 1;
    return row;
}

// Prints the rows; false when one missed a goal.
bool reportBombs() {
    using Framing = testing::StreamingServer::Framing;
    struct Encoding {
        QByteArray name; // Content-Encoding
        Framing framing;
        const char* label;
        QByteArray transferCoding = {}; // before "chunked"
        bool emptyMembers = false;      // a member of {"ok":true}, then empty gzip members without end
    };
    const Encoding encodings[] = {
        {"gzip", Framing::ContentLength, "gzip"},
        {"gzip", Framing::Chunked, "gzip, chunked"},
        {"deflate", Framing::ContentLength, "deflate"},
        {"gzip, gzip", Framing::ContentLength, "gzip, gzip"},
        {"gzip", Framing::Chunked, "gzip; TE gzip, chunked", "gzip"},
        {"br", Framing::ContentLength, "br (not asked for)"},
        {"gzip", Framing::Chunked, "gzip, endless empty members", {}, true},
    };
    const qint64 caps[] = {HttpClient::kDefaultMaxBodyBytes, 1024 * 1024, HttpClient::kVenueListMaxBodyBytes};
    std::printf("\nCompressed bombs: 512 MiB of zeros each (or, empty members, up to 512 MiB of them on the wire), from a\n"
                "loopback server at full speed\n");
    std::printf("  %-27s %-9s %-4s %12s %22s  %s\n", "encoding", "cap", "at once", "growth", "longest turn (CPU)", "outcome");
    bool met = true;
    std::map<QByteArray, QByteArray> bombs;
    for (const Encoding& e : encodings) {
        const QByteArray applied = e.transferCoding.isEmpty() ? e.name : e.name + ", " + e.transferCoding;
        const QByteArray emptyMember = testing::compressedOnce("gzip", QByteArray());
        if (e.emptyMembers) {
            bombs["empty members"] = testing::compressedOnce("gzip", R"({"ok":true})");
        } else if (!bombs.count(applied)) {
            bombs[applied] = testing::compressedZeros(applied, kBombDecodedBytes);
        }
        const QByteArray& bomb = bombs[e.emptyMembers ? QByteArray("empty members") : applied];
        for (const qint64 cap : caps) {
            for (const int together : {1, 6}) {
                const BombRow row = runBomb(bomb, e.name, e.transferCoding, e.framing, cap, together, e.emptyMembers ? emptyMember : QByteArray());
                const double capMiB = double(cap) / (1024 * 1024);
                const bool growthMet = row.growthMiB <= together * capMiB + 8;
                const bool turnMet = row.longestMs <= kBombTurnGoalMs;
                const QString wanted = e.name == "br" ? QStringLiteral("which was not asked for") : QStringLiteral("The reply is larger than");
                bool refused = true;
                QStringList outcomes;
                for (auto it = row.outcomes.cbegin(); it != row.outcomes.cend(); ++it) {
                    refused = refused && it.key().contains(wanted);
                    outcomes.append(it.value() > 1 ? QStringLiteral("%1 x %2").arg(it.value()).arg(it.key()) : it.key());
                }
                met = met && growthMet && turnMet && refused;
                const QString capText = cap >= 1024 * 1024 ? QStringLiteral("%1 MiB").arg(cap / (1024 * 1024))
                                                           : QStringLiteral("%1 KiB").arg(cap / 1024);
                const QString wire = e.emptyMembers ? QStringLiteral("endless") : QStringLiteral("%1 B").arg(bomb.size());
                std::printf("  %-27s %-9s %4d %+9.1f MiB%s %9.1f ms (%5.1f)%s  %s%s (%s on the wire)\n", e.label,
                            qPrintable(capText), together, row.growthMiB, growthMet ? " " : "!", row.longestMs,
                            row.longestCpuMs, turnMet ? " " : "!", qPrintable(outcomes.join(QStringLiteral("; "))),
                            refused ? "" : " MISSED", qPrintable(wire));
            }
        }
    }
    std::printf("  goals: growth <= cap x replies + 8 MiB, no turn over %d ms, every bomb refused (\"!\": missed)\n",
                kBombTurnGoalMs);
    return met;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 5;
    bool bombsOnly = false;
    bool https = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--bombs-only")) {
            bombsOnly = true;
        } else if (args[i] == QLatin1String("--https")) {
            https = true;
        } else {
            std::fprintf(stderr, "usage: bench_http [--rounds N] [--bombs-only] [--https]\n");
            return 2;
        }
    }
    if (bombsOnly) return reportBombs() ? 0 : 1;

    FakePlatform platform; // the session store of the sign-ins
    LogCapture log;        // the clients' log lines stay out of the figures
    const ViewTiles tiles = viewTiles();
    if (tiles.view.size() != 48 || tiles.panColumn.size() != 6) {
        std::fprintf(stderr, "bench_http: the view asks for %lld tiles, not 48\n", static_cast<long long>(tiles.view.size()));
        return 1;
    }

    // The stand-in on a thread of its own; its tiles drawn before any clock runs.
    auto drawn = std::make_shared<QHash<QString, StandInReply>>();
    for (const QList<map::TileId>* list : {&tiles.view, &tiles.panColumn})
        for (const map::TileId& t : *list) {
            const QString path = QStringLiteral("/api/tiles/%1/%2/%3.png").arg(t.z).arg(t.x).arg(t.y);
            drawn->insert(path, *testing::tileRoute()(StandInRequest{"GET", path, {}, {}, {}}));
        }
    Worker serverThread;
    StandInServer* standIn = nullptr;
    runOn(serverThread.context(), [&] {
        standIn = new StandInServer;
        AccountRoutes::install(*standIn);
        standIn->addRouteHandler(testing::weatherRoute());
        const StandInHandler tileRoute = testing::tileRoute();
        standIn->addRouteHandler([drawn, tileRoute](const StandInRequest& request) -> std::optional<StandInReply> {
            if (const auto it = drawn->constFind(request.path); request.method == "GET" && it != drawn->constEnd()) return *it;
            return tileRoute(request);
        });
        standIn->listen();
    });
    if (!standIn->port()) {
        std::fprintf(stderr, "bench_http: the stand-in cannot listen\n");
        return 1;
    }
    quint16 upstreamPort = standIn->port();
    // Over https: TLS from the client to an HTTPS front (which offers HTTP/2 and HTTP/1.1), plain
    // http from there to the stand-in; the relay sits between the client and the front.
    std::optional<testing::Http2Proxy> front;
    if (https) {
        if (qEnvironmentVariableIsEmpty("TARNWICK_SOURCE_DIR")) {
            std::fprintf(stderr, "bench_http: --https needs TARNWICK_SOURCE_DIR=<checkout> (the test certificates)\n");
            return 2;
        }
        testing::trustTestCa();
        front.emplace(upstreamPort);
        if (!front->start()) {
            std::fprintf(stderr, "bench_http: %s\n", qPrintable(front->error()));
            return 1;
        }
        upstreamPort = front->port();
    }
    Worker relayThread;

    // One round unrecorded: the first requests of a process pay for what is set up once.
    runRound(relayThread, upstreamPort, 0, tiles, https);
    std::vector<std::vector<Round>> results(std::size(kDelays));
    for (int r = 0; r < rounds; ++r)
        for (size_t d = 0; d < std::size(kDelays); ++d)
            results[d].push_back(runRound(relayThread, upstreamPort, kDelays[d], tiles, https));

    if (https) {
        std::printf("Web service and tiles through a loopback relay, over https (nghttpx in front of the stand-in); median of %d rounds\n", rounds);
    } else {
        std::printf("Web service and tiles through a loopback relay, over http (--https for TLS); median of %d rounds\n", rounds);
    }
    std::printf("D: the relay's delay each way; a new connection's first bytes wait 2D more (its handshake)%s.\n",
                https ? ", and TLS adds a round trip of its own" : "");
    std::printf("Time goal: <= %.1f x (round trips on kept-alive connections x 2D + the time at D = 0).\n", kTimeGoalFactor);
    int failures = 0;
    std::vector<double> baseline(std::size(kScenarios));
    for (size_t d = 0; d < std::size(kDelays); ++d) {
        const int delay = kDelays[d];
        std::printf("D = %d ms\n", delay);
        for (size_t s = 0; s < std::size(kScenarios); ++s) {
            const Scenario& sc = kScenarios[s];
            std::vector<double> times;
            int lowest = INT_MAX, highest = 0;
            for (const Round& round : results[d]) {
                const Figure& f = round.*sc.figure;
                times.push_back(f.ms);
                lowest = std::min(lowest, f.connections);
                highest = std::max(highest, f.connections);
                failures += f.failures;
            }
            const double ms = median(times);
            if (delay == 0) baseline[s] = ms;
            const int roundTrips = sc.roundTrips + (https ? sc.handshakes : 0);
            const double goalMs = kTimeGoalFactor * (roundTrips * 2.0 * delay + baseline[s]);
            const QString connections =
                lowest == highest ? QString::number(highest) : QStringLiteral("%1-%2").arg(lowest).arg(highest);
            QString timeGoal = QStringLiteral("(baseline)");
            if (delay > 0)
                timeGoal = QStringLiteral("goal <= %1 ms, %2 round trips: %3")
                               .arg(goalMs, 0, 'f', 1)
                               .arg(roundTrips)
                               .arg(ms <= goalMs ? QStringLiteral("met") : QStringLiteral("MISSED"));
            QString connectionGoal;
            if (sc.maxConnections >= 0)
                connectionGoal = QStringLiteral(", goal %1: %2")
                                     .arg(QLatin1String(sc.connectionGoal),
                                          highest <= sc.maxConnections ? QStringLiteral("met") : QStringLiteral("MISSED"));
            std::printf("  %-38s %8.1f ms [%.1f-%.1f]  %s;  %s connections%s\n", sc.label, ms,
                        *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                        qPrintable(timeGoal), qPrintable(connections), qPrintable(connectionGoal));
        }
        std::vector<double> first;
        for (const Round& round : results[d]) {
            first.push_back(round.firstSignIn.ms);
            failures += round.firstSignIn.failures;
        }
        std::printf("  (the first sign-in, the other request: %.1f ms)\n", median(first));
    }

    runOn(serverThread.context(), [standIn] { delete standIn; });
    const bool bombsMet = reportBombs();
    if (failures > 0) {
        std::printf("FAILED: %d tiles, weather days or sign-ins did not arrive\n", failures);
        return 1;
    }
    return bombsMet ? 0 : 1;
}
