// The folder picker as the angler meets it: it opens in the documents folder, modal to the
// application's window and centred on it, and nothing of it (its path completion list included)
// stays on screen after it closes.

#include "dialog_pickers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace tarnwick::host;

namespace {
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}
} // namespace

class TestDialogPickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The widget dialog, as on a desktop without a native one; the native one is the platform's.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QStandardPaths::setTestModeEnabled(true);
    }

    void thePickerOpensInDocumentsOnTheWindow() {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QCOMPARE(pickerStartFolder(), documents);

        QQuickWindow window;
        window.setGeometry(40, 40, 720, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.requestActivate();
        QTRY_COMPARE(pickerParentWindow(), &window);

        DialogFolderPicker picker;
        bool finished = false;
        std::optional<QString> picked = QStringLiteral("unset");
        auto task = [&]() -> QCoro::Task<void> {
            picked = co_await picker.pickFolder(QString());
            finished = true;
        };
        auto running = task();
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()) != nullptr);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(documents).canonicalPath());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), &window);
        const QPoint centre = dialog->geometry().center();
        QVERIFY2(qAbs(centre.x() - window.geometry().center().x()) <= 2 &&
                     qAbs(centre.y() - window.geometry().center().y()) <= 2,
                 qPrintable(QStringLiteral("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));

        // A completion list shown while typing goes with the dialog.
        QList<QCompleter*> completers = dialog->findChildren<QCompleter*>();
        QVERIFY(!completers.isEmpty());
        completers.first()->complete();
        QList<QPointer<QAbstractItemView>> popups;
        for (QCompleter* completer : completers) popups << completer->popup();
        dialog->reject();
        QTRY_VERIFY(finished);
        QCOMPARE(picked, std::nullopt);
        for (const auto& popup : popups) QVERIFY(!popup || !popup->isVisible());
        QVERIFY(openDialog() == nullptr);
    }
};

QTEST_MAIN(TestDialogPickers)
#include "test_dialog_pickers.moc"
