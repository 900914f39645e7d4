/*
 * Builds a fixed set of fishing waters as JSON and answers search, nearby, popular, update-check
 * and single-venue requests from a catalogue. standInCatalogueVenues turns the rows of kPlaces
 * into venues, with outlines and points of interest computed from each row's centre, size and
 * bearing. The route handler keeps a shared VenueCatalogue and reads its venues at each request,
 * filtering, sorting and cutting copies of them. The order of its branches matters, because the
 * single-venue branch would also match "/nearby" and "/popular".
 */
#include "support/standin/venue_catalogue_routes.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tarnwick::testing {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }
// A missing key or a value that is not a string gives an empty QString, so the filters below can
// compare fields without a type error being thrown.
QString text(const CatalogueJson& j, const char* key) {
    return j.contains(key) && j.at(key).is_string() ? QString::fromStdString(j.at(key).get<std::string>()) : QString();
}

// One row of the built-in table. The type does more than label the water: it decides between a
// line and an oval in boundaryOf, and whether venueJson adds a slipway.
struct Place {
    const char* id;
    const char* name;
    const char* type;
    const char* region;
    const char* country;
    double lat;
    double lng;
    // Outline: an ellipse of these half-axes (km) turned by `bearing` degrees for areas; a line
    // of this length (km) along `bearing` for rivers and canals.
    double alongKm;
    // Not read for rivers and canals, whose rows hold 0.
    double acrossKm;
    double bearing;
    // Split at the commas without trimming, so a blank after a comma would end up in the species
    // name.
    const char* species; // comma-separated
    const char* description;
    // A higher number sorts first in search and popular.
    int ranking;
    // Compared with the version a client holds in the update check; raising it makes the venue
    // count as newer.
    int version;
};

// Positions are the waters' real centres; outlines are rough shapes of the right size and lie.
const Place kPlaces[] = {
    {"ie-lough-derg", "Lough Derg", "lake", "Tipperary", "IE", 52.9150, -8.3000, 19.0, 4.0, 20, "Pike,Perch,Brown Trout,Bream,Roach", "The Shannon's largest lake below Portumna, famous for its mayfly and its big pike.", 98, 3},
    {"ie-lough-corrib", "Lough Corrib", "lake", "Galway", "IE", 53.4400, -9.2500, 22.0, 6.0, 140, "Brown Trout,Salmon,Pike,Perch", "Wild brown trout lough of the west with hundreds of islands.", 96, 2},
    {"ie-lough-mask", "Lough Mask", "lake", "Mayo", "IE", 53.6200, -9.3600, 15.0, 5.0, 165, "Brown Trout,Pike,Perch,Char", "Limestone lough with big ferox trout and famous spring fishing.", 90, 1},
    {"ie-lough-conn", "Lough Conn", "lake", "Mayo", "IE", 54.0600, -9.2700, 13.0, 4.0, 160, "Brown Trout,Salmon,Pike", "Free fishing for trout and spring salmon under Nephin.", 86, 2},
    {"ie-lough-ree", "Lough Ree", "lake", "Roscommon", "IE", 53.5200, -7.9800, 13.0, 4.5, 20, "Pike,Perch,Bream,Roach,Tench", "Midland Shannon lake with mixed coarse fishing.", 84, 1},
    {"ie-lough-sheelin", "Lough Sheelin", "lake", "Cavan", "IE", 53.8000, -7.3200, 5.5, 2.5, 40, "Brown Trout,Pike,Perch", "Rich limestone trout lough with late-May mayfly.", 80, 2},
    {"ie-lough-ennell", "Lough Ennell", "lake", "Westmeath", "IE", 53.4700, -7.4000, 4.0, 1.8, 170, "Brown Trout,Pike,Perch", "", 70, 1},
    {"ie-lough-owel", "Lough Owel", "lake", "Westmeath", "IE", 53.5700, -7.3800, 3.2, 1.5, 10, "Brown Trout,Perch", "Spring-fed, gin-clear trout lough near Mullingar.", 66, 1},
    {"ie-river-shannon-castleconnell", "River Shannon at Castleconnell", "river", "Limerick", "IE", 52.7130, -8.4980, 3.0, 0.0, 200, "Salmon,Brown Trout,Pike", "Fast water below the Parteen weir.", 78, 1},
    {"ie-river-moy", "River Moy", "river", "Mayo", "IE", 54.1130, -9.1530, 5.0, 0.0, 170, "Salmon,Sea Trout", "Ireland's most prolific salmon river; the Ridge Pool lies in Ballina.", 94, 3},
    {"ie-river-blackwater", "River Blackwater", "river", "Cork", "IE", 52.1380, -8.2760, 8.0, 0.0, 95, "Salmon,Brown Trout,Dace,Roach", "Broad valley river, good spring salmon beats around Fermoy.", 82, 2},
    {"ie-river-suir", "River Suir", "river", "Tipperary", "IE", 52.3540, -7.7000, 6.0, 0.0, 80, "Brown Trout,Salmon,Dace", "Limestone trout river flowing through Clonmel.", 74, 1},
    {"ie-river-barrow", "River Barrow", "river", "Carlow", "IE", 52.8360, -6.9300, 6.0, 0.0, 10, "Bream,Roach,Pike,Brown Trout", "Navigation with weirs and good bream stretches.", 60, 1},
    {"ie-grand-canal-robertstown", "Grand Canal at Robertstown", "canal", "Kildare", "IE", 53.2700, -6.8150, 4.0, 0.0, 75, "Tench,Rudd,Perch,Pike", "", 52, 1},
    {"ie-royal-canal-mullingar", "Royal Canal at Mullingar", "canal", "Westmeath", "IE", 53.5280, -7.3400, 4.0, 0.0, 110, "Tench,Roach,Bream", "Quiet towpath stretches, tench at dawn in summer.", 50, 1},
    {"ie-blessington-lakes", "Blessington Lakes", "reservoir", "Wicklow", "IE", 53.1500, -6.5300, 6.0, 1.5, 30, "Brown Trout,Pike,Perch", "The Poulaphouca reservoir under the Wicklow hills.", 72, 2},
    {"ie-inniscarra", "Inniscarra Reservoir", "reservoir", "Cork", "IE", 51.9180, -8.6800, 7.0, 0.8, 95, "Bream,Roach,Pike,Perch", "Match venue on the Lee.", 64, 1},
    {"ie-vartry", "Vartry Reservoir", "reservoir", "Wicklow", "IE", 53.0560, -6.1700, 2.0, 0.7, 20, "Brown Trout", "", 40, 1},
    {"ie-shannon-estuary", "Shannon Estuary at Foynes", "estuary", "Limerick", "IE", 52.6200, -9.1100, 10.0, 2.5, 80, "Bass,Flounder,Thornback Ray", "Tidal shore marks and boat fishing.", 58, 1},
    {"ie-wexford-harbour", "Wexford Harbour", "estuary", "Wexford", "IE", 52.3400, -6.4200, 4.0, 2.0, 90, "Bass,Flounder,Mullet", "", 48, 1},
    {"gb-lough-erne", "Upper Lough Erne", "lake", "Fermanagh", "GB", 54.2400, -7.4800, 9.0, 3.0, 135, "Pike,Bream,Roach,Perch", "A maze of islands and bays, great for pike.", 88, 2},
    {"gb-lough-neagh", "Lough Neagh", "lake", "Antrim", "GB", 54.6200, -6.4000, 15.0, 10.0, 5, "Pike,Perch,Bream,Dollaghan", "The largest lake in the British Isles.", 92, 1},
    {"gb-loch-lomond", "Loch Lomond", "lake", "Dunbartonshire", "GB", 56.0800, -4.6000, 18.0, 3.0, 175, "Salmon,Sea Trout,Pike,Powan", "Big pike in the southern bays, salmon drift lines in the north.", 95, 2},
    {"gb-loch-ness", "Loch Ness", "lake", "Highland", "GB", 57.3000, -4.4500, 18.0, 1.2, 45, "Salmon,Brown Trout,Ferox Trout", "", 89, 1},
    {"gb-windermere", "Windermere", "lake", "Cumbria", "GB", 54.3600, -2.9400, 9.0, 0.8, 0, "Pike,Perch,Char,Brown Trout", "England's largest natural lake, famous for its char.", 91, 3},
    {"gb-rutland-water", "Rutland Water", "reservoir", "Rutland", "GB", 52.6500, -0.6400, 4.0, 2.5, 100, "Rainbow Trout,Brown Trout,Pike,Perch", "Premier stillwater trout fishery with boats for hire.", 97, 2},
    {"gb-grafham-water", "Grafham Water", "reservoir", "Cambridgeshire", "GB", 52.2920, -0.3200, 2.5, 1.4, 80, "Rainbow Trout,Brown Trout,Perch", "", 76, 1},
    {"gb-chew-valley", "Chew Valley Lake", "reservoir", "Somerset", "GB", 51.3400, -2.6200, 2.5, 1.5, 10, "Rainbow Trout,Pike,Perch", "Boat and bank trout fishing below the Mendips.", 79, 1},
    {"gb-kielder-water", "Kielder Water", "reservoir", "Northumberland", "GB", 55.1900, -2.5000, 6.0, 1.2, 60, "Brown Trout,Rainbow Trout,Perch", "", 68, 1},
    {"gb-river-tweed", "River Tweed at Kelso", "river", "Scottish Borders", "GB", 55.5980, -2.4330, 6.0, 0.0, 80, "Salmon,Sea Trout,Grayling,Brown Trout", "Autumn salmon on famous beats like Junction and Floors.", 93, 2},
    {"gb-river-test", "River Test at Stockbridge", "river", "Hampshire", "GB", 51.1140, -1.4920, 4.0, 0.0, 170, "Brown Trout,Grayling", "The chalkstream where dry-fly fishing grew up.", 87, 1},
    {"gb-river-wye", "River Wye at Hay-on-Wye", "river", "Powys", "GB", 52.0750, -3.1270, 6.0, 0.0, 60, "Salmon,Barbel,Chub,Pike", "", 83, 1},
    {"gb-river-severn", "River Severn at Worcester", "river", "Worcestershire", "GB", 52.1920, -2.2260, 5.0, 0.0, 175, "Barbel,Chub,Bream,Roach", "Wide lowland river with strong barbel.", 73, 1},
    {"gb-river-trent", "River Trent at Nottingham", "river", "Nottinghamshire", "GB", 52.9400, -1.1300, 6.0, 0.0, 60, "Barbel,Chub,Roach,Pike", "", 71, 1},
    {"gb-grand-union-canal", "Grand Union Canal at Leighton Buzzard", "canal", "Bedfordshire", "GB", 51.9160, -0.6630, 4.0, 0.0, 160, "Roach,Perch,Bream,Zander", "", 45, 1},
    {"gb-kennet-avon-canal", "Kennet and Avon Canal at Devizes", "canal", "Wiltshire", "GB", 51.3530, -1.9950, 4.0, 0.0, 90, "Roach,Bream,Carp,Tench", "Below the Caen Hill flight of locks.", 47, 1},
    {"gb-llangollen-canal", "Llangollen Canal", "canal", "Denbighshire", "GB", 52.9700, -3.1700, 4.0, 0.0, 90, "Roach,Perch,Chub", "", 43, 1},
    {"gb-thames-estuary", "Thames Estuary at Southend", "estuary", "Essex", "GB", 51.5200, 0.7200, 10.0, 3.0, 80, "Bass,Cod,Thornback Ray,Sole", "Pier and shore marks along the mudflats.", 62, 1},
    {"gb-dee-estuary", "Dee Estuary", "estuary", "Cheshire", "GB", 53.3000, -3.1500, 10.0, 3.0, 135, "Bass,Flounder,Dab", "", 54, 1},
};

// Used for distances only. offset works with 111.2 km per degree, which agrees with this radius:
// 6371.0088 × pi / 180 is about 111.195.
constexpr double kEarthKm = 6371.0088;

// The point `km` from (lat, lng) along `bearing` degrees (flat approximation; fine at these sizes).
std::pair<double, double> offset(double lat, double lng, double km, double bearing) {
    // The bearing runs clockwise from north, so the cosine gives the northward part and the sine
    // the eastward part.
    const double rad = bearing * M_PI / 180.0;
    const double dLat = km * std::cos(rad) / 111.2;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is about
    // 55.6 km, half of its length at the equator. Near the poles the divisor approaches zero, so
    // this only suits moderate latitudes.
    const double dLng = km * std::sin(rad) / (111.2 * std::cos(lat * M_PI / 180.0));
    return {lat + dLat, lng + dLng};
}

// Five decimals of a degree are about 1.1 m of latitude, far finer than these rough outlines.
double round5(double v) { return std::round(v * 100000.0) / 100000.0; }

// Latitude comes first in the pair, then longitude.
CatalogueJson pointJson(std::pair<double, double> p) {
    return CatalogueJson::array({round5(p.first), round5(p.second)});
}

// Any type other than river or canal gets the oval. The oval is left open: its first point is not
// repeated at the end.
CatalogueJson boundaryOf(const Place& p) {
    CatalogueJson points = CatalogueJson::array();
    const QString type = QString::fromLatin1(p.type);
    if (type == QLatin1String("river") || type == QLatin1String("canal")) {
        // A gently bending line through the centre.
        for (int i = -2; i <= 2; ++i) {
            // The five points span the whole length, centred on the water: for 4 km they lie at
            // -2, -1, 0, 1 and 2 km.
            const double along = p.alongKm * i / 4.0;
            auto q = offset(p.lat, p.lng, along, p.bearing);
            // Points shift 250 m sideways, to alternating sides, which makes the bends. The middle
            // point is shifted too, so the line passes near the centre and not exactly through it.
            // For i = -1 the remainder is -1, which still counts as odd here.
            q = offset(q.first, q.second, (i % 2 == 0 ? 0.25 : -0.25), p.bearing + 90.0);
            points.push_back(pointJson(q));
        }
        return points;
    }
    // An uneven oval of twelve points.
    for (int i = 0; i < 12; ++i) {
        const double t = i * 2.0 * M_PI / 12.0;
        // Stretches or shrinks the radius by up to 12 percent, three times around the oval. The
        // latitude serves as the phase, so waters at different latitudes get different shapes, yet
        // the same one on each run.
        const double wobble = 1.0 + 0.12 * std::sin(3.0 * t + p.lat);
        const double x = p.acrossKm * std::cos(t) * wobble; // across
        const double y = p.alongKm * std::sin(t) * wobble;  // along
        const double km = std::hypot(x, y);
        // atan2 takes the across part first, which measures the angle clockwise from the long
        // axis. For Lough Derg (19 by 4 km, bearing 20), i = 0 lies about 4 km out at bearing 110,
        // and i = 3 about 19 km out at bearing 20.
        const double angle = p.bearing + std::atan2(x, y) * 180.0 / M_PI;
        points.push_back(pointJson(offset(p.lat, p.lng, km, angle)));
    }
    return points;
}

CatalogueJson poi(const char* type, const char* label, QStringList tags, std::pair<double, double> at) {
    CatalogueJson j = CatalogueJson::object();
    j["type"] = type;
    // A null label must be sent as JSON null; handing the null pointer on as text would read
    // through it.
    if (label) j["label"] = label;
    else j["label"] = nullptr;
    CatalogueJson t = CatalogueJson::array();
    for (const QString& tag : tags) t.push_back(utf8(tag));
    j["tags"] = std::move(t);
    j["latitude"] = round5(at.first);
    j["longitude"] = round5(at.second);
    return j;
}

// The index is the row's position in the table and picks the publisher, the date, the swim's label
// and the toilet. Inserting a row in the middle therefore changes those values for the rows after
// it.
CatalogueJson venueJson(const Place& p, int index) {
    CatalogueJson j = CatalogueJson::object();
    j["id"] = p.id;
    j["name"] = p.name;
    j["type"] = p.type;
    j["region"] = p.region;
    j["countryCode"] = p.country;
    j["latitude"] = p.lat;
    j["longitude"] = p.lng;
    j["description"] = p.description;
    CatalogueJson species = CatalogueJson::array();
    for (const QString& s : QString::fromUtf8(p.species).split(QLatin1Char(','))) species.push_back(utf8(s));
    j["fishSpecies"] = std::move(species);
    j["boundaryPoints"] = boundaryOf(p);
    j["publisherName"] = index % 3 == 0 ? "Tarnwick Catalogue" : (index % 3 == 1 ? "Local Angling Club" : "Water Bailiffs");
    // Months run from 1 to 12 and days stop at 28, so the date exists in any month. Index 4 gives
    // month 05 and day 01, since 4 × 7 % 28 is 0.
    j["publishedAt"] = QStringLiteral("2025-%1-%2T09:00:00Z")
                           .arg(1 + index % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + (index * 7) % 28, 2, 10, QLatin1Char('0'))
                           .toStdString();
    j["version"] = p.version;
    j["imageFilenames"] = CatalogueJson::array();
    j["ranking"] = p.ranking;
    CatalogueJson pois = CatalogueJson::array();
    // Distance scale for the points of interest, between 0.4 and 1.8 km. A water 19 km long is
    // capped at 3 and gives 1.8; one of 2 km gives 1.2. This keeps the points near the centre even
    // on a large lake.
    const double reach = std::max(0.4, std::min(p.alongKm, 3.0) * 0.6);
    pois.push_back(poi("parking", "Car park", {}, offset(p.lat, p.lng, reach + 0.2, p.bearing + 100.0)));
    // Rows with an odd index have no label here, so the data holds both named and unnamed swims.
    pois.push_back(poi("fishing_spot", index % 2 == 0 ? "Point swim" : nullptr, {"Pike", "Shore"},
                       offset(p.lat, p.lng, reach * 0.5, p.bearing + 30.0)));
    const QString type = QString::fromLatin1(p.type);
    // Rivers, canals and estuaries get no slipway, so a venue has between two and four points of
    // interest.
    if (type == QLatin1String("lake") || type == QLatin1String("reservoir")) {
        pois.push_back(poi("boat_ramp", "Slipway", {"Boats"}, offset(p.lat, p.lng, reach, p.bearing + 200.0)));
    }
    if (index % 4 == 0) pois.push_back(poi("toilet", nullptr, {}, offset(p.lat, p.lng, reach + 0.3, p.bearing + 110.0)));
    j["pois"] = std::move(pois);
    return j;
}

// Finds the trimmed text anywhere in the name or region; species and description are not searched.
// Blank text matches every venue.
bool matchesText(const CatalogueJson& v, const QString& q) {
    const QString needle = q.trimmed();
    if (needle.isEmpty()) return true;
    return text(v, "name").contains(needle, Qt::CaseInsensitive) ||
           text(v, "region").contains(needle, Qt::CaseInsensitive);
}

// Absent, empty, non-numeric and overflowing values all give the fallback, because ok is true only
// after a complete conversion. Range limits are left to the callers.
int intValue(const std::optional<QString>& value, int fallback) {
    bool ok = false;
    const int n = value ? value->toInt(&ok) : 0;
    return ok ? n : fallback;
}

StandInReply jsonReply(int status, const CatalogueJson& body) {
    return StandInReply::json(status, QByteArray::fromStdString(body.dump()));
}

} // namespace

// Great-circle distance by the haversine formula, with arguments in degrees. One degree of
// latitude along a meridian comes out at about 111.195 km.
double standInDistanceKm(double lat1, double lng1, double lat2, double lng2) {
    const double p1 = lat1 * M_PI / 180.0, p2 = lat2 * M_PI / 180.0;
    const double dp = p2 - p1, dl = (lng2 - lng1) * M_PI / 180.0;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the globe, where
    // asin would return NaN; the cap prevents that.
    return 2.0 * kEarthKm * std::asin(std::min(1.0, std::sqrt(a)));
}

// Builds the list afresh on each call, in table order, so a caller may change its copy freely.
QList<CatalogueJson> standInCatalogueVenues() {
    QList<CatalogueJson> venues;
    int index = 0;
    for (const Place& p : kPlaces) venues.append(venueJson(p, index++));
    return venues;
}

// Filters first, then sorts, then cuts out one page, so the totals count all matches and not just
// the page. Pages are numbered from 0.
CatalogueJson VenueCatalogue::searchPage(const StandInRequest& request) const {
    const QString q = request.queryValue(QStringLiteral("q")).value_or(QString());
    const auto type = request.queryValue(QStringLiteral("type"));
    const auto region = request.queryValue(QStringLiteral("region"));
    const auto country = request.queryValue(QStringLiteral("countryCode"));
    const int page = std::max(0, intValue(request.queryValue(QStringLiteral("page")), 0));
    // The size must be at least 1, because totalPages divides by it. There is no upper limit.
    const int size = std::max(1, intValue(request.queryValue(QStringLiteral("size")), 20));

    QList<CatalogueJson> found;
    for (const CatalogueJson& v : m_venues) {
        if (!matchesText(v, q)) continue;
        if (type && text(v, "type") != *type) continue;
        // An empty region counts as no filter, while type and countryCode are compared even when
        // empty. These comparisons are exact and case-sensitive, unlike the text search.
        if (region && !region->isEmpty() && text(v, "region") != *region) continue;
        if (country && text(v, "countryCode") != *country) continue;
        found.append(v);
    }
    // Highest ranking first, then by name. A venue without a ranking sorts as 0.
    std::stable_sort(found.begin(), found.end(), [](const CatalogueJson& a, const CatalogueJson& b) {
        const int ra = a.value("ranking", 0), rb = b.value("ranking", 0);
        if (ra != rb) return ra > rb;
        return text(a, "name") < text(b, "name");
    });
    CatalogueJson content = CatalogueJson::array();
    // With 39 matches and a size of 20, page 1 covers indices 20 to 38. A page past the end gives
    // empty content, not an error.
    for (qsizetype i = qsizetype(page) * size; i < found.size() && i < qsizetype(page + 1) * size; ++i) {
        CatalogueJson v = found.at(i);
        v.erase("ranking"); // the catalogue search sends no ranking
        content.push_back(std::move(v));
    }
    CatalogueJson body = CatalogueJson::object();
    body["content"] = std::move(content);
    // Rounds up: 39 matches at 20 a page give (39 + 19) / 20 = 2. A search without matches still
    // reports one page.
    body["totalPages"] = std::max<qsizetype>(1, (found.size() + size - 1) / size);
    body["totalElements"] = found.size();
    body["number"] = page;
    return body;
}

// The lambda shares ownership of the catalogue, which therefore lives as long as any copy of the
// handler. The pointer must not be null.
StandInHandler venueCatalogueRoutes(std::shared_ptr<VenueCatalogue> catalogue) {
    return [catalogue](const StandInRequest& request) -> std::optional<StandInReply> {
        static const QString kPrefix = QStringLiteral("/api/venues");
        // Only a text prefix is tested, so "/api/venuesfoo" gets past this line; it then fits no
        // branch and ends as none.
        if (!request.path.startsWith(kPrefix)) return std::nullopt;
        const QString rest = request.path.mid(kPrefix.size());

        if (request.method == "GET" && rest.isEmpty()) return jsonReply(200, catalogue->searchPage(request));

        if (request.method == "GET" && rest == QLatin1String("/nearby")) {
            bool latOk = false, lngOk = false;
            const double lat = request.queryValue(QStringLiteral("lat")).value_or(QString()).toDouble(&latOk);
            const double lng = request.queryValue(QStringLiteral("lng")).value_or(QString()).toDouble(&lngOk);
            // Converting empty text fails, so a missing coordinate and a malformed one are both
            // turned down here.
            if (!latOk || !lngOk) return StandInReply::json(400, R"({"error":"lat and lng are required"})");
            bool radiusOk = false;
            double radius = request.queryValue(QStringLiteral("radiusKm")).value_or(QString()).toDouble(&radiusOk);
            // The default of 1 km replaces only a missing or unreadable radius; a given 0 is kept.
            if (!radiusOk) radius = 1.0;
            const int size = std::max(1, intValue(request.queryValue(QStringLiteral("size")), 5));
            QList<QPair<double, CatalogueJson>> near;
            for (const CatalogueJson& v : catalogue->venues()) {
                const double d = standInDistanceKm(lat, lng, v.value("latitude", 0.0), v.value("longitude", 0.0));
                // The distance is measured to the venue's centre, not its outline, so a position
                // on a long lake can be outside the radius. A venue exactly at the radius is
                // included.
                if (d <= radius) near.append(qMakePair(d, v));
            }
            // Nearest first; venues at equal distance keep their catalogue order.
            std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            CatalogueJson array = CatalogueJson::array();
            for (qsizetype i = 0; i < near.size() && i < size; ++i) array.push_back(near.at(i).second);
            return jsonReply(200, array);
        }

        if (request.method == "GET" && rest == QLatin1String("/popular")) {
            // Without a countryCode the comparison is with empty text, which only a venue lacking
            // a code can match.
            const QString country = request.queryValue(QStringLiteral("countryCode")).value_or(QString());
            // Unlike the page size, a limit of 0 is allowed and gives an empty array; negative
            // values are raised to 0.
            const int limit = std::max(0, intValue(request.queryValue(QStringLiteral("limit")), 50));
            QList<CatalogueJson> found;
            for (const CatalogueJson& v : catalogue->venues()) {
                if (text(v, "countryCode") == country) found.append(v);
            }
            // Equal rankings keep their catalogue order here, whereas the search orders them by
            // name.
            std::stable_sort(found.begin(), found.end(), [](const CatalogueJson& a, const CatalogueJson& b) {
                return a.value("ranking", 0) > b.value("ranking", 0);
            });
            CatalogueJson array = CatalogueJson::array();
            for (qsizetype i = 0; i < found.size() && i < limit; ++i) array.push_back(found.at(i));
            return jsonReply(200, array);
        }

        if (request.method == "POST" && rest == QLatin1String("/check-updates")) {
            // With exceptions turned off, malformed text gives a discarded value that is not an
            // array, so it gets the same 400 as valid JSON of another kind.
            const CatalogueJson body = CatalogueJson::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_array()) return StandInReply::json(400, R"({"error":"a JSON array is required"})");
            CatalogueJson newer = CatalogueJson::array();
            for (const CatalogueJson& entry : body) {
                // Entries without a text id are skipped and do not fail the whole request.
                if (!entry.is_object() || !entry.contains("id") || !entry.at("id").is_string()) continue;
                const std::string id = entry.at("id").get<std::string>();
                // A missing or non-integer version counts as 0, so any venue with a positive
                // version is reported as newer.
                const qint64 held = entry.contains("version") && entry.at("version").is_number_integer()
                                        ? entry.at("version").get<qint64>()
                                        : 0;
                for (const CatalogueJson& v : catalogue->venues()) {
                    // Strictly greater: for a venue at version 3, a client holding 2 gets its id
                    // back and one holding 3 does not. Unknown ids add nothing, and the result
                    // follows the order of the request.
                    if (v.value("id", std::string()) == id && v.value("version", qint64(0)) > held) newer.push_back(id);
                }
            }
            return jsonReply(200, newer);
        }

        // Exactly one slash means a single segment after the prefix, so deeper paths fall through
        // to other handlers. The fixed names must be tested above, or they would be looked up here
        // as ids.
        if (request.method == "GET" && rest.startsWith(QLatin1Char('/')) && rest.count(QLatin1Char('/')) == 1) {
            const QString id = QUrl::fromPercentEncoding(rest.mid(1).toUtf8());
            for (const CatalogueJson& v : catalogue->venues()) {
                if (text(v, "id") == id) {
                    // The ranking is removed from a copy; the catalogue's own venue must keep it
                    // for sorting.
                    CatalogueJson copy = v;
                    copy.erase("ranking");
                    return jsonReply(200, copy);
                }
            }
            // An unknown id is answered here, so later handlers and the server's fallback do not
            // see the request.
            return StandInReply::json(404, R"({"error":"Venue not found"})");
        }
        return std::nullopt;
    };
}

} // namespace tarnwick::testing
