// Runner of the QML view tests: the real Tarnwick module from App's resources, offscreen.

#include <QQmlEngine>
#include <QtQuickTest>

class ViewTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(tarnwick_views, ViewTestSetup)
#include "main.moc"
