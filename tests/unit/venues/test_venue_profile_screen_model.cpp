// The venue page's view-model over a real library (venue and journal databases in a temporary
// folder), the real state container and the stand-in catalogue on 127.0.0.1: the update check and
// the update (with a renamed venue and with a failure), hiding and removing, pin placing with new
// and known tags, the catch filters and sorts, deleting a catch with undo, and replies that arrive
// after the page is gone.
#include "venues/screens/venue_profile_screen_model.h"

#include "core/http/service_config.h"
#include "core/state/app_container.h"
#include "providers/catch_provider.h"
#include "providers/poi_provider.h"
#include "providers/settings_provider.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/log_capture.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "support/standin/account_routes.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/venue_catalogue_routes.h"
#include "support/temp_library.h"
#include "support/venue_fixtures.h"
#include "ui/app_navigator.h"
#include "venues/providers/venue_catches_provider.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/screens/venues_screen_model.h"
#include "venues/services/venue_api_service.h"
#include "venues/services/venue_storage_service.h"

#include <QQuickItem>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The window's page stack as the navigator sees it: pushes and pops are only counted.
class RecordingStack : public QQuickItem {
    Q_OBJECT
public:
    // Keeps the arguments of each push, so a test can unpack the venue that was handed to the new
    // page.
    QList<QVariantMap> pushed;
    int pops = 0;
    Q_INVOKABLE void pushPage(const QVariant& page, const QVariant& properties) {
        pushed << QVariantMap{{QStringLiteral("page"), page}, {QStringLiteral("properties"), properties}};
    }
    Q_INVOKABLE void popPage() { ++pops; }
};

// Keeps the snack bars whole (their actions) and answers sheets with a set value.
class PageWindow : public RecordingWindow {
public:
    QList<SnackBarRequest> bars;
    QVariant sheetAnswer;
    QList<QVariantMap> sheets;
    // The copy has to be stored before the request is moved into the base class. The tests later
    // read the action label from it and run its onAction themselves.
    void showSnackBar(SnackBarRequest request) override {
        bars << request;
        RecordingWindow::showSnackBar(std::move(request));
    }
    // Files the component under its own key among the properties, so one map describes the whole
    // sheet. The answer is read when the sheet opens, so a test must set sheetAnswer before the
    // tap; an invalid QVariant plays a dismissed sheet.
    QCoro::Task<QVariant> showSheet(QVariant component, QVariantMap properties, SheetOptions) override {
        properties.insert(QStringLiteral("component"), component.toString());
        sheets << properties;
        co_return sheetAnswer;
    }
};

// The catalogue's first venue as the library holds it after an earlier download.
VenuePackage catalogueFirst(const VenueCatalogue& catalogue) {
    // Uses the service's own parser on the server's JSON, so the local record has the same form as
    // one that came over the network.
    return VenueApiService::_venuePackageFromServerJson(catalogue.venues().first());
}

// Keeps the order of the list, so comparing ids checks the sorting as well as the selection.
QStringList ids(const QList<CatchPtr>& catches) {
    QStringList out;
    for (const auto& c : catches) out << c->id;
    return out;
}

const QString kLake = QStringLiteral("Lough Inch");

} // namespace

// Each test runs between init() and cleanup(), which build and take down a private server,
// library, window and page stack. A test usually calls start() to fill the databases and load the
// state, then open() to get a page model. Coroutines with a leading underscore are awaited through
// runTask(); effects of the plain slots are polled with the QTRY macros. Results are read from the
// providers, the recorded window and the recorded stack.
class TestVenueProfileScreenModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<StandInServer> m_server;
    // Shared with the server's routes, so tests derive their local venues from the same entries
    // that the server answers with.
    std::shared_ptr<VenueCatalogue> m_catalogue;
    std::shared_ptr<PageWindow> m_window;
    std::unique_ptr<RecordingStack> m_stack;
    // Also published through setAppContainer() as a raw pointer, which cleanup() has to clear
    // before it destroys the container.
    std::unique_ptr<ProviderContainer> m_container;

    // Stores the venues and catches as an earlier run would have, then starts the state.
    void start(const QList<Venue>& venues, const QList<CatchPtr>& catches = {}) {
        // The order matters: records are written and the library root is put into the preferences
        // before the container exists, so the providers find everything when they first load.
        auto& storage = VenueStorageService::instance();
        runTask(storage.configure(m_library->root()));
        for (const Venue& v : venues) runTask(storage.save(v));
        runTask(DatabaseService::instance().configure(m_library->root()));
        for (const CatchPtr& c : catches) runTask(DatabaseService::instance().saveCatch(c));
        m_platform->preferences->data().values.insert("library_root_path", m_library->root());
        m_container = std::make_unique<ProviderContainer>();
        setAppContainer(m_container.get());
        // Loading goes on in the event loop, so these waits hold the test until settings, venues
        // and catches are in memory. Without them listed() could return null for a stored venue
        // and open() would hand that to the model.
        QTRY_VERIFY(m_container->read(settingsProvider)->isLoaded);
        QTRY_COMPARE(m_container->read(venueListProvider)->size(), venues.size());
        QTRY_COMPARE(m_container->read(catchProvider)->size(), catches.size());
    }
    // Looks in the loaded list, not in the database, and returns null when the name is absent,
    // which the removal test relies on. The first match wins, so venues in one test need different
    // names.
    VenuePtr listed(const QString& name) const {
        for (const VenuePtr& v : *m_container->read(venueListProvider))
            if (v->name == name) return v;
        return nullptr;
    }
    // Setting the record also starts the page's own update check. Scripted replies and a shortened
    // time-out must therefore be in place before this call.
    std::unique_ptr<VenueProfileScreenModel> open(const QString& name) {
        auto model = std::make_unique<VenueProfileScreenModel>();
        model->setVenueRecord(listed(name));
        return model;
    }
    // Counts what reached the server, including the check that opening a page sends by itself.
    int checkRequests() const {
        return int(m_server->requests("POST", QStringLiteral("/api/venues/check-updates")).size());
    }

private slots:
    void init() {
        // The fake platform comes first so that what follows runs on its preferences. The server
        // listens before its origin is passed to ServiceConfig, and the window and navigator are
        // set before a test can open a page.
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->listen());
        AccountRoutes::install(*m_server);
        m_catalogue = std::make_shared<VenueCatalogue>(standInCatalogueVenues());
        m_server->addRouteHandler(venueCatalogueRoutes(m_catalogue));
        ServiceConfig::setServiceOrigin(m_server->origin());
        m_window = std::make_shared<PageWindow>();
        setWindowServices(m_window);
        m_stack = std::make_unique<RecordingStack>();
        AppNavigator::instance()->setHost(m_stack.get());
    }
    void cleanup() {
        // Global pointers are cleared before the objects behind them go, and the container goes
        // before the server and library that its providers use. The time-out override and the two
        // singletons outlive a test object, so they are reset here to keep one test's settings out
        // of the next.
        AppNavigator::instance()->setHost(nullptr);
        setWindowServices(nullptr);
        setAppContainer(nullptr);
        m_container.reset();
        VenueApiService::_setTimeoutForTesting(std::nullopt);
        m_server.reset();
        m_library.reset();
        m_platform.reset();
        runTask(VenueStorageService::instance()._resetForTesting());
        PhotoLibraryService::instance()._resetForTesting();
    }

    void updateCheck_data() {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<int>("versionBehind"); // -1: no published version
        QTest::addColumn<QString>("reply");      // "catalogue", "500" or "timeout"
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("warned");
        // Only a downloaded venue with a known version is worth asking about; the first two rows
        // expect that no request leaves at all.
        QTest::newRow("personal venue: no request") << false << 1 << "catalogue" << false << false << false;
        QTest::newRow("downloaded without a version: no request") << true << -1 << "catalogue" << false << false << false;
        QTest::newRow("older version: banner") << true << 1 << "catalogue" << true << true << false;
        QTest::newRow("current version: no banner") << true << 0 << "catalogue" << true << false << false;
        // An error status counts as no news and is not logged, whereas a request that gets no
        // answer leaves a warning. Neither one shows the banner.
        QTest::newRow("status 500: no banner, no warning") << true << 1 << "500" << true << false << false;
        QTest::newRow("time-out: warning only") << true << 1 << "timeout" << true << false << true;
    }
    void updateCheck() {
        QFETCH(bool, downloaded);
        QFETCH(int, versionBehind);
        QFETCH(QString, reply);
        QFETCH(bool, requested);
        QFETCH(bool, banner);
        QFETCH(bool, warned);
        LogCapture log;
        // An empty optional keeps the field as it is. The third argument is the downloaded flag
        // and the fourth the visibility.
        Venue venue = catalogueFirst(*m_catalogue).venue.copyWith(std::nullopt, std::nullopt, downloaded,
                                                                  downloaded ? VenueVisibility::shared : VenueVisibility::personal);
        // -1 removes the version, 0 keeps the catalogue's, and 1 makes the local copy one version
        // older, which is what brings up the banner.
        if (versionBehind < 0) venue.publishedVersion.reset();
        else venue.publishedVersion = *venue.publishedVersion - versionBehind;
        start({venue});
        if (reply == QLatin1String("500"))
            m_server->script("POST", QStringLiteral("/api/venues/check-updates"), StandInReply::json(500, "{}"));
        if (reply == QLatin1String("timeout")) {
            // The scripted reply never comes, so the request can end only by time-out; 150 ms
            // keeps the row quick.
            VenueApiService::_setTimeoutForTesting(std::chrono::milliseconds(150));
            m_server->script("POST", QStringLiteral("/api/venues/check-updates"), StandInReply::never());
        }
        auto model = open(venue.name);
        runTask(model->_checkForUpdate()); // a second, awaited check beside the page's own
        // Tests for more than none instead of an exact number, because the page's own check may
        // add a request to the awaited one.
        QCOMPARE(checkRequests() > 0, requested);
        QCOMPARE(model->updateAvailable(), banner);
        QTRY_COMPARE(log.contains(QString::fromLatin1(VenueProfileScreenModel::kTag), QStringLiteral("Update check failed")), warned);
    }

    void updateOfARenamedVenueFilesPointsUnderThePageName() {
        const VenuePackage package = catalogueFirst(*m_catalogue);
        // The first argument hides the venue, so the update has something to undo. The id stays
        // that of the catalogue while the name differs, as after a rename on the server.
        Venue local = package.venue.copyWith(true, std::nullopt, true, VenueVisibility::shared);
        local.name = QStringLiteral("Old Name");
        local.publishedVersion = *local.publishedVersion - 1;
        start({local});
        auto model = open(local.name);
        // The banner comes from the check that open() started, so waiting here also sees that
        // check through before the update begins.
        QTRY_VERIFY(model->updateAvailable());

        runTask(model->_applyUpdate());

        const VenuePtr stored = listed(package.venue.name);
        QVERIFY(stored);
        // The record is found under its new name but keeps its id: the id ties the local venue to
        // the server's, not the name.
        QCOMPARE(stored->id, local.id);
        QVERIFY(stored->isDownloaded);
        QVERIFY(!stored->hidden); // the update shows a hidden venue again
        QCOMPARE(stored->visibility, VenueVisibility::shared);
        // The old name stays in memory until the next load; nothing is lost or broken by it.
        QVERIFY(listed(QStringLiteral("Old Name")));
        // Points are looked up by venue name. They are expected under the name the page was opened
        // with, and none under the new one.
        QTRY_COMPARE(m_container->read(venuePoiProvider(QStringLiteral("Old Name")))->size(), package.pois.size());
        QVERIFY(m_container->read(venuePoiProvider(package.venue.name))->isEmpty());
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("Updated \"Old Name\"")});
        // A successful update closes the page with a single pop.
        QCOMPARE(m_stack->pops, 1);
        QVERIFY(!model->updating());
    }

    void failedUpdateKeepsThePageAndItsButton() {
        Venue local = catalogueFirst(*m_catalogue).venue.copyWith(std::nullopt, std::nullopt, true);
        start({local});
        // Scripted for this venue's own address, so only the download fails and the update check
        // still gets its normal reply.
        m_server->script("GET", QStringLiteral("/api/venues/") + local.id, StandInReply::json(503, "{}"));
        auto model = open(local.name);
        runTask(model->_applyUpdate());
        // The status code ends up in the message. The page stays open and updating() is false
        // again, so the user can try once more.
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("Update failed: Venue not found: 503")});
        QVERIFY(!model->updating());
        QCOMPARE(m_stack->pops, 0);
    }

    void repliesAfterThePageIsGoneChangeNothing() {
        Venue local = catalogueFirst(*m_catalogue).venue.copyWith(std::nullopt, std::nullopt, true);
        local.publishedVersion = *local.publishedVersion - 1;
        start({local});
        // The reply is a JSON array with the outdated ids, here just this venue's. The 50 ms delay
        // makes both replies arrive after the model has been destroyed.
        m_server->script("POST", QStringLiteral("/api/venues/check-updates"),
                         StandInReply::json(200, QByteArray("[\"") + local.id.toUtf8() + "\"]").withDelay(std::chrono::milliseconds(50)));
        m_server->script("GET", QStringLiteral("/api/venues/") + local.id,
                         StandInReply::json(503, "{}").withDelay(std::chrono::milliseconds(50)));
        auto model = open(local.name);
        // The plain slot returns without waiting, so the reset on the next line destroys the model
        // while the download is under way.
        model->applyUpdate();
        model.reset();
        // First waits until the server has seen both requests, then 120 ms more, longer than the
        // 50 ms delay, so both replies have had time to arrive before the checks.
        QTRY_COMPARE(m_server->requests("GET", QStringLiteral("/api/venues/") + local.id).size(), 1);
        QTRY_COMPARE(checkRequests(), 1);
        QTest::qWait(120);
        QVERIFY(m_window->snacks.isEmpty());
        QCOMPARE(m_stack->pops, 0);
    }

    void hidingReplacesThePageAndRemovingClosesIt() {
        // The second venue is there to show that removal takes out only the one the page belongs
        // to.
        start({makeVenue(QStringLiteral("v1"), kLake, 53.0, -7.0), makeVenue(QStringLiteral("v2"), QStringLiteral("Other"), 52.0, -8.0)});
        auto model = open(kLake);
        runTask(model->_toggleHidden());
        QVERIFY(listed(kLake)->hidden);
        // One pop and one push make up the replacement, and the pushed page gets the record with
        // the new hidden state.
        QCOMPARE(m_stack->pops, 1);
        QCOMPARE(m_stack->pushed.size(), 1);
        QCOMPARE(m_stack->pushed[0]["page"].toUrl().toString(), QString::fromLatin1(kVenueProfilePage));
        const VenueValue next = venueValueOf(m_stack->pushed[0]["properties"].toMap().value("venue"));
        QVERIFY(next.valid() && next.hidden());

        // The fresh page offers "Show Venue" and shows it again.
        auto shown = std::make_unique<VenueProfileScreenModel>();
        shown->setVenueRecord(next.record());
        QVERIFY(shown->hidden());
        runTask(shown->_toggleHidden());
        QVERIFY(!listed(kLake)->hidden);

        // False is a declined question and an empty answer a dismissed one; both must leave the
        // venue in the library.
        m_window->answer = false;
        runTask(model->_removeVenue());
        QVERIFY(listed(kLake));
        m_window->answer = std::nullopt;
        runTask(model->_removeVenue());
        QVERIFY(listed(kLake));
        // Two pops come from the two hide and show calls, so the two refused removals added none.
        // The confirmed removal below makes it three.
        QCOMPARE(m_stack->pops, 2);

        m_window->answer = true;
        runTask(model->_removeVenue());
        QVERIFY(!listed(kLake));
        QVERIFY(listed(QStringLiteral("Other")));
        QCOMPARE(m_stack->pops, 3);
        QCOMPARE(m_window->asked.last().title, QStringLiteral("Remove from library?"));
        QCOMPARE(m_window->asked.last().text,
                 QStringLiteral("This removes \"Lough Inch\" from your local catalog. It won't affect the shared "
                                "version for other users."));
        QCOMPARE(m_window->asked.last().confirmLabel, QStringLiteral("Remove"));
    }

    void pinPlacingStoresOnlyNewCustomTags() {
        // Custom tags are stored as a JSON array in a string. It is set before start(), because
        // the settings are loaded there.
        m_platform->preferences->data().values.insert("custom_poi_tags", QStringLiteral("[\"Weed Bed\"]"));
        start({makeVenue(QStringLiteral("v1"), kLake, 53.0, -7.0)});
        auto model = open(kLake);

        model->mapTapped(53.001, -7.001); // not placing: nothing opens
        QVERIFY(m_window->sheets.isEmpty());

        // One tag of each kind: "Dam Wall" is new, "parking" is built in and "Weed Bed" is already
        // known. Only the first may be added to the settings, while the point itself keeps all
        // three.
        m_window->sheetAnswer = QVariantMap{{"type", "parking"}, {"tags", QStringList{"Dam Wall", "parking", "Weed Bed"}}};
        model->togglePinPlacing();
        QVERIFY(model->pinPlacing());
        model->mapTapped(53.002, -7.003);
        // The tap ends placing mode, so each further pin needs another toggle.
        QVERIFY(!model->pinPlacing());
        QTRY_COMPARE(m_container->read(venuePoiProvider(kLake))->size(), 1);
        QCOMPARE(m_window->sheets.size(), 1);
        // The selector gets the custom tags known before this pin, so "Dam Wall" is not among them
        // yet.
        QCOMPARE(m_window->sheets[0]["customPoiTags"].toStringList(), QStringList{"Weed Bed"});
        const PoiPtr point = m_container->read(venuePoiProvider(kLake))->first();
        QCOMPARE(point->type, QStringLiteral("parking"));
        QCOMPARE(point->tags, (QStringList{"Dam Wall", "parking", "Weed Bed"}));
        QCOMPARE(point->venueName, kLake);
        QVERIFY(!point->id.isEmpty());
        QCOMPARE(point->latitude, 53.002);
        QCOMPARE(point->longitude, -7.003);
        // A new tag goes to the end of the list, so the known one stays first.
        QTRY_COMPARE(m_container->read(settingsProvider)->customPoiTags, (QStringList{"Weed Bed", "Dam Wall"}));
        QCOMPARE(model->pois()->rowCount(), 1);

        // A built-in type alone stores no tag; a dismissed selector places nothing.
        m_window->sheetAnswer = QVariantMap{{"type", "fishing_spot"}, {"tags", QStringList{"fishing_spot"}}};
        model->togglePinPlacing();
        model->mapTapped(53.004, -7.004);
        QTRY_COMPARE(m_container->read(venuePoiProvider(kLake))->size(), 2);
        m_window->sheetAnswer = QVariant();
        model->togglePinPlacing();
        model->mapTapped(53.005, -7.005);
        // Three sheets in all: the dismissed one was opened like the other two, but must not leave
        // a third point.
        QTRY_COMPARE(m_window->sheets.size(), 3);
        QVERIFY(!model->pinPlacing());
        // That nothing gets stored cannot be polled for, so a short wait gives a wrong insert time
        // to show up.
        QTest::qWait(20);
        QCOMPARE(m_container->read(venuePoiProvider(kLake))->size(), 2);
        QCOMPARE(m_container->read(settingsProvider)->customPoiTags, (QStringList{"Weed Bed", "Dam Wall"}));

        // The tag row follows the venue's tags; choosing one filters the markers.
        QCOMPARE(model->poiTags().size(), 4);
        // Only the first of the two pins carries this tag, so one marker is left; with the tag
        // deselected both return.
        model->setTagSelected(QStringLiteral("Dam Wall"), true);
        QCOMPARE(model->pois()->rowCount(), 1);
        model->setTagSelected(QStringLiteral("Dam Wall"), false);
        QCOMPARE(model->pois()->rowCount(), 2);
    }

    void filtersAndSorts() {
        // Three catches lie within about 0.002 degrees of the lake and the fourth a full degree
        // away in both directions. Its species, Trout, must be missing from the options too, since
        // these are drawn from the nearby catches.
        const QList<CatchPtr> catches = {
            catchRecord("may-pike").on(DateTime::local(2024, 5, 3, 9)).species("Pike").method("Lure").weight(4000).at(53.001, -7.0),
            catchRecord("jun-perch").on(DateTime::local(2024, 6, 1, 9)).species("Perch").method("Float").weight(300).at(53.002, -7.0),
            catchRecord("jun-pike").on(DateTime::local(2024, 6, 9, 9)).species("Pike").method("Float").weight(6000).at(53.0, -7.001),
            catchRecord("far-away").on(DateTime::local(2024, 6, 9, 9)).species("Trout").at(54.0, -8.0),
        };
        start({makeVenue(QStringLiteral("v1"), kLake, 53.0, -7.0)}, catches);
        auto model = open(kLake);
        // The default order is newest first: 9 June, 1 June, 3 May.
        QCOMPARE(ids(model->catches()->catches()), (QStringList{"jun-pike", "jun-perch", "may-pike"}));
        QCOMPARE(model->speciesOptions(), (QStringList{"Perch", "Pike"}));
        QCOMPARE(model->methodOptions(), (QStringList{"Float", "Lure"}));

        // By weight the order is 6000, 4000, 300, which moves the May pike ahead of the June
        // perch.
        model->setSort(QStringLiteral("heaviest"));
        QCOMPARE(ids(model->catches()->catches()), (QStringList{"jun-pike", "may-pike", "jun-perch"}));
        QVERIFY(!model->filterActive()); // the sort is no filter

        // The filters add up: June leaves two catches, Pike leaves one of them, and Lure leaves
        // none because that pike was caught with Float.
        model->setMonthFilter(6);
        QCOMPARE(ids(model->catches()->catches()), (QStringList{"jun-pike", "jun-perch"}));
        model->setSpeciesFilter(QStringLiteral("Pike"));
        QCOMPARE(ids(model->catches()->catches()), QStringList{"jun-pike"});
        model->setMethodFilter(QStringLiteral("Lure"));
        QVERIFY(model->catches()->catches().isEmpty());
        QCOMPARE(model->emptyText(), QStringLiteral("No catches match the active filters"));
        QVERIFY(model->filterActive());

        // The filters are the program's: the next venue page starts with them.
        auto again = open(kLake);
        QCOMPARE(again->monthFilter(), 6);
        QCOMPARE(again->speciesFilter(), QStringLiteral("Pike"));

        // Clearing drops month, species and method but keeps the chosen sort, so all three nearby
        // catches are back, still heaviest first.
        model->clearFilters();
        QVERIFY(!model->filterActive());
        QVERIFY(model->sortHeaviest());
        QCOMPARE(model->catchCount(), 3);
        model->setSort(QStringLiteral("recent"));
        // An invalid QVariant means no method filter.
        model->setMethodFilter(QVariant());
        QCOMPARE(ids(model->catches()->catches()), (QStringList{"jun-pike", "jun-perch", "may-pike"}));
    }

    void aVenueWithoutCatchesSaysSo() {
        start({makeVenue(QStringLiteral("v1"), kLake, 53.0, -7.0)});
        auto model = open(kLake);
        QCOMPARE(model->emptyText(), QStringLiteral("No catches recorded near this venue yet."));
        // A filter does not change the text here: the message about filters is for a venue that
        // has catches which the filters hide.
        model->setMonthFilter(3);
        QCOMPARE(model->emptyText(), QStringLiteral("No catches recorded near this venue yet."));
        model->clearFilters();
    }

    void deletingACatchOffersAnUndoWithTheSameRecord() {
        CatchPtr pike = catchRecord("pike-1").species("Pike").at(53.001, -7.0);
        // Only the path is set and no image file is created; the test checks that the path
        // survives deletion and undo.
        pike->imagePaths = {QStringLiteral("photos/2024/05/pike-1.jpg")};
        pike->title = QStringLiteral("Big Pike");
        start({makeVenue(QStringLiteral("v1"), kLake, 53.0, -7.0)}, {pike});
        auto model = open(kLake);
        LogCapture log;

        // A refused question must leave the catch in place. The question names the catch by its
        // title.
        m_window->answer = false;
        runTask(model->_confirmDeleteCatch(model->catches()->catches().first()));
        QCOMPARE(model->catchCount(), 1);
        QCOMPARE(m_window->asked.last().text, QStringLiteral("Delete \"Big Pike\"? This cannot be undone."));

        m_window->answer = true;
        runTask(model->_confirmDeleteCatch(model->catches()->catches().first()));
        QCOMPARE(model->catchCount(), 0);
        // The catch has to leave the program's whole list, not just the list this page shows.
        QVERIFY(m_container->read(catchProvider)->isEmpty());
        QVERIFY(log.contains(QString::fromLatin1(VenueProfileScreenModel::kCatchTag), QStringLiteral("Deleted catch pike-1")));
        QCOMPARE(m_window->bars.size(), 1);
        QCOMPARE(m_window->bars[0].text, QStringLiteral("Catch deleted"));
        QCOMPARE(m_window->bars[0].actionLabel, QStringLiteral("Undo"));

        model.reset(); // the undo works after the page has closed
        // Runs the stored action as a press on the button would. The restore is not awaited, so
        // its result is polled for.
        m_window->bars[0].onAction();
        QTRY_COMPARE(m_container->read(catchProvider)->size(), 1);
        const CatchPtr back = m_container->read(catchProvider)->first();
        QCOMPARE(back->id, QStringLiteral("pike-1"));
        QCOMPARE(back->imagePaths, pike->imagePaths);
        QVERIFY(log.contains(QString::fromLatin1(VenueProfileScreenModel::kCatchTag), QStringLiteral("Undid catch deletion pike-1")));
        // Reads the database as well, so the catch is known to be stored again and not merely back
        // in memory.
        QCOMPARE(ids(runTask(DatabaseService::instance().getAllCatches())), QStringList{"pike-1"});
    }

    void aVenueCardOpensThePageOfItsRecord() {
        start({makeVenue(QStringLiteral("v1"), kLake, 53.0, -7.0)});
        VenuesScreenModel venues;
        QTRY_COMPARE(venues.count(), 1);
        venues.openVenue(0);
        QCOMPARE(m_stack->pushed.size(), 1);
        QCOMPARE(m_stack->pushed[0]["page"].toUrl().toString(), QString::fromLatin1(kVenueProfilePage));
        const VenueValue opened = venueValueOf(m_stack->pushed[0]["properties"].toMap().value("venue"));
        // Compares pointers: the page must receive the very record that the venue list holds, not
        // an equal copy.
        QCOMPARE(opened.record(), listed(kLake));
    }

    void positionText_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("text");
        // The sign turns into a letter and the number is padded to five decimals, so -9.0568
        // becomes 9.05680°W.
        QTest::newRow("north west") << 53.2707 << -9.0568 << QStringLiteral("53.27070°N, 9.05680°W");
        QTest::newRow("south east") << -33.8688 << 151.2093 << QStringLiteral("33.86880°S, 151.20930°E");
        QTest::newRow("zero is north and east") << 0.0 << 0.0 << QStringLiteral("0.00000°N, 0.00000°E");
    }
    void positionText() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, text);
        QCOMPARE(VenueProfileScreenModel::positionText(latitude, longitude), text);
    }

    void poiDetailsShowTagChipsOnlyForSeveralTags() {
        // The only tag repeats the type, so a chip would add nothing. A custom type is shown by
        // its own name with the general "place" icon, and a missing label comes out as an invalid
        // QVariant.
        Poi one{QStringLiteral("p1"), kLake, QStringLiteral("Dam Wall"), std::nullopt, {QStringLiteral("Dam Wall")}, 1, 2, {}};
        const QVariantMap single = VenueProfileScreenModel::poiDetails(one);
        QCOMPARE(single["typeLabel"].toString(), QStringLiteral("Dam Wall"));
        QCOMPARE(single["icon"].toString(), QStringLiteral("place"));
        QVERIFY(single["chips"].toList().isEmpty());
        QVERIFY(!single["label"].isValid());
        Poi two{QStringLiteral("p2"), kLake, QStringLiteral("parking"), QStringLiteral("North car park"),
                {QStringLiteral("parking"), QStringLiteral("Dam Wall")}, 1, 2, {}};
        const QVariantMap several = VenueProfileScreenModel::poiDetails(two);
        // A built-in type gets a display name, while a custom tag is shown as written. Chips keep
        // the order of the tags, so "Dam Wall" is second.
        QCOMPARE(several["typeLabel"].toString(), QStringLiteral("Parking"));
        QCOMPARE(several["label"].toString(), QStringLiteral("North car park"));
        QCOMPARE(several["chips"].toList().size(), 2);
        QCOMPARE(several["chips"].toList()[1].toMap()["label"].toString(), QStringLiteral("Dam Wall"));
    }
};

// Unlike the rules test this one needs a GUI application, since the recorded page stack is a
// QQuickItem.
QTEST_MAIN(TestVenueProfileScreenModel)
#include "test_venue_profile_screen_model.moc"
