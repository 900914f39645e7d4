#include "core/http/http_client.h"

#include "core/async/async.h"
#include "exceptions/exceptions.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace tarnwick {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QNetworkAccessManager& HttpClient::manager() {
    // Made on first use on the GUI thread and owned by the application object.
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) instance = new QNetworkAccessManager(QCoreApplication::instance());
    return *instance;
}

namespace {

QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    if (bytes >= 1024 && bytes % 1024 == 0) return QString::number(bytes / 1024) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                                           const QByteArray& body, std::optional<std::chrono::milliseconds> timeout,
                                           qint64 maxBodyBytes) {
    QNetworkRequest request(url);
    // Redirects stay on the same origin, so a bearer token is never handed to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        manager().sendCustomRequest(request, method, body), [](QNetworkReply* r) { r->deleteLater(); });

    // Checked as the headers and each piece of the body arrive, so an oversized reply is dropped
    // before it is held in memory (the decoded size counts: a compressed reply can expand).
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply* raw = reply.get();
    const auto checkSize = [raw, maxBodyBytes, tooLarge] {
        if (*tooLarge) return;
        bool known = false;
        const qint64 declared = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if ((known && declared > maxBodyBytes) || raw->bytesAvailable() > maxBodyBytes) {
            *tooLarge = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, checkSize);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, checkSize);

    if (timeout) {
        co_await awaitWithDeadline(reply.get(), *timeout);
    } else if (!reply->isFinished()) {
        co_await qCoro(reply.get()).waitForFinished();
    }

    if (*tooLarge || reply->bytesAvailable() > maxBodyBytes) {
        throw NetworkError(QStringLiteral("The reply is larger than ") + sizeText(maxBodyBytes));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw NetworkError(reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

} // namespace tarnwick
