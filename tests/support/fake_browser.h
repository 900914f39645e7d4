#pragma once
// A URL launcher that plays the system browser for the browser sign-in: it opens the start
// address, follows the service's redirect to the loopback callback and keeps the page it was
// shown. It reports success at once, as a real launcher does, and browses on the event loop.

#include "platform/platform_services.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>

namespace tarnwick {

struct BrowserPage {
    QUrl url;
    int status = 0; // 0: no answer (connection refused or dropped)
    QByteArray body;
};

class FakeBrowser : public QObject, public platform::UrlLauncher {
    Q_OBJECT
public:
    QCoro::Task<bool> launch(const QUrl& url) override;

    // What launch() reports; false: no browser opens and nothing is requested.
    bool answer = true;
    // False: the browser opens but never follows the redirect (the angler closed the tab).
    bool followRedirect = true;
    // Runs after the start address answered and before the redirect is followed, with the
    // address the browser is about to call back.
    std::function<QCoro::Task<void>(const QUrl& callback)> beforeCallback;

    QList<QUrl> launched;
    // Every page shown, in order: the start address's answer when it is no redirect, the callback's.
    QList<BrowserPage> pages;
    bool finished() const { return m_finished; }

    // One request written by hand, so tests can send what no browser would (another Host header).
    static QCoro::Task<BrowserPage> rawRequest(QByteArray method, QUrl url, QByteArray host);

Q_SIGNALS:
    void done();

private:
    QCoro::Task<void> browse(QUrl url);
    QCoro::Task<BrowserPage> get(QUrl url);

    QNetworkAccessManager m_nam;
    bool m_finished = false;
};

} // namespace tarnwick
