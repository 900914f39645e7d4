/*
 * Receives HTTP requests on the loopback address and answers them from queued, scripted or
 * computed replies. Http turns a Qt request into a StandInRequest, has the server log and count it
 * in received, asks replyFor for the answer, and then writes it at once, writes it from a timer or
 * parks it. A written or timed reply ends in answered, which takes the request out of the
 * in-flight count. Replies are looked up per request, so they can be changed while the server is
 * listening.
 */
#include "support/standin/stand_in_server.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace tarnwick {

QByteArray StandInRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool StandInRequest::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The text is split at "&" and "=" before anything is decoded, so an encoded separator stays part
// of its value: "q=a%26b" gives "a&b". The first match wins when a key is repeated, and a key
// without "=" yields an empty value, not none.
std::optional<QString> StandInRequest::queryValue(const QString& key) const {
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        if (QUrl::fromPercentEncoding(name.toUtf8()) != key) continue;
        QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        // Blanks must be put in before percent-decoding, or an encoded plus would be lost as well:
        // "a+b%2Bc" becomes "a b+c".
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toUtf8());
    }
    return std::nullopt;
}

StandInReply StandInReply::json(int status, const QByteArray& body) {
    return StandInReply{status, {{"Content-Type", "application/json"}}, body};
}

StandInReply StandInReply::text(int status, const QByteArray& body, const QByteArray& contentType) {
    return StandInReply{status, {{"Content-Type", contentType}}, body};
}

StandInReply StandInReply::never() {
    StandInReply reply;
    reply.neverAnswer = true;
    return reply;
}

StandInReply StandInReply::withDelay(std::chrono::milliseconds d) const {
    StandInReply copy = *this;
    copy.delay = d;
    return copy;
}

// The header is appended, not replaced: adding a Content-Type to a json reply sends two of them.
StandInReply StandInReply::withHeader(const QByteArray& name, const QByteArray& value) const {
    StandInReply copy = *this;
    copy.headers.append({name, value});
    return copy;
}

namespace {
// Writes in wire order: status line, headers, body. A Content-Length set on the reply is sent as
// it stands; otherwise the body's size is used, which tells a client on a kept-open connection
// where the body ends.
void writeReply(QHttpServerResponder& responder, const StandInReply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    bool hasLength = false;
    for (const auto& [name, value] : reply.headers) {
        responder.writeHeader(name, value);
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) hasLength = true;
    }
    if (!hasLength) responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}
} // namespace

// The HTTP side: every request reaches the owner; nothing is routed by Qt's router.
class StandInServer::Http : public QAbstractHttpServer {
public:
    explicit Http(StandInServer& owner) : m_owner(owner) {}

    // Replies that are never sent: kept until the server goes, so the connection stays open.
    std::vector<std::shared_ptr<QHttpServerResponder>> parked;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        StandInRequest logged;
        logged.method = methodName(request.method());
        logged.path = request.url().path();
        logged.query = request.url().query(QUrl::FullyEncoded);
        logged.headers = request.headers();
        logged.body = request.body();
        // This runs before the reply is chosen, so a slot connected directly to requestReceived
        // can still script the answer to this very request.
        m_owner.received(logged);

        const StandInReply reply = m_owner.replyFor(logged);
        // The responder can be moved but not copied; shared ownership lets the timer's lambda keep
        // it after this call returns.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        // A parked request does not reach answered, so it stays in the in-flight count.
        if (reply.neverAnswer) {
            parked.push_back(std::move(responder));
            return true;
        }
        if (reply.delay.count() <= 0) {
            writeReply(*responder, reply);
            m_owner.answered(logged.path);
            return true;
        }
        // The client may hang up during the delay. Then nothing is written, but the request still
        // leaves the in-flight count. Giving the server as the timer's context drops the callback
        // if the server goes first.
        QPointer<QTcpSocket> alive(socket);
        QPointer<StandInServer> owner(&m_owner);
        QTimer::singleShot(reply.delay, &m_owner, [responder, alive, owner, reply, path = logged.path] {
            if (alive) writeReply(*responder, reply);
            if (owner) owner->answered(path);
        });
        return true;
    }

    // handleRequest returns true on each of its paths, so there is nothing left to do here.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    static QByteArray methodName(QHttpServerRequest::Method method) {
        switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Put: return "PUT";
        case QHttpServerRequest::Method::Delete: return "DELETE";
        case QHttpServerRequest::Method::Post: return "POST";
        case QHttpServerRequest::Method::Head: return "HEAD";
        case QHttpServerRequest::Method::Options: return "OPTIONS";
        case QHttpServerRequest::Method::Patch: return "PATCH";
        case QHttpServerRequest::Method::Connect: return "CONNECT";
        case QHttpServerRequest::Method::Trace: return "TRACE";
        default: return "UNKNOWN";
        }
    }

    StandInServer& m_owner;
};

StandInServer::StandInServer(QObject* parent) : QObject(parent), m_http(std::make_unique<Http>(*this)) {
    m_fallback = [](const StandInRequest&) -> std::optional<StandInReply> {
        return StandInReply::json(404, R"({"error":"Not found"})");
    };
}

// Defined here because the unique_ptr needs the complete Http type to destroy it, and the header
// only declares that class.
StandInServer::~StandInServer() = default;

bool StandInServer::listen(quint16 port) {
    // The call returns the port really bound, which matters when 0 was asked for, and 0 on
    // failure.
    m_port = m_http->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl StandInServer::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl StandInServer::url(const QString& pathAndQuery) const {
    // Plain concatenation, so the argument must begin with "/"; the port is right only after a
    // successful listen.
    return QUrl(origin().toString() + pathAndQuery);
}

void StandInServer::script(const QByteArray& method, const QString& path, const StandInReply& reply) {
    m_scripted.insert({method, path}, reply);
}

void StandInServer::enqueue(const QByteArray& method, const QString& path, const StandInReply& reply) {
    m_queued[{method, path}].push_back(reply);
}

// Route handlers, the fallback and the request log are left as they are.
void StandInServer::clearScripts() {
    m_queued.clear();
    m_scripted.clear();
}

void StandInServer::addRouteHandler(StandInHandler handler) { m_handlers.append(std::move(handler)); }

void StandInServer::setFallback(StandInHandler handler) { m_fallback = std::move(handler); }

QList<StandInRequest> StandInServer::requests(const QByteArray& method, const QString& path) const {
    QList<StandInRequest> result;
    for (const auto& request : m_log)
        if (request.method == method && request.path == path) result.append(request);
    return result;
}

int StandInServer::requestCount(const QString& path) const {
    int n = 0;
    for (const auto& request : m_log)
        if (request.path == path) ++n;
    return n;
}

// The key is the exact method and path, without the query, so requests that differ only in their
// query share one queue. A drained queue stays in the map, hence the check for empty.
StandInReply StandInServer::replyFor(const StandInRequest& request) {
    const QPair<QByteArray, QString> key{request.method, request.path};
    if (auto queued = m_queued.find(key); queued != m_queued.end() && !queued->empty()) {
        StandInReply reply = queued->front();
        queued->pop_front();
        return reply;
    }
    if (auto scripted = m_scripted.constFind(key); scripted != m_scripted.constEnd()) return *scripted;
    for (const auto& handler : m_handlers)
        if (auto reply = handler(request)) return *reply;
    if (m_fallback)
        if (auto reply = m_fallback(request)) return *reply;
    // Reached when the fallback is unset or itself returns none.
    return StandInReply::json(404, R"({"error":"Not found"})");
}

// Two overlapping requests for one path raise the count to 1 and then 2, and the peak stays 2
// after both are answered. The log is filled before the signal, so a slot already finds the
// request in it.
void StandInServer::received(const StandInRequest& request) {
    m_log.append(request);
    const int now = ++m_inFlight[request.path];
    if (now > m_maxInFlight.value(request.path)) m_maxInFlight[request.path] = now;
    Q_EMIT requestReceived(request);
}

void StandInServer::answered(const QString& path) {
    if (m_inFlight.value(path) > 0) --m_inFlight[path];
}

} // namespace tarnwick
