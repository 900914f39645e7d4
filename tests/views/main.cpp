// Runner of the QML view tests: the real Tarnwick module from App's resources, offscreen, with
// fake platform services in every slot (so no view test reaches the user's files or keyring).

#include "constants/country_config.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class ViewTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() {
        m_platform = std::make_unique<tarnwick::FakePlatform>(QDir::tempPath());
        m_log = std::make_unique<tarnwick::LogCapture>();
        tarnwick::platform::installDefaults();
        // The real country table, as the program loads it before its first screen.
        tarnwick::runTask(tarnwick::CountryConfigRegistry::instance().load());
    }
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
    void cleanupTestCase() {
        m_log.reset();
        m_platform.reset();
    }

private:
    std::unique_ptr<tarnwick::FakePlatform> m_platform;
    std::unique_ptr<tarnwick::LogCapture> m_log;
};

QUICK_TEST_MAIN_WITH_SETUP(tarnwick_views, ViewTestSetup)
#include "main.moc"
