// The fishing calendar's model and the journal's date texts: month grids, catch-count colours,
// the order of the navigation callbacks (also across a year end and the Dublin clock changes),
// the week rows with their leading species, and the statistics of the days given.

#include "domain/trip_with_catches.h"
#include "support/journal_builders.h"
#include "utils/date_utils.h"
#include "widgets/calendar_month_handle.h"
#include "widgets/fishing_calendar_model.h"
#include "widgets/journal_text.h"

#include <QtTest>

// Checks the calendar model and the date and species texts on trips and catches built in memory.
// The data takes one path: records are joined into a trip list, cut down to a month, handed to the
// model as a variant and read back as cells, week rows and statistics. Navigation is followed
// through the model's signals, which a log records in the order they arrive. Tests that depend on
// today replace the clock, and cleanup() restores it. The declaration here lets the table columns
// hold a DateTime, and it has to stand outside any namespace.
Q_DECLARE_METATYPE(tarnwick::DateTime)

using namespace tarnwick;

namespace {

// The dates are local and at midnight unless an hour is given, so they can be compared directly
// with the starts of days that the calendar reports.
DateTime day(int y, int m, int d, int h = 0) { return DateTime::local(y, m, d, h); }

// The callbacks in the order they came, as "year:2026", "month:1", "selection:none" or
// "selection:2025-10-27".
struct CallbackLog {
    QStringList calls;
    // The connected lambdas write through this object's address. The log must therefore not be
    // copied or moved, and it has to exist for as long as the model emits.
    explicit CallbackLog(FishingCalendarModel& model) {
        QObject::connect(&model, &FishingCalendarModel::calendarYearChanged,
                         [this](int y) { calls << QStringLiteral("year:%1").arg(y); });
        QObject::connect(&model, &FishingCalendarModel::calendarMonthChanged,
                         [this](int m) { calls << QStringLiteral("month:%1").arg(m); });
        QObject::connect(&model, &FishingCalendarModel::selectionChanged, [this](const QVariant& d) {
            // A null and an invalid variant both mean that the selection was cleared. Any other
            // value is written down to the day.
            calls << (d.isNull() || !d.isValid() ? QStringLiteral("selection:none")
                                                 : QStringLiteral("selection:") + d.toDateTime().toString("yyyy-MM-dd"));
        });
    }
};

// A calendar as the trips screen drives it: navigation on, the selection passed back.
void makeNavigating(FishingCalendarModel& model, int year, int month) {
    // These two calls frame the setup as the QML engine does. The year and month set between them
    // become the starting month, and with navigation on, later values from outside are ignored.
    model.classBegin();
    model.setShowNavigation(true);
    model.setYear(year);
    model.setMonth(month);
    model.componentComplete();
    // Connected before a test creates its log, so the model already has the new selection when the
    // log hears of it.
    QObject::connect(&model, &FishingCalendarModel::selectionChanged, &model,
                     [&model](const QVariant& d) { model.setSelectedDate(d); });
}

// An empty trip list is allowed: days that have only catches still appear in the month.
CalendarMonth monthOf(const QList<FishingTripPtr>& trips, const QList<CatchPtr>& catches, int y, int m) {
    return selectMonth(*buildTripList(trips, catches), {y, m});
}

} // namespace

class TestFishingCalendar : public QObject {
    Q_OBJECT

private slots:
    // The replaced clock is shared by the whole process, so a fixed time left in place would leak
    // into the next test.
    void cleanup() { Clock::reset(); }

    void monthGrids_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstColumn"); // column of day 1 in row 0
        QTest::addColumn<int>("lastDay");
        QTest::newRow("Feb 2021: Monday start, 28 days, no blank") << 2021 << 2 << 4 << 0 << 28;
        // Weeks start on Monday, so a Sunday start leaves six blanks: 6 + 30 = 36 cells need six
        // rows. The leap February below has 3 + 29 = 32 and fits into five.
        QTest::newRow("Sep 2024: Sunday start, 30 days") << 2024 << 9 << 6 << 6 << 30;
        QTest::newRow("Mar 2025: Saturday start") << 2025 << 3 << 6 << 5 << 31;
        QTest::newRow("Feb 2024: leap year") << 2024 << 2 << 5 << 3 << 29;
    }
    void monthGrids() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, rows);
        QFETCH(int, firstColumn);
        QFETCH(int, lastDay);
        const MonthGrid grid = monthGrid(year, month);
        QCOMPARE(grid.rows, rows);
        QCOMPARE(grid.days, lastDay);
        // Blank cells report day 0. With a Saturday start, columns 0 to 4 give 0, column 5 gives 1
        // and column 6 gives 2.
        for (int c = 0; c < 7; ++c) QCOMPARE(grid.dayAt(0, c), c < firstColumn ? 0 : c - firstColumn + 1);
        // Every day stands exactly once, in order.
        QList<int> days;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < 7; ++c)
                if (grid.dayAt(r, c) > 0) days << grid.dayAt(r, c);
        QCOMPARE(days.size(), lastDay);
        QCOMPARE(days.first(), 1);
        QCOMPARE(days.last(), lastDay);

        FishingCalendarModel model;
        model.setYear(year);
        model.setMonth(month);
        QCOMPARE(model.rows(), rows);
        // The cells include the blanks before and after the month, so their number is a multiple
        // of seven.
        QCOMPARE(model.cells().size(), rows * 7);
    }

    void catchCountColours_data() {
        QTest::addColumn<int>("catches");
        QTest::addColumn<uint>("rgba");
        // The colour changes at 3 and at 5 catches, and larger counts keep the last one. The table
        // has both sides of each step, here 2 and 3.
        QTest::newRow("1") << 1 << 0xFF81C784u;
        QTest::newRow("2") << 2 << 0xFF81C784u;
        QTest::newRow("3") << 3 << 0xFF4CAF50u;
        QTest::newRow("4") << 4 << 0xFF4CAF50u;
        QTest::newRow("5") << 5 << 0xFF388E3Cu;
        QTest::newRow("7") << 7 << 0xFF388E3Cu;
    }
    void catchCountColours() {
        QFETCH(int, catches);
        QFETCH(uint, rgba);
        QCOMPARE(catchCountColor(catches).rgba(), QRgb(rgba));
    }

    // The grid's list follows the cells once the calendar is complete: a change within a month
    // of the same size changes only the cells that differ (the grid keeps its delegates), another
    // size of month makes the list anew, and the week view lists none.
    void cellListChangesInPlace() {
        // The cells carry a mark for today, so the clock is fixed to keep the result independent
        // of the day of the run.
        Clock::setNowForTesting([] { return day(2024, 5, 10, 12); });
        FishingCalendarModel model;
        model.classBegin();
        model.setYear(2024);
        model.setMonth(5);
        CalendarCellListModel& list = *model.cellList();
        QCOMPARE(list.rowCount(), 0); // not complete yet: nothing listed
        model.componentComplete();
        // May 2024 has two blanks and 31 days, 33 cells in all, which fill five rows of seven.
        QCOMPARE(list.rowCount(), 35);
        const auto cellAt = [&list](int row) { return list.data(list.index(row), CalendarCellListModel::CellRole).toMap(); };
        QCOMPARE(cellAt(2).value("day").toInt(), 1); // May 2024 starts on a Wednesday

        // The spies start after the first fill, so they count only the changes made from here on.
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        const QList<CatchPtr> catches{catchRecord("a").on(day(2024, 5, 3, 9))};
        model.setTripsByDay(toVariant(monthOf({tripRecord("t").on(day(2024, 5, 3))}, catches, 2024, 5)));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // The 3rd stands in row 2 + 3 - 1 = 4. It is the only cell whose content differs, so a
        // single change is announced and there is no reset.
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 4);
        QVERIFY(cellAt(4).value("hasTrip").toBool());

        model.setMonth(9); // September 2024: six rows
        // Going from 35 to 42 cells can't be done in place, so the list is reset, once.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(list.rowCount(), 42);
        QCOMPARE(cellAt(6).value("day").toInt(), 1);

        model.setShowNavigation(true);
        model.toggleView();
        QVERIFY(model.weekView());
        QCOMPARE(list.rowCount(), 0);
    }

    void dayCellsCarryTheirTrip() {
        Clock::setNowForTesting([] { return day(2024, 5, 10, 12); });
        QList<CatchPtr> catches;
        for (int i = 0; i < 3; ++i) catches << catchRecord(QStringLiteral("a%1").arg(i)).on(day(2024, 5, 3, 9 + i));
        catches << catchRecord("b").on(day(2024, 5, 4, 9));
        // The first venue starts with a small letter to show that the initial is made a capital.
        // The second is empty and must give no initial.
        const QList<FishingTripPtr> trips{tripRecord("t3").on(day(2024, 5, 3)).venue("lough Ree"),
                                          tripRecord("t4").on(day(2024, 5, 4)).venue("")};
        trips[0]->weatherCode = 61;
        FishingCalendarModel model;
        // cells() answers without the completion step used elsewhere. Only the list model holds
        // back its rows until then.
        model.setYear(2024);
        model.setMonth(5);
        model.setTripsByDay(toVariant(monthOf(trips, catches, 2024, 5)));
        model.setSelectedDate(day(2024, 5, 4).toQDateTime());

        // Blank cells have day 0, so a search for a real day never stops at one. A day that is not
        // in the grid gives an empty map.
        const auto cellOf = [&model](int d) {
            for (const QVariant& v : model.cells())
                if (v.toMap().value("day").toInt() == d) return v.toMap();
            return QVariantMap();
        };
        const QVariantMap third = cellOf(3);
        QCOMPARE(third.value("catches").toInt(), 3);
        QCOMPARE(third.value("initial").toString(), QStringLiteral("L"));
        QVERIFY(!third.value("weatherIcon").toString().isEmpty());
        // Three catches give the middle green, drawn here with an alpha of 100. The selected day
        // below has an alpha of 180 and so stands out.
        QCOMPARE(third.value("color").value<QColor>(), QColor::fromRgba(qRgba(0x4C, 0xAF, 0x50, 100)));
        QVERIFY(!third.value("selected").toBool());

        const QVariantMap fourth = cellOf(4); // selected, empty venue name: no initial
        QVERIFY(fourth.value("selected").toBool());
        QCOMPARE(fourth.value("initial").toString(), QString());
        QCOMPARE(fourth.value("color").value<QColor>().alpha(), 180);

        QVERIFY(cellOf(10).value("today").toBool());
        QVERIFY(!cellOf(10).value("hasTrip").toBool());
        QCOMPARE(model.sessions(), 2);
        QCOMPARE(model.catches(), 4);
    }

    void statisticsCountTheWholeMap() {
        // Days with 2, 1 and 4 catches: 3 of Pike, 2 of Perch, 2 without species.
        const QList<CatchPtr> catches{
            catchRecord("1").on(day(2024, 6, 1, 9)).species("Pike"), catchRecord("2").on(day(2024, 6, 1, 10)),
            catchRecord("3").on(day(2024, 6, 8, 9)).species("Perch"), catchRecord("4").on(day(2024, 6, 20, 9)).species("Pike"),
            catchRecord("5").on(day(2024, 6, 20, 10)).species("Pike"), catchRecord("6").on(day(2024, 6, 20, 11)).species("Perch"),
            catchRecord("7").on(day(2024, 6, 20, 12)),
        };
        FishingCalendarModel model;
        // No trips are passed, so the three sessions come from the catch days alone. The catch
        // without a species counts towards the 7 catches but not towards the 2 species.
        model.setTripsByDay(toVariant(monthOf({}, catches, 2024, 6)));
        QCOMPARE(model.sessions(), 3);
        QCOMPARE(model.catches(), 7);
        QCOMPARE(model.species(), 2);
        model.toggleView(); // also in week view
        QCOMPARE(model.species(), 2);
    }

    void navigationCallbackOrder_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("title");
        // Listeners hear the year first, then the month, and the cleared selection last. In the
        // month view the year is announced only when it changes, as the next row shows.
        QTest::newRow("next month across a year end") << 2025 << 12 << "next"
            << QStringList{"year:2026", "month:1", "selection:none"} << "January 2026";
        QTest::newRow("next month within the year") << 2025 << 11 << "next"
            << QStringList{"month:12", "selection:none"} << "December 2025";
        QTest::newRow("previous month across a year start") << 2025 << 1 << "previous"
            << QStringList{"year:2024", "month:12", "selection:none"} << "December 2024";
        QTest::newRow("today") << 2020 << 3 << "today"
            << QStringList{"year:2024", "month:5", "selection:none"} << "May 2024";
        QTest::newRow("picked month") << 2025 << 3 << "pick"
            << QStringList{"year:2024", "month:12", "selection:none"} << "December 2024";
    }
    void navigationCallbackOrder() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, action);
        QFETCH(QStringList, calls);
        QFETCH(QString, title);
        Clock::setNowForTesting([] { return day(2024, 5, 10, 12); });
        FishingCalendarModel model;
        makeNavigating(model, year, month);
        // The log is attached after the calendar is set up, so that it holds nothing but the
        // callbacks of the action.
        CallbackLog log(model);
        if (action == "next") model.next();
        else if (action == "previous") model.previous();
        else if (action == "today") model.goToToday();
        else model.pickMonth(2024, 12);
        QCOMPARE(log.calls, calls);
        QCOMPARE(model.title(), title);
    }

    // Week steps go by calendar days, so a clock change never moves a row onto the day before.
    void weekStepsAcrossClockChanges_data() {
        QTest::addColumn<DateTime>("selected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<DateTime>("firstRow");
        // The week of the 22nd starts on 20 October, and the clocks go back on the 26th. Seven
        // times 24 hours later it would be 23:00 on the 26th in Dublin, while seven calendar days
        // later it is the 27th.
        QTest::newRow("next week over the October change") << day(2025, 10, 22) << "next"
            << QStringList{"year:2025", "month:10", "selection:2025-10-27"} << "27 Oct - 2 Nov 2025" << day(2025, 10, 27);
        // The same trap backwards: 168 hours before midnight on 31 March is 23:00 on the 23rd in
        // Dublin, because the clocks went forward on the 30th.
        QTest::newRow("previous week over the March change") << day(2025, 3, 31) << "previous"
            << QStringList{"year:2025", "month:3", "selection:2025-03-24"} << "24 Mar - 30 Mar 2025" << day(2025, 3, 24);
        QTest::newRow("next week into the next year") << day(2025, 12, 29) << "next"
            << QStringList{"year:2026", "month:1", "selection:2026-01-05"} << "5 Jan - 11 Jan 2026" << day(2026, 1, 5);
    }
    void weekStepsAcrossClockChanges() {
        QFETCH(DateTime, selected);
        QFETCH(QString, action);
        QFETCH(QStringList, calls);
        QFETCH(QString, title);
        QFETCH(DateTime, firstRow);
        FishingCalendarModel model;
        makeNavigating(model, selected.year(), selected.month());
        // The selection is set before the switch to the week view, which then opens on the week
        // that holds the selected day.
        model.setSelectedDate(selected.toQDateTime());
        model.toggleView();
        CallbackLog log(model);
        action == "next" ? model.next() : model.previous();
        QCOMPARE(log.calls, calls);
        QCOMPARE(model.title(), title);
        const QVariantList rows = model.weekRows();
        QCOMPARE(rows.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QDateTime date = rows[i].toMap().value("date").toDateTime();
            // Row i has to be the Monday plus i calendar days. The check for midnight that follows
            // would show a row that had slipped by an hour.
            QCOMPARE(DateTime::fromQDateTime(date).toLocal(), firstRow.addDays(i));
            QCOMPARE(date.time(), QTime(0, 0));
        }
        QCOMPARE(rows[0].toMap().value("dayLabel").toString(), QStringLiteral("Mon"));
        QCOMPARE(rows[6].toMap().value("dayLabel").toString(), QStringLiteral("Sun"));
    }

    void weekStartsAtTheFirstOfTheMonthWithoutSelection() {
        FishingCalendarModel model;
        makeNavigating(model, 2025, 3);
        model.toggleView();
        // The week that holds the 1st may begin in the month before. Here it starts five days
        // earlier, on 24 February.
        QCOMPARE(model.currentWeekStart(), day(2025, 2, 24)); // the 1st is a Saturday
        QCOMPARE(model.title(), QStringLiteral("24 Feb - 2 Mar 2025"));
        CallbackLog log(model);
        model.next(); // always tells the year, even when it stays
        QCOMPARE(log.calls.first(), QStringLiteral("year:2025"));
    }

    void rebuildsKeepOrFollowTheMonth() {
        FishingCalendarModel navigating;
        makeNavigating(navigating, 2024, 5);
        // With navigation on, a parent that sets its values again must not pull the user away from
        // the month on display.
        navigating.setYear(2030);
        navigating.setMonth(1);
        QCOMPARE(navigating.title(), QStringLiteral("May 2024"));

        FishingCalendarModel driven;
        driven.classBegin();
        driven.setYear(2024);
        driven.setMonth(5);
        driven.componentComplete();
        driven.setMonth(6);
        QCOMPARE(driven.title(), QStringLiteral("June 2024"));
        // This call must leave June in place. Setting the same year again afterwards must not
        // bring back the starting month either.
        driven.next(); // a calendar without navigation follows its parent only
        driven.setYear(2024);
        QCOMPARE(driven.activeMonth(), 6);
    }

    void weekRowsOfADay() {
        // Perch, Pike, Pike, none, Roach, Pike, Perch.
        QList<CatchPtr> catches;
        // The order matters as well as the counts: Pike comes to 3, Perch to 2 and Roach to 1, and
        // one catch has no species.
        const QList<std::optional<QString>> species{"Perch", "Pike", "Pike", std::nullopt, "Roach", "Pike", "Perch"};
        for (int i = 0; i < species.size(); ++i) {
            CatchPtr item = catchRecord(QStringLiteral("c%1").arg(i)).on(day(2025, 3, 5, 8 + i));
            item->species = species[i];
            catches << item;
        }
        // A catch two days later, which must not show up in the figures for the 5th.
        catches << catchRecord("other").on(day(2025, 3, 7, 9)).species("Tench");
        FishingTripPtr trip = tripRecord("t").on(day(2025, 3, 5));
        trip->temperatureLowCelsius = 8.4;
        trip->temperatureHighCelsius = 13.6;
        trip->weatherCode = 3;
        FishingTripPtr lowOnly = tripRecord("u").on(day(2025, 3, 7));
        // This trip gets a high but no low, and half a range is not shown.
        lowOnly->temperatureHighCelsius = 12;

        FishingCalendarModel model;
        model.setYear(2025);
        model.setMonth(3);
        model.setShowNavigation(true);
        model.setTripsByDay(toVariant(monthOf({trip, lowOnly}, catches, 2025, 3)));
        // The selection is at 15:00 while the row's date is midnight, so the selected mark has to
        // go by the day and not by the exact time.
        model.setSelectedDate(day(2025, 3, 5, 15).toQDateTime());
        model.toggleView();
        const QVariantList rows = model.weekRows();
        // The rows run from Monday 3 March, so row 2 is the 5th and row 4 the 7th.
        const QVariantMap wed = rows[2].toMap();
        QCOMPARE(wed.value("dayNumber").toInt(), 5);
        QVERIFY(wed.value("selected").toBool());
        QCOMPARE(wed.value("venue").toString(), QStringLiteral("Unknown venue"));
        // Both ends are rounded to whole degrees: 8.4 becomes 8 and 13.6 becomes 14.
        QCOMPARE(wed.value("range").toString(), QStringLiteral("8°-14°"));
        QCOMPARE(wed.value("species").toString(), QStringLiteral("Pike(3), Perch(2), Roach(1)"));
        QCOMPARE(wed.value("catchLabel").toString(), QStringLiteral("7 catches"));
        const QVariantMap fri = rows[4].toMap();
        QCOMPARE(fri.value("range").toString(), QString()); // a high without a low
        QCOMPARE(fri.value("catchLabel").toString(), QStringLiteral("1 catch"));
        QVERIFY(!rows[0].toMap().value("hasTrip").toBool());
    }

    void leadingSpeciesAndRanges_data() {
        QTest::addColumn<QStringList>("species");
        QTest::addColumn<QString>("line");
        QTest::newRow("ties keep the first appearance") << QStringList{"Perch", "Pike", "Roach"} << "Perch(1), Pike(1), Roach(1)";
        // D has 3 and B has 2. A and C tie with one each, A came first, and C is cut off as the
        // fourth.
        QTest::newRow("only three") << QStringList{"A", "B", "B", "C", "D", "D", "D"} << "D(3), B(2), A(1)";
        QTest::newRow("no species") << QStringList{} << "";
    }
    void leadingSpeciesAndRanges() {
        QFETCH(QStringList, species);
        QFETCH(QString, line);
        // Every row starts with a catch that has no species, so the last row tests a list with one
        // unnamed catch and not an empty list.
        QList<CatchPtr> catches{catchRecord("none")};
        for (const QString& s : species) catches << catchRecord(s).species(s);
        QCOMPARE(leadingSpeciesLine(catches), line);
        QCOMPARE(celsiusRangeText(-3, 2), QStringLiteral("-3°-2°"));
        // Halves are rounded away from zero, so -2.5 becomes -3 and 2.5 becomes 3. The hyphen
        // between the two degrees is the separator and not a minus sign.
        QCOMPARE(celsiusRangeText(-2.5, 2.5), QStringLiteral("-3°-3°"));
        QCOMPARE(celsiusRangeText(std::nullopt, 2), QString());
    }

    void datesInTheirForms_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("text");
        QTest::newRow("yMMMEd") << int(DateForm::yMMMEd) << "Sat, Mar 2, 2024";
        QTest::newRow("MMMEd") << int(DateForm::MMMEd) << "Sat, Mar 2";
        QTest::newRow("MMMd") << int(DateForm::MMMd) << "Mar 2";
        QTest::newRow("yMMMM") << int(DateForm::yMMMM) << "March 2024";
        QTest::newRow("MMM") << int(DateForm::MMM) << "Mar";
        QTest::newRow("d MMM") << int(DateForm::dMMM) << "2 Mar";
        QTest::newRow("d MMM yyyy") << int(DateForm::dMMMyyyy) << "2 Mar 2024";
    }
    void datesInTheirForms() {
        QFETCH(int, form);
        QFETCH(QString, text);
        // The late hour makes sure that the text stays on the local day and does not move on to
        // the 3rd.
        QCOMPARE(formatJournalDate(day(2024, 3, 2, 23), DateForm(form)), text);
        // 2 March 2025 is a Sunday, the last day of its week, so the Monday lies six days back.
        // The time of day is dropped.
        QCOMPARE(mondayOfWeek(day(2025, 3, 2, 18)), day(2025, 2, 24));
    }
};

QTEST_MAIN(TestFishingCalendar)
#include "test_fishing_calendar.moc"
