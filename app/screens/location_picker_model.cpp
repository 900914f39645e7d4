/*
 * Lets the user choose a point on a page and gives it to a waiting coroutine. The page receives a
 * result object that takes one outcome, while the model holds the pin, the typed coordinates and
 * the selected venue. Tapping and valid typed values set the pin; selecting a venue moves only the
 * camera and the outline. Camera moves are skipped while no map controller is set, but the state
 * still changes and is signalled.
 */
#include "screens/location_picker_model.h"

#include "constants/country_config.h"
#include "core/state/app_container.h"
#include "providers/settings_provider.h"
#include "ui/app_navigator.h"

#include <QRegularExpression>

#include <qcoro/qcorosignal.h>

#include <cmath>

namespace tarnwick {

namespace {
constexpr const char* kPage = "qrc:/Tarnwick/screens/LocationPickerSheet.qml";

// Strict reading of a whole number text: "12", "12." and ".5" match, while an exponent such as
// "1e5" does not. Digits too many for a double are refused by the checks after the conversion.
std::optional<double> decimal(const QString& text) {
    // What the fields let through, with at least one digit: "-", "." and "-." are no numbers.
    static const QRegularExpression re(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// An empty result means valid. The limits themselves pass: with 90, "90" is accepted and "90.5"
// gives "Must be between -90 and 90".
QString problem(const QString& text, double limit) {
    const auto v = decimal(text.trimmed());
    if (!v) return QStringLiteral("Enter a valid number");
    if (*v < -limit || *v > limit) return QStringLiteral("Must be between -%1 and %1").arg(limit);
    return {};
}

// Reads the settings at each call and watches nothing; without a container the country is "IE".
const CountryConfig& homeConfig() {
    ProviderContainer* c = appContainer();
    return configForCountry(c ? c->read(settingsProvider)->homeCountry : QStringLiteral("IE"));
}
} // namespace

QCoro::Task<std::optional<GeoPoint>> showLocationPicker() {
    // The coroutine owns the result and the page gets a plain pointer, so the object lives until
    // the outcome has been read.
    auto result = std::make_unique<LocationPickResult>();
    QPointer<LocationPickResult> guard(result.get());
    if (!AppNavigator::instance()->push(QUrl(QLatin1String(kPage)),
                                        {{QStringLiteral("result"), QVariant::fromValue<QObject*>(result.get())}}))
        co_return std::nullopt;
    // An outcome given during the push has already sent its signal; waiting for it then would
    // never end.
    if (!result->isDone()) co_await qCoro(result.get(), &LocationPickResult::finished);
    co_return result->point();
}

void LocationPickResult::confirm(double latitude, double longitude) {
    if (m_done) return;
    m_done = true;
    // Stored before the signal, because the waiting coroutine reads the point once finished
    // arrives.
    m_point = GeoPoint{latitude, longitude};
    emit finished();
}

void LocationPickResult::cancel() {
    // After a confirm this changes nothing, so a page that reports its closing as well keeps the
    // confirmed point.
    if (m_done) return;
    m_done = true;
    emit finished();
}

LocationPickerModel::LocationPickerModel(QObject* parent) : QObject(parent) {}

double LocationPickerModel::defaultLatitude() const { return homeConfig().lat; }
double LocationPickerModel::defaultLongitude() const { return homeConfig().lng; }
double LocationPickerModel::defaultZoom() const { return homeConfig().zoom; }

bool LocationPickerModel::mapTilesEnabled() const {
    ProviderContainer* c = appContainer();
    return !c || c->read(settingsProvider)->mapTilesEnabled;
}

VenueList LocationPickerModel::library() const {
    ProviderContainer* c = appContainer();
    return c ? c->read(venueListProvider) : VenueList();
}

void LocationPickerModel::pick(double latitude, double longitude) {
    m_point = GeoPoint{latitude, longitude};
    emit pointChanged();
}

void LocationPickerModel::toggleManualEntry() {
    m_manualOpen = !m_manualOpen;
    // Cleared on opening and on closing, so old messages do not return with the fields.
    m_latError.clear();
    m_lngError.clear();
    emit manualChanged();
    emit errorsChanged();
}

// Looser than the final check, since half-typed text must stand: "", "-" and "-." pass here but
// are refused when applied.
bool LocationPickerModel::acceptsCoordinateText(const QString& text) const {
    static const QRegularExpression re(QStringLiteral("^-?\\d*\\.?\\d*$"));
    return re.match(text).hasMatch();
}

QString LocationPickerModel::latitudeProblem(const QString& text) { return problem(text, 90); }
QString LocationPickerModel::longitudeProblem(const QString& text) { return problem(text, 180); }

// Both fields are checked before returning, so both messages can show together. With "53.5" and
// "200" only the longitude has an error, and pin and camera stay where they were.
void LocationPickerModel::applyManualCoordinates(const QString& latitudeText, const QString& longitudeText) {
    m_latError = latitudeProblem(latitudeText);
    m_lngError = longitudeProblem(longitudeText);
    emit errorsChanged();
    if (!m_latError.isEmpty() || !m_lngError.isEmpty()) return;
    // Both values exist here: an empty problem text means that the same trimmed text was read as a
    // number.
    const GeoPoint p{*decimal(latitudeText.trimmed()), *decimal(longitudeText.trimmed())};
    m_point = p;
    m_manualOpen = false;
    emit pointChanged();
    emit manualChanged();
    if (m_controller) m_controller->move(map::LatLng{p.latitude, p.longitude}, 14);
}

QStringList LocationPickerModel::venueCompletions(const QString& text) const {
    QStringList out;
    const VenueList venues = library();
    if (!venues) return out;
    // Matches any part of the name regardless of case; the names keep their own spelling and the
    // library's order.
    const QString needle = text.toLower();
    for (const VenuePtr& v : *venues)
        if (needle.isEmpty() || v->name.toLower().contains(needle)) out << v->name;
    return out;
}

// The comparison is exact and the first of equal names wins. An unknown name acts like an empty
// one: the selection is cleared and the camera goes to the home country.
void LocationPickerModel::selectVenue(const QString& name) {
    VenuePtr found;
    if (!name.isEmpty())
        if (const VenueList venues = library())
            for (const VenuePtr& v : *venues)
                if (v->name == name) {
                    found = v;
                    break;
                }
    onVenueSelected(found);
}

void LocationPickerModel::onVenueSelected(VenuePtr venue) {
    m_venue = std::move(venue);
    emit venueChanged();
    if (!m_controller) return;
    if (!m_venue) {
        const CountryConfig& home = homeConfig();
        m_controller->move(map::LatLng{home.lat, home.lng}, home.zoom);
        return;
    }
    // Fewer than three points enclose no area, so the camera centres on the venue's own position.
    // overlayPath uses the same limit, so an outline is drawn just when the camera is fitted to
    // one.
    if (!m_venue->boundaryPoints || m_venue->boundaryPoints->size() < 3) {
        m_controller->move(map::LatLng{m_venue->latitude, m_venue->longitude}, 13);
        return;
    }
    std::vector<map::LatLng> pts;
    for (const GeoPoint& g : *m_venue->boundaryPoints) pts.push_back({g.latitude, g.longitude});
    m_controller->fitCamera(map::LatLngBounds::of(pts), map::Padding::all(24), 0, MapController::kNoZoomLimit);
}

QVariantList LocationPickerModel::overlayPath() const {
    QVariantList out;
    if (!m_venue || !m_venue->boundaryPoints || m_venue->boundaryPoints->size() <= 2) return out;
    for (const GeoPoint& g : *m_venue->boundaryPoints)
        out.append(QVariantMap{{QStringLiteral("latitude"), g.latitude}, {QStringLiteral("longitude"), g.longitude}});
    return out;
}

} // namespace tarnwick
