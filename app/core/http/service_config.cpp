/*
 * Each lookup resolves one of two origins anew, from the first source that has a value: the one
 * set at run time, the environment, then the build setting. Values from all three pass the same
 * check, either when they are set or when they are read, so an unacceptable one ends in a
 * StateError. Full URLs are made by appending a path to the origin found.
 */
#include "core/http/service_config.h"

#include "exceptions/exceptions.h"

#include <QHostAddress>

#include <optional>

namespace tarnwick {

namespace {

struct Origins {
    std::optional<QUrl> service;
    std::optional<QUrl> portal;
};

Origins& overrides() {
    static Origins o;
    return o;
}

QUrl checked(const QUrl& origin, const char* what) {
    if (!ServiceConfig::isAllowedOrigin(origin)) {
        throw StateError(QStringLiteral("The %1 origin must be https unless it is on this machine: %2")
                             .arg(QLatin1String(what), origin.toString()));
    }
    return origin;
}

// Set setter, then the environment (tests, the local stand-in), then the build setting.
QUrl resolve(const std::optional<QUrl>& set, const char* envName, const char* buildDefault, const char* what) {
    // Already checked by its setter. The sources below are checked at each lookup, and an empty
    // environment variable counts as not set.
    if (set) return *set;
    const QByteArray env = qgetenv(envName);
    if (!env.isEmpty()) return checked(QUrl(QString::fromUtf8(env), QUrl::StrictMode), what);
    return checked(QUrl(QString::fromUtf8(buildDefault), QUrl::StrictMode), what);
}

QUrl joined(const QUrl& origin, const QString& path) {
    // The path brings its own slash: an origin ending in "/" and the path "/a" would otherwise
    // give "//a".
    QString base = origin.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + path);
}

} // namespace

QUrl ServiceConfig::serviceOrigin() {
    return resolve(overrides().service, "TARNWICK_SERVICE_ORIGIN", TARNWICK_DEFAULT_SERVICE_ORIGIN, "service");
}

QUrl ServiceConfig::portalOrigin() {
    return resolve(overrides().portal, "TARNWICK_PORTAL_ORIGIN", TARNWICK_DEFAULT_PORTAL_ORIGIN, "portal");
}

// The check runs before the assignment, so a refused origin leaves the earlier one in force.
void ServiceConfig::setServiceOrigin(const QUrl& origin) { overrides().service = checked(origin, "service"); }

void ServiceConfig::setPortalOrigin(const QUrl& origin) { overrides().portal = checked(origin, "portal"); }

QUrl ServiceConfig::serviceUrl(const QString& path) { return joined(serviceOrigin(), path); }

QUrl ServiceConfig::portalUrl(const QString& path) { return joined(portalOrigin(), path); }

bool ServiceConfig::isAllowedOrigin(const QUrl& origin) {
    if (!origin.isValid() || origin.host().isEmpty()) return false;
    const QString scheme = origin.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = origin.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    // Only address literals parse here and no name is looked up: ::1 passes, while another host
    // name gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace tarnwick
