// The main window as the host loads it: the plug-in registrations and the window's frame.

#include "engine_view_controller.h"
#include "keychain_secure_store.h"
#include "main_interface.h"
#include "main_window.h"
#include "qsettings_preference_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick::host;

// Each test builds its own window, so nothing carries over from one to the next. The frame
// arithmetic is checked apart from the window through fitFrameToScreen(), and
// keepsTheInterfaceFrame() then checks that a loaded window ends up with that result.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Copies the registration order inside the awokeFromNib handler, not after awakeFromNib()
    // returns. A plug-in registered after the signal would be missing from the copy and fail the
    // comparison.
    void registersTheTenPluginsInOrderBeforeTheBaseHook() {
        MainWindow window;
        bool baseHookRan = false;
        QStringList orderAtBaseHook;
        // Sender and receiver live on the same thread, so the handler runs inside awakeFromNib()
        // and both locals are filled before the checks below read them.
        connect(&window, &HostWindow::awokeFromNib, this, [&] {
            baseHookRan = true;
            orderAtBaseHook = window.contentViewController()->registrationOrder();
        });
        window.awakeFromNib();

        QVERIFY(baseHookRan);
        const QStringList ten = {
            "FolderFilePickerPlugin", "FileSelectorPlugin", "SecureStorePlugin", "GoogleSignInPlugin",
            "PackageInfoPlugin",      "CrashReporterPlugin", "PreferenceStorePlugin", "SqliteDatabasePlugin",
            "SqliteLibraryProvider",  "UrlLauncherPlugin",
        };
        QCOMPARE(orderAtBaseHook, ten);

        EngineViewController* registry = window.contentViewController();
        // The comparison is sensitive to order, so the nine remaining names must also keep their
        // sequence.
        QStringList registered = ten;
        registered.removeOne("SqliteLibraryProvider"); // only asks for its registrar
        QCOMPARE(registry->registeredPlugins(), registered);

        const auto& services = registry->services();
        QVERIFY(services.folderPicker);
        QVERIFY(services.imagePicker);
        QVERIFY(services.urlLauncher);
        // The cast gives null both for an empty pointer and for another store type, so one check
        // covers presence and type.
        QVERIFY(dynamic_cast<QSettingsPreferenceStore*>(services.preferences.get()));
        QVERIFY(dynamic_cast<KeychainSecureStore*>(services.secureStore.get()));
        // App brings its own halves of these.
        QVERIFY(!services.documentsFolder);
        QVERIFY(!services.developerLog);
        QVERIFY(!services.crashReporter);
    }

    void contentTakesTheEngineViewsSize() {
        MainWindow window;
        // The window has a size of its own first, which must give way to the controller's
        // preferredSize().
        window.setGeometry(10, 20, 1000, 700);
        // Not deleted here: the window becomes its parent, as checked below, and a QObject parent
        // deletes its children.
        auto* controller = new EngineViewController();
        window.setContentViewController(controller);
        QCOMPARE(window.size(), controller->preferredSize());
        QCOMPARE(controller->parent(), &window);
    }

    void fitsTheFrameToTheScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        // Centring: (1920 - 1200) / 2 = 360 and (1080 - 800) / 2 = 140. The written position of
        // 120, 80 plays no part once a screen area is known.
        QTest::newRow("fits: centred") << QRect(120, 80, 1200, 800) << QRect(0, 0, 1920, 1080) << QRect(360, 140, 1200, 800);
        // The width still fits, so x is (1280 - 1200) / 2 = 40. The height of 800 is cut to 772
        // and y starts at the area's own top, 28.
        QTest::newRow("1280x800 minus a panel: the height shrinks")
            << QRect(120, 80, 1200, 800) << QRect(0, 28, 1280, 772) << QRect(40, 28, 1200, 772);
        QTest::newRow("a small screen: both shrink") << QRect(120, 80, 1200, 800) << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600);
        // The area's origin counts: x is 1920 + (1600 - 1200) / 2 = 2120, y is (900 - 800) / 2 =
        // 50.
        QTest::newRow("a second screen to the right") << QRect(0, 0, 1200, 800) << QRect(1920, 0, 1600, 900) << QRect(2120, 50, 1200, 800);
        // The size is raised to 400x500 before centring: (1000 - 400) / 2 = 300 and (1000 - 500) /
        // 2 = 250.
        QTest::newRow("below the minimum: the minimum") << QRect(0, 0, 300, 300) << QRect(0, 0, 1000, 1000) << QRect(300, 250, 400, 500);
        QTest::newRow("no screen area: as written") << QRect(120, 80, 1200, 800) << QRect() << QRect(120, 80, 1200, 800);
    }

    // The margins leave 1276x768 starting at 2, 30. The width fits, so x is 2 + (1276 - 1200) / 2
    // = 40, while the height is cut to 768 and y stays at 30.
    void keepsTheWindowFrameOnScreen() {
        // A 30-pixel title bar and 2-pixel borders stay inside a 1280x800 area too.
        QCOMPARE(fitFrameToScreen(QRect(120, 80, 1200, 800), QSize(400, 500), QRect(0, 0, 1280, 800), QMargins(2, 30, 2, 2)),
                 QRect(40, 30, 1200, 768));
    }

    void fitsTheFrameToTheScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(fitFrameToScreen(frame, QSize(400, 500), available), fitted);
    }

    void keepsTheInterfaceFrame_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("the host's interface file")
            << QString::fromLatin1(kMainInterfaceFile) << "Tarnwick" << QRect(120, 80, 1200, 800) << QSize(400, 500);
        QTest::newRow("smaller than the engine view")
            << R"({"title":"T","x":5,"y":6,"width":450,"height":520,"minimumWidth":400,"minimumHeight":500})"
            << "T" << QRect(5, 6, 450, 520) << QSize(400, 500);
    }

    // A row whose file text starts with a brace holds the JSON itself, which is written to a
    // temporary file first. Other rows are handed to loadMainInterface() as they are.
    void keepsTheInterfaceFrame() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QRect, frame);
        QFETCH(QSize, minimum);
        QTemporaryDir dir;
        if (file.startsWith('{')) {
            // Leaving this block closes the file and flushes it, so the whole text is on disk
            // before loadMainInterface() reads it.
            QFile out(dir.filePath("window.json"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.toUtf8());
            file = out.fileName();
        }

        // The file's frame, fitted to the screen: awakeFromNib puts it back after the engine view.
        const auto window = loadMainInterface(file);
        // The expected frame depends on the screen of the machine running the test, so it is
        // worked out here and not in the table. It needs the loaded window for its frame margins.
        frame = fitFrameToScreen(frame, minimum, QGuiApplication::primaryScreen()->availableGeometry(),
                                 window->frameMargins());
        QVERIFY(window->contentViewController());
        QCOMPARE(window->geometry(), frame);
        QCOMPARE(window->title(), title);
        QCOMPARE(window->minimumSize(), minimum);

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Compared again once exposed, because showing a window is a point where its geometry can
        // still change.
        QCOMPARE(window->geometry(), frame);
    }
};

// A GUI application object is needed for the windows and for primaryScreen().
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
