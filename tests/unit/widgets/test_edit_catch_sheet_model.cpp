// The edit-catch sheet over a real journal: its start texts, how it reads typed measures, and that
// a refused entry or a save the journal refuses keeps the sheet open with the reason and the stored
// catch as it was.

#include "core/state/app_container.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/settings_provider.h"
#include "support/fake_platform.h"
#include "support/journal_builders.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temp_library.h"
#include "widgets/edit_catch_sheet_model.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tarnwick;

// Runs the edit-catch sheet against the catch and settings providers over a temporary library that
// is built anew for each test. A typical test stores a catch with addStored, opens a sheet on it,
// types through the sheet's properties, saves, and reads the outcome back through stored. Saving
// goes either through save(), whose success shows as a signal, or through saveNow(), whose task
// yields true or false. The two static text rules are checked on tables and need no catch.
class TestEditCatchSheetModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LogCapture> m_log;
    // Declared last and therefore destroyed first, while the platform and the library are still
    // there.
    std::unique_ptr<ProviderContainer> m_container;

    // Looks the catch up in the provider's current list on each call, so a record fetched before a
    // save is not updated by it and has to be fetched again. Null means that no catch has this id,
    // which is how a deletion is checked.
    CatchPtr stored(const QString& id) const {
        for (const CatchPtr& c : *m_container->read(catchProvider))
            if (c->id == id) return c;
        return nullptr;
    }

    // Gives the record a photo path made from its id, "photos/2024/05/p1.jpg" for p1, and waits
    // until it is added. No photo file is written here. The caller gets its own pointer back, to
    // compare with what the provider holds later.
    CatchPtr addStored(CatchPtr record) {
        record->imagePaths = {QStringLiteral("photos/2024/05/") + record->id + QStringLiteral(".jpg")};
        runTask(m_container->notifier(catchProvider).addCatch(record));
        return record;
    }

private Q_SLOTS:
    void init() {
        m_library = std::make_unique<TempLibrary>();
        m_platform = std::make_unique<FakePlatform>(m_library->root());
        m_log = std::make_unique<LogCapture>();
        // The library path is put into the preferences before the container exists, so that it is
        // there when the settings are first read.
        m_platform->preferences->data().values[QStringLiteral("library_root_path")] = m_library->root();
        m_container = std::make_unique<ProviderContainer>();
        // The sheets are created without arguments and reach the providers through this
        // application-wide container. It is a plain pointer, and m_container stays the owner.
        setAppContainer(m_container.get());
        m_container->read(catchProvider);
        // The settings finish loading later, so the macro keeps the event loop running until they
        // have. Without the wait a test could start on settings that are not loaded.
        QTRY_VERIFY(m_container->read(settingsProvider)->isLoaded);
    }
    void cleanup() {
        // The shared pointer is withdrawn first, as it would otherwise point to a destroyed
        // container. The rest is then released in the reverse order of init().
        setAppContainer(nullptr);
        m_container.reset();
        m_log.reset();
        m_platform.reset();
        m_library.reset();
    }

    void startTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // An unset measure gives an empty text and a stored zero gives "0.0", so the two stay
        // distinguishable in the field.
        QTest::newRow("unset") << QVariant() << "";
        QTest::newRow("1500 g") << QVariant(1500.0) << "1500.0";
        QTest::newRow("4500 g") << QVariant(4500.0) << "4500.0";
        QTest::newRow("1234.5 g") << QVariant(1234.5) << "1234.5";
        QTest::newRow("0") << QVariant(0.0) << "0.0";
        // The text has to carry every digit needed to read the same double back. Shortened to
        // "0.3" it would be another number, and a save without edits would change the catch.
        QTest::newRow("0.1 + 0.2") << QVariant(0.1 + 0.2) << "0.30000000000000004";
    }
    void startTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // An invalid variant stands for an unset measure, since a plain double column could not
        // express one.
        const std::optional<double> number = value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
        QCOMPARE(EditCatchSheetModel::startText(number), text);
    }

    // The sheet fills its seven fields once, from the catch it was opened on.
    void theSheetStartsFromTheCatch() {
        CatchPtr pike = CatchBuilder("p1").species("Pike").weight(1500).length(650).method("Lure").rig("Wire trace");
        // The catch's description is what the sheet shows as its notes.
        pike->description = QStringLiteral("By the reeds");
        EditCatchSheetModel sheet;
        sheet.setCatchItem(CatchValue(pike));
        QCOMPARE(sheet.property("species").toString(), QStringLiteral("Pike"));
        QCOMPARE(sheet.property("weight").toString(), QStringLiteral("1500.0"));
        QCOMPARE(sheet.property("length").toString(), QStringLiteral("650.0"));
        QCOMPARE(sheet.property("method").toString(), QStringLiteral("Lure"));
        QCOMPARE(sheet.property("bait").toString(), QString());
        QCOMPARE(sheet.property("rig").toString(), QStringLiteral("Wire trace"));
        QCOMPARE(sheet.property("notes").toString(), QStringLiteral("By the reeds"));

        CatchPtr bare = CatchBuilder("b1");
        EditCatchSheetModel empty;
        empty.setCatchItem(CatchValue(bare));
        QCOMPARE(empty.property("weight").toString(), QString());
        QCOMPARE(empty.property("length").toString(), QString());
        // A later catch does not refill the fields.
        empty.setCatchItem(CatchValue(pike));
        // The species stays empty although the second catch is a pike. A refill would overwrite
        // whatever had been typed since the sheet was opened.
        QCOMPARE(empty.property("species").toString(), QString());
    }

    void readingMeasures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("value");
        // Blank text is a proper answer meaning no value, and so differs both from "0", which has
        // a value, and from a refused text.
        QTest::newRow("blank") << "   " << true << QVariant();
        QTest::newRow("empty") << "" << true << QVariant();
        QTest::newRow("0") << "0" << true << QVariant(0.0);
        QTest::newRow("1500") << "1500" << true << QVariant(1500.0);
        QTest::newRow("trimmed decimal") << " 12.5 " << true << QVariant(12.5);
        QTest::newRow("exponent") << "1e3" << true << QVariant(1000.0);
        // A comma is refused outright, so "1,5" can end up neither as 15 nor as 1.5.
        QTest::newRow("decimal comma") << "1,5" << false << QVariant();
        QTest::newRow("letters") << "abc" << false << QVariant();
        QTest::newRow("two points") << "1.2." << false << QVariant();
        QTest::newRow("negative") << "-1" << false << QVariant();
        // These texts parse as doubles, so passing the number parser is not enough: the result has
        // to be finite as well.
        QTest::newRow("nan") << "nan" << false << QVariant();
        QTest::newRow("inf") << "inf" << false << QVariant();
        QTest::newRow("-inf") << "-inf" << false << QVariant();
    }
    void readingMeasures() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QVariant, value);
        // The caller supplies both messages, one for unreadable text and one for a negative
        // number. This table checks only that a refusal has a message, and refusedSaves checks the
        // wording.
        const NumberEntry entry = EditCatchSheetModel::readMeasure(text, QStringLiteral("not a number"), QStringLiteral("negative"));
        QCOMPARE(entry.ok, ok);
        QCOMPARE(entry.value.has_value(), value.isValid());
        if (entry.value) QCOMPARE(*entry.value, value.toDouble());
        QCOMPARE(entry.error.isEmpty(), ok);
    }

    // Saving replaces the catch under its id in stored units, whatever the unit system: cleared
    // fields become none, the title, photos, position and date stay.
    void savingReplacesTheCatch() {
        // The imperial setting is there to be ignored. If the sheet converted, the typed 1500
        // would become 1500 × 453.592 = 680388 g.
        runTask(m_container->notifier(settingsProvider).setUnitSystem(UnitSystem::imperial));
        CatchPtr pike = addStored(CatchBuilder("p1").species("Pike").weight(900).at(53.27, -9.05).method("Lure"));
        EditCatchSheetModel sheet;
        QSignalSpy saved(&sheet, &EditCatchSheetModel::saved);
        sheet.setCatchItem(CatchValue(pike));
        sheet.setProperty("species", QStringLiteral("  "));
        sheet.setProperty("weight", QStringLiteral("1500"));
        sheet.setProperty("length", QStringLiteral(" 655.5 "));
        sheet.setProperty("bait", QStringLiteral(" Worm "));
        sheet.setProperty("notes", QStringLiteral("Released"));
        sheet.save();
        // save() does not wait for the journal, so the signal is awaited with the event loop
        // running.
        QTRY_COMPARE(saved.count(), 1);

        const CatchPtr now = stored(QStringLiteral("p1"));
        // The list has to hold a different object under the same id. An edit made in place would
        // also alter the record that others still hold.
        QVERIFY(now && now != pike);
        QCOMPARE(now->species, std::nullopt);
        QCOMPARE(now->weightGrams, std::optional<double>(1500));
        QCOMPARE(now->lengthMm, std::optional<double>(655.5));
        QCOMPARE(now->method, std::optional<QString>(QStringLiteral("Lure")));
        QCOMPARE(now->bait, std::optional<QString>(QStringLiteral("Worm")));
        QCOMPARE(now->description, std::optional<QString>(QStringLiteral("Released")));
        QCOMPARE(now->title, pike->title);
        QCOMPARE(now->imagePaths, pike->imagePaths);
        QCOMPARE(now->latitude, 53.27);
        QCOMPARE(now->date, pike->date);
        // The record the sheet was opened on is left as it was.
        QCOMPARE(pike->weightGrams, std::optional<double>(900));
        QVERIFY(m_log->contains(QStringLiteral("EditCatchSheet"), QStringLiteral("Saved edits for catch p1")));
    }

    // While the sheet is open a sync adds a photo to the catch and another change gives it a
    // rig: the save changes only what the angler edited (the species), so the photo, its copy's
    // only record, and the rig stay; a catch deleted meanwhile is not stored again.
    void savingKeepsWhatChangedMeanwhile() {
        CatchPtr pike = addStored(CatchBuilder("p1").species("Pike").weight(900).at(53.27, -9.05).method("Lure"));
        EditCatchSheetModel sheet;
        QSignalSpy saved(&sheet, &EditCatchSheetModel::saved);
        sheet.setCatchItem(CatchValue(pike));
        // The outside change is made on a copy, which leaves pike as the state the sheet was
        // opened on.
        auto synced = std::make_shared<Catch>(*pike);
        synced->imagePaths.append(QStringLiteral("photos/2024/05/second.jpg"));
        synced->rig = QStringLiteral("Drop shot");
        runTask(m_container->notifier(catchProvider).updateCatch(synced));
        sheet.setProperty("species", QStringLiteral("Perch"));
        sheet.save();
        QTRY_COMPARE(saved.count(), 1);
        const CatchPtr now = stored(QStringLiteral("p1"));
        QVERIFY(now);
        QCOMPARE(now->species, std::optional<QString>(QStringLiteral("Perch")));
        QCOMPARE(now->imagePaths, synced->imagePaths);
        // The sheet's own rig field is still empty from the time of opening. Writing all fields
        // back would erase "Drop shot", so the save has to tell edited fields from untouched ones.
        QCOMPARE(now->rig, synced->rig);
        QCOMPARE(now->weightGrams, std::optional<double>(900));

        CatchPtr gone = addStored(CatchBuilder("p2").species("Roach").at(53.27, -9.05));
        EditCatchSheetModel late;
        late.setCatchItem(CatchValue(gone));
        runTask(m_container->notifier(catchProvider).removeCatch(QStringLiteral("p2")));
        late.setProperty("species", QStringLiteral("Rudd"));
        // With the catch gone the save must fail and not add it again. The reason goes to
        // saveError, as it belongs to none of the fields.
        QVERIFY(!runTask(late.saveNow()));
        QVERIFY(!stored(QStringLiteral("p2")));
        QVERIFY2(late.property("saveError").toString().contains(QStringLiteral("deleted")),
                 qPrintable(late.property("saveError").toString()));
    }

    // A weight of 0 is stored as 0 g; an emptied field erases the value.
    void zeroAndEmpty() {
        CatchPtr perch = addStored(CatchBuilder("z1").weight(300).length(200));
        EditCatchSheetModel sheet;
        sheet.setCatchItem(CatchValue(perch));
        sheet.setProperty("weight", QStringLiteral("0"));
        sheet.setProperty("length", QString());
        QVERIFY(runTask(sheet.saveNow()));
        QCOMPARE(stored(QStringLiteral("z1"))->weightGrams, std::optional<double>(0));
        QCOMPARE(stored(QStringLiteral("z1"))->lengthMm, std::nullopt);
    }

    // A bad entry or the journal's refusal: nothing saved, the sheet says why next to the field.
    void refusedSaves_data() {
        // Both entries are in stored units, grams and millimetres. An empty expected error means
        // that this field must show none.
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("weightError");
        QTest::addColumn<QString>("lengthError");
        // Over the journal's limits: said in the fields' own units before the journal is asked.
        QTest::newRow("600000 g") << "600000" << "650.0" << QStringLiteral("Enter a weight under 500000\u00A0g") << "";
        QTest::newRow("500000 g") << "500000" << "650.0" << QStringLiteral("Enter a weight under 500000\u00A0g") << "";
        QTest::newRow("5 m") << "1500.0" << "5000" << "" << QStringLiteral("Enter a length under 5000\u00A0mm");
        // "1e6" is read as 1000000. Both fields are judged in the same attempt, so the angler sees
        // both reasons at once.
        QTest::newRow("both, 1e6") << "1e6" << "5000.5" << QStringLiteral("Enter a weight under 500000\u00A0g")
                                   << QStringLiteral("Enter a length under 5000\u00A0mm");
        // A weight that can't be read does not stop the length from being checked.
        QTest::newRow("nan weight, long") << "nan" << "9000" << "Enter the weight in grams, for example 1500"
                                          << QStringLiteral("Enter a length under 5000\u00A0mm");
        QTest::newRow("decimal comma") << "1,5" << "650.0" << "Enter the weight in grams, for example 1500" << "";
        QTest::newRow("inf") << "inf" << "650.0" << "Enter the weight in grams, for example 1500" << "";
        QTest::newRow("nan length") << "1500.0" << "nan" << "" << "Enter the length in millimetres, for example 650";
        QTest::newRow("negative length") << "1500.0" << "-3" << "" << "Length can't be negative";
    }
    void refusedSaves() {
        QFETCH(QString, weight);
        QFETCH(QString, length);
        QFETCH(QString, weightError);
        QFETCH(QString, lengthError);
        CatchPtr carp = addStored(CatchBuilder("c1").species("Carp").weight(1500).length(650));
        EditCatchSheetModel sheet;
        QSignalSpy saved(&sheet, &EditCatchSheetModel::saved);
        sheet.setCatchItem(CatchValue(carp));
        sheet.setProperty("species", QStringLiteral("Mirror carp"));
        sheet.setProperty("weight", weight);
        sheet.setProperty("length", length);
        QVERIFY(!runTask(sheet.saveNow()));
        QCOMPARE(sheet.weightError(), weightError);
        QCOMPARE(sheet.lengthError(), lengthError);
        // The general error stays empty because the reasons already stand at the fields.
        QCOMPARE(sheet.saveError(), QString());
        QVERIFY(!sheet.saving());
        QCOMPARE(saved.count(), 0);
        // The stored catch keeps every value, the typed texts stay for correcting.
        const CatchPtr now = stored(QStringLiteral("c1"));
        // This compares pointers: the list still holds the very object that was added, so no
        // replacement took place.
        QCOMPARE(now, carp);
        QCOMPARE(now->weightGrams, std::optional<double>(1500));
        QCOMPARE(sheet.property("weight").toString(), weight);

        // Corrected, it saves and the errors go.
        sheet.setProperty("weight", QStringLiteral("1600"));
        sheet.setProperty("length", QStringLiteral("660"));
        // The same sheet is saved again after the refusal. The species typed before the first
        // attempt goes along with the corrected measures.
        QVERIFY(runTask(sheet.saveNow()));
        QCOMPARE(sheet.weightError(), QString());
        QCOMPARE(sheet.lengthError(), QString());
        QCOMPARE(stored(QStringLiteral("c1"))->species, std::optional<QString>(QStringLiteral("Mirror carp")));
    }
};

QTEST_MAIN(TestEditCatchSheetModel)
#include "test_edit_catch_sheet_model.moc"
