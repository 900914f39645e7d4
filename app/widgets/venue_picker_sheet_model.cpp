/*
 * Drives a venue picker: it filters the library names, searches for nearby venues and saves a
 * tapped one to the library. The setters and the two coroutines change the members, and
 * viewChanged tells the sheet to read the derived lists and flags again. Both coroutines reach the
 * outside through venuePickerCatalogue(), whose functions can be replaced, and check StillShown
 * after the wait before they touch a member. A finished save ends in chosen(), a failed one in a
 * saveError text.
 */
#include "widgets/venue_picker_sheet_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "exceptions/exceptions.h"
#include "ui/still_shown.h"
#include "utils/log.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/services/venue_api_service.h"

#include <QSet>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("TripDetail");
// Bounds for the program's own search; a catalogue put in its place is not held to them.
constexpr double kNearbyRadiusKm = 10.0;
constexpr int kNearbyResults = 10;

VenuePickerCatalogue& installedCatalogue() {
    static VenuePickerCatalogue catalogue;
    return catalogue;
}

VenuePickerCatalogue programCatalogue();

} // namespace

const VenuePickerCatalogue& venuePickerCatalogue() {
    VenuePickerCatalogue& installed = installedCatalogue();
    // If either function is missing, the whole pair is replaced by the program's, so callers can
    // use both without a check.
    if (!installed.findNearby || !installed.saveToLibrary) installed = programCatalogue();
    return installed;
}

void setVenuePickerCatalogue(VenuePickerCatalogue catalogue) { installedCatalogue() = std::move(catalogue); }

QList<VenuePackage> downloadableVenues(const QList<VenuePackage>& nearby, const QStringList& libraryNames) {
    QSet<QString> library;
    // Names are compared in lower case, so a library entry "lake ida" hides a nearby "Lake Ida".
    for (const QString& name : libraryNames) library.insert(name.toLower());
    QList<VenuePackage> out;
    for (const VenuePackage& package : nearby) {
        if (!library.contains(package.venue.name.toLower())) out.append(package);
    }
    return out;
}

void VenuePickerSheetModel::setCurrentVenueName(const QString& name) {
    if (name == m_current) return;
    m_current = name;
    emit inputChanged();
    emit viewChanged();
}

void VenuePickerSheetModel::setVenueNames(const QStringList& names) {
    if (names == m_names) return;
    m_names = names;
    emit inputChanged();
    emit viewChanged();
}

void VenuePickerSheetModel::setSuggestedVenueName(const QString& name) {
    if (name == m_suggested) return;
    m_suggested = name;
    emit inputChanged();
    emit viewChanged();
}

void VenuePickerSheetModel::setFilterText(const QString& text) {
    if (text == m_filter) return;
    m_filter = text;
    emit viewChanged();
}

QStringList VenuePickerSheetModel::filteredNames() const {
    if (m_filter.isEmpty()) return m_names;
    const QString needle = m_filter.toLower();
    QStringList out;
    for (const QString& name : m_names) {
        if (name.toLower().contains(needle)) out << name;
    }
    return out;
}

QVariantList VenuePickerSheetModel::downloadable() const {
    QVariantList out;
    // Worked out on each read, so a venue leaves the list as soon as its name is in m_names.
    for (const VenuePackage& package : downloadableVenues(m_nearby, m_names)) {
        const Venue& venue = package.venue;
        QString subtitle = VenueTypeExtension::label(venue.type);
        if (!venue.region.isEmpty()) subtitle += QStringLiteral(" \u00B7 ") + venue.region;
        out.append(QVariantMap{{QStringLiteral("id"), venue.id},
                               {QStringLiteral("name"), venue.name},
                               {QStringLiteral("subtitle"), subtitle},
                               {QStringLiteral("icon"), VenueTypeExtension::icon(venue.type)}});
    }
    return out;
}

bool VenuePickerSheetModel::showDownloads() const {
    // m_searchDone is also set after a failed search; with nothing found the section stays hidden.
    return m_filter.isEmpty() && m_searchDone && !downloadableVenues(m_nearby, m_names).isEmpty();
}

void VenuePickerSheetModel::componentComplete() {
    // QML calls this after the initial properties are set, so the search sees the position given
    // to the sheet; the guard stops a second call from searching again.
    if (m_started) return;
    m_started = true;
    spawn(searchNearbyVenues(), kTag);
}

QCoro::Task<void> VenuePickerSheetModel::searchNearbyVenues() {
    const StillShown shown(this);
    m_searching = true;
    emit viewChanged();
    // A copy, since setVenuePickerCatalogue() may replace the catalogue during the wait and
    // destroy the function still running.
    const auto findNearby = venuePickerCatalogue().findNearby;
    try {
        QList<VenuePackage> found = co_await findNearby(m_latitude, m_longitude);
        if (!shown) co_return;
        m_nearby = std::move(found);
    } catch (...) {
        Log::warn(kTag, QStringLiteral("Nearby venue search failed"), std::current_exception());
        if (!shown) co_return;
    }
    m_searching = false;
    m_searchDone = true;
    emit viewChanged();
}

void VenuePickerSheetModel::saveNearbyVenue(const QString& venueId) { spawn(saveNearby(venueId), kTag); }

// Takes the id by value, because the coroutine may outlive the caller's string.
QCoro::Task<void> VenuePickerSheetModel::saveNearby(QString venueId) {
    // One save at a time per sheet.
    if (!m_savingId.isEmpty()) co_return;
    const VenuePackage* package = nullptr;
    for (const VenuePackage& candidate : m_nearby) {
        if (candidate.venue.id == venueId) package = &candidate;
    }
    if (!package) co_return;
    // Held as a separate value, because package points into m_nearby, which may change during the
    // wait.
    const Venue venue = package->venue.copyWith(std::nullopt, std::nullopt, true, VenueVisibility::shared);
    const StillShown shown(this);
    // Set before the wait: it marks the venue being saved and also blocks a second save.
    m_savingId = venueId;
    m_saveError.clear();
    emit viewChanged();
    const auto saveToLibrary = venuePickerCatalogue().saveToLibrary;
    try {
        co_await saveToLibrary(venue);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::warn(kTag, QStringLiteral("Saving the venue failed"), error);
        if (!shown) co_return;
        // The spinner stops and says why; another tap may try again.
        m_savingId.clear();
        m_saveError = QStringLiteral("Could not save ") + venue.name + QStringLiteral(": ") + errorText(error);
        emit viewChanged();
        co_return;
    }
    if (!shown) co_return;
    // m_savingId stays set after success, so no further save can start while the sheet closes.
    emit chosen(venue.name);
}

namespace {

VenuePickerCatalogue programCatalogue() {
    VenuePickerCatalogue catalogue;
    catalogue.findNearby = [](double latitude, double longitude) -> QCoro::Task<QList<VenuePackage>> {
        co_return co_await VenueApiService::_instance().findNearbyVenues(latitude, longitude, kNearbyRadiusKm,
                                                                        kNearbyResults);
    };
    catalogue.saveToLibrary = [](Venue venue) -> QCoro::Task<void> {
        co_await requireAppContainer().notifier(venueListProvider).upsertVenue(std::move(venue));
    };
    return catalogue;
}

} // namespace

} // namespace tarnwick
