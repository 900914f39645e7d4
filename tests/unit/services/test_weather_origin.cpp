// The weather client with a service origin the program refuses (plain http to another machine):
// no result and a warning, never an error that would end a sync. A test of its own, since no
// other test may have set an origin in this process before.

#include "core/http/service_config.h"
#include "exceptions/exceptions.h"
#include "services/weather_service.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QtTest>

using namespace tarnwick;

class TestWeatherOrigin : public QObject {
    Q_OBJECT

private slots:
    void aRefusedOriginGivesNone() {
        FakePlatform platform;
        qputenv("TARNWICK_SERVICE_ORIGIN", "http://weather.example.com");
        QVERIFY_THROWS_EXCEPTION(StateError, ServiceConfig::serviceUrl(QStringLiteral("/api/weather")));
        LogCapture log;
        const std::optional<WeatherData> weather =
            runTask(WeatherService::fetchHistoricalWeather(DateTime::local(2024, 3, 5), 53.0, -6.5));
        qunsetenv("TARNWICK_SERVICE_ORIGIN");
        QVERIFY(!weather);
        QCOMPARE(log.count(QStringLiteral("WeatherService"), QStringLiteral("Failed to fetch weather")), 1);
    }
};

QTEST_GUILESS_MAIN(TestWeatherOrigin)
#include "test_weather_origin.moc"
