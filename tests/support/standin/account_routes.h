#pragma once
// The account endpoints of the stand-in web service: log-in and registration accept any e-mail
// and password, the password-reset request always succeeds, the account can be deleted with a
// token the stand-in issued, and the browser sign-in's start address redirects to the callback it
// was given with a one-time exchange code that the exchange endpoint trades for a session.

#include "support/standin/stand_in_server.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace tarnwick {

class AccountRoutes {
public:
    struct Session {
        QString token;
        QString refreshToken;
        QString displayName;
    };

    // Adds the routes to the server; they live as long as the server keeps its handlers.
    static std::shared_ptr<AccountRoutes> install(StandInServer& server);

    // What the start address appends to the callback. None (the default): a fresh exchange code
    // ("exchange=<code>"); otherwise this query text as it stands ("error=access_denied", "",
    // "error=x&exchange=y").
    void setStartRedirectQuery(std::optional<QString> query) { m_startQuery = std::move(query); }
    // The display name the browser sign-in's account carries (none: the reply has no displayName).
    void setBrowserDisplayName(std::optional<QString> name) { m_browserDisplayName = std::move(name); }

    // Exchange codes issued by the start address and not yet redeemed.
    QStringList pendingExchangeCodes() const { return m_codes.keys(); }
    // The sessions issued, by token.
    const QHash<QString, Session>& sessions() const { return m_sessions; }

    // A JWT-shaped token (header.payload.signature, base64url) whose "sub" is the subject.
    static QString makeToken(const QString& subject);

    std::optional<StandInReply> handle(const StandInRequest& request);

private:
    std::optional<StandInReply> login(const StandInRequest& request);
    std::optional<StandInReply> registerAccount(const StandInRequest& request);
    std::optional<StandInReply> deleteMe(const StandInRequest& request);
    std::optional<StandInReply> desktopStart(const StandInRequest& request);
    std::optional<StandInReply> desktopExchange(const StandInRequest& request);
    Session issue(const QString& subject, const QString& displayName);

    QHash<QString, QString> m_displayNames; // e-mail -> display name given at registration
    QHash<QString, Session> m_sessions;
    QHash<QString, bool> m_codes;
    std::optional<QString> m_startQuery;
    std::optional<QString> m_browserDisplayName = QStringLiteral("Browser Angler");
};

} // namespace tarnwick
