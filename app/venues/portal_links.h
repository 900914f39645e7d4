#pragma once
// Addresses of the web portal's venue pages (a new venue at an optional position, a venue's edit
// page) and their opening in the system browser: the application adds and corrects catalogue
// venues only there.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

class PortalLinks {
public:
    PortalLinks() = delete;

    // origin/venues/new, with "lat" and then "lng" when given (shortest round-trip numbers).
    static QUrl addVenue(std::optional<double> latitude = std::nullopt, std::optional<double> longitude = std::nullopt);
    // origin/venues/<id>/edit; the identifier is one percent-encoded path segment, so "/", "?",
    // "#" or dots in it never lead to another page. UUIDs come out unchanged. An identifier that
    // is "." or ".." throws StateError (it could only name another page).
    static QUrl editVenue(const QString& id);
    // Opens the address; when the launcher says no and `context` still lives, a snack bar says
    // "Could not open " and the address. A failure of the launcher itself reaches the caller.
    static QCoro::Task<void> open(const QObject* context, QUrl address);
};

// The same for QML: `PortalLinks.open(page, PortalLinks.addVenue(lat, lng))`; a NaN number is
// "not given".
class PortalLinksBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PortalLinks)
    QML_SINGLETON
public:
    explicit PortalLinksBridge(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QUrl addVenue(double latitude = qQNaN(), double longitude = qQNaN()) const;
    Q_INVOKABLE QUrl editVenue(const QString& id) const;
    // Fire and forget: a launcher failure is logged.
    Q_INVOKABLE void open(QObject* context, const QUrl& address) const;
};

} // namespace tarnwick
