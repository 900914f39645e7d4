/*
 * Checks that dialogs, sheets and snack bars asked for through the window services reach a host
 * and that its answers come back to the waiting coroutines. A request goes from windowServices()
 * to the shared overlay, which signals the attached host with an id; finish() with that id resumes
 * the caller. A fake host records the signals so a test can answer them by hand. The overlay is
 * one instance for all tests, so each test that attaches a host detaches it again, and one test
 * depends on finding none attached.
 */
#include "ui/still_shown.h"
#include "ui/window_overlay.h"
#include "ui/window_services.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;

namespace {

// Receives the result of a task. Some tests preset value to something the task must not return, so
// that a correct result can't be mistaken for an untouched default.
template <typename T>
struct Outcome {
    bool done = false;
    T value{};
};

// Both parameters are taken by value and so live in the coroutine frame, even if the test function
// returns early. QCoro tasks start running when called, so the request has already been made by
// the time collect returns.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    // The value is stored before done is set, so a test that sees done may read value.
    out->value = co_await std::move(task);
    out->done = true;
}

// Stands in for the QML overlay host: records what it is asked to show.
struct FakeHost {
    // Identifies the host to attachHost and detachHost, and is the context object of the
    // connections below. Qt drops those when it is destroyed, so the lambdas that capture this
    // can't run on a dead host. A QObject member also makes FakeHost uncopyable, which keeps the
    // captured this valid.
    QObject object;
    QList<int> dialogIds;
    QList<QVariantMap> dialogProperties;
    QList<QVariantMap> dialogOptions;
    QList<int> sheetIds;
    QList<QVariantMap> sheetOptions;
    struct Snack { int id; QString text; int durationMs; QString actionLabel; };
    QList<Snack> snacks;
    QList<QMetaObject::Connection> connections;

    // Connects before attaching, so that a request sent from the moment of attachment on is
    // recorded.
    explicit FakeHost(WindowOverlay* overlay) {
        connections << QObject::connect(overlay, &WindowOverlay::dialogRequested, &object,
            [this](int id, const QVariant&, const QVariantMap& properties, const QVariantMap& options) {
                dialogIds << id;
                dialogProperties << properties;
                dialogOptions << options;
            });
        connections << QObject::connect(overlay, &WindowOverlay::sheetRequested, &object,
            [this](int id, const QVariant&, const QVariantMap&, const QVariantMap& options) {
                sheetIds << id;
                sheetOptions << options;
            });
        connections << QObject::connect(overlay, &WindowOverlay::snackBarRequested, &object,
            [this](int id, const QString& text, int durationMs, const QString& actionLabel, const QString&) {
                snacks << Snack{id, text, durationMs, actionLabel};
            });
        overlay->attachHost(&object);
    }
};

WindowOverlay* overlay() { return WindowOverlay::instance(); }

} // namespace

class TestWindowServices : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and data row, so services installed by one test don't reach
    // the next. Passing nullptr brings back the overlay's own services.
    void cleanup() { setWindowServices(nullptr); }

    // The answer has three states: true, false and no value. Cancelling gives false, while an
    // invalid reply and one holding a null pointer both count as dismissed and give no value.
    void confirmAnswers_data() {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("confirm") << QVariant(true) << std::optional<bool>(true);
        QTest::newRow("cancel") << QVariant(false) << std::optional<bool>(false);
        QTest::newRow("dismissed") << QVariant() << std::optional<bool>();
        QTest::newRow("null") << QVariant::fromValue(nullptr) << std::optional<bool>();
    }
    void confirmAnswers() {
        QFETCH(QVariant, reply);
        QFETCH(std::optional<bool>, expected);
        // The host has to be attached before the request is made; without one, confirm would
        // finish by itself with no answer.
        FakeHost host(overlay());
        ConfirmRequest request;
        request.title = QStringLiteral("Import photos?");
        request.text = QStringLiteral("Found 2 images in the selected folder.");
        request.confirmLabel = QStringLiteral("Import");
        request.cancelLabel = QStringLiteral("Skip");
        request.dismissable = false;
        auto out = std::make_shared<Outcome<std::optional<bool>>>();
        auto task = collect(windowServices().confirm(request), out);
        // No event loop is needed here: the request was signalled while confirm ran up to its
        // first wait.
        QCOMPARE(host.dialogIds.size(), 1);
        QCOMPARE(host.dialogProperties[0].value("title").toString(), QStringLiteral("Import photos?"));
        QCOMPARE(host.dialogProperties[0].value("text").toString(), QStringLiteral("Found 2 images in the selected folder."));
        QCOMPARE(host.dialogProperties[0].value("confirmLabel").toString(), QStringLiteral("Import"));
        QCOMPARE(host.dialogProperties[0].value("cancelLabel").toString(), QStringLiteral("Skip"));
        QCOMPARE(host.dialogOptions[0].value("dismissable").toBool(), false);
        // The request above sets no key, so this one comes from a default.
        QCOMPARE(host.dialogOptions[0].value("key").toString(), QStringLiteral("confirm_dialog"));
        QVERIFY(!out->done);
        overlay()->finish(host.dialogIds[0], reply);
        // Waits with the event loop running, because the coroutine need not have resumed by the
        // time finish returns.
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, expected);
        overlay()->detachHost(&host.object);
    }

    // A sheet closed with a value must stay distinct from one that was dismissed: the first gives
    // a valid QVariant, the second an invalid one.
    void sheetGivesTheClosingValue_data() {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("name") << QVariant(QStringLiteral("Lough Corrib")) << QVariant(QStringLiteral("Lough Corrib"));
        QTest::newRow("no venue") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        QTest::newRow("dismissed") << QVariant() << QVariant();
    }
    void sheetGivesTheClosingValue() {
        QFETCH(QVariant, reply);
        QFETCH(QVariant, expected);
        FakeHost host(overlay());
        SheetOptions options;
        options.scrollControlled = true;
        options.initialFraction = 0.7;
        options.minFraction = 0.4;
        options.maxFraction = 0.9;
        auto out = std::make_shared<Outcome<QVariant>>();
        auto task = collect(windowServices().showSheet(QStringLiteral("qrc:/Tarnwick/screens/VenuePickerSheet.qml"),
                                                       {}, options), out);
        QCOMPARE(host.sheetIds.size(), 1);
        QCOMPARE(host.sheetOptions[0].value("initialFraction").toDouble(), 0.7);
        QCOMPARE(host.sheetOptions[0].value("minFraction").toDouble(), 0.4);
        QCOMPARE(host.sheetOptions[0].value("maxFraction").toDouble(), 0.9);
        QCOMPARE(host.sheetOptions[0].value("scrollControlled").toBool(), true);
        overlay()->finish(host.sheetIds[0], reply);
        // A second answer to the same request changes nothing.
        overlay()->finish(host.sheetIds[0], QVariant(QStringLiteral("late")));
        QTRY_VERIFY(out->done);
        // Validity is compared first, because toString() on an invalid QVariant also yields a
        // string and would hide the difference.
        QCOMPARE(out->value.isValid(), expected.isValid());
        if (expected.isValid()) QCOMPARE(out->value.toString(), expected.toString());
        overlay()->detachHost(&host.object);
    }

    void withoutAWindowNothingWaits() {
        QVERIFY(!overlay()->hostAttached());
        auto confirmed = std::make_shared<Outcome<std::optional<bool>>>();
        // Preset to true, so the later check for nullopt proves that the task really wrote its
        // result.
        confirmed->value = true;
        auto t1 = collect(windowServices().confirm(QStringLiteral("Delete catch?"), QString(), QStringLiteral("Delete"),
                                                   QStringLiteral("Cancel")), confirmed);
        QTRY_VERIFY(confirmed->done);
        QCOMPARE(confirmed->value, std::nullopt);
        auto sheet = std::make_shared<Outcome<QVariant>>();
        auto t2 = collect(windowServices().showSheet(QStringLiteral("qrc:/x.qml"), {}, {}), sheet);
        QTRY_VERIFY(sheet->done);
        QVERIFY(!sheet->value.isValid());
        bool ran = false;
        // With no host to show the snack bar the call must simply return, without running the undo
        // action in its place.
        windowServices().showSnackBar(QStringLiteral("Catch deleted"), std::nullopt, QStringLiteral("Undo"), [&] { ran = true; });
        QVERIFY(!ran);
    }

    // Two requests are left open and the host goes away without answering either. Detaching must
    // finish both, as if dismissed, or their callers would wait for ever. Both results are preset
    // to other values, so leaving them untouched would fail.
    void closingTheWindowAnswersOpenRequests() {
        auto host = std::make_unique<FakeHost>(overlay());
        auto dialog = std::make_shared<Outcome<std::optional<bool>>>();
        dialog->value = true;
        auto sheet = std::make_shared<Outcome<QVariant>>();
        sheet->value = QStringLiteral("unset");
        auto t1 = collect(windowServices().confirm(ConfirmRequest{}), dialog);
        auto t2 = collect(windowServices().showSheet(QStringLiteral("qrc:/x.qml"), {}, {}), sheet);
        overlay()->detachHost(&host->object);
        QTRY_VERIFY(dialog->done && sheet->done);
        QCOMPARE(dialog->value, std::nullopt);
        QVERIFY(!sheet->value.isValid());
    }

    void snackBarActionAndReplacement() {
        FakeHost host(overlay());
        int firstUndone = 0, secondUndone = 0;
        windowServices().showSnackBar(QStringLiteral("Catch deleted"), std::nullopt, QStringLiteral("Undo"),
                                      [&] { ++firstUndone; });
        QCOMPARE(host.snacks.size(), 1);
        QCOMPARE(host.snacks[0].text, QStringLiteral("Catch deleted"));
        // No duration together with an action reaches the host as -1. The text-only call further
        // down reaches it as 4000.
        QCOMPARE(host.snacks[0].durationMs, -1);
        QCOMPARE(host.snacks[0].actionLabel, QStringLiteral("Undo"));

        windowServices().showSnackBar(QStringLiteral("Trip deleted"), std::nullopt, QStringLiteral("Undo"),
                                      [&] { ++secondUndone; });
        QCOMPARE(host.snacks.size(), 2);
        // The replaced snack bar's action is gone; the shown one's runs once.
        overlay()->triggerSnackBarAction(host.snacks[0].id);
        overlay()->triggerSnackBarAction(host.snacks[1].id);
        // Triggering the same id twice counts once, which is why secondUndone ends at 1 and not 2.
        overlay()->triggerSnackBarAction(host.snacks[1].id);
        QCOMPARE(firstUndone, 0);
        QCOMPARE(secondUndone, 1);

        // Default duration; a dismissed snack bar's action no longer runs.
        windowServices().showSnackBar(QStringLiteral("1 catch saved"));
        QCOMPARE(host.snacks.last().durationMs, 4000);
        QVERIFY(host.snacks.last().actionLabel.isEmpty());
        // Uses firstUndone again: it is still 0 because the first action never ran, so one counter
        // covers both the replaced and the closed snack bar.
        windowServices().showSnackBar(QStringLiteral("Catch deleted"), std::nullopt, QStringLiteral("Undo"),
                                      [&] { ++firstUndone; });
        overlay()->snackBarClosed(host.snacks.last().id);
        overlay()->triggerSnackBarAction(host.snacks.last().id);
        QCOMPARE(firstUndone, 0);
        overlay()->detachHost(&host.object);
    }

    void stillShownAfterAnAwait() {
        FakeHost host(overlay());
        auto page = std::make_unique<QObject>();
        bool touchedPage = false;
        // Takes its inputs as parameters, which are copied into the coroutine frame, rather than
        // as captures, which would stay in the lambda object.
        auto ask = [](QObject* p, bool* touched) -> QCoro::Task<void> {
            // Must be built before the await, while the page is certainly alive. After the await
            // the raw pointer alone can't tell whether the page still exists.
            const StillShown shown(p);
            const auto answer = co_await windowServices().confirm(ConfirmRequest{});
            if (!shown) co_return;
            *touched = answer.value_or(false);
        };
        QVERIFY(StillShown(page.get()));
        auto running = ask(page.get(), &touchedPage);
        page.reset(); // the page closes while the dialog is up
        // The dialog is answered with true, so the flag stays false only because the check after
        // the await returns early.
        overlay()->finish(host.dialogIds.last(), true);
        QTRY_VERIFY(running.isReady());
        QVERIFY(!touchedPage);

        // A page still shown is touched.
        auto page2 = std::make_unique<QObject>();
        // The flag is still false from the first half, so it can only become true through this
        // run.
        auto running2 = ask(page2.get(), &touchedPage);
        overlay()->finish(host.dialogIds.last(), true);
        QTRY_VERIFY(running2.isReady());
        QVERIFY(touchedPage);
        overlay()->detachHost(&host.object);
    }

    void aTestCanInstallItsOwnServices() {
        // Answers at once with fixed values: each coroutine returns without waiting, so no host or
        // event loop is involved.
        struct Scripted : WindowServices {
            QStringList snacks;
            QCoro::Task<std::optional<bool>> confirm(ConfirmRequest) override { co_return false; }
            void showSnackBar(SnackBarRequest r) override { snacks << r.text; }
            void hideSnackBar() override {}
            QCoro::Task<QVariant> showSheet(QVariant, QVariantMap, SheetOptions) override { co_return QVariant(1); }
            QCoro::Task<QVariant> showDialog(QVariant, QVariantMap, DialogOptions) override { co_return QVariant(); }
        };
        auto scripted = std::make_shared<Scripted>();
        setWindowServices(scripted);
        // The call passes only a text, yet it arrives in the override that takes a
        // SnackBarRequest. It has to go through windowServices(), as the override hides the base
        // class's other overloads in Scripted itself.
        windowServices().showSnackBar(QStringLiteral("Import failed: disk full"));
        QCOMPARE(scripted->snacks, QStringList{QStringLiteral("Import failed: disk full")});
        setWindowServices(nullptr);
        // Compares addresses, so it must be the overlay's own service object that is back and not
        // an equal one.
        QCOMPARE(&windowServices(), &overlay()->services());
    }
};

// Makes an application without a GUI; the waits above need only its event loop.
QTEST_GUILESS_MAIN(TestWindowServices)
#include "test_window_services.moc"
