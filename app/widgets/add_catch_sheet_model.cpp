/*
 * Backs the add-catch sheet with a venue suggestion and a check of the entered values. A change of
 * either coordinate or of the venue list leads to refreshSuggestion(), which signals only when the
 * result differs. accepts() runs the journal's validation on a trial record and sorts the refusals
 * into three error texts. showAddCatchSheet() opens the sheet with the photo's data and turns its
 * answer back into a CatchInput.
 */
#include "widgets/add_catch_sheet_model.h"

#include "core/number_text.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "domain/geo_rules.h"
#include "exceptions/exceptions.h"
#include "models/catch.h"
#include "services/database_service.h"
#include "ui/window_services.h"
#include "venues/providers/venue_list_provider.h"
#include "widgets/journal_text.h"

#include <QUrl>

#include <cmath>

namespace tarnwick {

// The callback holds a bare owner pointer; that works because the owner holds this watch through
// m_watch and so outlives it.
struct AddCatchSheetModel::Watch {
    WatchedValue<VenueList> venues;
    Watch(ProviderContainer& c, AddCatchSheetModel* owner)
        : venues(c, venueListProvider, [owner] { owner->refreshSuggestion(); }) {}
};

AddCatchSheetModel::AddCatchSheetModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
    // Called after m_watch is assigned, because the list is read through it. Without a container
    // m_watch stays null and there is no suggestion.
    refreshSuggestion();
}

// Defined here because unique_ptr needs the complete Watch type to delete it, and the header only
// declares it.
AddCatchSheetModel::~AddCatchSheetModel() = default;

void AddCatchSheetModel::setLatitude(double value) {
    if (value == m_latitude) return;
    m_latitude = value;
    emit positionChanged();
    // The coordinates arrive one at a time, so moving both also computes a suggestion for the new
    // latitude with the old longitude.
    refreshSuggestion();
}

void AddCatchSheetModel::setLongitude(double value) {
    if (value == m_longitude) return;
    m_longitude = value;
    emit positionChanged();
    refreshSuggestion();
}

void AddCatchSheetModel::setDateTime(const QString& iso) {
    if (iso == m_dateTime) return;
    m_dateTime = iso;
    // dateText is notified through positionChanged too. The date plays no part in the suggestion,
    // so that is not refreshed.
    emit positionChanged();
}

QString AddCatchSheetModel::dateText() const {
    const auto date = DateTime::tryParse(m_dateTime);
    return date ? formatCatchDate(*date) : QString();
}

QString AddCatchSheetModel::formatPosition(double latitude, double longitude) {
    // The hemisphere comes from the unrounded sign: -0.00001 gives "0.0000°S".
    return toFixedAwayFromZero(std::abs(latitude), 4) + QStringLiteral("°") + (latitude >= 0 ? u'N' : u'S') +
           QStringLiteral(", ") + toFixedAwayFromZero(std::abs(longitude), 4) + QStringLiteral("°") +
           (longitude >= 0 ? u'E' : u'W');
}

QString AddCatchSheetModel::distanceText(double km) {
    // The unrounded distance is tested: 0.09 gives "inside boundary" although it would round to
    // 0.1, and 0.1 itself gives "0.1 km away".
    if (km < 0.1) return QStringLiteral("inside boundary");
    return toFixedAwayFromZero(km, 1) + QStringLiteral(" km away");
}

QString AddCatchSheetModel::venueName() const { return m_suggestion ? m_suggestion->name : QString(); }
QString AddCatchSheetModel::venueIcon() const { return m_suggestion ? m_suggestion->icon : QStringLiteral("place"); }
QString AddCatchSheetModel::venueDistanceText() const {
    return m_suggestion ? distanceText(m_suggestion->distanceKm) : QString();
}

bool AddCatchSheetModel::accepts(const QVariant& input) {
    const std::optional<CatchInput> entered = CatchInput::fromVariant(input);
    // Input that is no CatchInput is refused here without touching the errors already shown.
    return entered && accepts(*entered);
}

bool AddCatchSheetModel::accepts(const CatchInput& input) {
    // The values the journal will check, in its units, at the picked position.
    Catch record;
    record.title = input.title;
    record.weightGrams = input.weightGrams;
    record.lengthMm = input.lengthMm;
    record.latitude = m_latitude;
    record.longitude = m_longitude;
    QString weight, length, position;
    try {
        DatabaseService::_validateCatch(record);
    } catch (const ValidationException& refused) {
        for (const auto& problem : refused.problems()) {
            // Every field other than weight and length, the title included, falls to the position
            // text, so its message still has a place. Two problems of one field share a text, one
            // per line.
            QString& slot = problem.field == QLatin1String("weightGrams")  ? weight
                            : problem.field == QLatin1String("lengthMm") ? length
                                                                           : position;
            if (slot.isEmpty()) slot = problem.message;
            else slot += QLatin1Char('\n') + problem.message;
        }
        // A refusal that lists no problems would leave all three texts empty and count as
        // accepted, so its own message is used.
        if (refused.problems().isEmpty()) position = refused.message();
    }
    // Also called after a pass, where the empty texts clear the errors of an earlier try.
    setErrors(weight, length, position);
    return weight.isEmpty() && length.isEmpty() && position.isEmpty();
}

void AddCatchSheetModel::setErrors(QString weight, QString length, QString position) {
    if (weight == m_weightError && length == m_lengthError && position == m_positionError) return;
    m_weightError = std::move(weight);
    m_lengthError = std::move(length);
    m_positionError = std::move(position);
    emit errorsChanged();
}

void AddCatchSheetModel::refreshSuggestion() {
    std::optional<Suggestion> next;
    if (m_watch) {
        const QList<NearbyVenue> nearby = findNearbyVenues(venueValues(*m_watch->venues.value()), m_latitude, m_longitude);
        if (!nearby.isEmpty()) {
            const NearbyVenue& first = nearby.first();
            next = Suggestion{first.venue.name, VenueTypeExtension::icon(first.venue.type), first.distanceKm};
        }
    }
    // Presence is compared first, so m_suggestion is dereferenced only when both exist. Distances
    // are compared exactly: 3.01 to 3.04 km signals a change although both read "3.0 km away".
    const bool same = next.has_value() == m_suggestion.has_value() &&
                      (!next || (next->name == m_suggestion->name && next->icon == m_suggestion->icon &&
                                 next->distanceKm == m_suggestion->distanceKm));
    if (same) return;
    m_suggestion = std::move(next);
    emit suggestionChanged();
}

// The parameters are taken by value because the coroutine may suspend and outlive the caller's
// arguments.
QCoro::Task<std::optional<CatchInput>> showAddCatchSheet(ExifData exif, QString imagePath) {
    SheetOptions options;
    options.scrollControlled = true;
    options.key = QStringLiteral("add_catch_sheet");
    // Built before the await: g++ 12 miscompiles brace-initialised maps inside a co_await.
    QVariantMap properties;
    properties.insert(QStringLiteral("imagePath"), imagePath);
    properties.insert(QStringLiteral("latitude"), exif.location.latitude);
    properties.insert(QStringLiteral("longitude"), exif.location.longitude);
    properties.insert(QStringLiteral("dateTime"), exif.dateTime ? exif.dateTime->toIso8601String() : QString());
    const QUrl page(QStringLiteral("qrc:/Tarnwick/widgets/AddCatchSheet.qml"));
    const QVariant answer = co_await windowServices().showSheet(page, properties, options);
    co_return CatchInput::fromVariant(answer);
}

} // namespace tarnwick
