// The weather views' texts and the weather form: its start values in both unit systems, the 26
// codes (a stored 56 or 57 kept when not changed), the directions, the parsing rule and the
// conversions back to stored units.

#include "models/fishing_trip.h"
#include "widgets/weather_edit_form_model.h"
#include "widgets/weather_input.h"
#include "widgets/weather_texts.h"

#include <QtTest>

#include <cmath>

using namespace tarnwick;

namespace {

FishingTrip weatherTrip() {
    FishingTrip trip;
    trip.temperatureHighCelsius = 14.0;
    trip.temperatureLowCelsius = 8.0;
    trip.weatherCode = 0;
    trip.conditions = QStringLiteral("Clear sky");
    trip.windSpeedKmh = 12.5;
    trip.windDirectionDegrees = 225.0;
    trip.pressureHpa = 1013.25;
    trip.humidityPercent = 82.5;
    trip.precipitationMm = 0.4;
    return trip;
}

WeatherEditFormModel* makeForm(QObject* parent, const FishingTrip& trip, const QString& units) {
    auto* form = new WeatherEditFormModel(parent);
    form->setUnitSystem(units);
    form->setTrip(tripWeatherToVariant(trip));
    return form;
}

} // namespace

class TestWeatherForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readDecimalField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("blanks around") << "  -3.5 " << true << -3.5;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "1.5e2" << true << 150.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("word") << "warm" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "-Infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("comma") << "3,5" << false << 0.0;
        QTest::newRow("unit") << "12C" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
    }
    void readDecimalField() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const std::optional<double> read = tarnwick::readDecimalField(text);
        QCOMPARE(read.has_value(), readable);
        if (readable) QCOMPARE(*read, value);
    }

    void startValues_data() {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QStringList>("texts"); // high, low, wind, pressure, humidity, precipitation
        QTest::newRow("metric") << "metric" << QStringList{"14.0", "8.0", "12.5", "1013", "83", "0.4"};
        QTest::newRow("imperial") << "imperial" << QStringList{"57.2", "46.4", "7.8", "1013", "83", "0.4"};
    }
    void startValues() {
        QFETCH(QString, units);
        QFETCH(QStringList, texts);
        QObject parent;
        auto* form = makeForm(&parent, weatherTrip(), units);
        QCOMPARE((QStringList{form->startHigh(), form->startLow(), form->startWind(), form->startPressure(),
                              form->startHumidity(), form->startPrecipitation()}),
                 texts);
        QCOMPARE(form->temperatureUnit(), units == "imperial" ? QString("\u00B0F") : QString("\u00B0C"));
        QCOMPARE(form->windUnit(), units == "imperial" ? QString("mph") : QString("km/h"));
        QCOMPARE(form->codeIndex(), 1); // code 0 is the first after "None"
        QCOMPARE(form->windDirection()->label(), QString("SW"));

        // A day without values starts empty, with no choice made.
        auto* empty = makeForm(&parent, FishingTrip{}, units);
        QCOMPARE((QStringList{empty->startHigh(), empty->startLow(), empty->startWind(), empty->startPressure(),
                              empty->startHumidity(), empty->startPrecipitation()}),
                 QStringList(6, QString()));
        QCOMPARE(empty->codeIndex(), 0);
        QCOMPARE(empty->directionIndex(), 0);
    }

    void directionSnapsToNearestPoint_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("label");
        QTest::newRow("350") << 350.0 << "N";
        QTest::newRow("200") << 200.0 << "S";
        QTest::newRow("100") << 100.0 << "E";
    }
    void directionSnapsToNearestPoint() {
        QFETCH(double, degrees);
        QFETCH(QString, label);
        FishingTrip trip;
        trip.windDirectionDegrees = degrees;
        QObject parent;
        auto* form = makeForm(&parent, trip, "metric");
        QCOMPARE(form->windDirection()->label(), label);
        // Shown as the nearest point, the stored degrees stay until a direction is chosen.
        WeatherInput saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        QCOMPARE(saved.windDirectionDegrees, std::optional<double>(degrees));
        form->setDirectionIndex(form->directionIndex() == 1 ? 2 : 1);
        saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        QCOMPARE(*saved.windDirectionDegrees, form->windDirection()->degrees());
        form->setDirectionIndex(0);
        saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        QVERIFY(!saved.windDirectionDegrees);
    }

    void offersTwentySixCodesAndEightPoints() {
        const QList<int> codes = weatherFormCodes();
        QCOMPARE(codes, (QList<int>{0, 1, 2, 3, 45, 48, 51, 53, 55, 61, 63, 65, 66, 67, 71, 73, 75, 77, 80, 81, 82,
                                    85, 86, 95, 96, 99}));
        WeatherEditFormModel form;
        const QVariantList options = form.codeOptions();
        QCOMPARE(options.size(), 27);
        QCOMPARE(options.first().toMap().value("label").toString(), QString("None"));
        QCOMPARE(options.at(1).toMap().value("label").toString(), QString("Clear sky"));
        QStringList directions;
        for (const QVariant& option : form.directionOptions()) directions << option.toMap().value("label").toString();
        QCOMPARE(directions, (QStringList{"None", "N (0\u00B0)", "NE (45\u00B0)", "E (90\u00B0)", "SE (135\u00B0)",
                                          "S (180\u00B0)", "SW (225\u00B0)", "W (270\u00B0)", "NW (315\u00B0)"}));
    }

    void aStoredCodeNotOfferedIsKept_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("conditions");
        QTest::newRow("56") << 56 << "Light freezing drizzle";
        QTest::newRow("57") << 57 << "Dense freezing drizzle";
    }
    void aStoredCodeNotOfferedIsKept() {
        QFETCH(int, code);
        QFETCH(QString, conditions);
        FishingTrip trip;
        trip.weatherCode = code;
        QObject parent;
        auto* form = makeForm(&parent, trip, "metric");
        QCOMPARE(form->codeIndex(), -1); // no entry chosen
        WeatherInput saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        QCOMPARE(saved.weatherCode, std::optional<int>(code));
        QCOMPARE(saved.conditions, std::optional<QString>(conditions));

        // Choosing "None" gives neither a code nor a condition text.
        form->setCodeIndex(0);
        saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        QVERIFY(!saved.weatherCode);
        QVERIFY(!saved.conditions);
    }

    void saveConvertsBackToStoredUnits() {
        const WeatherInput imperial = buildWeatherInput(UnitSystem::imperial, "212", " 32 ", "10", "1013.5", "82",
                                                        "0.4", 63, WindDirection::sw);
        QCOMPARE(*imperial.temperatureHighCelsius, 100.0);
        QCOMPARE(*imperial.temperatureLowCelsius, 0.0);
        QCOMPARE(*imperial.windSpeedKmh, 16.0934);
        QCOMPARE(*imperial.windDirectionDegrees, 225.0);
        QCOMPARE(*imperial.pressureHpa, 1013.5); // pressure, humidity and rain as typed
        QCOMPARE(*imperial.humidityPercent, 82.0);
        QCOMPARE(*imperial.precipitationMm, 0.4);
        QCOMPARE(imperial.weatherCode, std::optional<int>(63));
        QCOMPARE(imperial.conditions, std::optional<QString>("Moderate rain"));

        const WeatherInput metric = buildWeatherInput(UnitSystem::metric, "14", "warm", "inf", "", "nan", "x",
                                                      std::nullopt, std::nullopt);
        QCOMPARE(*metric.temperatureHighCelsius, 14.0);
        QVERIFY(!metric.temperatureLowCelsius);
        QVERIFY(!metric.windSpeedKmh);
        QVERIFY(!metric.pressureHpa);
        QVERIFY(!metric.humidityPercent);
        QVERIFY(!metric.precipitationMm);
        QVERIFY(!metric.windDirectionDegrees);
    }

    // The texts show rounded values; a save must not store the rounding of a field left alone.
    void unchangedFieldsKeepTheStoredValues_data() {
        QTest::addColumn<QString>("units");
        QTest::newRow("metric") << "metric";
        QTest::newRow("imperial") << "imperial";
    }
    void unchangedFieldsKeepTheStoredValues() {
        QFETCH(QString, units);
        FishingTrip trip = weatherTrip();
        trip.temperatureHighCelsius = 20.04;
        trip.windSpeedKmh = 10.0;
        trip.windDirectionDegrees = 100.0;
        trip.precipitationMm = 0.37;
        QObject parent;
        auto* form = makeForm(&parent, trip, units);
        const QStringList start{form->startHigh(), form->startLow(), form->startWind(),
                                form->startPressure(), form->startHumidity(), form->startPrecipitation()};
        WeatherInput saved =
            WeatherInput::fromVariant(form->save(start[0], start[1], start[2], start[3], start[4], start[5]).toMap());
        QCOMPARE(saved.temperatureHighCelsius, trip.temperatureHighCelsius);
        QCOMPARE(saved.temperatureLowCelsius, trip.temperatureLowCelsius);
        QCOMPARE(saved.windSpeedKmh, trip.windSpeedKmh);
        QCOMPARE(saved.windDirectionDegrees, trip.windDirectionDegrees);
        QCOMPARE(saved.pressureHpa, trip.pressureHpa);
        QCOMPARE(saved.humidityPercent, trip.humidityPercent);
        QCOMPARE(saved.precipitationMm, trip.precipitationMm);
        QVERIFY(form->errors().isEmpty());

        // A field typed anew takes the typed value (blanks around the start text change nothing).
        saved = WeatherInput::fromVariant(
            form->save(QStringLiteral(" ") + start[0] + QStringLiteral(" "), start[1], "6", "1014", start[4], start[5]).toMap());
        QCOMPARE(saved.temperatureHighCelsius, trip.temperatureHighCelsius);
        QCOMPARE(*saved.windSpeedKmh, units == "imperial" ? 6 * 1.60934 : 6.0);
        QCOMPARE(*saved.pressureHpa, 1014.0);
    }

    void unreadableNumbersAreRefused() {
        QObject parent;
        auto* form = makeForm(&parent, weatherTrip(), "metric");
        QSignalSpy errorsChanged(form, &WeatherEditFormModel::errorsChanged);
        // A typo is refused under its field; nothing is handed back, so nothing is erased.
        QVERIFY(!form->save("14.0", "abc-2x", "12.5", "1013", "83", "inf").isValid());
        QCOMPARE(form->errors().keys(), (QStringList{"low", "precipitation"}));
        QCOMPARE(form->errors().value("low").toString(), QString(WeatherEditFormModel::kNotANumber));
        QCOMPARE(errorsChanged.count(), 1);

        // An emptied field clears its value; the errors go with the save that works.
        const WeatherInput saved = WeatherInput::fromVariant(form->save("14.0", " ", "12.5", "1013", "83", "").toMap());
        QVERIFY(form->errors().isEmpty());
        QVERIFY(!saved.temperatureLowCelsius);
        QVERIFY(!saved.precipitationMm);
        QCOMPARE(saved.temperatureHighCelsius, std::optional<double>(14.0));
        QCOMPARE(errorsChanged.count(), 2);
    }

    void summaryAndChips_data() {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("metric") << "metric" << QString::fromUtf8("\u2600\uFE0F Clear sky \u00B7 8°C / 14°C")
                                << QStringList{"Clear sky", "8°C / 14°C", "12.5 km/h SW", "1013 hPa", "83%", "0.4 mm"};
        QTest::newRow("imperial") << "imperial" << QString::fromUtf8("\u2600\uFE0F Clear sky \u00B7 46°F / 57°F")
                                  << QStringList{"Clear sky", "46°F / 57°F", "7.8 mph SW", "1013 hPa", "83%", "0.4 mm"};
    }
    void summaryAndChips() {
        QFETCH(QString, units);
        QFETCH(QString, summary);
        QFETCH(QStringList, chips);
        const UnitSystem system = unitSystemFromText(units);
        QCOMPARE(weatherSummaryText(weatherTrip(), system), summary);
        QStringList texts;
        for (const WeatherChipText& chip : weatherDetailChips(weatherTrip(), system)) texts << chip.text;
        QCOMPARE(texts, chips);
    }

    void partialWeather() {
        // Only wind: no weather for the views.
        FishingTrip windOnly;
        windOnly.windSpeedKmh = 10.0;
        windOnly.pressureHpa = 1000.0;
        QCOMPARE(weatherSummaryText(windOnly, UnitSystem::metric), QString());
        QVERIFY(weatherDetailChips(windOnly, UnitSystem::metric).isEmpty());
        QVERIFY(!WeatherTexts().hasWeather(tripWeatherToVariant(windOnly)));

        // A code without conditions: no condition part, no conditions chip; a lone high: no range.
        FishingTrip codeOnly;
        codeOnly.weatherCode = 3;
        codeOnly.temperatureHighCelsius = 12.0;
        codeOnly.windDirectionDegrees = 90.0; // a direction without a speed shows nothing
        QCOMPARE(weatherSummaryText(codeOnly, UnitSystem::metric), QString());
        QVERIFY(weatherDetailChips(codeOnly, UnitSystem::metric).isEmpty());

        // Conditions without a symbol stand alone.
        FishingTrip conditionsOnly;
        conditionsOnly.conditions = QStringLiteral("Breezy");
        QCOMPARE(weatherSummaryText(conditionsOnly, UnitSystem::metric), QString("Breezy"));
    }

    void weatherMapsSurviveTheTripThroughQml() {
        const FishingTrip trip = weatherTrip();
        const QVariantMap map = tripWeatherToVariant(trip);
        QVERIFY(map.value("hasWeather").toBool());
        const FishingTrip back = tripWeatherFromVariant(map);
        QCOMPARE(back.weatherCode, trip.weatherCode);
        QCOMPARE(back.pressureHpa, trip.pressureHpa);
        QCOMPARE(back.conditions, trip.conditions);
        // Unset values stay unset; a code with a fraction is no code.
        QVERIFY(!tripWeatherFromVariant(QVariantMap{{"weatherCode", 2.5}}).weatherCode);
        QVERIFY(!tripWeatherFromVariant(QVariantMap{{"temperatureHighCelsius", QVariant()}}).temperatureHighCelsius);
    }
};

QTEST_GUILESS_MAIN(TestWeatherForm)
#include "test_weather_form.moc"
