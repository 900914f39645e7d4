// Runner of the QML view tests: the real Tarnwick module from App's resources, offscreen, with
// fake platform services in every slot (so no view test reaches the user's files or keyring).
// Any QML warning fails the run: a warning nobody reads is how a broken binding or a sheet
// built outside the scene comes back unnoticed.

#include "constants/country_config.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QDir>
#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

#include <cstdio>

#include <memory>

namespace {

QtMessageHandler g_previousHandler = nullptr;
QStringList g_qmlWarnings;

bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg) return false;
    const QLatin1StringView category(context.category ? context.category : "");
    if (category == QLatin1StringView("qml") || category == QLatin1StringView("js")) return true;
    if (context.file && QByteArray(context.file).contains(".qml")) return true;
    return message.contains(QLatin1StringView(".qml")) || message.startsWith(QLatin1StringView("QML "));
}

void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isQmlWarning(type, context, message)) g_qmlWarnings << message;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

} // namespace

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
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Installed here, after the test log took over the messages, so this one sees them first.
        if (!m_handlerInstalled) {
            g_previousHandler = qInstallMessageHandler(recordingHandler);
            m_handlerInstalled = true;
        }
    }
    void cleanupTestCase() {
        m_log.reset();
        m_platform.reset();
    }

private:
    std::unique_ptr<tarnwick::FakePlatform> m_platform;
    std::unique_ptr<tarnwick::LogCapture> m_log;
    bool m_handlerInstalled = false;
};

int main(int argc, char** argv) {
    QTEST_SET_MAIN_SOURCE_PATH
    ViewTestSetup setup;
    int result = quick_test_main_with_setup(argc, argv, "tarnwick_views", nullptr, &setup);
    if (!g_qmlWarnings.isEmpty()) {
        std::fprintf(stderr, "FAIL! %d QML warning(s) during the run; the first: %s\n", int(g_qmlWarnings.size()),
                     qPrintable(g_qmlWarnings.first()));
        if (result == 0) result = 1;
    }
    return result;
}
#include "main.moc"
