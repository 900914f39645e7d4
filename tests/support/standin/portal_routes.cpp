/*
 * Answers browser page requests with HTML built on the spot from the path and query. The handler
 * picks a heading and a detail line, and page wraps both in the same markup. No state is kept
 * between requests, and anything unmatched is returned as none so that the server can try its next
 * handler.
 */
#include "support/standin/portal_routes.h"

#include <QRegularExpression>

namespace tarnwick::testing {

namespace {

// Both texts are escaped here, so callers pass raw query and path text; escaping it beforehand
// would show the entities on the page.
QByteArray page(const QString& heading, const QString& detail) {
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                         heading.toHtmlEscaped() + QStringLiteral(" \u2014 Tarnwick portal (local stand-in)</title></head>\n<body><h1>") +
                         heading.toHtmlEscaped() + QStringLiteral("</h1>\n<p>") + detail.toHtmlEscaped() +
                         QStringLiteral("</p>\n<p>This is the local stand-in of the Tarnwick web portal; nothing is "
                                        "saved here.</p></body></html>\n");
    return html.toUtf8();
}

} // namespace

StandInHandler portalRoutes() {
    return [](const StandInRequest& request) -> std::optional<StandInReply> {
        if (request.method != "GET") return std::nullopt;
        if (request.path == QLatin1String("/venues/new")) {
            const std::optional<QString> lat = request.queryValue(QStringLiteral("lat"));
            const std::optional<QString> lng = request.queryValue(QStringLiteral("lng"));
            QString where = QStringLiteral("No position was given.");
            // One coordinate is enough to show a position: "lat=53" alone gives "Position: 53, ?".
            if (lat || lng)
                where = QStringLiteral("Position: ") + lat.value_or(QStringLiteral("?")) + QStringLiteral(", ") +
                        lng.value_or(QStringLiteral("?"));
            return StandInReply::text(200, page(QStringLiteral("Add a venue"), where), "text/html; charset=utf-8");
        }
        // The id is exactly one non-empty path segment, so "/venues/a/b/edit" does not match.
        static const QRegularExpression edit(QStringLiteral("^/venues/([^/]+)/edit$"));
        const QRegularExpressionMatch match = edit.match(request.path);
        if (match.hasMatch())
            return StandInReply::text(200, page(QStringLiteral("Suggest an edit"), QStringLiteral("Venue ") + match.captured(1)),
                                      "text/html; charset=utf-8");
        return std::nullopt;
    };
}

} // namespace tarnwick::testing
