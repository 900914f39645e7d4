// The setup wizard's view-model: when it may go on, the default folder, the images it counts for
// the import offer, and finishing (order of the stores, the offer, failures). The country step's
// list and filter too.

#include "constants/country_config.h"
#include "platform/platform.h"
#include "screens/country_step_model.h"
#include "screens/setup_screen_model.h"
#include "services/library_runs.h"
#include "support/recording_window.h"
#include "ui/window_services.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

using namespace tarnwick;

namespace {

// Opens when told; a fake store awaits it to stay "in progress".
class Gate : public QObject {
    Q_OBJECT
public:
    // Open by default, so the fake store finishes at once unless a test closes the gate first.
    bool closed = false;
    // An open gate ends the task without suspending. A closed one suspends it until the next
    // opened signal, and the flag is not looked at again after that.
    QCoro::Task<void> pass() {
        if (closed) co_await qCoro(this, &Gate::opened);
    }
    // The flag is cleared before the signal, so code resumed by it that passes the gate again is
    // not held.
    void open() {
        closed = false;
        emit opened();
    }
Q_SIGNALS:
    void opened();
};

// A settings store that writes down what it was asked to do. Each call becomes one text such as
// country:GB, so comparing a single list checks the order and the arguments together. The switches
// below make a store wait, fail or run a hook. Storing a country does not change the one
// homeCountry returns.
class FakeSettings : public SetupSettings {
public:
    QString country = QStringLiteral("IE");
    // Tests set this directly, without calling the changed callback, so the model has to read it
    // by itself.
    std::optional<QString> error;
    QStringList calls;
    std::function<void()> changed;
    bool failLibrary = false;
    Gate gate;
    // Runs while the folder is being stored, which lets a test act in the middle of finish().
    std::function<void()> afterLibrary;

    QString homeCountry() const override { return country; }
    std::optional<QString> lastError() const override { return error; }
    void setChangedCallback(std::function<void()> callback) override { changed = std::move(callback); }
    QCoro::Task<void> setHomeCountry(QString code) override {
        // Recorded before the gate, so a store that is held back is already in the list.
        calls << QStringLiteral("country:") + code;
        co_await gate.pass();
    }
    QCoro::Task<void> setLibraryRootPath(QString path) override {
        // Recorded before the failure, so a failed attempt is listed as well.
        calls << QStringLiteral("library:") + path;
        // Because of the co_return below, this function is a coroutine. The exception is therefore
        // kept in the task and reaches the caller at its co_await, not at the call.
        if (failLibrary) throw std::runtime_error("disk full");
        // The hook may delete the wizard. This object survives that, since the test holds a share
        // of it.
        if (afterLibrary) afterLibrary();
        co_return;
    }
    void clearError() override {
        calls << QStringLiteral("clearError");
        // Cleared before the callback runs, so a model that reads lastError again from inside it
        // finds nothing left to show.
        error.reset();
        if (changed) changed();
    }
    // Records the folder instead of importing, so a sync entry in the list shows that the offer
    // was accepted.
    void startSync(QString folder) override { calls << QStringLiteral("sync:") + folder; }
};

// An empty path plays the part of a lookup that found no documents folder.
class FakeDocuments : public platform::DocumentsFolder {
public:
    QString path;
    QString documentsPath() const override { return path; }
};

// Gives the same answer at every call until a test changes it. An empty optional means that the
// picker was cancelled.
class FakePicker : public platform::FolderPicker {
public:
    std::optional<QString> answer;
    QCoro::Task<std::optional<QString>> pickFolder(const QString&) override { co_return answer; }
};

// Writes one byte, so the file exists and is not empty. QFile creates no folders, so the parent
// has to be there already.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

// The wizard runs on fakes for the settings, the documents folder, the picker and the window, so
// no real library is opened. Constructing the model starts the lookup of the documents folder, so
// each test prepares its fakes first and then either takes a model from makeReady or builds one to
// see it still looking. QCoro::waitFor turns the event loop until a task has ended.
class TestSetupScreenModel : public QObject {
    Q_OBJECT

    platform::PlatformServices m_saved;
    // Shared with the installed services, so a test can still change the path or the answer after
    // init has put the fakes in place.
    std::shared_ptr<FakeDocuments> m_documents;
    std::shared_ptr<FakePicker> m_picker;
    std::shared_ptr<RecordingWindow> m_window;
    std::shared_ptr<FakeSettings> m_settings;
    // The default folder of every test in this class. No test puts files in it, so finishing with
    // the default makes no import offer, and tests that need images create a folder of their own.
    QTemporaryDir m_dir;

    // A wizard whose documents-folder lookup has ended.
    std::unique_ptr<SetupScreenModel> makeReady() {
        auto model = std::make_unique<SetupScreenModel>(m_settings);
        // The signal comes once the lookup ends. If it had ended already, waiting for it would use
        // up the whole two seconds.
        if (model->lookingUp()) {
            QSignalSpy spy(model.get(), &SetupScreenModel::foldersChanged);
            spy.wait(2000);
        }
        return model;
    }

private Q_SLOTS:
    void initTestCase() {
        // The defaults are saved once, with the real services in place. init starts from that copy
        // and cleanup returns to it, so no fake is left over for the next test.
        platform::installDefaults();
        m_saved = platform::services();
    }

    void init() {
        QVERIFY(m_dir.isValid());
        m_documents = std::make_shared<FakeDocuments>();
        m_documents->path = m_dir.path();
        m_picker = std::make_shared<FakePicker>();
        m_window = std::make_shared<RecordingWindow>();
        m_settings = std::make_shared<FakeSettings>();
        // A copy, so that replacing the two services leaves the saved set as it was.
        auto services = m_saved;
        services.documentsFolder = m_documents;
        services.folderPicker = m_picker;
        platform::setServices(services);
        setWindowServices(m_window);
    }

    void cleanup() {
        setWindowServices(nullptr);
        platform::setServices(m_saved);
        // The registry is shared by the whole process. Without the reset, the list loaded by the
        // country tests would still be there for a later test that expects none.
        CountryConfigRegistry::instance().resetForTesting();
    }

    void startsWithTheSettingsCountryAndTheDocumentsFolder() {
        m_settings->country = QStringLiteral("GB");
        SetupScreenModel model(m_settings);
        QCOMPARE(model.stepIndex(), 0);
        QCOMPARE(model.countryCode(), QStringLiteral("GB"));
        // The event loop has not run since the constructor, so the lookup cannot have reported
        // yet. It also does not count as busy, which is kept for finishing.
        QVERIFY(model.lookingUp());
        QVERIFY(!model.busy());
        // Attached before the event loop turns, so the signal cannot be missed.
        QSignalSpy spy(&model, &SetupScreenModel::foldersChanged);
        QVERIFY(spy.wait(2000));
        QVERIFY(!model.lookingUp());
        QCOMPARE(model.defaultFolder(), std::optional<QString>(m_dir.path()));
        QCOMPARE(model.chosenFolder(), std::optional<QString>(m_dir.path()));
        QVERIFY(model.isDefaultLocation());
        QVERIFY(!model.showUseDefault());
        // The path shown has the app's own folder added to it, while chosenFolder stays the bare
        // documents folder.
        QCOMPARE(model.displayPath(), m_dir.path() + QDir::separator() + QStringLiteral("Tarnwick"));
    }

    void aFailedLookupLeavesNoFolder() {
        m_documents->path.clear();
        auto model = makeReady();
        QVERIFY(!model->lookingUp());
        QVERIFY(!model->defaultFolder());
        QVERIFY(!model->chosenFolder());
        // With no default and no choice the two are equally empty, and that still counts as the
        // default location.
        QVERIFY(model->isDefaultLocation());
        QVERIFY(!model->showUseDefault());
        QCOMPARE(model->displayPath(), QStringLiteral("Not selected"));
        model->goToStep(2);
        QVERIFY(!model->canAdvance());
        // A picked folder lets it finish; it is a custom location now.
        m_picker->answer = QStringLiteral("/srv/photos");
        // A custom folder is enough to finish, but with no default found there is nothing to go
        // back to, so the button for it stays hidden.
        QCoro::waitFor(model->pickCustomFolderTask());
        QVERIFY(model->canAdvance());
        QVERIFY(!model->isDefaultLocation());
        QVERIFY(!model->showUseDefault());
    }

    void aPickedFolderCanGoBackToTheDefault() {
        auto model = makeReady();
        // Cancelling the picker must keep the earlier choice and not clear it.
        m_picker->answer = std::nullopt;
        QCoro::waitFor(model->pickCustomFolderTask());
        QCOMPARE(model->chosenFolder(), std::optional<QString>(m_dir.path()));
        m_picker->answer = QStringLiteral("/srv/photos");
        QCoro::waitFor(model->pickCustomFolderTask());
        QCOMPARE(model->chosenFolder(), std::optional<QString>(QStringLiteral("/srv/photos")));
        QVERIFY(model->showUseDefault());
        model->useDefaultFolder();
        QCOMPARE(model->chosenFolder(), std::optional<QString>(m_dir.path()));
        QVERIFY(!model->showUseDefault());
    }

    void canAdvance_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("lookupDone");
        QTest::addColumn<bool>("documentsFound");
        QTest::addColumn<bool>("expected");
        // The first row has no country and a lookup still running, since neither matters before
        // its own step.
        QTest::newRow("welcome, always") << 0 << QString() << false << false << true;
        QTest::newRow("country chosen") << 1 << QStringLiteral("IE") << false << false << true;
        QTest::newRow("no country") << 1 << QString() << true << true << false;
        // The documents folder exists in this row, but the wizard does not know it yet, so the
        // folder step has to wait.
        QTest::newRow("folder, lookup running") << 2 << QStringLiteral("IE") << false << true << false;
        QTest::newRow("folder, lookup failed") << 2 << QStringLiteral("IE") << true << false << false;
        QTest::newRow("folder chosen") << 2 << QStringLiteral("IE") << true << true << true;
    }
    void canAdvance() {
        QFETCH(int, step);
        QFETCH(QString, country);
        QFETCH(bool, lookupDone);
        QFETCH(bool, documentsFound);
        QFETCH(bool, expected);
        m_settings->country = country;
        // The lookup starts in the constructor, so the path has to be cleared before the model is
        // made.
        if (!documentsFound) m_documents->path.clear();
        // Built directly, the model sees no turn of the event loop in this test, which keeps the
        // lookup pending for the rows that need it so. The comparison below confirms it.
        auto model = lookupDone ? makeReady() : std::make_unique<SetupScreenModel>(m_settings);
        QCOMPARE(model->lookingUp(), !lookupDone);
        for (int i = 0; i < step; ++i) model->goToStep(model->stepIndex() + 1);
        QCOMPARE(model->stepIndex(), step);
        QCOMPARE(model->canAdvance(), expected);
    }

    void stepsMoveOnlyWithinRangeAndBackRequestsStepBack() {
        auto model = makeReady();
        QVERIFY(!model->handleBackRequest()); // step 0 lets the window go back
        // The valid steps are 0 to 2. Both 3 and -1 are ignored and not clamped, so the wizard
        // stays at 0 and does not jump to the last step.
        model->goToStep(3);
        model->goToStep(-1);
        QCOMPARE(model->stepIndex(), 0);
        model->handleNextPressed();
        model->handleNextPressed();
        QCOMPARE(model->stepIndex(), 2);
        QVERIFY(model->handleBackRequest());
        QCOMPARE(model->stepIndex(), 1);
        QVERIFY(model->handleBackRequest());
        QCOMPARE(model->stepIndex(), 0);
        QVERIFY(!model->handleBackRequest());
        // Moving between steps stores nothing; the settings are written when the wizard finishes.
        QVERIFY(m_settings->calls.isEmpty());
    }

    void findImages_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("expected");
        QTest::newRow("the three extensions, any case")
            << QStringList{"a.jpg", "b.JPEG", "c.Png", "d.jpeg"} << 4;
        // Just e.png counts here. A name ending in .jpg.txt has another extension, and the file
        // called jpg has none.
        QTest::newRow("other files are not counted")
            << QStringList{"a.gif", "b.heic", "c.jpg.txt", "jpg", "notes.md", "e.png"} << 1;
        QTest::newRow("sub-folders are not entered")
            << QStringList{"sub/a.jpg", "sub/deeper/b.png", "c.jpg"} << 1;
        QTest::newRow("a folder named like an image is no image") << QStringList{"album.jpg/x.txt"} << 0;
        QTest::newRow("empty") << QStringList{} << 0;
    }
    void findImages() {
        QFETCH(QStringList, files);
        QFETCH(int, expected);
        QTemporaryDir dir;
        for (const QString& file : files) {
            const QString path = dir.filePath(file);
            // The parent folders are made first. For album.jpg/x.txt this creates a folder with an
            // image's name, which is the case that row needs.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            touch(path);
        }
        const auto images = SetupScreenModel::findImages(dir.path());
        // An empty folder gives a list of length 0. No value at all is kept for a folder that
        // cannot be read, as in the next test.
        QVERIFY(images.has_value());
        QCOMPARE(images->size(), expected);
    }

    void findImagesOfAMissingFolderIsNone() {
        QVERIFY(!SetupScreenModel::findImages(m_dir.filePath(QStringLiteral("missing"))).has_value());
    }

    void importOfferText() {
        QCOMPARE(SetupScreenModel::importOfferText(1),
                 QStringLiteral("Found 1 image in the selected folder.\n\nWould you like to import them now? "
                                "GPS data will be extracted and catches created automatically."));
        QVERIFY(SetupScreenModel::importOfferText(2).startsWith(QStringLiteral("Found 2 images in the selected folder.")));
    }

    void finishStoresCountryThenFolderAndOffersTheImport_data() {
        QTest::addColumn<int>("images");
        // Three outcomes: true imports, false skips, and an empty optional is a dismissed
        // question, which must also start nothing.
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("synced");
        QTest::newRow("import") << 2 << std::optional<bool>(true) << true;
        QTest::newRow("skip") << 1 << std::optional<bool>(false) << false;
        QTest::newRow("dismissed") << 1 << std::optional<bool>() << false;
        // The answer would be yes, so the missing sync shows that the question was never asked.
        QTest::newRow("no images, no offer") << 0 << std::optional<bool>(true) << false;
    }
    void finishStoresCountryThenFolderAndOffersTheImport() {
        QFETCH(int, images);
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, synced);
        QTemporaryDir library;
        for (int i = 0; i < images; ++i) touch(library.filePath(QStringLiteral("p%1.jpg").arg(i)));
        // With 0 images the folder still holds this file, so the offer depends on images and not
        // on whether the folder is empty.
        touch(library.filePath(QStringLiteral("readme.txt")));
        m_window->answer = answer;
        auto model = makeReady();
        m_picker->answer = library.path();
        QCoro::waitFor(model->pickCustomFolderTask());
        model->setCountryCode(QStringLiteral("GB"));
        QCoro::waitFor(model->finish());
        // One list checks the order: country, then folder, then sync. The folder comes after the
        // country because storing it is what takes the wizard away.
        QStringList expected{"country:GB", "library:" + library.path()};
        if (synced) expected << "sync:" + library.path();
        QCOMPARE(m_settings->calls, expected);
        QCOMPARE(m_window->asked.size(), images > 0 ? 1 : 0);
        if (images > 0) {
            QCOMPARE(m_window->asked[0].title, QStringLiteral("Import photos?"));
            QCOMPARE(m_window->asked[0].text, SetupScreenModel::importOfferText(images));
            QCOMPARE(m_window->asked[0].confirmLabel, QStringLiteral("Import"));
            QCOMPARE(m_window->asked[0].cancelLabel, QStringLiteral("Skip"));
        }
        // Stays busy: the root gate removes the wizard once the folder is stored.
        QVERIFY(model->busy());
        QVERIFY(m_window->snacks.isEmpty());
    }

    void theImportOfferOutlivesTheWizard() {
        QTemporaryDir library;
        touch(library.filePath(QStringLiteral("a.jpg")));
        // Released from its unique_ptr because the hook below deletes it; an owner here would
        // delete it a second time.
        auto* model = makeReady().release();
        QPointer<SetupScreenModel> guard(model);
        m_picker->answer = library.path();
        QCoro::waitFor(model->pickCustomFolderTask());
        // Storing the folder is what removes the wizard.
        m_settings->afterLibrary = [model] { delete model; };
        QCoro::waitFor(model->finish());
        QVERIFY(guard.isNull());
        // The question and the sync still come, through the window and the settings, which both
        // outlive the model.
        QCOMPARE(m_window->asked.size(), 1);
        QCOMPARE(m_settings->calls.last(), QStringLiteral("sync:") + library.path());
    }

    void aLastErrorIsShownOnceAndCleared() {
        auto model = makeReady();
        m_settings->error = QStringLiteral("Could not open your library folder (gone). Please pick it again.");
        QSignalSpy errorSpy(model.get(), &SetupScreenModel::lastErrorChanged);
        // No store throws here. finish() has to notice the error that the settings hold once it
        // has stored, and show that.
        QCoro::waitFor(model->finish());
        // Exactly one snack, although clearing the error calls the changed callback and makes the
        // model look at the error again.
        QCOMPARE(m_window->snacks, QStringList{QStringLiteral("Could not open your library folder (gone). Please pick it again.")});
        QVERIFY(m_settings->calls.contains(QStringLiteral("clearError")));
        QVERIFY(!m_settings->error);
        QVERIFY(errorSpy.count() >= 1);
        QCOMPARE(model->lastErrorText(), QString());
    }

    void aFailedStoreEndsTheBusyStateAndShowsTheError() {
        QTemporaryDir library;
        touch(library.filePath(QStringLiteral("a.jpg")));
        // The failure comes at the second store, so the country has been passed on by then and the
        // folder has not.
        m_settings->failLibrary = true;
        auto model = makeReady();
        m_picker->answer = library.path();
        QCoro::waitFor(model->pickCustomFolderTask());
        QCoro::waitFor(model->finish());
        // A failed finish gives up the busy state, unlike a successful one, since the wizard stays
        // on screen and has to be usable.
        QVERIFY(!model->busy());
        QCOMPARE(m_window->snacks.size(), 1);
        QVERIFY(m_window->snacks[0].contains(QStringLiteral("disk full")));
        // The folder does hold an image, so it is the failure that holds back the offer.
        QVERIFY(m_window->asked.isEmpty());
        // It can be tried again.
        m_settings->failLibrary = false;
        QCoro::waitFor(model->finish());
        QCOMPARE(m_window->asked.size(), 1);
    }

    // While an import runs the library folder is not changed: finishing stores nothing and says
    // so in the words the settings page uses.
    void finishWhileAnImportRunsStoresNothing() {
        QTemporaryDir library;
        auto model = makeReady();
        m_picker->answer = library.path();
        QCoro::waitFor(model->pickCustomFolderTask());
        {
            const LibraryRun running;
            QCoro::waitFor(model->finish());
        }
        // Not even the country may be stored, so the check for a running import has to come before
        // the first store.
        QVERIFY(m_settings->calls.isEmpty());
        QVERIFY(!model->busy());
        QCOMPARE(m_window->snacks, QStringList{LibrarySwitch::runInProgressText()});
        QCoro::waitFor(model->finish());
        // With the run over, the same wizard can finish. The two calls are country and folder, and
        // the empty folder brings no offer and no sync.
        QCOMPARE(m_settings->calls.size(), 2);
    }

    void aSecondFinishWhileFinishingIsIgnored() {
        auto model = makeReady();
        // Closed before finish() starts, so the country store hangs and the wizard stays in the
        // middle of finishing.
        m_settings->gate.closed = true;
        // The task runs up to its first suspension when called, so the model is already busy at
        // the next line. It is kept and awaited at the end.
        auto first = model->finish();
        QVERIFY(model->busy());
        model->handleNextPressed(); // not on step 2 and busy: nothing
        // This call has to return at once. If it joined the first one it would wait for a gate
        // that nobody opens, and the test would hang.
        QCoro::waitFor(model->finish());
        QCOMPARE(m_settings->calls, QStringList{QStringLiteral("country:IE")});
        m_settings->gate.open();
        QCoro::waitFor(std::move(first));
        // After the gate opens the first finish goes on to the folder, here the default one, and
        // each store appears once.
        QCOMPARE(m_settings->calls, (QStringList{QStringLiteral("country:IE"), QStringLiteral("library:") + m_dir.path()}));
    }

    void finishWithoutAFolderDoesNothing() {
        m_documents->path.clear();
        auto model = makeReady();
        // Without a folder nothing is stored, not even the country, and the wizard does not turn
        // busy.
        QCoro::waitFor(model->finish());
        QVERIFY(!model->busy());
        QVERIFY(m_settings->calls.isEmpty());
    }

    // The country step.

    void beforeLoadingOnlyIrelandIsOffered() {
        // Relies on the reset in cleanup: with no list loaded, the step falls back on this one
        // country.
        const auto countries = CountryStepModel::supportedCountries();
        QCOMPARE(countries.size(), 1);
        QCOMPARE(countries[0].code, QStringLiteral("IE"));
        QCOMPARE(countries[0].name, QStringLiteral("Ireland"));
    }

    void countriesAreSortedByCodeUnitsAndFilteredByName_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        // Code units put I (0x49) before U (0x55) and Z (0x5A), then the small a of austria
        // (0x61), then the accented capital (0xC9). An alphabetical sort would place austria
        // first.
        QTest::newRow("empty: all, capitals before small letters, accents last")
            << QString() << QStringList{"IE", "GB", "ZM", "AT", "XE"};
        // Both Ireland and the accented Éire contain ire once case is ignored.
        QTest::newRow("case does not matter") << QStringLiteral("IRE") << QStringList{"IE", "XE"};
        // Zambia has the code ZM, but its name does not contain those letters side by side, so the
        // list is empty.
        QTest::newRow("codes are not searched") << QStringLiteral("zm") << QStringList{};
        QTest::newRow("inside a name") << QStringLiteral("king") << QStringList{"GB"};
    }
    void countriesAreSortedByCodeUnitsAndFilteredByName() {
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        // Builds one entry of the registry's JSON. The position, zoom and region label are the
        // same for each country because this test does not look at them.
        auto country = [](const char* code, const QString& name) {
            return QStringLiteral(R"({"code":"%1","name":"%2","lat":1,"lng":2,"zoom":5,"regionLabel":"Region"})")
                .arg(QLatin1String(code), name);
        };
        // The countries are loaded in an order different from the expected one, so the result
        // shows the sorting and not the input. The model is built after this, when the list is in
        // place.
        CountryConfigRegistry::instance().loadFromString(
            QStringLiteral("[") + country("ZM", QStringLiteral("Zambia")) + "," + country("AT", QStringLiteral("austria"))
            + "," + country("XE", QStringLiteral("\u00c9ire")) + "," + country("IE", QStringLiteral("Ireland")) + ","
            + country("GB", QStringLiteral("United Kingdom")) + "]");
        CountryStepModel model;
        // Selected before the search is set, to show that filtering does not lose or move the
        // selection.
        model.setSelectedCode(QStringLiteral("GB"));
        model.setSearchText(search);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            const auto index = model.index(row);
            shown << index.data(CountryStepModel::CodeRole).toString();
            // The selected mark follows the code and not the row number. When the search hides GB,
            // no row may carry it.
            QCOMPARE(index.data(CountryStepModel::SelectedRole).toBool(), shown.last() == QStringLiteral("GB"));
        }
        QCOMPARE(shown, codes);
        QCOMPARE(model.count(), codes.size());
        // The text is built from the search alone, so it can be compared in every row, even where
        // countries do match.
        QCOMPARE(model.noMatchText(), QStringLiteral("No countries match \"") + search + QStringLiteral("\""));
    }
};

// These models need an event loop but no window system, so the tests run with a plain core
// application.
QTEST_GUILESS_MAIN(TestSetupScreenModel)
#include "test_setup_screen_model.moc"
