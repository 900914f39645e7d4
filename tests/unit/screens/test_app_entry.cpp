// App's entry point in a real window with fake platform services: it loads the country table,
// restores the (absent) session and shows the first screen the stored settings call for, with one
// cold-start line.

#include "app_entry.h"

#include "constants/country_config.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/temp_library.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace tarnwick;

class TestAppEntry : public QObject {
    Q_OBJECT

    static QQuickItem* shown(QQuickWindow& window, const char* name) {
        auto* item = window.findChild<QQuickItem*>(QString::fromLatin1(name));
        return item && item->isVisible() ? item : nullptr;
    }

private Q_SLOTS:
    void firstScreen_data() {
        QTest::addColumn<QString>("storedFolder"); // "library": the test's library, "file": a plain file
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("errorBanner");
        QTest::newRow("empty preferences") << QString() << "setup_screen" << false;
        QTest::newRow("stored folder, no session") << "library" << "auth_screen" << false;
        QTest::newRow("stored folder cannot be opened") << "file" << "setup_screen" << true;
    }
    void firstScreen() {
        QFETCH(QString, storedFolder);
        QFETCH(QString, screen);
        QFETCH(bool, errorBanner);

        TempLibrary library;
        FakePlatform platform(library.root());
        LogCapture log;
        if (storedFolder == QLatin1String("library"))
            platform.preferences->data().values[QStringLiteral("library_root_path")] = library.root();
        if (storedFolder == QLatin1String("file"))
            platform.preferences->data().values[QStringLiteral("library_root_path")] =
                library.writeFile(QStringLiteral("not-a-folder"), "x");

        auto window = std::make_unique<QQuickWindow>();
        window->resize(1000, 700);
        window->show();
        QCOMPARE(tarnwick_app_main(window.get(), nullptr), 0);
        QCOMPARE(window->title(), QStringLiteral("Tarnwick"));

        QTRY_VERIFY2(shown(*window, screen.toLatin1().constData()), qPrintable(screen));
        QCOMPARE(log.messages(QStringLiteral("ColdStart")).size(), 1);
        QVERIFY(log.messages(QStringLiteral("ColdStart")).first().startsWith(QStringLiteral("First useful frame reached in ")));
        // The country table was loaded before the first screen: more than the built-in Ireland.
        QVERIFY(countryConfigs().size() > 1);
        if (screen == QLatin1String("setup_screen"))
            QCOMPARE(shown(*window, "setup_load_error_banner") != nullptr, errorBanner);
        window.reset();
    }
};

QTEST_MAIN(TestAppEntry)
#include "test_app_entry.moc"
