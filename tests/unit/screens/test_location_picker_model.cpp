/*
 * Checks how the location picker judges coordinates typed by hand and how a pick is handed back.
 * Each pair of texts goes first through the static problem functions and then through a model with
 * its manual entry open, and both must agree on whether the pair is valid. The filter for text
 * still being typed has its own table, since it must let through unfinished text that the final
 * check refuses. The last tests cover closing the entry after an error and a result object that
 * finishes once.
 */
#include "screens/location_picker_model.h"

#include <QtTest>

using namespace tarnwick;

class TestLocationPickerModel : public QObject {
    Q_OBJECT
private slots:
    void checks_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("latitudeError");
        QTest::addColumn<QString>("longitudeError");
        const QString invalid = QStringLiteral("Enter a valid number");
        QTest::newRow("valid") << "53.1234" << "-7.5678" << "" << "";
        // The limits themselves are valid: 90 and -180 pass here, while 90.0001 below is refused.
        QTest::newRow("edges") << "90" << "-180" << "" << "";
        QTest::newRow("negative edges") << "-90" << "180" << "" << "";
        QTest::newRow("just above") << "90.0001" << "180.5" << "Must be between -90 and 90" << "Must be between -180 and 180";
        QTest::newRow("below") << "-91" << "-181" << "Must be between -90 and 90" << "Must be between -180 and 180";
        QTest::newRow("empty latitude") << "" << "-7.5" << invalid << "";
        QTest::newRow("lone minus") << "-" << "." << invalid << invalid;
        // A text without a digit is no number, but a trailing point is fine: "1." counts as 1.
        QTest::newRow("minus point") << "-." << "1." << invalid << "";
        QTest::newRow("leading point") << ".5" << "-.5" << "" << "";
        QTest::newRow("blanks trimmed") << "  53.2 " << " -7 " << "" << "";
        QTest::newRow("letters") << "abc" << "1e5" << invalid << invalid;
    }
    void checks() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, latitudeError);
        QFETCH(QString, longitudeError);
        QCOMPARE(LocationPickerModel::latitudeProblem(latitude), latitudeError);
        QCOMPARE(LocationPickerModel::longitudeProblem(longitude), longitudeError);

        LocationPickerModel model;
        QSignalSpy points(&model, &LocationPickerModel::pointChanged);
        // Opened first, so that a refused pair can be seen to leave the entry open.
        model.toggleManualEntry();
        model.applyManualCoordinates(latitude, longitude);
        const bool valid = latitudeError.isEmpty() && longitudeError.isEmpty();
        QCOMPARE(model.hasPoint(), valid);
        // A valid entry closes the manual entry; a failed one keeps it open with its errors.
        QCOMPARE(model.manualOpen(), !valid);
        // Latitude and longitude arrive as one change, so a valid pair signals once and not once
        // per value.
        QCOMPARE(points.count(), valid ? 1 : 0);
        if (valid) QCOMPARE(model.pointLatitude(), latitude.trimmed().toDouble());
    }

    void inputFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("minus") << "-" << true;
        QTest::newRow("partial") << "-53." << true;
        QTest::newRow("number") << "53.25" << true;
        QTest::newRow("letter") << "53a" << false;
        QTest::newRow("two points") << "5.3.2" << false;
        QTest::newRow("inner minus") << "5-3" << false;
        QTest::newRow("plus") << "+5" << false;
        // Refused while typing, although the final check trims blanks around a number.
        QTest::newRow("blank") << "5 " << false;
    }
    void inputFilter() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(LocationPickerModel().acceptsCoordinateText(text), accepted);
    }

    void toggleClearsErrorsAndKeepsPoint() {
        LocationPickerModel model;
        model.pick(53.0, -7.0);
        model.toggleManualEntry();
        // Only the empty latitude fails; the point picked earlier must survive the refused pair.
        model.applyManualCoordinates(QString(), QStringLiteral("-7.5"));
        QCOMPARE(model.latitudeError(), QStringLiteral("Enter a valid number"));
        QCOMPARE(model.longitudeError(), QString());
        QCOMPARE(model.pointLatitude(), 53.0);
        model.toggleManualEntry();
        QVERIFY(!model.manualOpen());
        QCOMPARE(model.latitudeError(), QString());
    }

    void resultIsGivenOnce() {
        LocationPickResult result;
        QSignalSpy finished(&result, &LocationPickResult::finished);
        result.confirm(53.5, -8.0);
        result.cancel(); // the page going away after Confirm changes nothing
        QCOMPARE(finished.count(), 1);
        QVERIFY(result.point());
        QCOMPARE(result.point()->longitude, -8.0);
        LocationPickResult back;
        back.cancel();
        // Done without a point is how leaving the picker differs from confirming one.
        QVERIFY(back.isDone() && !back.point());
    }
};

QTEST_MAIN(TestLocationPickerModel)
#include "test_location_picker_model.moc"
