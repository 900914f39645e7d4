// The host loads App from the program's own folder and runs its entry in the main window.
// (Test programs sit in the same folder as the host, so this is the same file the host loads.)

#include "engine_view_controller.h"
#include "main_interface.h"
#include "main_window.h"
#include "support/fake_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::host;

class TestAppLoading : public QObject {
    Q_OBJECT
private slots:
    void appComesFromTheProgramsFolder() {
        QCOMPARE(QFileInfo(EngineViewController::appLibraryPath()).absolutePath(),
                 QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QVERIFY(QFileInfo::exists(EngineViewController::appLibraryPath()));
    }

    void runsAppInTheMainWindow() {
        const auto window = loadMainInterface();
        EngineViewController* controller = window->contentViewController();
        // The host's own halves would reach the user's preferences and keyring: fakes instead.
        FakePlatform fakes;
        auto& services = controller->services();
        services.preferences = fakes.preferences;
        services.secureStore = fakes.secureStore;
        services.folderPicker = fakes.folderPicker;
        services.imagePicker = fakes.imagePicker;
        services.urlLauncher = fakes.urlLauncher;
        services.documentsFolder = fakes.documentsFolder;

        window->show();
        QVERIFY(controller->runApp(window.get()));
        QTRY_VERIFY(!window->contentItem()->childItems().isEmpty());
        window->close();
    }
};

QTEST_MAIN(TestAppLoading)
#include "test_app_loading.moc"
