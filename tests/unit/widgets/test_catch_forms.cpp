// The rules behind the catch forms: the measure filter and unit conversions of the catch details
// form, the options of the searchable dropdown, the point-of-interest tag rule, and the position
// and distance texts of the add-catch sheet.

#include "exceptions/exceptions.h"
#include "services/database_service.h"
#include "widgets/add_catch_sheet_model.h"
#include "widgets/catch_details_form_model.h"
#include "widgets/poi_type_selector_model.h"
#include "widgets/searchable_dropdown_model.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnwick;

// Checks the rules of four widget models by calling them directly, with no view on top. Most slots
// come in pairs: Qt Test runs the slot ending in _data to fill a table, then runs its partner once
// per row, where QFETCH reads the columns by name. The static rules are compared by what they
// return, while the form, the dropdown and the tag selector are driven through a sequence of calls
// in which each step builds on the state left by the one before. One pair also sends its measures
// through the journal's own validation, so that the form's limits and the journal's are held
// against each other.
class TestCatchForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One table: whether the field lets the text in, and what the save makes of it.
    void measures_data() {
        // In the four result columns an invalid QVariant means that the save stores no value at
        // all, which is different from a stored 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("metricGrams");
        QTest::addColumn<QVariant>("imperialGrams");
        QTest::addColumn<QVariant>("metricMm");
        QTest::addColumn<QVariant>("imperialMm");
        QTest::newRow("blank") << "" << true << QVariant() << QVariant() << QVariant() << QVariant();
        // A typed zero counts as no measure in this form. The edit-catch sheet differs: there "0"
        // is stored as 0.
        QTest::newRow("0") << "0" << true << QVariant() << QVariant() << QVariant() << QVariant();
        QTest::newRow("0.0") << "0.0" << true << QVariant() << QVariant() << QVariant() << QVariant();
        // A lone point has to be let in because it is the first keystroke of ".5", yet it measures
        // to nothing.
        QTest::newRow(".") << "." << true << QVariant() << QVariant() << QVariant() << QVariant();
        // The text is multiplied by a factor for the unit: 1.5 × 1000 = 1500 g, 1.5 × 453.592 =
        // 680.388 g, 1.5 × 10 = 15 mm and 1.5 × 25.4 = 38.1 mm.
        QTest::newRow("1.5") << "1.5" << true << QVariant(1500.0) << QVariant(680.388) << QVariant(15.0) << QVariant(38.1);
        QTest::newRow("2") << "2" << true << QVariant(2000.0) << QVariant(907.184) << QVariant(20.0) << QVariant(50.8);
        QTest::newRow("45") << "45" << true << QVariant(45000.0) << QVariant(20411.64) << QVariant(450.0) << QVariant(1143.0);
        // A trailing point is the state between "12" and "12.5", so it is accepted and read as 12.
        QTest::newRow("12.") << "12." << true << QVariant(12000.0) << QVariant(5443.104) << QVariant(120.0) << QVariant(304.8);
        QTest::newRow(".5") << ".5" << true << QVariant(500.0) << QVariant(226.796) << QVariant(5.0) << QVariant(12.7);
        QTest::newRow("1.2.") << "1.2." << false << QVariant() << QVariant() << QVariant() << QVariant();
        QTest::newRow("-1") << "-1" << false << QVariant() << QVariant() << QVariant() << QVariant();
        // Qt's own number parsing accepts "inf" and "nan", so both the filter and the measure have
        // to refuse them on their own account.
        QTest::newRow("inf") << "inf" << false << QVariant() << QVariant() << QVariant() << QVariant();
        QTest::newRow("nan") << "nan" << false << QVariant() << QVariant() << QVariant() << QVariant();
        QTest::newRow("space") << "1 5" << false << QVariant() << QVariant() << QVariant() << QVariant();
        QTest::newRow("letter") << "2kg" << false << QVariant() << QVariant() << QVariant() << QVariant();
    }
    void measures() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QVariant, metricGrams);
        QFETCH(QVariant, imperialGrams);
        QFETCH(QVariant, metricMm);
        QFETCH(QVariant, imperialMm);
        QCOMPARE(CatchDetailsFormModel::acceptsMeasureText(text), accepted);
        // What the save makes of the text, had it reached the field.
        const auto check = [&](double factor, const QVariant& expected) {
            const auto value = CatchDetailsFormModel::measure(text, factor);
            // A failing QCOMPARE returns from the lambda only, so the remaining unit checks of the
            // row still run. Comparing the presence of a value first also covers the refused
            // texts, which must measure to nothing even if they got past the filter.
            QCOMPARE(value.has_value(), expected.isValid());
            // Products such as 1.5 × 453.592 are not exact in binary, hence the small tolerance
            // instead of an exact comparison.
            if (value) QVERIFY2(qAbs(*value - expected.toDouble()) < 1e-9, qPrintable(QString::number(*value)));
        };
        check(CatchDetailsFormModel::weightFactor(UnitSystem::metric), metricGrams);
        check(CatchDetailsFormModel::weightFactor(UnitSystem::imperial), imperialGrams);
        check(CatchDetailsFormModel::lengthFactor(UnitSystem::metric), metricMm);
        check(CatchDetailsFormModel::lengthFactor(UnitSystem::imperial), imperialMm);
    }

    // Without a container the form is metric; the title decides whether anything is reported.
    void theFormReportsInStoredUnits() {
        CatchDetailsFormModel form;
        QCOMPARE(form.property("title").toString(), QStringLiteral("New Catch"));
        QCOMPARE(form.weightUnit(), QStringLiteral("kg"));
        QCOMPARE(form.lengthUnit(), QStringLiteral("cm"));
        // The spy is connected before the first save, so that a report from the refused save would
        // be counted too.
        QSignalSpy saved(&form, &CatchDetailsFormModel::saved);
        // A title of spaces is trimmed to nothing, which makes save() return an invalid variant
        // and emit no signal.
        form.setProperty("title", QStringLiteral("   "));
        QVERIFY(!form.save().isValid());
        QCOMPARE(saved.count(), 0);

        form.setProperty("title", QStringLiteral("  Evening bream "));
        form.setProperty("weight", QStringLiteral("1.5"));
        form.setProperty("length", QStringLiteral("45"));
        form.setProperty("notes", QStringLiteral("   "));
        form.setProperty("method", QStringLiteral("Feeder"));
        QVERIFY(form.save().isValid());
        QCOMPARE(saved.count(), 1);
        // The signal carries the input wrapped in a variant. The unwrapped result may be empty, so
        // it is verified before the comparisons below dereference it.
        const auto input = CatchInput::fromVariant(saved.at(0).at(0));
        QVERIFY(input);
        QCOMPARE(input->title, QStringLiteral("Evening bream"));
        // The typed kilograms and centimetres arrive in stored units: 1.5 × 1000 = 1500 g and 45 ×
        // 10 = 450 mm.
        QCOMPARE(input->weightGrams, std::optional<double>(1500));
        QCOMPARE(input->lengthMm, std::optional<double>(450));
        // Notes made of spaces only become none and not an empty text, the same as the species
        // that was never filled in.
        QCOMPARE(input->description, std::nullopt);
        QCOMPARE(input->species, std::nullopt);
        QCOMPARE(input->method, std::optional<QString>(QStringLiteral("Feeder")));
        // A second save reports again; the form keeps its texts.
        form.save();
        QCOMPARE(saved.count(), 2);
    }

    // The form's own limits against the journal's: a typed measure the form lets through the
    // journal takes, and the least one the journal refuses the form refuses first, in each unit.
    void formLimitsMeetTheJournals_data() {
        // The unit travels through the table as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("weight");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("text");
        using Unit = CatchDetailsFormModel::MeasureUnit;
        const auto metric = int(Unit::metric);
        const auto imperial = int(Unit::imperial);
        const auto stored = int(Unit::stored);
        // The limit itself is refused: 499.99 passes and 500 does not. The expected text holds a
        // no-break space between number and unit, and an ordinary space there would fail the
        // comparison.
        QTest::newRow("kg") << metric << true << "499.99" << "500" << QStringLiteral("Enter a weight under 500\u00A0kg");
        QTest::newRow("cm") << metric << false << "499.99" << "500" << QStringLiteral("Enter a length under 500\u00A0cm");
        // 500000 g is 1102.31 lb, and the form's bound is that figure cut to one decimal. So
        // 1102.29 lb, or 499989.93 g, passes, while 1102.3 lb is refused although it is only
        // 499994.46 g.
        QTest::newRow("lb") << imperial << true << "1102.29" << "1102.3" << QStringLiteral("Enter a weight under 1102.3\u00A0lb");
        // 5000 mm is 196.85 in. Rounded up to 196.9 the bound would stand at 5001.26 mm, beyond
        // the metric one, so it has to be cut down to 196.8, which is 4998.72 mm.
        QTest::newRow("in") << imperial << false << "196.79" << "196.8" << QStringLiteral("Enter a length under 196.8\u00A0in");
        // The edit-catch sheet's fields, in stored units.
        QTest::newRow("g") << stored << true << "499999.99" << "500000" << QStringLiteral("Enter a weight under 500000\u00A0g");
        QTest::newRow("mm") << stored << false << "4999.99" << "5000" << QStringLiteral("Enter a length under 5000\u00A0mm");
    }
    void formLimitsMeetTheJournals() {
        QFETCH(int, unit);
        QFETCH(bool, weight);
        QFETCH(QString, under);
        QFETCH(QString, at);
        QFETCH(QString, text);
        using Unit = CatchDetailsFormModel::MeasureUnit;
        const auto units = Unit(unit);
        const auto problem = [&](const QString& typed) {
            return weight ? CatchDetailsFormModel::weightProblem(typed, units) : CatchDetailsFormModel::lengthProblem(typed, units);
        };
        // For stored units the metric system is a mere filler, since the factor below becomes 1.0
        // without looking at it.
        const UnitSystem system = units == Unit::imperial ? UnitSystem::imperial : UnitSystem::metric;
        const double factor = units == Unit::stored ? 1.0
                              : weight              ? CatchDetailsFormModel::weightFactor(system)
                                                    : CatchDetailsFormModel::lengthFactor(system);
        const auto journalTakes = [&](const QString& typed) {
            Catch record;
            record.title = QStringLiteral("Pike");
            (weight ? record.weightGrams : record.lengthMm) = CatchDetailsFormModel::measure(typed, factor);
            try {
                // The validation answers by throwing: a normal return means the record is
                // accepted. An exception of another type is not caught here and so can't pass for
                // a refusal.
                DatabaseService::_validateCatch(record);
                return true;
            } catch (const ValidationException&) {
                return false;
            }
        };
        // The two texts lie 0.01 apart, which pins the form's limit to that step. An empty problem
        // text means that the form has no objection.
        QCOMPARE(problem(under), QString());
        QVERIFY(journalTakes(under));
        QCOMPARE(problem(at), text);
        // A number far past the limit gives the same message, which names the limit and not the
        // number typed.
        QCOMPARE(problem(QStringLiteral("9999999")), text);
        // Nothing typed, or nothing to measure, is no refusal of the form's.
        QCOMPARE(problem(QString()), QString());
        QCOMPARE(problem(QStringLiteral("0")), QString());
    }

    // The suggestions that are left keep their order. "Bottom" and "Fly" drop out because the
    // second list has them, and entries found only in that list, such as "Feeder", have no effect.
    void suggestionsWithoutTheListed() {
        const QStringList suggestions{"Bottom", "Drop net", "Fly", "Trolling"};
        QCOMPARE(CatchDetailsFormModel::without(suggestions, {"Bottom", "Feeder", "Float", "Fly", "Lure", "Spinning"}),
                 (QStringList{"Drop net", "Trolling"}));
        // Exact comparison: another case is another value.
        QCOMPARE(CatchDetailsFormModel::without({"fly"}, {"Fly"}), QStringList{"fly"});
    }

    void dropdownOptions_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QString custom = SearchableDropdownModel::kCustomEntry;
        // The order to keep is options, extra options, the current value if it is new, and the
        // custom entry at the very end.
        QTest::newRow("all, extras after, custom last")
            << QStringList{"Pike", "Perch"} << QStringList{"Zander"} << QVariant() << "" << QStringList{"Pike", "Perch", "Zander", custom};
        QTest::newRow("duplicates once, at the first place")
            << QStringList{"Fly", "Lure", "Fly"} << QStringList{"Lure", "Trolling"} << QVariant() << ""
            << QStringList{"Fly", "Lure", "Trolling", custom};
        // A current value found in neither list is added, so that the dropdown can still show what
        // is chosen.
        QTest::newRow("value appended")
            << QStringList{"Fly"} << QStringList{} << QVariant("Dapping") << "" << QStringList{"Fly", "Dapping", custom};
        QTest::newRow("value already listed")
            << QStringList{"Fly"} << QStringList{} << QVariant("Fly") << "" << QStringList{"Fly", custom};
        // An empty text counts as no value. Otherwise the list would gain a blank row.
        QTest::newRow("empty value not listed")
            << QStringList{"Fly"} << QStringList{} << QVariant("") << "" << QStringList{"Fly", custom};
        // The filter looks inside the words and covers the extra options too: "fLy" finds "Flyer
        // rig" and "dry FLY" but not "Float". The custom entry is exempt from it.
        QTest::newRow("substring, any case")
            << QStringList{"Fly", "Flyer rig", "Float"} << QStringList{"dry FLY"} << QVariant() << "fLy"
            << QStringList{"Fly", "Flyer rig", "dry FLY", custom};
        QTest::newRow("no match leaves the custom entry")
            << QStringList{"Fly"} << QStringList{} << QVariant() << "zzz" << QStringList{custom};
    }
    void dropdownOptions() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, extra);
        QFETCH(QVariant, value);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        SearchableDropdownModel dropdown;
        dropdown.setOptions(options);
        dropdown.setExtraOptions(extra);
        dropdown.setValue(value);
        // The text is set last because a new value replaces it. After setValue("Dapping") the text
        // is "Dapping", and only this call makes it the filter the row asks for.
        dropdown.setText(typed);
        QCOMPARE(dropdown.shownOptions(), shown);
    }

    // The text follows the owner's value only when the value changes.
    void dropdownTextFollowsValueChanges() {
        SearchableDropdownModel dropdown;
        dropdown.setValue(QVariant());
        QCOMPARE(dropdown.text(), QString());
        dropdown.setValue(QStringLiteral("Worm"));
        QCOMPARE(dropdown.text(), QStringLiteral("Worm"));
        QVERIFY(dropdown.clearable());
        // This stands for an angler halfway through typing. The text and the value now differ, and
        // the next call must not undo that.
        dropdown.setText(QStringLiteral("Wor"));
        dropdown.setValue(QStringLiteral("Worm")); // the owner rebuilt with the same value
        QCOMPARE(dropdown.text(), QStringLiteral("Wor"));
        dropdown.setValue(QVariant()); // from "Worm" to none
        QCOMPARE(dropdown.text(), QString());
        QVERIFY(!dropdown.clearable());
        dropdown.setText(QStringLiteral("Mag"));
        // This variant is valid but holds a null pointer, the form in which QML passes null. Taken
        // for a real value, it would count as a change and wipe the half-typed "Mag".
        dropdown.setValue(QVariant::fromValue(nullptr)); // none again
        QCOMPARE(dropdown.text(), QStringLiteral("Mag"));
    }

    // The first built-in key in tag order becomes the type, and with no built-in key the first tag
    // does. "Parking" with a capital counts as a custom tag, so "viewpoint" wins over it.
    void poiPrimaryType_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("type");
        QTest::newRow("parking then fishing spot") << QStringList{"parking", "fishing_spot"} << "parking";
        QTest::newRow("custom only") << QStringList{"Dam Wall"} << "Dam Wall";
        QTest::newRow("custom then built-in") << QStringList{"Dam Wall", "parking"} << "parking";
        QTest::newRow("a built-in key without a chip") << QStringList{"toilet"} << "toilet";
        QTest::newRow("built-in keys are exact") << QStringList{"Parking", "viewpoint"} << "viewpoint";
    }
    void poiPrimaryType() {
        QFETCH(QStringList, tags);
        QFETCH(QString, type);
        QCOMPARE(PoiTypeSelectorModel::primaryType(tags), type);
    }

    void poiSelection() {
        PoiTypeSelectorModel selector;
        selector.setCustomPoiTags({"Weir", "Weir", "Bait Shop"});
        const auto keys = [&] {
            QStringList out;
            // The rows are read anew on each call, so the helper shows the chips as they stand
            // after the latest change.
            for (int i = 0; i < selector.rowCount(); ++i) out << selector.data(selector.index(i), PoiTypeSelectorModel::KeyRole).toString();
            return out;
        };
        // The built-in chips come first and the custom ones follow in the order given, with the
        // repeated "Weir" shown once.
        QCOMPARE(keys(), (QStringList{"fishing_spot", "parking", "boat_ramp", "kayak_launch", "Weir", "Bait Shop"}));
        QCOMPARE(selector.data(selector.index(2), PoiTypeSelectorModel::LabelRole).toString(), QStringLiteral("Boat Ramp"));
        QVERIFY(!selector.canConfirm());
        QCOMPARE(selector.buttonText(), QStringLiteral("Select at least one tag"));
        QVERIFY(selector.confirm().isEmpty());

        QVERIFY(!selector.addCustomTag(QStringLiteral("   ")));
        QVERIFY(selector.selectedTags().isEmpty());
        // The tag is trimmed, gets a chip and is selected at once, which is why one toggle later
        // the button speaks of two tags.
        QVERIFY(selector.addCustomTag(QStringLiteral(" Dam Wall ")));
        selector.toggle(QStringLiteral("parking"));
        QCOMPARE(selector.buttonText(), QStringLiteral("Place Pin (2 tags)"));
        QVariantMap answer = selector.confirm();
        // "Dam Wall" was selected first, but a built-in key takes precedence as the type. The tag
        // list itself keeps the order of selection.
        QCOMPARE(answer.value("type").toString(), QStringLiteral("parking"));
        QCOMPARE(answer.value("tags").toStringList(), (QStringList{"Dam Wall", "parking"}));
        QVERIFY(answer.value("label").isNull());

        // A second dialog tag replaces the first one's chip; the first stays selected.
        QVERIFY(selector.addCustomTag(QStringLiteral("parking")));
        // The custom chip now reads "parking" beside the built-in chip of that key. As that tag
        // was selected already, it is neither added twice nor switched off.
        QCOMPARE(keys().last(), QStringLiteral("parking"));
        QVERIFY(!keys().contains(QStringLiteral("Dam Wall")));
        QCOMPARE(selector.selectedTags(), (QStringList{"Dam Wall", "parking"}));
        // Deselected and selected again, a tag moves to the end.
        selector.toggle(QStringLiteral("Dam Wall"));
        QCOMPARE(selector.buttonText(), QStringLiteral("Place Pin (1 tag)"));
        selector.toggle(QStringLiteral("Dam Wall"));
        QCOMPARE(selector.selectedTags(), (QStringList{"parking", "Dam Wall"}));
        selector.toggle(QStringLiteral("parking"));
        selector.toggle(QStringLiteral("Dam Wall"));
        QVERIFY(!selector.canConfirm());
    }

    // The sign is expressed by the letter alone and the number is printed without it, with four
    // decimals throughout. Zero counts as north and east.
    void positionTexts_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("text");
        QTest::newRow("Sydney") << -33.8688 << 151.2093 << QString::fromUtf8("33.8688°S, 151.2093°E");
        QTest::newRow("Galway") << 53.2707 << -9.0568 << QString::fromUtf8("53.2707°N, 9.0568°W");
        QTest::newRow("zero") << 0.0 << 0.0 << QString::fromUtf8("0.0000°N, 0.0000°E");
    }
    void positionTexts() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, text);
        QCOMPARE(AddCatchSheetModel::formatPosition(latitude, longitude), text);
    }

    void distanceTexts() {
        QCOMPARE(AddCatchSheetModel::distanceText(0), QStringLiteral("inside boundary"));
        // Printed with one decimal, 0.09 km would read "0.1 km away", so small distances have to
        // be caught before the number is formatted.
        QCOMPARE(AddCatchSheetModel::distanceText(0.09), QStringLiteral("inside boundary"));
        QCOMPARE(AddCatchSheetModel::distanceText(3), QStringLiteral("3.0 km away"));
        QCOMPARE(AddCatchSheetModel::distanceText(10), QStringLiteral("10.0 km away"));
    }
};

// This supplies main(). The moc include after it has to stay, because a class with Q_OBJECT
// defined in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestCatchForms)
#include "test_catch_forms.moc"
