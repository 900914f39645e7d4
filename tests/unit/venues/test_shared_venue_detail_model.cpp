// The catalogue venue page's view-model over a real journal in a temporary library: the catches
// made at the venue (its boundary or 1 whole km) are worked out once per change of the catches or
// of the package, however often the page's bindings read them.
#include "venues/screens/shared_venue_detail_model.h"

#include "core/state/app_container.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "venues/screens/venue_values.h"
#include "venues/services/venue_storage_service.h"
#include "widgets/catch_value.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Wraps the package in a QVariant, the form in which setVenuePackage takes it.
QVariant packageAt(const QString& id, double latitude, double longitude) {
    VenuePackage package;
    package.venue = makeVenue(id, QStringLiteral("Catalogue ") + id, latitude, longitude);
    return QVariant::fromValue(package);
}

// Keeps the order of the list, so the comparisons check the order of the catches as well as which
// ones are there.
QStringList ids(const QVariantList& catches) {
    QStringList out;
    for (const CatchPtr& c : catchValuesToRecords(catches)) out << c->id;
    return out;
}

} // namespace

class TestSharedVenueDetailModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<ProviderContainer> m_container;

private slots:
    // The catches and the library path are in place before the container exists, so the providers
    // find them on their first load. That load is not finished at once, hence the waiting checks
    // at the end; a test starts with both catches loaded.
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        runTask(DatabaseService::instance().configure(m_library->root()));
        // At latitude 53 a degree of longitude is about 67 km. The first catch is therefore some
        // 70 m from the lake at -7.0, and the second, 0.045° away, about 3 km.
        for (const CatchPtr& c : QList<CatchPtr>{catchRecord("at-lake").at(53.0, -7.001), catchRecord("3km-off").at(53.0, -6.955)})
            runTask(DatabaseService::instance().saveCatch(c));
        m_platform->preferences->data().values.insert("library_root_path", m_library->root());
        m_container = std::make_unique<ProviderContainer>();
        setAppContainer(m_container.get());
        QTRY_VERIFY(m_container->read(settingsProvider)->isLoaded);
        QTRY_COMPARE(m_container->read(catchProvider)->size(), 2);
    }
    // Goes in reverse of the setup: the global pointer is cleared before the container it points
    // to is destroyed, and the container goes before the library and platform its providers use.
    void cleanup() {
        setAppContainer(nullptr);
        m_container.reset();
        m_library.reset();
        m_platform.reset();
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
    }

    // QVariantList shares its data between copies, so equal constData() pointers mean the same
    // list was handed out again. A newly built list would lie elsewhere, because the first one is
    // still held here and its memory cannot be reused.
    void nearbyCatchesAreWorkedOutOncePerChange() {
        SharedVenueDetailModel model;
        model.setVenuePackage(packageAt("lake", 53.0, -7.0));
        const QVariantList first = model.nearbyCatches();
        QCOMPARE(ids(first), QStringList{"at-lake"});
        // Every further read until a change hands out that same list.
        for (int read = 0; read < 3; ++read) QVERIFY(model.nearbyCatches().constData() == first.constData());

        // Set up after the first package, so the count starts at zero: one signal for the added
        // catch, then a second for the new package.
        QSignalSpy changed(&model, &SharedVenueDetailModel::catchesChanged);
        // 0.002° of latitude is about 220 m, well within the kilometre, so the new catch must join
        // the list.
        runTask(m_container->notifier(catchProvider).addCatch(catchRecord("new-at-lake").at(53.002, -7.0)));
        QCOMPARE(changed.size(), 1);
        const QVariantList afterCatch = model.nearbyCatches();
        QCOMPARE(ids(afterCatch), (QStringList{"at-lake", "new-at-lake"}));
        QVERIFY(model.nearbyCatches().constData() == afterCatch.constData());

        // Another package: its own catches.
        model.setVenuePackage(packageAt("east", 53.0, -6.955));
        QCOMPARE(changed.size(), 2);
        // The new centre is exactly where "3km-off" was made, and both catches at the lake are now
        // about 3 km away, so the list changes completely.
        QCOMPARE(ids(model.nearbyCatches()), QStringList{"3km-off"});
    }
};

QTEST_GUILESS_MAIN(TestSharedVenueDetailModel)
#include "test_shared_venue_detail_model.moc"
