// The photo viewer paging through 200 catches of camera-sized photos (24-megapixel JPEGs of 6-7 MB
// made by this program, no downloads): prints the peak resident memory over the run (goal: under
// 400 MB) and, for each page change whose photo was preloaded, the time until the new photo is
// drawn (goal: under 50 ms), as median and worst.
//
//   bench_gallery [--work DIR] [--count N] [--make-photos]
//   (default work folder /tmp/tarnwick-bench-gallery; the photos are hard links to four frames,
//   so 200 catches take the disk space of four photos)

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "support/exif_photo.h"
#include "support/fake_platform.h"
#include "widgets/catch_value.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarnwick;

namespace {

// The check in main that decides whether the photos exist looks for frame3.jpg, the last of these
// four, so a change to this count has to be carried over to that name.
constexpr int kFrames = 4;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 90;

// Smooth light with fine grain, so the JPEG comes out at a camera's size.
QImage frame(int index) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // The seed must not be zero, since the shifts below would keep a zero state at zero and the
    // grain would vanish; index + 1 sees to that for frame 0. Each frame gets its own grain, and
    // the same one on every run.
    quint32 state = 0x9E3779B9u * quint32(index + 1);
    const int grain1000 = 12500 + index * 450;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The remainder runs from -1000 to 1000 and is scaled by the grain in thousandths: for
            // frame 0, 1000 * 12500 / 1000000 gives at most 12 levels either way, for frame 3
            // (13850) at most 13.
            const int n = (int(state % 2001u) - 1000) * grain1000 / 1000000;
            // The clamp is needed: at the right edge of frame 3 the sum reaches 40 + 149 + 13 + 60
            // = 262, which qRgb would wrap to 6.
            const int r = qBound(0, 40 + (x * 150) / kWidth + n + index * 20, 255);
            const int g = qBound(0, 90 + (y * 120) / kHeight + n, 255);
            // Blue takes the grain with the opposite sign, so the noise varies in colour as well
            // as in brightness.
            const int b = qBound(0, 140 + ((x + y) * 60) / (kWidth + kHeight) - n, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// The high-water mark counts from the start of the process, so a run that makes the photos
// includes that work too, with 96 MB for each unencoded frame.
double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

double currentRssMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: 51200 pages of 4096 bytes are 200
    // MB. An unreadable or short file gives 0.
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Searches depth first through the visual children, which is where a view puts its pages, and
// returns the first match. A null item is allowed, so a page that does not exist can be passed
// straight in.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// Runs the event loop until `done` holds or the limit passes. Pages the pager dropped are deleted
// as the program's own event loop would (processEvents alone leaves deferred deletes waiting).
bool waitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without a turn
    // of the event loop. The limit is only looked at between turns.
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QGuiApplication is constructed, so the default has to be
    // set before it. A value from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("work"), QStringLiteral("Work folder."), QStringLiteral("dir"),
                      QStringLiteral("/tmp/tarnwick-bench-gallery")});
    parser.addOption({QStringLiteral("count"), QStringLiteral("Catches."), QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("make-photos"), QStringLiteral("Make the photos again.")});
    parser.process(app);
    const QString work = parser.value(QStringLiteral("work"));
    // At least two catches, because the timed loop starts at page 1 and the statistics index into
    // its results. Text that is no number parses as 0 and becomes 2.
    const int count = std::max(2, parser.value(QStringLiteral("count")).toInt());

    // The photos: four frames, and one hard link per catch into the library's photo folder.
    const QString framesFolder = work + QStringLiteral("/frames");
    const QString library = work + QStringLiteral("/library");
    const QString photoFolder = library + QStringLiteral("/Tarnwick/photos/2024/06");
    if (parser.isSet(QStringLiteral("make-photos")) || !QFileInfo::exists(framesFolder + QStringLiteral("/frame3.jpg"))) {
        QDir(framesFolder).removeRecursively();
        QDir().mkpath(framesFolder);
        for (int k = 0; k < kFrames; ++k) {
            const QString path = framesFolder + QStringLiteral("/frame%1.jpg").arg(k);
            writeExifImage(path, frame(k), {}, kQuality);
            std::printf("frame %d: %.2f MB\n", k, QFileInfo(path).size() / 1e6);
        }
    }
    // Emptied on every run, since neither link nor QFile::copy replaces an existing file. Removing
    // the links leaves the frames intact under their own names.
    QDir(photoFolder).removeRecursively();
    QDir().mkpath(photoFolder);
    QList<CatchPtr> catches;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("c%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        const QString target = photoFolder + QLatin1Char('/') + name;
        // Neighbouring catches show different frames (catch 5 takes frame1.jpg), while each has a
        // path of its own.
        const QString source = framesFolder + QStringLiteral("/frame%1.jpg").arg(i % kFrames);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) QFile::copy(source, target);
        auto record = std::make_shared<Catch>();
        record->id = QStringLiteral("c%1").arg(i);
        record->title = QStringLiteral("Catch %1").arg(i);
        record->species = QStringLiteral("Pike");
        record->weightGrams = 1000 + i;
        record->latitude = 53.27;
        record->longitude = -9.05;
        record->date = DateTime::local(2024, 6, 1, 7, 0);
        // Relative to the Tarnwick folder inside the library, so it has to match the tail of
        // photoFolder.
        record->imagePaths = {QStringLiteral("photos/2024/06/") + name};
        catches.append(record);
    }

    FakePlatform platform(library);
    // A reference, so the settings land in the fake platform itself, before the container is
    // created.
    auto& prefs = platform.preferences->data().values;
    prefs[QStringLiteral("library_root_path")] = library;
    prefs[QStringLiteral("map_tiles_enabled")] = false;
    prefs[QStringLiteral("has_seen_photo_swipe_hint")] = true;
    ProviderContainer container;
    setAppContainer(&container);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Tarnwick/screens/CatchGalleryScreen.qml")));
    // The initial properties are set before the component completes, so the pager starts out with
    // the whole list at page 0.
    auto* gallery = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("catches"), catchValueList(catches)}, {QStringLiteral("initialIndex"), 0}}));
    if (!gallery) {
        std::fprintf(stderr, "bench_gallery: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, gallery);
    view.show();

    QQuickItem* pager = findItem(gallery, QStringLiteral("gallery_catch_pager"));
    const auto photoOf = [&](int index) -> QQuickItem* {
        QQuickItem* page = nullptr;
        // Called by name through the meta-object. An index whose page the pager has not created
        // yields null, and ready() is then simply false.
        QMetaObject::invokeMethod(pager, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, page), Q_ARG(int, index));
        return findItem(page, QStringLiteral("gallery_photo"));
    };
    const auto ready = [&](int index) {
        QQuickItem* photo = photoOf(index);
        return photo && photo->property("status").toInt() == 1; // Image.Ready
    };

    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    if (!waitFor([&] { return ready(0); }, 20000)) {
        std::fprintf(stderr, "bench_gallery: the first photo was never drawn\n");
        return 1;
    }

    std::vector<double> drawMs;
    int notPreloaded = 0;
    QElapsedTimer run;
    run.start();
    for (int i = 1; i < count; ++i) {
        // Preloaded: the next page's photo is decoded before the angler moves on.
        if (!waitFor([&] { return ready(i); }, 20000)) ++notPreloaded;
        // Started after the wait for decoding, so the figure covers the page change and the
        // drawing alone.
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(pager, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 0));
        // Read before the event loop turns again, so the wait below needs a frame swapped after
        // the move; a photo that is already decoded does not end it by itself.
        const int before = frames;
        waitFor([&] { return frames > before && ready(i); }, 20000);
        // A page that ran into the limit is recorded as well, at about 20000 ms, and so shows up
        // as the worst.
        drawMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double seconds = run.elapsed() / 1000.0;

    std::sort(drawMs.begin(), drawMs.end());
    // 200 catches give 199 page changes, so this is index 99, the middle one; the 95th percentile
    // is index 189.
    const double median = drawMs[drawMs.size() / 2];
    const double p95 = drawMs[std::min(drawMs.size() - 1, size_t(drawMs.size() * 0.95))];
    double frameBytes = 0;
    for (int k = 0; k < kFrames; ++k) frameBytes += QFileInfo(framesFolder + QStringLiteral("/frame%1.jpg").arg(k)).size();
    std::printf("catches: %d (photos %dx%d, %.2f MB on average)\n", count, kWidth, kHeight, frameBytes / kFrames / 1e6);
    std::printf("paged through in %.1f s (the next photo decoded before each page change)\n", seconds);
    std::printf("page change to new photo drawn: median %.1f ms, 95th percentile %.1f ms, worst %.1f ms (goal: under 50 ms)\n",
                median, p95, drawMs.back());
    if (notPreloaded > 0) std::printf("pages whose photo was not preloaded within 20 s: %d\n", notPreloaded);
    std::printf("peak resident memory: %.0f MB (goal: under 400 MB); at the end: %.0f MB\n", peakRssMb(), currentRssMb());

    // The screen goes while its container is still registered, and the registration is cleared
    // before the container, a local of main, is destroyed.
    delete gallery;
    setAppContainer(nullptr);
    return 0;
}
