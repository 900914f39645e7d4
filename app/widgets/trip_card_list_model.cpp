/*
 * Serves one row per fishing day from a published trip list, cut to a limit. setEntries() swaps
 * the rows inside a model reset, at() is the bounds-checked way to a row, and data() builds each
 * text on request from that entry. The unit system touches only the weather line, so changing it
 * refreshes that one role instead of resetting the rows.
 */
#include "widgets/trip_card_list_model.h"

#include "services/photo_library_service.h"
#include "utils/catch_labels.h"
#include "utils/date_utils.h"
#include "widgets/journal_text.h"

#include <QUrl>

namespace tarnwick {

QUrl catchPhotoUrl(const CatchPtr& item) {
    if (!item || item->imagePaths.isEmpty() || item->imagePath().isEmpty()) return {};
    try {
        return QUrl::fromLocalFile(PhotoLibraryService::instance().resolvePhoto(item->imagePath()).absoluteFilePath());
    } catch (...) {
        return {}; // no library configured: the card shows its placeholder
    }
}

void TripCardListModel::setEntries(TripListPtr entries, qsizetype limit) {
    // Compares the pointers, not the contents: a list edited in place and passed again is ignored,
    // so a change needs a new list object.
    if (entries == m_source && limit == m_limit) return;
    const int before = count();
    beginResetModel();
    m_source = std::move(entries);
    m_limit = limit;
    // A negative limit takes everything; with a limit of 5, a list of 12 gives 5 rows and a list
    // of 3 gives 3.
    m_view = m_source ? (limit < 0 ? *m_source : m_source->mid(0, limit)) : TripList{};
    endResetModel();
    if (count() != before) emit countChanged();
}

void TripCardListModel::setUnitSystem(UnitSystem units) {
    if (units == m_units) return;
    m_units = units;
    // An empty list has no valid first or last index to report.
    if (!m_view.isEmpty()) emit dataChanged(index(0), index(count() - 1), {WeatherLineRole});
}

// The pointer leads into m_view, so it must not be kept past the next setEntries().
const TripWithCatches* TripCardListModel::at(int row) const {
    return row >= 0 && row < count() ? &m_view[row] : nullptr;
}

int TripCardListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant TripCardListModel::data(const QModelIndex& index, int role) const {
    const TripWithCatches* entry = at(index.row());
    if (!entry) return {};
    const FishingTrip& trip = *entry->trip();
    switch (role) {
    case KeyRole: return tripCardKey(trip.date);
    case DayRole: return normalizeDate(trip.date).toQDateTime();
    case DateShortRole: return formatJournalDate(trip.date.toLocal(), DateForm::MMMd);
    case DateDayRole: return formatJournalDate(trip.date.toLocal(), DateForm::MMMEd);
    case VenueNameRole: return trip.venueName.value_or(QString());
    case VenueLineRole: return tripCardVenueLine(*entry);
    case WeatherLineRole: return tripCardWeatherLine(*entry, m_units);
    case CatchCountRole: return int(entry->catches().size());
    case CatchLabelRole: return catchCountLabel(int(entry->catches().size()));
    case SpeciesRole: return firstDistinctSpecies(entry->catches(), 3);
    case PhotoUrlRole: return catchPhotoUrl(entry->catches().first());
    // An empty URL turns into an empty path here.
    case PhotoPathRole: return catchPhotoUrl(entry->catches().first()).toLocalFile();
    default: return {};
    }
}

QHash<int, QByteArray> TripCardListModel::roleNames() const {
    return {{KeyRole, "key"},
            {DayRole, "day"},
            {DateShortRole, "dateShort"},
            {DateDayRole, "dateDay"},
            {VenueNameRole, "venueName"},
            {VenueLineRole, "venueLine"},
            {WeatherLineRole, "weatherLine"},
            {CatchCountRole, "catchCount"},
            {CatchLabelRole, "catchLabel"},
            {SpeciesRole, "species"},
            {PhotoUrlRole, "photoUrl"},
            {PhotoPathRole, "photoPath"}};
}

} // namespace tarnwick
