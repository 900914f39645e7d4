// The venue picker's state: what the library already has (by name, without regard to case) is not
// offered, the filter, one save at a time, and a failed save that stops its spinner and says why.

#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "widgets/venue_picker_sheet_model.h"

#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

using namespace tarnwick;

namespace {

// Sets four fields of the venue and leaves the rest at their defaults. Without a region the
// subtitle is the type alone: v3 is listed as "Lake", v2 as "Canal · Westmeath".
VenuePackage package(const QString& id, const QString& name, VenueType type, const QString& region = {}) {
    VenuePackage p;
    p.venue.id = id;
    p.venue.name = name;
    p.venue.type = type;
    p.venue.region = region;
    return p;
}

} // namespace

// The picker reaches the library and the search through a catalogue of two coroutines, which
// init() replaces with fakes working on this object's fields. A test steers them through the gate,
// the failure flag and the nearby list, then reads what arrived in m_saved.
class TestVenuePickerSheetModel : public QObject {
    Q_OBJECT

    Gate m_saveGate;
    QList<Venue> m_saved;
    bool m_failSave = false;
    QList<VenuePackage> m_nearby;

private Q_SLOTS:
    void init() {
        m_saved.clear();
        m_failSave = false;
        // A test that stops between closing and opening the gate would otherwise leave the next
        // test's save waiting.
        m_saveGate.open();
        // The lower-case name differs from the library's "Lough Corrib" in case alone, so it must
        // drop out of the offer.
        m_nearby = {package("v1", "lough corrib", VenueType::lake, "Galway"),
                    package("v2", "Royal Canal", VenueType::canal, "Westmeath"),
                    package("v3", "Lough Owel", VenueType::lake)};
        VenuePickerCatalogue catalogue;
        catalogue.findNearby = [this](double, double) -> QCoro::Task<QList<VenuePackage>> { co_return m_nearby; };
        // The venue comes by value because the coroutine can suspend at the gate, and a reference
        // might be stale when it resumes.
        catalogue.saveToLibrary = [this](Venue venue) -> QCoro::Task<void> {
            co_await m_saveGate.wait();
            if (m_failSave) throw std::runtime_error("disk full");
            m_saved.append(venue);
        };
        setVenuePickerCatalogue(catalogue);
    }
    // The fakes capture this object, so they are taken out after each test.
    void cleanup() { setVenuePickerCatalogue({}); }

    void offersOnlyWhatTheLibraryLacks() {
        VenuePickerSheetModel picker;
        picker.setVenueNames({"Lough Corrib", "Marsh Lake"});
        picker.componentComplete();
        QTRY_VERIFY(picker.nearbySearchDone());
        QStringList names, subtitles;
        for (const QVariant& row : picker.downloadable()) {
            names << row.toMap().value("name").toString();
            subtitles << row.toMap().value("subtitle").toString();
        }
        QCOMPARE(names, (QStringList{"Royal Canal", "Lough Owel"}));
        QCOMPARE(subtitles, (QStringList{"Canal \u00B7 Westmeath", "Lake"}));
        QVERIFY(picker.showDownloads());

        // The filter matches inside a name and ignores case. Neither venue on offer contains
        // "corr", so the downloads go, and the library heading with them.
        picker.setFilterText("corr");
        QCOMPARE(picker.filteredNames(), QStringList{"Lough Corrib"});
        QVERIFY(!picker.showDownloads());
        QVERIFY(!picker.showLibraryHeading());
        picker.setFilterText("");
        QCOMPARE(picker.filteredNames(), (QStringList{"Lough Corrib", "Marsh Lake"}));
    }

    void oneSaveAtATimeThenTheName() {
        VenuePickerSheetModel picker;
        picker.componentComplete();
        QTRY_VERIFY(picker.nearbySearchDone());
        QSignalSpy chosen(&picker, &VenuePickerSheetModel::chosen);
        m_saveGate.close();
        picker.saveNearbyVenue("v2");
        QCOMPARE(picker.savingVenueId(), QString("v2"));
        // The closed gate still holds v2 here, so one chosen signal and one stored venue prove
        // that v3 was dropped, not queued.
        picker.saveNearbyVenue("v3"); // a second tap while the first saves: nothing
        m_saveGate.open();
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QString("Royal Canal"));
        QCOMPARE(m_saved.size(), 1);
        // package() sets neither of these two fields; the picker fills them in before it hands the
        // venue over.
        QVERIFY(m_saved.first().isDownloaded);
        QCOMPARE(m_saved.first().visibility, VenueVisibility::shared);
    }

    void aFailedSaveStopsItsSpinnerAndSaysWhy() {
        LogCapture log;
        VenuePickerSheetModel picker;
        picker.componentComplete();
        QTRY_VERIFY(picker.nearbySearchDone());
        QSignalSpy chosen(&picker, &VenuePickerSheetModel::chosen);
        m_failSave = true;
        picker.saveNearbyVenue("v2");
        QTRY_COMPARE(picker.saveError(), QString("Could not save Royal Canal: disk full"));
        QCOMPARE(picker.savingVenueId(), QString());
        QCOMPARE(chosen.count(), 0);
        QVERIFY(log.contains("TripDetail", "Saving the venue failed"));
        // Another try may follow.
        m_failSave = false;
        // This works because the failure cleared the saving id; a leftover id would block the
        // second try as a second tap.
        picker.saveNearbyVenue("v2");
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(picker.saveError(), QString());
    }

    void aFailedSearchEndsQuietly() {
        LogCapture log;
        VenuePickerCatalogue failing = venuePickerCatalogue();
        failing.findNearby = [](double, double) -> QCoro::Task<QList<VenuePackage>> {
            throw std::runtime_error("offline");
            // Unreachable, but the co_return makes the lambda a coroutine: the exception then
            // travels in the task to whoever awaits it, instead of leaving the call itself.
            co_return QList<VenuePackage>{};
        };
        setVenuePickerCatalogue(failing);
        VenuePickerSheetModel picker;
        picker.componentComplete();
        QTRY_VERIFY(picker.nearbySearchDone());
        QVERIFY(!picker.searchingNearby());
        QVERIFY(picker.downloadable().isEmpty());
        QVERIFY(log.contains("TripDetail", "Nearby venue search failed"));
    }
};

QTEST_GUILESS_MAIN(TestVenuePickerSheetModel)
#include "test_venue_picker_sheet_model.moc"
