/*
 * Checks the addresses built for the portal's pages for adding and editing a venue, and what
 * happens when one is opened. The address tests compare the fully encoded URL, since a decoded
 * form would hide whether an id stayed within its own path segment. The opening test uses a fake
 * launcher and a recording window, so no browser starts and the messages shown can be counted.
 */
#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "support/fake_platform.h"
#include "support/recording_window.h"
#include "support/run_task.h"
#include "venues/portal_links.h"

#include <QtTest>

#include <optional>

using namespace tarnwick;

Q_DECLARE_METATYPE(std::optional<double>)

class TestPortalLinks : public QObject {
    Q_OBJECT
    const QString origin = QStringLiteral("https://portal.example.test");

private slots:
    void initTestCase() { ServiceConfig::setPortalOrigin(QUrl(origin)); }

    void addVenue_data() {
        QTest::addColumn<std::optional<double>>("lat");
        QTest::addColumn<std::optional<double>>("lng");
        QTest::addColumn<QString>("address");
        // A typed empty optional, because Qt Test requires each value in a row to have exactly its
        // column's type.
        const std::optional<double> none;
        QTest::newRow("none") << none << none << "/venues/new";
        QTest::newRow("both") << std::optional(53.3498) << std::optional(-6.2603) << "/venues/new?lat=53.3498&lng=-6.2603";
        // Whole numbers keep their ".0", so 53.0 does not shrink to "53".
        QTest::newRow("lat only") << std::optional(53.0) << none << "/venues/new?lat=53.0";
        QTest::newRow("lng only") << none << std::optional(-0.5) << "/venues/new?lng=-0.5";
        // The exponent has no padding zero: 5e-7, not the 5e-07 that printf would write. A
        // coordinate of 0.0 is a value and stays in the query.
        QTest::newRow("tiny in exponent form") << std::optional(5e-7) << std::optional(0.0) << "/venues/new?lat=5e-7&lng=0.0";
        QTest::newRow("no rounding") << std::optional(53.123456789) << none << "/venues/new?lat=53.123456789";
    }
    void addVenue() {
        QFETCH(std::optional<double>, lat);
        QFETCH(std::optional<double>, lng);
        QFETCH(QString, address);
        QCOMPARE(PortalLinks::addVenue(lat, lng).toString(QUrl::FullyEncoded), origin + address);
    }

    // The id must stay a single path segment. With / written as %2F, the ".." parts in
    // "a/../../admin" are no longer segments of their own and cannot climb to another page.
    void editVenue_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("address");
        QTest::newRow("uuid unchanged") << "3f2b8c1e-9d4a-4e7b-a1c2-5d6e7f8a9b0c"
                                        << "/venues/3f2b8c1e-9d4a-4e7b-a1c2-5d6e7f8a9b0c/edit";
        QTest::newRow("catalogue id") << "ie_lough-derg_42" << "/venues/ie_lough-derg_42/edit";
        // Never another page of the portal:
        QTest::newRow("slash") << "a/../../admin" << "/venues/a%2F..%2F..%2Fadmin/edit";
        QTest::newRow("query") << "x?delete=1" << "/venues/x%3Fdelete%3D1/edit";
        QTest::newRow("fragment") << "x#top" << "/venues/x%23top/edit";
        QTest::newRow("dots inside") << "a..b" << "/venues/a..b/edit";
        QTest::newRow("blank") << "my venue" << "/venues/my%20venue/edit";
    }
    void editVenue() {
        QFETCH(QString, id);
        QFETCH(QString, address);
        const QUrl url = PortalLinks::editVenue(id);
        QCOMPARE(url.toString(QUrl::FullyEncoded), origin + address);
        QCOMPARE(url.host(), QStringLiteral("portal.example.test"));
        QVERIFY(url.query().isEmpty() && url.fragment().isEmpty());
        QVERIFY(url.path(QUrl::FullyEncoded).endsWith(QLatin1String("/edit")));
    }

    // Encoding cannot help here: a dot written as %2E means the same as a plain dot, so an id that
    // is just "." or ".." would still be resolved as a path step. Such ids throw instead.
    void dotSegmentsAreRefused() {
        QVERIFY_THROWS_EXCEPTION(StateError, PortalLinks::editVenue(QStringLiteral("..")));
        QVERIFY_THROWS_EXCEPTION(StateError, PortalLinks::editVenue(QStringLiteral(".")));
    }

    void openReportsARefusalOnlyWhileTheScreenLives() {
        FakePlatform platform;
        auto window = std::make_shared<RecordingWindow>();
        setWindowServices(window);
        const QUrl address = PortalLinks::addVenue(53.0, -7.0);

        QObject screen;
        runTask(PortalLinks::open(&screen, address));
        QCOMPARE(platform.urlLauncher->launched, QList<QUrl>{address});
        QVERIFY(window->snacks.isEmpty());

        // From here on the launcher reports failure, also for the screen that closes below.
        platform.urlLauncher->answer = false;
        runTask(PortalLinks::open(&screen, address));
        QCOMPARE(window->snacks, QStringList{"Could not open " + origin + "/venues/new?lat=53.0&lng=-7.0"});

        // The screen closes before the launcher answers: nothing shown, no error.
        auto gone = std::make_unique<QObject>();
        // Destroys the screen inside the launch call, so open() gets its refusal when the object
        // it was given is already gone.
        platform.urlLauncher->onLaunch = [&](const QUrl&) { gone.reset(); };
        runTask(PortalLinks::open(gone.get(), address));
        // The single message is the one from the earlier refusal.
        QCOMPARE(window->snacks.size(), 1);
        // The window was set for the whole program, so it is taken out again before the test ends.
        setWindowServices(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPortalLinks)
#include "test_portal_links.moc"
