// Closing the main window quits the program: the application's loop ends.

#include "app_delegate.h"
#include "main_interface.h"
#include "main_window.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using namespace tarnwick::host;

class TestQuitOnLastWindow : public QObject {
    Q_OBJECT
private slots:
    void closingTheMainWindowEndsTheLoop() {
        AppDelegate delegate;
        QVERIFY(delegate.applicationShouldTerminateAfterLastWindowClosed());
        QGuiApplication::setQuitOnLastWindowClosed(false);
        delegate.attach(*qApp);

        const auto window = loadMainInterface();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTimer::singleShot(0, window.get(), [&] { window->close(); });
        // Only a guard against a hanging run: a loop that does not end fails the test.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
        guard.start(std::chrono::seconds(60));

        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestQuitOnLastWindow)
#include "test_quit_on_last_window.moc"
