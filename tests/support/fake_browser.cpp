/*
 * Acts out a browser visit over real HTTP requests. launch() records the address, starts browse()
 * as a separate task and returns; browse() fetches the start address, runs the test's hook,
 * fetches the callback and then signals done(). Results gather in the public lists, so a test
 * waits for done() or finished() before it reads pages. rawRequest() stands apart from this and
 * speaks HTTP over a bare socket.
 */
#include "support/fake_browser.h"

#include "core/async/async.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace tarnwick {

namespace {
constexpr std::chrono::milliseconds kPageLimit{10000};
}

QCoro::Task<bool> FakeBrowser::launch(const QUrl& url) {
    launched.append(url);
    // The address is already recorded, but no task starts, so done() is not emitted for this
    // launch.
    if (!answer) co_return false;
    spawn(browse(url), QStringLiteral("FakeBrowser"));
    co_return true;
}

QCoro::Task<void> FakeBrowser::browse(QUrl url) {
    const BrowserPage start = co_await get(url);
    const QByteArray location = start.status / 100 == 3 ? start.body : QByteArray();
    // Also true for a 3xx reply without a Location: there is nowhere to go, so it is kept as a
    // shown page.
    if (location.isEmpty()) {
        pages.append(start);
    } else if (followRedirect) {
        // A relative Location is resolved against the start address; an absolute one stands as it
        // is.
        const QUrl callback = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
        // Awaited to its end, so whatever the hook changes is in place before the callback is
        // requested.
        if (beforeCallback) co_await beforeCallback(callback);
        pages.append(co_await get(callback));
    }
    // Set before the signal, so that a slot of done() already sees finished() as true. Nothing
    // sets it back: after a second launch it still tells of the first.
    m_finished = true;
    Q_EMIT done();
}

// A GET without following redirects; for a redirect the page body is its Location.
QCoro::Task<BrowserPage> FakeBrowser::get(QUrl url) {
    QNetworkRequest request(url);
    // Qt would otherwise follow the redirect itself, and browse() could neither stop there nor run
    // its hook.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(kPageLimit.count()));
    std::unique_ptr<QNetworkReply> reply(m_nam.get(request));
    co_await qCoro(reply.get()).waitForFinished();
    // Without an HTTP answer the status attribute is missing and toInt() gives 0, the "no answer"
    // value of BrowserPage.
    BrowserPage page{url, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    if (page.status / 100 == 3) page.body = reply->rawHeader("Location");
    co_return page;
}

// The connection goes to the url's host while the header carries `host`, so the two can differ.
// The url must name its port, as port() gives -1 without one.
QCoro::Task<BrowserPage> FakeBrowser::rawRequest(QByteArray method, QUrl url, QByteArray host) {
    BrowserPage page{url, 0, {}};
    QTcpSocket socket;
    if (!co_await qCoro(socket).connectToHost(url.host(), static_cast<quint16>(url.port()), QIODevice::ReadWrite,
                                                QAbstractSocket::AnyIPProtocol, kPageLimit)) co_return page;
    const QByteArray target = url.path(QUrl::FullyEncoded).toUtf8() +
                              (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toUtf8() : QByteArray());
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: " + host +
                 "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");

    QByteArray data;
    // True once the status line, the headers and Content-Length bytes of body are in.
    const auto complete = [&] {
        // Parses from the start on each call and fills `page` as it goes. "HTTP/1.1 200 OK" split
        // at spaces has 200 as its second part.
        const qsizetype headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0) return false;
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        page.status = lines.value(0).split(' ').value(1).toInt();
        qsizetype length = 0;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": with headerEnd at 40 and a length of 5, at least
        // 49 bytes are needed.
        if (data.size() < headerEnd + 4 + length) return false;
        page.body = data.mid(headerEnd + 4, length);
        return true;
    };
    // complete() is tested before the state, so bytes that arrived together with the server's
    // close are still parsed.
    while (!complete() && socket.state() == QAbstractSocket::ConnectedState) {
        const bool ready = co_await qCoro(socket).waitForReadyRead(kPageLimit);
        data += socket.readAll();
        if (!ready) {
            // After the wait fails, the last bytes are parsed once more; a reply with full headers
            // but a short body still gives its status, with an empty body.
            complete();
            break;
        }
    }
    socket.abort();
    co_return page;
}

} // namespace tarnwick
