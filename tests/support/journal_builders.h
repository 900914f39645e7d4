/*
 * Each builder creates one shared record with fixed starting values; its setters change that
 * record in place and return the builder, so calls chain. Converting the builder hands out the
 * same record, not a copy, so using a setter on a kept builder afterwards also changes what was
 * handed out. Points of interest have no builder and are filled by a single function.
 */
#pragma once
// Small journal records for tests, built in one expression:
//     CatchPtr pike = catchRecord("c1").on(DateTime::local(2024, 5, 1, 9)).species("Pike").weight(2000);

#include "core/time/date_time.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/poi.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tarnwick {

class CatchBuilder {
public:
    // The title starts as the id, and catches built without on() all share one date and time.
    explicit CatchBuilder(const QString& id) : m_record(std::make_shared<Catch>()) {
        m_record->id = id;
        m_record->title = id;
        m_record->date = DateTime::local(2024, 5, 1, 10);
    }
    CatchBuilder& on(const DateTime& date) { m_record->date = date; return *this; }
    CatchBuilder& species(const QString& value) { m_record->species = value; return *this; }
    CatchBuilder& weight(double grams) { m_record->weightGrams = grams; return *this; }
    CatchBuilder& length(double mm) { m_record->lengthMm = mm; return *this; }
    CatchBuilder& method(const QString& value) { m_record->method = value; return *this; }
    CatchBuilder& bait(const QString& value) { m_record->bait = value; return *this; }
    CatchBuilder& rig(const QString& value) { m_record->rig = value; return *this; }
    CatchBuilder& at(double latitude, double longitude) {
        m_record->latitude = latitude;
        m_record->longitude = longitude;
        return *this;
    }
    // The implicit conversion lets a chain initialise a CatchPtr; with auto the variable would be
    // a builder instead.
    operator CatchPtr() const { return m_record; }

private:
    CatchPtr m_record;
};

class TripBuilder {
public:
    explicit TripBuilder(const QString& id) : m_record(std::make_shared<FishingTrip>()) {
        m_record->id = id;
        m_record->date = DateTime::local(2024, 5, 1);
    }
    TripBuilder& on(const DateTime& date) { m_record->date = date; return *this; }
    TripBuilder& venue(const QString& name) { m_record->venueName = name; return *this; }
    TripBuilder& at(double latitude, double longitude) {
        m_record->latitude = latitude;
        m_record->longitude = longitude;
        return *this;
    }
    operator FishingTripPtr() const { return m_record; }

private:
    FishingTripPtr m_record;
};

inline CatchBuilder catchRecord(const QString& id) { return CatchBuilder(id); }
inline TripBuilder tripRecord(const QString& id) { return TripBuilder(id); }

inline PoiPtr poiRecord(const QString& id, const QString& venueName, const QStringList& tags) {
    auto point = std::make_shared<Poi>();
    point->id = id;
    point->venueName = venueName;
    // The first tag doubles as the type: tags "pier", "deep" give "pier", and no tags give "spot".
    point->type = tags.isEmpty() ? QStringLiteral("spot") : tags.first();
    point->tags = tags;
    // A fixed time keeps the record independent of when the test runs.
    point->createdAt = DateTime::local(2024, 5, 1, 12);
    return point;
}

} // namespace tarnwick
