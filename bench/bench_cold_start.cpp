// Cold start of the signed-in window against a bare Qt Quick Controls window, each in a process
// of its own: from the process start to the "ColdStart" log line and to the first frame of the
// Home tab with its figures drawn, on a library of 10,000 catches in 3,000 trips (a fake
// credential store holds the session). Then the Catches tab's grid of 3,000 days is scrolled top
// to bottom, one step per frame, and the frame times are printed. Drawn offscreen with the
// software renderer in both processes.
//
//     bench_cold_start [--rounds N] prepares the library, runs both children N times (5), prints
//                                  the best figures (a shared machine's load only adds time)
//     bench_cold_start --fill DIR  only writes the library into DIR (to run a child by hand)
//     bench_cold_start --app DIR   one signed-in start on DIR (TARNWICK_BENCH_TRACE=1: every frame)

#include "app_entry.h"
#include "core/state/app_container.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/trips_dao.h"
#include "platform/platform.h"
#include "providers/sync_provider.h"
#include "support/fake_platform.h"
#include "support/temp_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tarnwick;

namespace {

// runApp also waits for this count on the Home tab as plain digits, "10000", so the library and
// the check must share the constant.
constexpr int kCatches = 10000;
constexpr int kTrips = 3000;

// The parent subtracts its own reading from one made in the child, so both must use this clock; a
// steady clock also ignores changes to the system time.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A line the parent reads: "<event> <steady-clock ns>".
void mark(const char* event) {
    std::printf("%s %lld\n", event, static_cast<long long>(nowNs()));
    // Stdout is a pipe when the parent runs the child, hence block-buffered; the flush hands the
    // line over at once instead of leaving it in the buffer.
    std::fflush(stdout);
}

const QStringList kVenues{"Lough Derg", "Lough Ree", "River Suck", "Grand Canal", "Lough Corrib", "Ballyquirke"};
const QStringList kSpecies{"Pike", "Perch", "Bream", "Roach", "Rudd", "Tench", "Trout"};

// Ids, dates and figures derive from the loop index alone, with no randomness, so the rounds and
// separate runs measure the same data.
void fillLibrary(const QString& root) {
    QDir().mkpath(root + QStringLiteral("/Tarnwick"));
    JournalDatabase journal(root + QStringLiteral("/Tarnwick/journal.db"));
    QList<FishingTripPtr> trips;
    QList<CatchPtr> catches;
    const DateTime first = DateTime::local(2016, 1, 1);
    for (int t = 0; t < kTrips; ++t) {
        auto trip = std::make_shared<FishingTrip>();
        trip->id = QStringLiteral("00000000-0000-4000-8000-%1").arg(t, 12, 10, QLatin1Char('0'));
        trip->date = first.addDays(t);
        trip->latitude = 53.0;
        trip->longitude = -8.0;
        // Every fourth trip stays without a venue name, so the grid also has unnamed days to draw.
        if (t % 4 != 0) trip->venueName = kVenues[t % kVenues.size()];
        trip->weatherCode = (t % 3) * 2;
        // Lows run from 6 to 10 and highs from 12 to 18, so a High is never below its Low.
        trip->temperatureLowCelsius = 6 + t % 5;
        trip->temperatureHighCelsius = 12 + t % 7;
        trips.append(trip);
    }
    for (int i = 0; i < kCatches; ++i) {
        // Spreads the catches evenly and in order: 10 catches cover 3 trips, so catches 0 to 3 go
        // to trip 0, 4 to 6 to trip 1, 7 to 9 to trip 2, and the last, 9999, to trip 2999.
        const int t = int(qint64(i) * kTrips / kCatches);
        auto c = std::make_shared<Catch>();
        c->id = QStringLiteral("10000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        c->title = QStringLiteral("IMG_%1").arg(i);
        c->species = kSpecies[i % kSpecies.size()];
        c->weightGrams = 200 + (i * 37) % 9000;
        c->lengthMm = 150 + (i * 13) % 900;
        c->method = QStringLiteral("Spinning");
        c->latitude = 53.0;
        c->longitude = -8.0;
        // The catch gets no trip id here; its date puts it on the trip's day, at 6:00, 6:30, 7:00
        // or 7:30 after a midnight start.
        c->date = trips[t]->date.addSeconds(6 * 3600 + (i % 4) * 1800);
        catches.append(c);
    }
    journal.tripsDao().upsertMany(trips);
    journal.catchesDao().upsertMany(catches);
}

// The first item of that name below the window's content.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    // Accepts null so callers can pass a content item unchecked. The search is depth-first over
    // the visual tree (childItems), which also holds items whose QObject parent lies elsewhere. A
    // name that is absent costs a walk of the whole tree.
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

// The developer log of the child: only the cold-start line matters.
class MarkingLog : public platform::DeveloperLog {
public:
    void log(const QString& message, const QString& name, int, const std::optional<QString>&,
             const std::optional<QString>&) override {
        if (name == QLatin1String("ColdStart")) {
            // The time is taken before the message is printed, so the printing does not count. The
            // message goes on a "log" line, which runChild keeps as text but never as a mark.
            mark("coldstart");
            std::printf("log %s\n", qPrintable(message));
        }
    }
};

int runBare(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 1000; height: 700; visible: true
            header: ToolBar { Label { text: "Bare window"; anchors.centerIn: parent } }
            Column { anchors.centerIn: parent; spacing: 8; Button { text: "One" } Button { text: "Two" } }
        })");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    // With app as the context object the handler runs in the GUI thread, even if the scene graph
    // emits frameSwapped from a render thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        mark("frame");
        QCoreApplication::quit();
    });
    return app.exec();
}

int runApp(int argc, char** argv, const QString& root) {
    QGuiApplication app(argc, argv);
    FakePlatform platform;
    // The library path, the session and the log must be in place before tarnwick_app_main: the
    // start reads them, and the "ColdStart" line would otherwise go to another log.
    platform.preferences->data().values[QStringLiteral("library_root_path")] = root;
    platform.secureStore->values[QStringLiteral("auth_jwt_token")] = QStringLiteral("header.payload.signature");
    platform.secureStore->values[QStringLiteral("auth_refresh_token")] = QStringLiteral("refresh");
    platform.secureStore->values[QStringLiteral("auth_display_name")] = QStringLiteral("Angler");
    platform::services().developerLog = std::make_shared<MarkingLog>();

    auto window = std::make_unique<QQuickWindow>();
    window->resize(1000, 700);
    window->show();
    if (tarnwick_app_main(window.get(), nullptr) != 0) return 1;

    // Home first: its figures drawn.
    bool homeDrawn = false;
    // Connected before the scrolling handler, so it runs first on a frame; homeDrawn then passes
    // control from one to the other.
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, &app, [&] {
        if (homeDrawn) return;
        if (qEnvironmentVariableIsSet("TARNWICK_BENCH_TRACE")) mark("frame-swapped");
        QQuickItem* catches = findItem(window->contentItem(), QStringLiteral("home_stat_catches_value"));
        // Waiting for the exact count keeps an empty or still loading Home tab from ending the
        // measurement early.
        if (catches && catches->isVisible() && catches->property("text").toString() == QString::number(kCatches)) {
            homeDrawn = true;
            mark("home");
            // A traced run ends at the Home tab, so it prints no scroll figures.
            if (qEnvironmentVariableIsSet("TARNWICK_BENCH_TRACE")) {
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
                return;
            }
            // The tab switch waits for the event loop, so it runs after the frame handlers have
            // returned and not in the middle of one.
            QTimer::singleShot(0, &app, [&] {
                appContainer()->notifier(navigationIndexProvider).set(1);
            });
        }
    });

    // Then the grid, one step per frame from top to bottom.
    std::vector<double> frameMs;
    QQuickItem* grid = nullptr;
    qint64 last = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, &app, [&] {
        if (!homeDrawn) return;
        if (!grid) {
            grid = findItem(window->contentItem(), QStringLiteral("trips_grid"));
            if (!grid || !grid->isVisible() || grid->property("count").toInt() < 1) {
                // Forgetting the item makes the next frame search again. The update() is needed
                // because an idle window draws no frames, and without a frame this handler would
                // not be called.
                grid = nullptr;
                window->update();
                return;
            }
            // The frame that first shows the grid only starts the clock; the first sample is the
            // time from here to the next frame.
            last = nowNs();
        } else {
            const qint64 t = nowNs();
            frameMs.push_back((t - last) / 1e6);
            last = t;
        }
        // Read anew on each frame, so the end point follows a content height that changes during
        // the scroll.
        const double bottom = grid->property("contentHeight").toDouble() - grid->height();
        const double y = grid->property("contentY").toDouble();
        // The step below is clamped to bottom, so the last one lands exactly there and the next
        // frame ends the run. A grid shorter than its view has a negative bottom and ends at once,
        // with no samples.
        if (y >= bottom) {
            std::sort(frameMs.begin(), frameMs.end());
            // Picks from the sorted times by a truncated index: with 200 frames, at(0.5) is index
            // 99 and at(0.99) is index 197.
            const auto at = [&](double q) { return frameMs.empty() ? 0.0 : frameMs[size_t(q * (frameMs.size() - 1))]; };
            // main splits this line at the spaces and expects exactly six words, so a figure added
            // here must be added there too.
            std::printf("scroll %zu %.2f %.2f %.2f %.2f\n", frameMs.size(), at(0.5), at(0.9), at(0.99),
                        frameMs.empty() ? 0.0 : frameMs.back());
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        // About a quarter of the view per frame: a brisk wheel scroll.
        grid->setProperty("contentY", std::min(bottom, y + grid->height() / 4));
    });
    // Shorter than the 180 seconds runChild waits, so a stuck start reports "timeout" itself
    // before the parent gives up.
    QTimer::singleShot(120000, &app, [] {
        std::printf("timeout\n");
        QCoreApplication::exit(2);
    });
    const int rc = app.exec();
    // Destroys the window while the locals its frame handlers hold by reference still exist; at
    // the end of the scope frameMs, grid and homeDrawn would go before it.
    window.reset();
    return rc;
}

struct ChildRun {
    qint64 startNs = 0;
    // One time per event name: a repeated event overwrites the earlier one.
    QMap<QString, qint64> marks;
    QStringList lines;
};

ChildRun runChild(const QStringList& args) {
    QProcess child;
    // Both children get the same platform, renderer and style, so their ratio compares like with
    // like. Starting from the system environment also passes TARNWICK_BENCH_TRACE on to the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Material"));
    child.setProcessEnvironment(env);
    // Warnings go straight to the parent's stderr and stay out of the stdout that is parsed below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildRun run;
    // Taken before start(), so creating the process and loading its libraries count as part of the
    // cold start.
    run.startNs = nowNs();
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(180000);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty()) continue;
        run.lines << text;
        const QStringList parts = text.split(QLatin1Char(' '));
        // Only these names with one number become marks; "log", "scroll" and "frame-swapped" lines
        // stay in lines alone.
        if (parts.size() == 2 && (parts[0] == "frame" || parts[0] == "coldstart" || parts[0] == "home"))
            run.marks[parts[0]] = parts[1].toLongLong();
    }
    return run;
}

double since(const ChildRun& run, const char* event) {
    // Nanoseconds to milliseconds: a start at 5,000,000,000 and a mark at 5,420,000,000 give
    // 420.0.
    return run.marks.contains(event) ? (run.marks[event] - run.startNs) / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv) {
    // The child modes are handled before the QCoreApplication below exists, because they create
    // their own application object and a process may have only one.
    if (argc > 1 && QByteArray(argv[1]) == "--bare") return runBare(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--fill") {
        QCoreApplication app(argc, argv);
        fillLibrary(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc > 2 && QByteArray(argv[1]) == "--app") return runApp(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    int rounds = 5;
    // Text that is no number reads as 0 and is raised to 1, so at least one round runs and best()
    // never gets an empty list.
    if (argc > 2 && QByteArray(argv[1]) == "--rounds") rounds = std::max(1, QByteArray(argv[2]).toInt());
    TempLibrary library;
    fillLibrary(library.root());
    std::vector<double> bare, cold, home;
    QString scroll;
    // Bare and full starts alternate, so a slow spell of the machine tends to touch both sides of
    // the ratio. The rounds share one library, filled once outside the timing.
    for (int round = 0; round < rounds; ++round) {
        const ChildRun b = runChild({QStringLiteral("--bare")});
        const ChildRun a = runChild({QStringLiteral("--app"), library.root()});
        bare.push_back(since(b, "frame"));
        cold.push_back(since(a, "coldstart"));
        home.push_back(since(a, "home"));
        // The last round's line stands: unlike the start times, the scroll figures are not the
        // best of the rounds.
        for (const QString& line : a.lines)
            if (line.startsWith(QLatin1String("scroll")) || line.startsWith(QLatin1String("timeout"))) scroll = line;
    }
    const auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("cold start, %d catches in %d trips, best of %d runs (offscreen, software renderer)\n", kCatches, kTrips, rounds);
    std::printf("  bare Qt Quick Controls window, first frame  %8.1f ms\n", best(bare));
    std::printf("  \"ColdStart\" log line                        %8.1f ms\n", best(cold));
    // With 200 ms for the bare window and 380 ms for Home the ratio prints as 1.90. The goals are
    // printed for the reader only and do not affect the exit code.
    std::printf("  Home tab drawn with its figures             %8.1f ms   ratio to bare %.2f (goal 2.00)\n", best(home),
                best(home) / best(bare));
    const QStringList s = scroll.split(QLatin1Char(' '));
    // A "timeout" line, or no line at all, does not split into six words and is printed as it
    // came.
    if (s.size() == 6)
        std::printf("trips grid of %d days scrolled top to bottom: %s frames, median %s ms, p90 %s ms, p99 %s ms (goal under 16), "
                    "max %s ms\n", kTrips, qPrintable(s[1]), qPrintable(s[2]), qPrintable(s[3]), qPrintable(s[4]), qPrintable(s[5]));
    else
        std::printf("trips grid: no figures (%s)\n", qPrintable(scroll));
    return 0;
}
