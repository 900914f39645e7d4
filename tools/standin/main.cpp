// Serves the stand-in of the web service on 127.0.0.1 for a developer's Tarnwick.
// Usage: tarnwick_standin_server [port]   (0 or none: a free port). Prints the origin on stdout.

#include "support/standin/account_routes.h"
#include "support/standin/portal_routes.h"
#include "support/standin/stand_in_server.h"
#include "support/standin/tile_routes.h"
#include "support/standin/venue_catalogue_routes.h"
#include "support/standin/weather_routes.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = true;
    const quint16 port = args.size() > 1 ? args.at(1).toUShort(&ok) : 0;
    if (!ok) {
        QTextStream(stderr) << "usage: tarnwick_standin_server [port]\n";
        return 2;
    }

    tarnwick::StandInServer server;
    server.addRouteHandler([](const tarnwick::StandInRequest& request) -> std::optional<tarnwick::StandInReply> {
        if (request.method == "GET" && request.path == QLatin1String("/health"))
            return tarnwick::StandInReply::json(200, R"({"status":"ok"})");
        return std::nullopt;
    });
    // Any e-mail and password signs in; the browser sign-in redirects to the app's callback.
    tarnwick::AccountRoutes::install(server);
    // The same weather for a given day on every run.
    server.addRouteHandler(tarnwick::testing::weatherRoute());
    // A small catalogue of Irish and British waters: search, nearby, updates, popular download.
    server.addRouteHandler(tarnwick::testing::venueCatalogueRoutes(
        std::make_shared<tarnwick::testing::VenueCatalogue>(tarnwick::testing::standInCatalogueVenues())));
    // Map tiles drawn locally, so the map works without any network.
    server.addRouteHandler(tarnwick::testing::tileRoute());
    // The portal's pages the app opens in the browser (scripts/run points the portal here too).
    server.addRouteHandler(tarnwick::testing::portalRoutes());
    if (!server.listen(port)) {
        QTextStream(stderr) << "tarnwick_standin_server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QTextStream(stdout) << server.origin().toString() << Qt::endl;
    return app.exec();
}
