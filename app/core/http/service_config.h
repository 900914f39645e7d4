#pragma once
// Origins of the web service and the web portal: build settings, overridable at run time (tests,
// the local stand-in under scripts/run via TARNWICK_SERVICE_ORIGIN / TARNWICK_PORTAL_ORIGIN).
// A non-loopback origin must be https.

#include <QUrl>

namespace tarnwick {

class ServiceConfig {
public:
    static QUrl serviceOrigin();
    static QUrl portalOrigin();
    // Throws StateError for a non-loopback origin that is not https.
    static void setServiceOrigin(const QUrl& origin);
    static void setPortalOrigin(const QUrl& origin);
    // The origin followed by the path (which begins with "/").
    static QUrl serviceUrl(const QString& path);
    static QUrl portalUrl(const QString& path);
    static bool isAllowedOrigin(const QUrl& origin);
};

} // namespace tarnwick
