/*
 * Gives view tests one journal session at a time: opening it points process-wide services and the
 * clock at a temporary library, and closing it takes them back. The add helpers build records and
 * store them through the container's notifiers, handing each task to runTask. They use the
 * container unchecked, so open() must come before them.
 */
#include "journal_fixture.h"

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "providers/pending_photo_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/journal_builders.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "venues/services/venue_storage_service.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QQmlEngine>

namespace tarnwick {

JournalFixture::JournalFixture(QObject* parent) : QObject(parent) {}

JournalFixture::~JournalFixture() { close(); }

void JournalFixture::open(const QString& now) {
    // Ends an earlier session first; on a first call this returns at once.
    close();
    const DateTime fixed = DateTime::parse(now);
    // The lambda holds its own copy of the time, since the clock calls it after this function has
    // returned.
    Clock::setNowForTesting([fixed] { return fixed; });
    m_library = std::make_unique<TempLibrary>();
    runTask(DatabaseService::instance().configure(m_library->root()));
    PhotoLibraryService::instance().configure(m_library->root());
    m_container = std::make_unique<ProviderContainer>();
    setAppContainer(m_container.get());
}

void JournalFixture::close() {
    // The container marks an open session, so a repeated close, or the destructor after one, does
    // nothing.
    if (!m_container) return;
    // The application holds a raw pointer, so it is cleared before the container is destroyed.
    setAppContainer(nullptr);
    m_container.reset();
    runTask(VenueStorageService::instance()._resetForTesting());
    PhotoLibraryService::instance()._resetForTesting();
    m_library.reset();
    Clock::reset();
}

void JournalFixture::addCatch(const QString& id, const QString& date, const QString& species, double weightGrams,
                              double lengthMm, const QString& photoColor) {
    CatchPtr record = catchRecord(id).on(DateTime::parse(date)).at(53.3, -6.2);
    if (!species.isEmpty()) record->species = species;
    if (weightGrams > 0) record->weightGrams = weightGrams;
    if (lengthMm > 0) record->lengthMm = lengthMm;
    if (!photoColor.isEmpty()) {
        // The counter runs on across sessions: the first photo is view-1.jpg, the next view-2.jpg,
        // even after a reopen.
        const QString relative = QStringLiteral("photos/2024/01/view-%1.jpg").arg(++m_photos);
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(photoColor));
        m_library->ensureAppFolder();
        // QImage::save creates no folders, so this one must exist first and match the folder in
        // `relative`.
        m_library->makeFolder(QStringLiteral("Tarnwick/photos/2024/01"));
        image.save(m_library->appPath(relative), "JPEG");
        record->imagePaths = {relative};
    }
    runTask(m_container->notifier(catchProvider).addCatch(record));
}

void JournalFixture::addTrip(const QString& id, const QString& date, const QString& venue, int weatherCode,
                             double lowCelsius, double highCelsius) {
    FishingTripPtr trip = tripRecord(id).on(DateTime::parse(date)).at(53.3, -6.2);
    if (!venue.isEmpty()) trip->venueName = venue;
    // Code 0 counts as weather, so 0 with 0 and 0 degrees is stored; -1 drops the temperatures
    // too.
    if (weatherCode >= 0) {
        trip->weatherCode = weatherCode;
        trip->temperatureLowCelsius = lowCelsius;
        trip->temperatureHighCelsius = highCelsius;
    }
    runTask(m_container->notifier(fishingTripProvider).addTrip(trip));
}

void JournalFixture::addPendingPhotos(int count) {
    // Numbering restarts with each call: 3 gives p0 to p2, and no image files are written.
    for (int i = 0; i < count; ++i) {
        auto photo = std::make_shared<PendingPhoto>();
        photo->imagePath = QStringLiteral("photos/pending/p%1.jpg").arg(i);
        runTask(m_container->notifier(pendingPhotoProvider).addPendingPhoto(photo));
    }
}

void JournalFixture::setUnitSystem(const QString& name) {
    runTask(m_container->notifier(settingsProvider)
                .setUnitSystem(name == QLatin1String("imperial") ? UnitSystem::imperial : UnitSystem::metric));
}

int JournalFixture::catchCount() const {
    return m_container ? int(m_container->read(catchProvider)->size()) : 0;
}

} // namespace tarnwick

static void registerJournalFixture() {
    qmlRegisterSingletonType<tarnwick::JournalFixture>(
        "TarnwickTest", 1, 0, "JournalFixture", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::JournalFixture(); });
}
// Runs when the QCoreApplication is constructed, so the type is registered before test QML imports
// it.
Q_COREAPP_STARTUP_FUNCTION(registerJournalFixture)
