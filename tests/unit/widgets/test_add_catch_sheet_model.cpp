// The add-catch sheet's venue suggestion over the real venue library: a boundary that holds the
// position, a venue a few kilometres away, hidden venues counted, and a library with nothing near.

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/settings_provider.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "venues/providers/venue_list_provider.h"
#include "widgets/add_catch_sheet_model.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

// Drives the sheet model through the application-wide container, with a temporary library and a
// fake platform beneath it. Venues are added through the list notifier, the route by which an open
// sheet learns of changes.
class TestAddCatchSheetModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<ProviderContainer> m_container;

    // Returns once the upsert task has finished, so a check may follow directly.
    void addVenue(const QString& name, VenueType type, double latitude, double longitude,
                  std::optional<QList<GeoPoint>> boundary = std::nullopt, bool hidden = false) {
        Venue venue;
        venue.name = name;
        venue.type = type;
        venue.latitude = latitude;
        venue.longitude = longitude;
        venue.boundaryPoints = std::move(boundary);
        venue.hidden = hidden;
        venue.country = QStringLiteral("IE");
        runTask(m_container->notifier(venueListProvider).upsertVenue(venue));
    }

private Q_SLOTS:
    void init() {
        m_library = std::make_unique<TempLibrary>();
        m_platform = std::make_unique<FakePlatform>(m_library->root());
        m_log = std::make_unique<LogCapture>();
        // The library root has to be in the preferences before the container below starts reading
        // settings.
        m_platform->preferences->data().values[QStringLiteral("library_root_path")] = m_library->root();
        m_container = std::make_unique<ProviderContainer>();
        setAppContainer(m_container.get());
        m_container->read(venueListProvider);
        // Settings load asynchronously; this keeps the event loop turning until they arrive or the
        // wait times out.
        QTRY_VERIFY(m_container->read(settingsProvider)->isLoaded);
    }
    void cleanup() {
        // The global pointer is cleared before the container it refers to is destroyed; the rest
        // then goes in reverse order of creation.
        setAppContainer(nullptr);
        m_container.reset();
        m_log.reset();
        m_platform.reset();
        m_library.reset();
    }

    // One running sequence: each step relies on the venues and position left by those before it.
    void suggestion() {
        AddCatchSheetModel sheet;
        sheet.setLatitude(53.30);
        sheet.setLongitude(-9.00);
        QVERIFY(!sheet.venueMatched());

        // About 3 km north; the sheet follows the library as it changes.
        addVenue(QStringLiteral("Far Lough"), VenueType::river, 53.327, -9.00);
        QVERIFY(sheet.venueMatched());
        QCOMPARE(sheet.venueName(), QStringLiteral("Far Lough"));
        QCOMPARE(sheet.venueIcon(), QStringLiteral("waves"));
        // 0.027 degrees of latitude at roughly 111 km per degree makes 3.0 km.
        QCOMPARE(sheet.venueDistanceText(), QStringLiteral("3.0 km away"));

        // A hidden venue whose boundary holds the position comes first.
        addVenue(QStringLiteral("Home Lake"), VenueType::lake, 53.40, -9.10,
                 QList<GeoPoint>{{53.29, -9.01}, {53.31, -9.01}, {53.31, -8.99}, {53.29, -8.99}}, true);
        // Its centre is over 11 km away, farther than Far Lough, yet it wins because the boundary,
        // 53.29 to 53.31 by -9.01 to -8.99, surrounds the position.
        QCOMPARE(sheet.venueName(), QStringLiteral("Home Lake"));
        QCOMPARE(sheet.venueIcon(), QStringLiteral("water"));
        QCOMPARE(sheet.venueDistanceText(), QStringLiteral("inside boundary"));

        // Nothing within 10 km of another position.
        sheet.setLatitude(51.90);
        // Coordinates are set one at a time, so the match is checked only after both. The two
        // venues are still stored, and the earlier suggestion must disappear.
        sheet.setLongitude(-8.47);
        QVERIFY(!sheet.venueMatched());
    }
};

QTEST_MAIN(TestAddCatchSheetModel)
#include "test_add_catch_sheet_model.moc"
