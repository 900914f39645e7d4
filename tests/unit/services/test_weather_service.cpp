// The weather client against the local stand-in of the web service: what it sends, how it reads
// every kind of reply, and that no failure ever reaches its caller.

#include "core/http/service_config.h"
#include "core/number_text.h"
#include "services/auth_service.h"
#include "services/weather_service.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/weather_routes.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

// The nine values in one line ("-" for none), so a table row can state a whole record.
QString render(const WeatherData& w) {
    // Whole values keep their fraction in this text, so 6 shows as 6.0 and 225 as 225.0, while the
    // weather code is printed as a plain integer.
    auto num = [](const std::optional<double>& v) { return v ? shortestNumberText(*v) : QStringLiteral("-"); };
    return QStringList{num(w.temperatureHighCelsius), num(w.temperatureLowCelsius),
                       w.weatherCode ? QString::number(*w.weatherCode) : QStringLiteral("-"),
                       w.conditions.value_or(QStringLiteral("-")), num(w.windSpeedKmh), num(w.windDirectionDegrees),
                       num(w.pressureHpa), num(w.humidityPercent), num(w.precipitationMm)}
        .join(QLatin1Char('|'));
}

} // namespace

// Every test and table row gets a server of its own, and init() points the process-wide service
// origin at it. Tests script a reply, call fetch() and then read the result, the captured log and
// the requests the server recorded.
class TestWeatherService : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInServer> m_server;
    QUrl m_previousOrigin;

    // Runs the client to its end and hands back what its caller would get. The defaults serve
    // tests that do not care about date or place.
    std::optional<WeatherData> fetch(DateTime date = DateTime::local(2024, 3, 5), double lat = 53.0, double lng = -6.5) {
        return runTask(WeatherService::fetchHistoricalWeather(date, lat, lng));
    }

private slots:
    // Read once, before init() first replaces the origin, so that cleanup() can put the real
    // starting value back.
    void initTestCase() { m_previousOrigin = ServiceConfig::serviceOrigin(); }
    void init() {
        m_server = std::make_unique<StandInServer>();
        // Listening must come before origin() is read, because the free port is chosen only here.
        QVERIFY(m_server->listen());
        ServiceConfig::setServiceOrigin(m_server->origin());
    }
    void cleanup() {
        // The limit is static and would outlast the test that shortened it, so it is cleared after
        // every test, also after a failed one.
        WeatherService::_setTimeoutForTesting(std::nullopt);
        m_server.reset();
        ServiceConfig::setServiceOrigin(m_previousOrigin);
    }

    void readsReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // rendered record, or "none"
        QTest::addColumn<QString>("warning");  // the one warning logged, or empty

        // The integer 6 comes out as 6.0. The body's own "conditions" text is passed over: "Slight
        // rain" is derived from code 61.
        QTest::newRow("nine keys, integers read as doubles, other keys ignored")
            << 200
            << QByteArray(R"({"temperatureHighCelsius":14.5,"temperatureLowCelsius":6,"weatherCode":61,)"
                          R"("windSpeedKmh":12.3,"windDirectionDegrees":225,"pressureHpa":1012.5,)"
                          R"("humidityPercent":80,"precipitationMm":2.4,"conditions":"ignored","sunrise":"06:10"})")
            << "14.5|6.0|61|Slight rain|12.3|225.0|1012.5|80.0|2.4" << QString();
        // An object without values is still a success: a record of nine blanks, which differs from
        // "none", the absence of a record.
        QTest::newRow("empty object") << 200 << QByteArray("{}") << "-|-|-|-|-|-|-|-|-" << QString();
        QTest::newRow("nulls") << 200
                               << QByteArray(R"({"temperatureHighCelsius":null,"weatherCode":null,"pressureHpa":null})")
                               << "-|-|-|-|-|-|-|-|-" << QString();
        // Code 4 has no text of its own. The number is kept and only the condition stays blank.
        QTest::newRow("code without a condition text") << 200 << QByteArray(R"({"weatherCode":4})")
                                                       << "-|-|4|-|-|-|-|-|-" << QString();
        QTest::newRow("404") << 404 << QByteArray(R"({"error":"not found"})") << "none"
                             << "Weather API returned 404";
        // The same body with status 200 would give a record, so the status decides before the body
        // counts.
        QTest::newRow("500 with a valid body") << 500 << QByteArray("{}") << "none" << "Weather API returned 500";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << "none" << "Failed to fetch weather";
        QTest::newRow("JSON array") << 200 << QByteArray("[]") << "none" << "Failed to fetch weather";
        // The measurements accept integers as doubles, but the reverse does not hold: a code
        // written with a fraction is refused even when it is whole.
        QTest::newRow("weatherCode 3.0") << 200 << QByteArray(R"({"weatherCode":3.0})") << "none"
                                         << "Failed to fetch weather";
        QTest::newRow("weatherCode as text") << 200 << QByteArray(R"({"weatherCode":"3"})") << "none"
                                             << "Failed to fetch weather";
        // One value of the wrong type discards the whole record, not just that field.
        QTest::newRow("measurement as text") << 200 << QByteArray(R"({"pressureHpa":"1012"})") << "none"
                                             << "Failed to fetch weather";
    }
    void readsReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        m_server->script("GET", "/api/weather", StandInReply::json(status, body));
        LogCapture log;

        const auto result = fetch();

        QCOMPARE(result ? render(*result) : QStringLiteral("none"), expected);
        QList<LogEntry> warnings;
        // Only entries of level 900 are kept, since the client also logs an ordinary line about
        // the fetch, which must not count as a warning.
        for (const auto& entry : log.entries(QStringLiteral("WeatherService")))
            if (entry.level == 900) warnings.append(entry);
        if (warning.isEmpty()) {
            QVERIFY(warnings.isEmpty());
        } else {
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(warnings.first().message, warning);
            // A caught failure carries its error; a refused status is a plain warning.
            QCOMPARE(warnings.first().error.has_value(), warning == QLatin1String("Failed to fetch weather"));
        }
    }

    void aReplyThatNeverComesHitsTheLimit() {
        // The reply never comes, so only the client's own limit can end the wait. The short value
        // keeps the test quick.
        WeatherService::_setTimeoutForTesting(200ms);
        m_server->script("GET", "/api/weather", StandInReply::never());
        LogCapture log;

        QVERIFY(!fetch().has_value());
        QCOMPARE(log.count(QStringLiteral("WeatherService"), QStringLiteral("Failed to fetch weather")), 1);
    }

    void aRefusedConnectionGivesNone() {
        // The address is copied first because it can no longer be asked for once the server is
        // gone.
        const QUrl origin = m_server->origin();
        m_server.reset(); // nothing listens on the port any more
        ServiceConfig::setServiceOrigin(origin);
        LogCapture log;
        QVERIFY(!fetch().has_value());
        QCOMPARE(log.count(QStringLiteral("WeatherService"), QStringLiteral("Failed to fetch weather")), 1);
    }

    void sendsTheQueryInItsOrder_data() {
        QTest::addColumn<DateTime>("date");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("query");
        QTest::newRow("whole latitude") << DateTime::local(2024, 3, 5) << 53.0 << -6.5
                                        << "lat=53.0&lng=-6.5&date=2024-03-05";
        // Only the date goes into the query; the 15:45 leaves no trace. The coordinates are sent
        // with all their digits, not rounded.
        QTest::newRow("afternoon, long fractions") << DateTime::local(2023, 11, 28, 15, 45) << 53.349805 << -6.26031
                                                   << "lat=53.349805&lng=-6.26031&date=2023-11-28";
        // Zero is sent as 0.0 and must not be taken for a missing coordinate. The tiny value goes
        // out in exponent form.
        QTest::newRow("zero and a tiny value") << DateTime::local(2024, 7, 1) << 0.0 << 1e-7
                                               << "lat=0.0&lng=1e-7&date=2024-07-01";
        // East of Greenwich 23:30 UTC can already be 6 March in local time. The query keeps the
        // 5th because the date is not converted first.
        QTest::newRow("a UTC date by its own fields") << DateTime::utc(2024, 3, 5, 23, 30) << 53.0 << -6.5
                                                      << "lat=53.0&lng=-6.5&date=2024-03-05";
    }
    void sendsTheQueryInItsOrder() {
        QFETCH(DateTime, date);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, query);
        m_server->script("GET", "/api/weather", StandInReply::json(200, "{}"));
        LogCapture log;

        // An empty object is enough for a record, so this proves the request succeeded before its
        // parts are compared.
        QVERIFY(fetch(date, latitude, longitude).has_value());

        QCOMPARE(m_server->requests().size(), 1);
        const StandInRequest request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/weather"));
        QCOMPARE(request.query, query);
        const QString lat = shortestNumberText(latitude), lng = shortestNumberText(longitude);
        // The log line must carry the same number texts as the query. The section after "date=" is
        // the date alone, as it is the last parameter.
        QVERIFY(log.contains(QStringLiteral("WeatherService"), QStringLiteral("Fetching weather for ") + lat + "," + lng +
                                                                    " on " + query.section("date=", 1)));
    }

    void sendsNoAuthorisationEvenWhenSignedIn() {
        FakePlatform platform;
        // The token has to be in the fake store before init() runs, since init() is what loads it.
        platform.secureStore->values.insert(AuthService::kTokenKey, QStringLiteral("header.payload.signature"));
        runTask(AuthService::_instance().init());
        // These two checks prove that there is a sign-in to leak. Without them the test would also
        // pass with nobody signed in.
        QVERIFY(AuthService::_instance().token());
        QVERIFY(!AuthService::_instance().authHeaders().isEmpty());

        m_server->script("GET", "/api/weather", StandInReply::json(200, "{}"));
        QVERIFY(fetch().has_value());
        const StandInRequest request = m_server->requests().first();
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Content-Type"));
    }

    void theStandInRouteAnswersDeterministically() {
        // No script is set for the path here, so the request falls through to this route.
        m_server->addRouteHandler(testing::weatherRoute());
        const auto first = fetch(DateTime::local(2024, 3, 5));
        const auto again = fetch(DateTime::local(2024, 3, 5));
        QVERIFY(first && again);
        QCOMPARE(render(*first), render(*again));
        // Two records of nothing but blanks would also render alike, so the values themselves are
        // checked for presence.
        QVERIFY(first->weatherCode && first->conditions && first->pressureHpa);
    }
};

QTEST_GUILESS_MAIN(TestWeatherService)
#include "test_weather_service.moc"
