/*
 * Builds the portal's addresses for a new and an existing venue and hands them to the system's
 * launcher. The static functions do the work; the bridge gives QML the same calls, turning NaN
 * into a missing number and starting the coroutine without waiting for it.
 */
#include "venues/portal_links.h"

#include "core/async/async.h"
#include "core/http/service_config.h"
#include "core/number_text.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"

#include <cmath>

namespace tarnwick {

namespace {
// Letters, digits and "-._~" stay; everything else (a "+" of an exponent too) is %XX.
QString queryNumber(double value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(shortestNumberText(value)));
}
} // namespace

QUrl PortalLinks::addVenue(std::optional<double> latitude, std::optional<double> longitude) {
    QStringList query;
    // Each coordinate is added on its own, so one may be given without the other.
    if (latitude) query << QStringLiteral("lat=") + queryNumber(*latitude);
    if (longitude) query << QStringLiteral("lng=") + queryNumber(*longitude);
    QUrl url = ServiceConfig::portalUrl(QStringLiteral("/venues/new"));
    // The numbers are already encoded, and StrictMode takes the text as it stands.
    if (!query.isEmpty()) url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QUrl PortalLinks::editVenue(const QString& id) {
    // One segment whatever the identifier holds. "." and ".." would be read as this folder or
    // the one above (encoded or not), so no address is made for them.
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        throw StateError(QStringLiteral("Not a venue identifier: ") + id);
    const QByteArray segment = QUrl::toPercentEncoding(id);
    QString origin = ServiceConfig::portalOrigin().toString(QUrl::FullyEncoded);
    while (origin.endsWith(QLatin1Char('/'))) origin.chop(1);
    // Joined as encoded bytes so that the escapes survive: "a/b" gives /venues/a%2Fb/edit, still
    // one segment.
    return QUrl::fromEncoded(origin.toUtf8() + "/venues/" + segment + "/edit", QUrl::StrictMode);
}

QCoro::Task<void> PortalLinks::open(const QObject* context, QUrl address) {
    // Made before the wait, because the context may be destroyed while the launcher runs and its
    // plain pointer could not tell.
    const StillShown shown(context);
    const auto launcher = platform::services().urlLauncher;
    const bool opened = co_await launcher->launch(address);
    if (opened || !shown) co_return;
    windowServices().showSnackBar(QStringLiteral("Could not open ") + address.toString());
}

QUrl PortalLinksBridge::addVenue(double latitude, double longitude) const {
    return PortalLinks::addVenue(std::isnan(latitude) ? std::nullopt : std::optional<double>(latitude),
                                 std::isnan(longitude) ? std::nullopt : std::optional<double>(longitude));
}

QUrl PortalLinksBridge::editVenue(const QString& id) const { return PortalLinks::editVenue(id); }

void PortalLinksBridge::open(QObject* context, const QUrl& address) const {
    // The coroutine takes the address by value, so it keeps its own copy after this call returns.
    spawn(PortalLinks::open(context, address), QStringLiteral("PortalLinks"));
}

} // namespace tarnwick
