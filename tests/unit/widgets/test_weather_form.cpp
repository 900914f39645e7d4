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

// The values are picked so that shown and stored differ: 1013.25 hPa shows as 1013, 82.5 % as 83,
// and 12.5 km/h as 7.8 mph. A test can thus tell a stored value from one read back out of its
// text.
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

// The parent owns the form, so a QObject on the test's stack deletes it at the end of the test.
// The trip goes in as a variant map, the same shape that save() hands back.
WeatherEditFormModel* makeForm(QObject* parent, const FishingTrip& trip, const QString& units) {
    auto* form = new WeatherEditFormModel(parent);
    form->setUnitSystem(units);
    form->setTrip(tripWeatherToVariant(trip));
    return form;
}

} // namespace

// Three layers are tested: the free functions that parse and convert a text, the form that adds
// start texts, limits and errors to them, and the read-only summary and chips. Most form tests
// follow one path: a trip becomes start texts, save() takes six texts in the order high, low,
// wind, pressure, humidity, precipitation, and the result is either a map for WeatherInput or an
// invalid variant with errors(). Code and direction are not passed to save(); they are set on the
// form beforehand.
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
        // Common number parsers accept inf, nan and hexadecimal as numbers. The rule refuses them,
        // so a field can't bring a value into the trip that is not finite.
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "-Infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        // The point is the decimal sign; a comma makes the text unreadable instead of cutting it
        // to 3.
        QTest::newRow("comma") << "3,5" << false << 0.0;
        QTest::newRow("unit") << "12C" << false << 0.0;
        // Well formed, but past the largest double of about 1.8e308, so it counts as unreadable
        // and not as infinity.
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
    }
    void readDecimalField() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        // The namespace is needed: inside the class the plain name finds this test method first,
        // which hides the function under test.
        const std::optional<double> read = tarnwick::readDecimalField(text);
        QCOMPARE(read.has_value(), readable);
        // The value column of an unreadable row is a filler, and reading an empty optional is
        // undefined, so the value is compared for readable rows alone.
        if (readable) QCOMPARE(*read, value);
    }

    void startValues_data() {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QStringList>("texts"); // high, low, wind, pressure, humidity, precipitation
        // Temperatures, wind and rain open with one decimal, pressure and humidity as whole
        // numbers: 1013.25 gives 1013 and 82.5 rounds up to 83.
        QTest::newRow("metric") << "metric" << QStringList{"14.0", "8.0", "12.5", "1013", "83", "0.4"};
        // 14 × 9/5 + 32 = 57.2 and 8 × 9/5 + 32 = 46.4; 12.5 / 1.60934 = 7.77, shown as 7.8.
        // Pressure, humidity and rain keep their metric texts.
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
        // 225 degrees is the fifth step of 45 after north, which is SW.
        QCOMPARE(form->windDirection()->label(), QString("SW"));

        // A day without values starts empty, with no choice made.
        auto* empty = makeForm(&parent, FishingTrip{}, units);
        QCOMPARE((QStringList{empty->startHigh(), empty->startLow(), empty->startWind(), empty->startPressure(),
                              empty->startHumidity(), empty->startPrecipitation()}),
                 QStringList(6, QString()));
        // Index 0 is the "None" entry. It differs from -1, which the form gives for a stored code
        // that has no entry in the list.
        QCOMPARE(empty->codeIndex(), 0);
        QCOMPARE(empty->directionIndex(), 0);
    }

    // A temperature that rounds to zero opens without a minus sign, as the chips show it.
    void aZeroOpensWithoutMinus_data() {
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("celsius");
        // Rounded to one decimal this would print as "-0.0".
        QTest::newRow("-0.04 °C") << "metric" << -0.04;
        // -17.78 × 9/5 + 32 is about -0.004, so the sign appears after the conversion; dropping it
        // from the stored value beforehand would not help.
        QTest::newRow("-17.78 °C in °F") << "imperial" << -17.78;
    }
    void aZeroOpensWithoutMinus() {
        QFETCH(QString, units);
        QFETCH(double, celsius);
        FishingTrip trip;
        trip.temperatureHighCelsius = celsius;
        QObject parent;
        QCOMPARE(makeForm(&parent, trip, units)->startHigh(), QString("0.0"));
    }

    // Shown to stored: a text whose conversion overflows gives no value, never an infinity.
    void conversionsStayFinite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wind");
        QTest::addColumn<bool>("stored");
        // 310 × 1.60934 is about 498.9 km/h, an ordinary finite result.
        QTest::newRow("310 mph") << "310" << true << true;
        // The text itself fits a double, but times 1.60934 it is about 2.7e308, past the largest
        // one. A check on the parsed number alone would let infinity through.
        QTest::newRow("1.7e308 mph") << "1.7e308" << true << false;
        // Times 5 this is -8.5e308 and overflows, although the final value in °C, about -9.4e307,
        // would fit a double.
        QTest::newRow("-1.7e308 °F") << "-1.7e308" << false << false;
        // Times 5 this is 5e307, still in range. No weather limit applies here: the conversions
        // ask for a finite number, and the limits belong to the form's save().
        QTest::newRow("1e307 °F") << "1e307" << false << true;
    }
    void conversionsStayFinite() {
        QFETCH(QString, text);
        QFETCH(bool, wind);
        QFETCH(bool, stored);
        const std::optional<double> value = wind ? displayToWindSpeedKmh(text, UnitSystem::imperial)
                                                 : displayToTemperatureCelsius(text, UnitSystem::imperial);
        QCOMPARE(value.has_value(), stored);
        if (value) QVERIFY(std::isfinite(*value));
    }

    void directionSnapsToNearestPoint_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("label");
        // The distance wraps at 360: 350 is 10 degrees from north and 35 from NW at 315.
        QTest::newRow("350") << 350.0 << "N";
        // Close to the halfway mark of 202.5: 20 degrees from S, 25 from SW.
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
        // Saving the snapped point would turn 350 into 0 although nobody touched the direction.
        QCOMPARE(saved.windDirectionDegrees, std::optional<double>(degrees));
        // Picks an entry other than the current one, so that the choice is a real change: N at
        // index 1 moves to 2, while S and E move to 1.
        form->setDirectionIndex(form->directionIndex() == 1 ? 2 : 1);
        saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        // From the first choice on, the point's own degrees are stored; in the 350 row that is NE,
        // 45.
        QCOMPARE(*saved.windDirectionDegrees, form->windDirection()->degrees());
        // "None" is a choice too: it clears the stored degrees instead of falling back to them.
        form->setDirectionIndex(0);
        saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        QVERIFY(!saved.windDirectionDegrees);
    }

    void offersTwentySixCodesAndEightPoints() {
        const QList<int> codes = weatherFormCodes();
        // The list is compared in full because its order fixes the indexes: the code at position i
        // of this list is entry i + 1 of the options. 56 and 57 are absent, which the test of
        // stored codes below relies on.
        QCOMPARE(codes, (QList<int>{0, 1, 2, 3, 45, 48, 51, 53, 55, 61, 63, 65, 66, 67, 71, 73, 75, 77, 80, 81, 82,
                                    85, 86, 95, 96, 99}));
        WeatherEditFormModel form;
        const QVariantList options = form.codeOptions();
        // The 26 codes plus the leading "None".
        QCOMPARE(options.size(), 27);
        QCOMPARE(options.first().toMap().value("label").toString(), QString("None"));
        QCOMPARE(options.at(1).toMap().value("label").toString(), QString("Clear sky"));
        QStringList directions;
        for (const QVariant& option : form.directionOptions()) directions << option.toMap().value("label").toString();
        // Eight points in steps of 45 degrees, clockwise from north, so the entry at index i
        // stands for (i - 1) × 45 degrees.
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
        // The code survives although the list cannot show it; a save that went by the index alone
        // would erase it.
        QCOMPARE(saved.weatherCode, std::optional<int>(code));
        // The trip was given no condition text, so this one is worked out from the code.
        QCOMPARE(saved.conditions, std::optional<QString>(conditions));

        // Choosing "None" gives neither a code nor a condition text.
        form->setCodeIndex(0);
        saved = WeatherInput::fromVariant(form->save("", "", "", "", "", "").toMap());
        // Code and text have to go together, or the trip would keep a description without its
        // code.
        QVERIFY(!saved.weatherCode);
        QVERIFY(!saved.conditions);
    }

    void saveConvertsBackToStoredUnits() {
        // 212 °F passes here although the form refuses it: this function parses and converts, and
        // the limits are checked in the form's save(). 212 gives (212 - 32) × 5/9 = 100, and " 32
        // " gives 0 with its blanks ignored.
        const WeatherInput imperial = buildWeatherInput(UnitSystem::imperial, "212", " 32 ", "10", "1013.5", "82",
                                                        "0.4", 63, WindDirection::sw);
        QCOMPARE(*imperial.temperatureHighCelsius, 100.0);
        QCOMPARE(*imperial.temperatureLowCelsius, 0.0);
        // 10 mph × 1.60934, the same factor that the start texts divide by.
        QCOMPARE(*imperial.windSpeedKmh, 16.0934);
        QCOMPARE(*imperial.windDirectionDegrees, 225.0);
        QCOMPARE(*imperial.pressureHpa, 1013.5); // pressure, humidity and rain as typed
        QCOMPARE(*imperial.humidityPercent, 82.0);
        QCOMPARE(*imperial.precipitationMm, 0.4);
        QCOMPARE(imperial.weatherCode, std::optional<int>(63));
        // The caller passes just the code 63; the text is looked up from it.
        QCOMPARE(imperial.conditions, std::optional<QString>("Moderate rain"));

        // Unreadable and empty texts end up alike as unset values, with no error. Telling a typo
        // from an emptied field is therefore left to the form, which must do it before a typo can
        // erase a stored value.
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
        // Values whose texts lose something: 20.04 opens as "20.0" and 0.37 as "0.4". In imperial
        // 20.04 °C opens as "68.1", which would convert back to about 20.06, and 10 km/h opens as
        // "6.2", which would come back as about 9.98.
        trip.temperatureHighCelsius = 20.04;
        trip.windSpeedKmh = 10.0;
        // Shown as E, at 90, but not chosen by anyone, so 100 has to come back.
        trip.windDirectionDegrees = 100.0;
        trip.precipitationMm = 0.37;
        QObject parent;
        auto* form = makeForm(&parent, trip, units);
        const QStringList start{form->startHigh(), form->startLow(), form->startWind(),
                                form->startPressure(), form->startHumidity(), form->startPrecipitation()};
        // The start texts are handed back untouched, as when somebody opens the form and saves at
        // once. The form compares a text with its start text, and where they match it returns the
        // stored value without parsing.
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
        // The text with blanks around it still counts as the start text. Parsed as a new entry, it
        // would store 20.0 in place of 20.04 in metric.
        QCOMPARE(saved.temperatureHighCelsius, trip.temperatureHighCelsius);
        // "6" differs from the start text in both unit systems ("10.0" and "6.2"), so it is
        // converted as a fresh value.
        QCOMPARE(*saved.windSpeedKmh, units == "imperial" ? 6 * 1.60934 : 6.0);
        QCOMPARE(*saved.pressureHpa, 1014.0);
    }

    void unreadableNumbersAreRefused() {
        QObject parent;
        auto* form = makeForm(&parent, weatherTrip(), "metric");
        QSignalSpy errorsChanged(form, &WeatherEditFormModel::errorsChanged);
        // A typo is refused under its field; nothing is handed back, so nothing is erased.
        QVERIFY(!form->save("14.0", "abc-2x", "12.5", "1013", "83", "inf").isValid());
        // A map lists its keys sorted, so this order says nothing about the order of the checks.
        // Both fields are reported from a single save; "inf" counts as a typo, like the word in
        // Low.
        QCOMPARE(form->errors().keys(), (QStringList{"low", "precipitation"}));
        QCOMPARE(form->errors().value("low").toString(), QString(WeatherEditFormModel::kNotANumber));
        // One signal for the whole set of errors, not one for each field.
        QCOMPARE(errorsChanged.count(), 1);

        // An emptied field clears its value; the errors go with the save that works.
        const WeatherInput saved = WeatherInput::fromVariant(form->save("14.0", " ", "12.5", "1013", "83", "").toMap());
        QVERIFY(form->errors().isEmpty());
        // A blank text is a wish to clear the value, unlike the unreadable text above, which is
        // refused.
        QVERIFY(!saved.temperatureLowCelsius);
        QVERIFY(!saved.precipitationMm);
        QCOMPARE(saved.temperatureHighCelsius, std::optional<double>(14.0));
        // The second signal comes from the errors being cleared.
        QCOMPARE(errorsChanged.count(), 2);
    }

    // Values no day's weather takes are refused under their field, each limit in the unit shown;
    // the limits themselves pass. Texts are high, low, wind, pressure, humidity, precipitation;
    // "=" leaves a field as it started.
    void impossibleValuesAreRefused_data() {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QVariantMap>("stored"); // the day's stored high and low (°C)
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QVariantMap>("errors");
        const QVariantMap none;
        // Both temperature messages state the same limits: -90 × 9/5 + 32 = -130 and 60 × 9/5 + 32
        // = 140.
        const QString tempC = QStringLiteral("Enter a temperature from -90 to 60 \u00B0C");
        const QString tempF = QStringLiteral("Enter a temperature from -130 to 140 \u00B0F");
        const QString below = QString::fromLatin1(WeatherEditFormModel::kHighBelowLow);
        const QString windKmh = QStringLiteral("Enter a speed from 0 to 500 km/h");
        // 500 km/h is about 310.7 mph; the limit shown is the whole number below it, so 310 passes
        // at about 498.9 km/h.
        const QString windMph = QStringLiteral("Enter a speed from 0 to 310 mph");
        const QString rain = QStringLiteral("Enter an amount from 0 to 2000 mm");
        QTest::newRow("limits pass, metric") << "metric" << none
                                             << QStringList{"60", "-90", "0", "850", "100", "0"} << QVariantMap{};
        // Together with the row above this covers both ends of pressure and humidity. The empty
        // texts show that a missing value breaks no limit.
        QTest::newRow("other limits pass") << "metric" << none << QStringList{"", "", "", "1100", "0", ""}
                                           << QVariantMap{};
        QTest::newRow("humidity 150") << "metric" << none << QStringList{"", "", "", "", "150", ""}
                                      << QVariantMap{{"humidity", "Enter a humidity from 0 to 100 %"}};
        QTest::newRow("humidity below 0") << "metric" << none << QStringList{"", "", "", "", "-1", ""}
                                          << QVariantMap{{"humidity", "Enter a humidity from 0 to 100 %"}};
        // Rain is entered in millimetres in the imperial system too, so the message does not
        // change with the units.
        QTest::newRow("rain -1 mm") << "imperial" << none << QStringList{"", "", "", "", "", "-1"}
                                    << QVariantMap{{"precipitation", rain}};
        QTest::newRow("wind below 0, metric") << "metric" << none << QStringList{"", "", "-0.5", "", "", ""}
                                              << QVariantMap{{"wind", windKmh}};
        QTest::newRow("wind below 0, imperial") << "imperial" << none << QStringList{"", "", "-1", "", "", ""}
                                                << QVariantMap{{"wind", windMph}};
        QTest::newRow("wind and rain at their bounds, metric") << "metric" << none
                                                               << QStringList{"", "", "500", "", "", "2000"} << QVariantMap{};
        QTest::newRow("wind at its bound, imperial") << "imperial" << none << QStringList{"", "", "310", "", "", ""}
                                                     << QVariantMap{};
        QTest::newRow("wind and rain beyond the records") << "metric" << none
                                                          << QStringList{"", "", "500.1", "", "", "2000.1"}
                                                          << QVariantMap{{"wind", windKmh}, {"precipitation", rain}};
        // A finite number that parses well, so it gets the message about the range and not the one
        // about typos.
        QTest::newRow("wind 1e308 km/h") << "metric" << none << QStringList{"", "", "1e308", "", "", ""}
                                         << QVariantMap{{"wind", windKmh}};
        // The conversion overflows and yields no value. The text was still a readable number, so
        // the range message has to appear, not the typo message.
        QTest::newRow("wind 1.7e308 mph overflows") << "imperial" << none << QStringList{"", "", "1.7e308", "", "", ""}
                                                    << QVariantMap{{"wind", windMph}};
        QTest::newRow("pressure outside") << "metric" << none << QStringList{"", "", "", "849.9", "", ""}
                                          << QVariantMap{{"pressure", "Enter a pressure from 850 to 1100 hPa"}};
        QTest::newRow("pressure above") << "metric" << none << QStringList{"", "", "", "1100.1", "", ""}
                                        << QVariantMap{{"pressure", "Enter a pressure from 850 to 1100 hPa"}};
        // 60.1 and -90.5 lie just outside the two ends, and both fields are reported under their
        // own key.
        QTest::newRow("temperatures outside, metric") << "metric" << none << QStringList{"60.1", "-90.5", "", "", "", ""}
                                                      << QVariantMap{{"high", tempC}, {"low", tempC}};
        QTest::newRow("limits pass, imperial") << "imperial" << none << QStringList{"140", "-130", "", "", "", ""}
                                               << QVariantMap{};
        QTest::newRow("212 °F is too hot") << "imperial" << none << QStringList{"212", "-131", "", "", "", ""}
                                           << QVariantMap{{"high", tempF}, {"low", tempF}};
        // A text that is not a number gets the typo message; a range message would suggest that
        // some number had been read.
        QTest::newRow("a typo stays a typo") << "metric" << none << QStringList{"", "", "", "", "1e3x", ""}
                                             << QVariantMap{{"humidity", WeatherEditFormModel::kNotANumber}};
        // With both temperatures typed, the complaint goes under High.
        QTest::newRow("High 3 under Low 5") << "metric" << none << QStringList{"3", "5", "", "", "", ""}
                                            << QVariantMap{{"high", below}};
        // Equal values are allowed: the rule asks that High is not below Low.
        QTest::newRow("High equal to Low") << "imperial" << none << QStringList{"41", "41", "", "", "", ""}
                                           << QVariantMap{};
        // The complaint goes under the field that was typed. High was left alone at 14, so Low,
        // now 20, has to give way.
        QTest::newRow("typed Low above the stored High") << "metric" << QVariantMap{{"high", 14.0}, {"low", 8.0}}
                                                         << QStringList{"=", "20", "", "", "", ""}
                                                         << QVariantMap{{"low", below}};
        // 40 °F is about 4.4 °C, under the stored Low of 8 °C. The comparison needs both values in
        // one unit.
        QTest::newRow("typed High under the stored Low") << "imperial" << QVariantMap{{"high", 14.0}, {"low", 8.0}}
                                                         << QStringList{"40", "=", "", "", "", ""}
                                                         << QVariantMap{{"high", below}};
        // 46.4 °F is the 8 °C stored as Low: the conversion's last bit must not refuse it.
        QTest::newRow("High typed as the Low's own value") << "imperial" << QVariantMap{{"high", 14.0}, {"low", 8.0}}
                                                           << QStringList{"46.4", "=", "", "", "", ""} << QVariantMap{};
        // High 3 under Low 5 is already stored and neither field was touched, so the pair is not
        // reported even while humidity is refused. Otherwise a day with such values could not have
        // its other fields edited.
        QTest::newRow("stored values left alone") << "metric" << QVariantMap{{"high", 3.0}, {"low", 5.0}}
                                                  << QStringList{"=", "=", "", "", "120", ""}
                                                  << QVariantMap{{"humidity", "Enter a humidity from 0 to 100 %"}};
        QTest::newRow("stored High under Low, saved unchanged") << "metric" << QVariantMap{{"high", 3.0}, {"low", 5.0}}
                                                                << QStringList{"=", "=", "", "", "", ""} << QVariantMap{};
    }
    void impossibleValuesAreRefused() {
        QFETCH(QString, units);
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, texts);
        QFETCH(QVariantMap, errors);
        // Just the temperatures come from the row, so the remaining fields start empty, and an
        // empty text there means unchanged.
        FishingTrip trip;
        if (stored.contains("high")) trip.temperatureHighCelsius = stored.value("high").toDouble();
        if (stored.contains("low")) trip.temperatureLowCelsius = stored.value("low").toDouble();
        QObject parent;
        auto* form = makeForm(&parent, trip, units);
        const QStringList start{form->startHigh(), form->startLow(), form->startWind(),
                                form->startPressure(), form->startHumidity(), form->startPrecipitation()};
        // The start texts depend on the row's unit system, which is why the rows write "=" and the
        // real text is filled in here.
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i] == "=") texts[i] = start[i];
        const QVariant saved = form->save(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
        // The whole map is compared, so an extra error under another field fails the row as well.
        QCOMPARE(form->errors(), errors);
        // A save is all or nothing: one refused field means that no map is returned, not even for
        // the good fields.
        QCOMPARE(saved.isValid(), errors.isEmpty());
        // With errors there is no map, so there are no stored values to look at.
        if (!errors.isEmpty()) return;
        // What passes is stored as typed (in stored units), or as it was.
        const WeatherInput input = WeatherInput::fromVariant(saved.toMap());
        // An untouched field must equal the stored value exactly; a typed one must equal what the
        // conversion function makes of its text. An empty text over an unset value falls in the
        // first case, with both sides unset.
        if (texts[0] == start[0]) QCOMPARE(input.temperatureHighCelsius, trip.temperatureHighCelsius);
        else QCOMPARE(input.temperatureHighCelsius, displayToTemperatureCelsius(texts[0], unitSystemFromText(units)));
        // Humidity has no unit to convert, so the parsed text is the expected value; for an empty
        // text both sides are unset.
        QCOMPARE(input.humidityPercent, tarnwick::readDecimalField(texts[4]));
    }

    // An emptied field still clears its value, whatever stood in the other fields before.
    void anEmptiedFieldClearsDespiteTheLimits() {
        QObject parent;
        FishingTrip trip = weatherTrip();
        auto* form = makeForm(&parent, trip, "metric");
        // High 3 is below the stored Low of 8, but Low is emptied in the same save. The order
        // check has to use the values as they would be after the save, so humidity remains the one
        // error.
        QVERIFY(!form->save("3", "", "12.5", "1013", "150", "0.4").isValid());
        QCOMPARE(form->errors().keys(), QStringList{"humidity"}); // no Low left to be below
        // The refused save changed nothing in the trip, so the second call passes the complete set
        // of texts again.
        const WeatherInput saved = WeatherInput::fromVariant(form->save("3", "", "", "", "", "").toMap());
        QVERIFY(form->errors().isEmpty());
        QCOMPARE(saved.temperatureHighCelsius, std::optional<double>(3.0));
        QVERIFY(!saved.temperatureLowCelsius);
        QVERIFY(!saved.windSpeedKmh);
        QVERIFY(!saved.pressureHpa);
        QVERIFY(!saved.humidityPercent);
        QVERIFY(!saved.precipitationMm);
    }

    void summaryAndChips_data() {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("chips");
        // Here temperatures are whole degrees with Low first, unlike the form's one decimal: 8 °C
        // and 14 °C, or 46.4 and 57.2 °F cut down to 46 and 57. Wind keeps its decimal and carries
        // the direction's label.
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
        // Collected in the order given, so the comparison checks the sequence of the chips as well
        // as their texts.
        for (const WeatherChipText& chip : weatherDetailChips(weatherTrip(), system)) texts << chip.text;
        QCOMPARE(texts, chips);
    }

    void partialWeather() {
        // Only wind: no weather for the views.
        FishingTrip windOnly;
        // Wind and pressure alone do not count as weather, so the summary, the chips and
        // hasWeather() all have to agree on showing nothing.
        windOnly.windSpeedKmh = 10.0;
        windOnly.pressureHpa = 1000.0;
        QCOMPARE(weatherSummaryText(windOnly, UnitSystem::metric), QString());
        QVERIFY(weatherDetailChips(windOnly, UnitSystem::metric).isEmpty());
        QVERIFY(!WeatherTexts().hasWeather(tripWeatherToVariant(windOnly)));

        // A code without conditions: no condition part, no conditions chip; a lone high: no range.
        FishingTrip codeOnly;
        codeOnly.weatherCode = 3;
        // The range needs both ends; a High without a Low adds neither a summary part nor a chip.
        codeOnly.temperatureHighCelsius = 12.0;
        codeOnly.windDirectionDegrees = 90.0; // a direction without a speed shows nothing
        QCOMPARE(weatherSummaryText(codeOnly, UnitSystem::metric), QString());
        QVERIFY(weatherDetailChips(codeOnly, UnitSystem::metric).isEmpty());

        // Conditions without a symbol stand alone.
        FishingTrip conditionsOnly;
        conditionsOnly.conditions = QStringLiteral("Breezy");
        // Without a code there is no symbol to put in front, and without temperatures no separator
        // follows.
        QCOMPARE(weatherSummaryText(conditionsOnly, UnitSystem::metric), QString("Breezy"));
    }

    void weatherMapsSurviveTheTripThroughQml() {
        const FishingTrip trip = weatherTrip();
        const QVariantMap map = tripWeatherToVariant(trip);
        // The map carries the answer to hasWeather along with the values.
        QVERIFY(map.value("hasWeather").toBool());
        // The unset values matter as much as the set ones on this way back: a trip's fields are
        // optionals, and an absent entry must not turn into a number.
        const FishingTrip back = tripWeatherFromVariant(map);
        QCOMPARE(back.weatherCode, trip.weatherCode);
        QCOMPARE(back.pressureHpa, trip.pressureHpa);
        QCOMPARE(back.conditions, trip.conditions);
        // Unset values stay unset; a code with a fraction is no code.
        QVERIFY(!tripWeatherFromVariant(QVariantMap{{"weatherCode", 2.5}}).weatherCode);
        QVERIFY(!tripWeatherFromVariant(QVariantMap{{"temperatureHighCelsius", QVariant()}}).temperatureHighCelsius);
    }
};

// The forms and texts need no window, so the main function sets up a core application without the
// GUI part.
QTEST_GUILESS_MAIN(TestWeatherForm)
#include "test_weather_form.moc"
