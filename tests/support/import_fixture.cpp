#include "support/import_fixture.h"

#include "core/http/service_config.h"
#include "core/time/date_time.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/run_task.h"
#include "support/standin/weather_routes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QFileInfo>

namespace tarnwick {

// The order matters: the server must listen before its origin is known, and the origin and library
// are set before the container exists, so no notifier can be made against an unconfigured service.
ImportFixture::ImportFixture(bool configured) {
    if (!library.isValid() || !m_source.isValid()) qFatal("ImportFixture: no temporary folder");
    if (!server.listen()) qFatal("ImportFixture: the stand-in cannot listen");
    const StandInHandler weather = testing::weatherRoute();
    // The delay is read for each request, so setWeatherDelay() also affects requests that come
    // after construction. A request the weather route declines gets no reply from this handler.
    server.addRouteHandler([this, weather](const StandInRequest& request) -> std::optional<StandInReply> {
        std::optional<StandInReply> reply = weather(request);
        if (reply) reply = reply->withDelay(m_weatherDelay);
        return reply;
    });
    QObject::connect(&server, &StandInServer::requestReceived, &server, [this](const StandInRequest& request) {
        if (request.path == QLatin1String("/api/weather")) m_weatherArrivals.append(server.inFlight(request.path));
    });
    ServiceConfig::setServiceOrigin(server.origin());
    if (configured) configureLibrary();
    m_container = std::make_unique<ProviderContainer>();
}

// Waits for the journal to be configured before the photo library is given the same root.
void ImportFixture::configureLibrary() {
    runTask(DatabaseService::instance().configure(library.root()));
    PhotoLibraryService::instance().configure(library.root());
}

// The container goes first, so its notifiers are gone before the photo library is reset. The
// members, the fake platform among them, are destroyed only after this body.
ImportFixture::~ImportFixture() {
    m_container.reset();
    PhotoLibraryService::instance()._resetForTesting();
    Clock::reset();
}

QString ImportFixture::sourceFile(const QString& name) const { return m_source.filePath(name); }

QString ImportFixture::photo(const QString& name, const PhotoExif& exif, int seed) const {
    const QString path = sourceFile(name);
    // A name such as "trip/a.jpg" needs its folder made before the photo can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeExifPhoto(path, exif, seed);
}

CatchNotifier& ImportFixture::catches() { return m_container->notifier(catchProvider); }
PendingPhotoNotifier& ImportFixture::pendingPhotos() { return m_container->notifier(pendingPhotoProvider); }
FishingTripNotifier& ImportFixture::trips() { return m_container->notifier(fishingTripProvider); }

QList<CatchPtr> ImportFixture::storedCatches() const { return runTask(DatabaseService::instance().getAllCatches()); }
QList<PendingPhotoPtr> ImportFixture::storedPendingPhotos() const {
    return runTask(DatabaseService::instance().getAllPendingPhotos());
}
QList<FishingTripPtr> ImportFixture::storedTrips() const { return runTask(DatabaseService::instance().getAllTrips()); }

// A path named twice stays in the list twice; sorting makes the result independent of the order in
// which the database returns records.
QStringList ImportFixture::recordedPaths() const {
    QStringList paths;
    for (const CatchPtr& record : storedCatches()) paths.append(record->imagePaths);
    for (const PendingPhotoPtr& photo : storedPendingPhotos()) paths.append(photo->imagePath);
    paths.sort();
    return paths;
}

// Counts how often each path is named, then checks the named files in two passes: first for
// presence and count, then for content. A path listed twice by one catch and once by a pending
// photo has a count of 3 and is reported as "named 3 times".
QStringList ImportFixture::holdingFaults() const {
    QStringList faults;
    QHash<QString, int> named;
    QSet<QString> ids;
    for (const CatchPtr& record : storedCatches()) {
        if (ids.contains(record->id)) faults.append(QStringLiteral("two catches are ") + record->id);
        ids.insert(record->id);
        for (const QString& path : record->imagePaths) ++named[path];
    }
    for (const PendingPhotoPtr& photo : storedPendingPhotos()) ++named[photo->imagePath];
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (!QFileInfo(library.path(QStringLiteral("Tarnwick/") + it.key())).isFile()) {
            faults.append(QStringLiteral("missing: ") + it.key());
        }
        if (it.value() > 1) faults.append(QStringLiteral("named ") + QString::number(it.value()) + QStringLiteral(" times: ") + it.key());
    }
    // Copies kept only for an Undo are not held: a pending photo cannot take a catch's dated copy.
    QHash<QByteArray, QString> byContent;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QString& relative = it.key();
        QFile file(library.path(QStringLiteral("Tarnwick/") + relative));
        // A file that is not there was already reported by the first pass, so it is skipped here.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        // Compares different paths only, since each path is one key of the hash. Three files with
        // the same bytes give two faults, both naming the file met first.
        if (byContent.contains(hash)) faults.append(QStringLiteral("copied twice: ") + byContent.value(hash) + QStringLiteral(", ") + relative);
        else byContent.insert(hash, relative);
    }
    // QHash has no fixed iteration order, so the faults are sorted to give a stable list.
    faults.sort();
    return faults;
}

// The old container is destroyed before the Undos are forgotten, and the new one must exist before
// catches() and pendingPhotos() are called, as both look up their notifier in it.
void ImportFixture::restart() {
    m_container.reset();
    PhotoLibraryService::_forgetUndosForTesting();
    m_container = std::make_unique<ProviderContainer>();
    runTask(catches().loadCatches());
    runTask(pendingPhotos().loadPendingPhotos());
}

QStringList ImportFixture::libraryPhotos() const {
    // A run that ended while copies still ran removes its leftovers on the pool.
    UnrecordedCopies::_waitForCleanUpsForTesting();
    QStringList out;
    for (const QString& file : library.files(QStringLiteral("Tarnwick/photos"))) {
        // Cuts "Tarnwick/photos/a.jpg" to "photos/a.jpg", the form in which records name their
        // files, so the list can be compared with recordedPaths().
        out.append(file.mid(QStringLiteral("Tarnwick/").size()));
    }
    return out;
}

} // namespace tarnwick
