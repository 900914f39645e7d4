// The trip holder over a real journal database: one trip per day (also for overlapping calls),
// stored trips picked up, validation, removal, and weather copied in from the stand-in service.

#include "core/http/service_config.h"
#include "core/state/provider_container.h"
#include "providers/catch_provider.h"
#include "providers/fishing_trip_provider.h"
#include "services/database_service.h"
#include "services/weather_service.h"
#include "support/fake_platform.h"
#include "support/journal_step_gate.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/standin/stand_in_server.h"
#include "support/temp_library.h"
#include "utils/date_utils.h"

#include <QtTest>

#include <memory>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

// Stores the outcome of a running task in the caller's variables, so a test can start several
// calls and wait for them together. The references must outlive the task. The flag is set after
// the result, so once it is true the result can be read; if the task throws, neither is set.
QCoro::Task<void> keepResult(QCoro::Task<FishingTripPtr> task, FishingTripPtr& result, bool& done) {
    result = co_await std::move(task);
    done = true;
}

// The same for a task without a result; the flag stays false if the task fails.
QCoro::Task<void> markWhenDone(QCoro::Task<void> task, bool& done) {
    co_await std::move(task);
    done = true;
}

} // namespace

// Each test has its own library directory, database and container. Trips go in through the
// notifier or straight into the database, and the tests compare both sides: the list held in state
// and the rows stored in the journal. Where two calls must overlap, a gate holds a journal step
// until the test opens it.
class TestTripProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<TempLibrary> m_library;
    std::unique_ptr<ProviderContainer> m_container;

    FishingTripNotifier& trips() { return m_container->notifier(fishingTripProvider); }
    // Returns a copy of the list, but the records in it are shared: a later edit of a trip shows
    // in it, a trip added later does not.
    QList<FishingTripPtr> listed() { return *m_container->read(fishingTripProvider); }

private slots:
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_library = std::make_unique<TempLibrary>();
        // The database service is one shared instance, so it is pointed at this test's directory
        // before the container exists and a provider can ask it for trips.
        runTask(DatabaseService::instance().configure(m_library->root()));
        m_container = std::make_unique<ProviderContainer>();
    }
    void cleanup() {
        // Torn down in reverse of the setup, so the notifiers are gone before the library
        // directory and the platform are.
        m_container.reset();
        m_library.reset();
        m_platform.reset();
    }

    void oneTripPerDayAtMidnight() {
        LogCapture log;
        // Both times fall on 5 March, so the second call returns the object made by the first. The
        // trip's date is cut to midnight; the 09:15 is not kept.
        const auto first = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 5, 9, 15), 53.1, -6.1));
        const auto second = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 5, 16, 40), 54.0, -7.0));
        QCOMPARE(second, first);
        QCOMPARE(first->date, DateTime::local(2024, 3, 5));
        QVERIFY(!first->id.isEmpty());
        QCOMPARE(first->latitude, 53.1); // the first catch's position; a reused trip keeps it
        QVERIFY(!first->venueName);
        QCOMPARE(listed().size(), 1);
        QCOMPARE(runTask(DatabaseService::instance().getAllTrips()).size(), 1);
        const QString day = DateTime::local(2024, 3, 5).toString();
        // The whole list of messages is compared, so one creation followed by one reuse is
        // required, in this order and with nothing else.
        QCOMPARE(log.messages("TripProvider"),
                 (QStringList{"Created trip for " + day + " (no venue \u2014 user picks later)",
                              "Reused existing trip for " + day}));
    }

    void aStoredTripNotYetListedIsReusedAndListed() {
        auto stored = std::make_shared<FishingTrip>();
        stored->date = DateTime::local(2024, 2, 10);
        stored->latitude = 52.0;
        stored->venueName = QStringLiteral("Lough Ree");
        // Saved past the notifier, so the database knows the trip while the list in state does
        // not. Ensuring the day has to find it there and add it to the list.
        runTask(DatabaseService::instance().saveTrip(stored));

        const auto trip = runTask(trips().ensureTripForDate(DateTime::local(2024, 2, 10, 13, 0), 53.0, -6.0));
        QCOMPARE(trip->id, stored->id);
        QCOMPARE(trip->venueName, std::optional<QString>("Lough Ree"));
        QCOMPARE(trip->latitude, 52.0);
        QCOMPARE(listed().size(), 1);
        // The lookup goes by calendar day: 23:59 finds the trip stored at midnight, and the next
        // day gives null.
        QCOMPARE(trips().getTripByDateFromState(DateTime::local(2024, 2, 10, 23, 59))->id, stored->id);
        QVERIFY(!trips().getTripByDateFromState(DateTime::local(2024, 2, 11)));
    }

    // A stored trip with a time of day (a legacy file, an undo) is found by its calendar day and
    // listed once, however often its day is ensured.
    void aStoredTripWithATimeOfDayIsListedOnce() {
        auto stored = std::make_shared<FishingTrip>();
        stored->date = DateTime::local(2024, 2, 10, 14, 30);
        stored->latitude = 52.0;
        runTask(DatabaseService::instance().saveTrip(stored));

        // The calls ask for 08:00, 09:00 and 10:00, none of them the stored 14:30. If the list
        // were searched by exact date-time, each call could miss the listed trip and list it
        // again.
        for (int call = 0; call < 3; ++call) {
            const auto trip = runTask(trips().ensureTripForDate(DateTime::local(2024, 2, 10, 8 + call), 53.0, -6.0));
            QCOMPARE(trip->id, stored->id);
        }
        QCOMPARE(listed().size(), 1);
        QCOMPARE(trips().getTripByDateFromState(DateTime::local(2024, 2, 10))->id, stored->id);
        QCOMPARE(runTask(DatabaseService::instance().getAllTrips()).size(), 1);

        // Loaded with the list: found there, not read and listed again.
        runTask(trips().loadTrips());
        runTask(trips().ensureTripForDate(DateTime::local(2024, 2, 10, 20), 53.0, -6.0));
        QCOMPARE(listed().size(), 1);
    }

    void aDayFromTomorrowOnIsRefused() {
        // Worked out from the clock, so the day lies in the future whenever the test runs. The
        // extra hour puts it inside the day instead of on its boundary.
        const DateTime tomorrow = normalizeDate(DateTime::now()).addDays(1).addSeconds(3600);
        QVERIFY_THROWS_EXCEPTION(ValidationException, runTask(trips().ensureTripForDate(tomorrow, 53.0, -6.0)));
        // The refusal comes before the list is changed, so no half-made trip is left behind.
        QVERIFY(listed().isEmpty());
        // A later call for the same day tries again rather than reusing the failure.
        QVERIFY_THROWS_EXCEPTION(ValidationException, runTask(trips().ensureTripForDate(tomorrow, 53.0, -6.0)));
    }

    void overlappingCallsForOneDayMakeOneTrip() {
        JournalStepGate steps;
        // One journal step is held back, so the first call stops midway and the second arrives
        // before any trip for the day exists. Without the gate the first could finish early and
        // the calls would not overlap.
        steps.holdOne();
        FishingTripPtr first, second;
        bool firstDone = false, secondDone = false;
        auto a = keepResult(trips().ensureTripForDate(DateTime::local(2024, 3, 5, 8, 0), 53.1, -6.1), first, firstDone);
        auto b = keepResult(trips().ensureTripForDate(DateTime::local(2024, 3, 5, 18, 0), 54.0, -7.0), second, secondDone);
        // Both calls are waiting at this point, which confirms that the overlap really happened.
        QVERIFY(!firstDone && !secondDone);
        // Another day is not held up by it.
        const auto other = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 6), 50.0, -5.0));
        QCOMPARE(other->date, DateTime::local(2024, 3, 6));

        steps.gate.open();
        // Keeps processing events until both calls have finished, since their continuations need
        // the event loop.
        QTRY_VERIFY(firstDone && secondDone);
        // The second call gets the object of the first, with the first one's position; its own
        // 54.0 is dropped. With the trip of 6 March, two trips are listed and stored.
        QCOMPARE(second, first);
        QCOMPARE(first->latitude, 53.1);
        QCOMPARE(listed().size(), 2);
        QCOMPARE(runTask(DatabaseService::instance().getAllTrips()).size(), 2);
    }

    void updatesAndRemovals() {
        const auto a = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 1), 53.0, -6.0));
        const auto b = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 2), 53.0, -6.0));
        // The listed trip is this same object, so the list shows the edit in any case. Reading the
        // day back from the database is what shows that updateTrip saved it.
        a->venueName = QStringLiteral("Lough Owel");
        runTask(trips().updateTrip(a));
        QCOMPARE(listed().first()->venueName, std::optional<QString>("Lough Owel"));
        QCOMPARE(runTask(DatabaseService::instance().getTripByDate(a->date))->venueName,
                 std::optional<QString>("Lough Owel"));

        LogCapture log;
        // An unknown id is no error: nothing is removed, and the message is still logged.
        runTask(trips().removeTrip("not-listed"));
        QCOMPARE(listed().size(), 2);
        QVERIFY(log.contains("TripProvider", "Removed trip: not-listed"));
        runTask(trips().removeTrip(a->id));
        QCOMPARE(listed(), QList<FishingTripPtr>{b});

        // The undo of a deletion stores the same record again under its identifier.
        runTask(trips().addTrip(a));
        // The returning trip goes to the end although 1 March is the earlier day, so the list
        // keeps the order of adding and is not sorted by date.
        QCOMPARE(listed(), (QList<FishingTripPtr>{b, a}));
        QCOMPARE(runTask(DatabaseService::instance().getAllTrips()).size(), 2);
    }

    void weatherIsCopiedIntoTheTrip_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("copied");
        // The reply has no pressure, which shows whether old values survive a successful fetch.
        // The other row shows that a failed one leaves the trip as it was.
        QTest::newRow("pressure missing") << 200 << QByteArray(R"({"temperatureHighCelsius":12.5,"weatherCode":61})")
                                          << true;
        QTest::newRow("no weather data") << 503 << QByteArray("{}") << false;
    }
    void weatherIsCopiedIntoTheTrip() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, copied);
        StandInServer server;
        QVERIFY(server.listen());
        // The origin is a setting shared by the whole process, so the old value is kept to be put
        // back.
        const QUrl previousOrigin = ServiceConfig::serviceOrigin();
        ServiceConfig::setServiceOrigin(server.origin());
        server.script("GET", "/api/weather", StandInReply::json(status, body));

        const auto trip = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 5), 53.0, -6.5));
        // Given a value beforehand, so the two outcomes can be told apart: cleared by a reply
        // without pressure, kept at 1001.0 when there is no reply to copy.
        trip->pressureHpa = 1001.0;
        trip->venueName = QStringLiteral("Kept");
        runTask(trips().updateTrip(trip));
        // Keeps hold of the list as published now. A different one afterwards means that the fetch
        // published, an equal one that it did not.
        const FishingTripList before = m_container->read(fishingTripProvider);
        LogCapture log;

        runTask(trips().fetchWeatherForTrip(trip));
        // Put back before the comparisons, because a failed QCOMPARE returns from the function at
        // once and would leave later tests with this server's origin.
        ServiceConfig::setServiceOrigin(previousOrigin);

        // Whole degrees are sent with a decimal, 53.0 and not 53, and the date goes without a
        // time.
        QCOMPARE(server.requests().first().query, QStringLiteral("lat=53.0&lng=-6.5&date=2024-03-05"));
        const QString day = trip->date.toString();
        if (copied) {
            QCOMPARE(trip->temperatureHighCelsius, std::optional<double>(12.5));
            QCOMPARE(trip->weatherCode, std::optional<int>(61));
            // The reply has no text for the conditions; it is derived from weather code 61.
            QCOMPARE(trip->conditions, std::optional<QString>("Slight rain"));
            QVERIFY(!trip->pressureHpa); // overwritten with none
            QCOMPARE(trip->venueName, std::optional<QString>("Kept"));
            const auto stored = runTask(DatabaseService::instance().getTripByDate(trip->date));
            QCOMPARE(stored->weatherCode, std::optional<int>(61));
            QVERIFY(!stored->pressureHpa);
            QVERIFY(m_container->read(fishingTripProvider) != before);
            QVERIFY(log.contains("TripProvider", "Weather fetched for trip " + day));
        } else {
            QCOMPARE(trip->pressureHpa, std::optional<double>(1001.0));
            QCOMPARE(m_container->read(fishingTripProvider), before);
            QVERIFY(log.contains("TripProvider", "No weather data for trip " + day));
        }
    }

    void aTripAddedWhileAnUpdateIsPendingSurvivesIt() {
        const auto a = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 1), 53.0, -6.0));
        JournalStepGate steps;
        steps.holdOne();
        a->venueName = QStringLiteral("Edited");
        bool done = false;
        // The update starts and stops at the held step while the list contains only a. The trip of
        // 2 March is then added in full. If the update published a list it had copied before
        // waiting, that trip would be lost when the gate opens.
        auto update = markWhenDone(trips().updateTrip(a), done);
        const auto b = runTask(trips().ensureTripForDate(DateTime::local(2024, 3, 2), 53.0, -6.0));
        steps.gate.open();
        QTRY_VERIFY(done);
        // Both trips are there, and the updated one keeps its place at the front.
        QCOMPARE(listed(), (QList<FishingTripPtr>{a, b}));
    }
};

// The core application made here provides the event loop that the tasks and the waiting checks
// depend on.
QTEST_GUILESS_MAIN(TestTripProvider)
#include "test_trip_provider.moc"
