#pragma once
// The world of a folder sync or photo import test: fake platform services, a temporary library
// with its journal and photo library configured, a source folder of photos written by the test,
// the stand-in web service answering the weather route, and a fresh root state container.

#include "core/state/provider_container.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "support/exif_photo.h"
#include "support/fake_platform.h"
#include "support/standin/stand_in_server.h"
#include "support/temp_library.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace tarnwick {

class CatchNotifier;
class FishingTripNotifier;
class PendingPhotoNotifier;

class ImportFixture {
public:
    // `configured` false leaves the journal and the photo library to configureLibrary() (a test
    // lets another process take the library first).
    explicit ImportFixture(bool configured = true);
    ~ImportFixture();
    void configureLibrary();
    ImportFixture(const ImportFixture&) = delete;
    ImportFixture& operator=(const ImportFixture&) = delete;

    // A photo in the source folder (a sub-folder when the name has one).
    QString photo(const QString& name, const PhotoExif& exif, int seed = 0) const;
    QString sourceFile(const QString& name) const;
    QString sourceFolder() const { return m_source.path(); }

    ProviderContainer& state() { return *m_container; }
    CatchNotifier& catches();
    PendingPhotoNotifier& pendingPhotos();
    FishingTripNotifier& trips();

    // What the journal holds (read from the database, not the holders).
    QList<CatchPtr> storedCatches() const;
    QList<PendingPhotoPtr> storedPendingPhotos() const;
    QList<FishingTripPtr> storedTrips() const;
    // Every file below the application folder's "photos", relative to the application folder.
    QStringList libraryPhotos() const;
    // Every photo path the journal's catches and pending photos name, sorted.
    QStringList recordedPaths() const;
    // What is wrong with the library now, or nothing: a record naming a file that is not there,
    // a photo named by two records (or twice by one), two catches with one identifier, or two
    // files the records name with the same bytes (one photo held twice under two copies).
    QStringList holdingFaults() const;

    // As the program's next start finds the library: no Undo on offer any more, the holders
    // made again and loaded from the journal.
    void restart();

    // Weather answers wait this long, so the requests of one chunk are all in flight together.
    void setWeatherDelay(std::chrono::milliseconds delay) { m_weatherDelay = delay; }
    // For each weather request, the number in flight when it arrived (itself included).
    const QList<int>& weatherArrivals() const { return m_weatherArrivals; }

    FakePlatform platform;
    TempLibrary library;
    StandInServer server;

private:
    QTemporaryDir m_source;
    std::chrono::milliseconds m_weatherDelay{0};
    QList<int> m_weatherArrivals;
    std::unique_ptr<ProviderContainer> m_container;
};

} // namespace tarnwick
