#pragma once
// The local stand-in of the web service: an HTTP server on 127.0.0.1 with replies scripted per
// method and path, route handlers that later add whole endpoints (accounts, weather, venues), and
// a log of every request. Tests run one per case; tools/standin serves it for scripts/run.
// Never part of App.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace tarnwick {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct StandInRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // without the query
    QString query;     // the query text as sent (still percent-encoded), without "?"
    HeaderList headers;
    QByteArray body;

    // The first header of that name (names compare without regard to case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // A query value decoded as a form decodes it ("+" is a blank); none when the key is absent.
    std::optional<QString> queryValue(const QString& key) const;
};

struct StandInReply {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    bool neverAnswer = false;

    static StandInReply json(int status, const QByteArray& body);
    static StandInReply text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8");
    // Accepts the request and never answers (the connection stays open until the server goes).
    static StandInReply never();

    StandInReply withDelay(std::chrono::milliseconds d) const;
    StandInReply withHeader(const QByteArray& name, const QByteArray& value) const;
};

// A route handler answers the requests it knows and returns none for the others.
using StandInHandler = std::function<std::optional<StandInReply>(const StandInRequest&)>;

class StandInServer : public QObject {
    Q_OBJECT
public:
    explicit StandInServer(QObject* parent = nullptr);
    ~StandInServer() override;

    // Listens on 127.0.0.1 only; port 0 takes a free one. False when the port cannot be had.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QUrl origin() const;
    QUrl url(const QString& pathAndQuery) const;

    // The reply to every request of this method and path until replaced.
    void script(const QByteArray& method, const QString& path, const StandInReply& reply);
    // A reply used once, before any standing one; several are used in the order given.
    void enqueue(const QByteArray& method, const QString& path, const StandInReply& reply);
    void clearScripts();
    // Tried in the order added, after the scripted replies; the first answer is taken.
    void addRouteHandler(StandInHandler handler);
    // Replaces the reply given when nothing answers (by default 404 with a JSON error body).
    void setFallback(StandInHandler handler);

    // Every request received, in order of arrival.
    QList<StandInRequest> requests() const { return m_log; }
    QList<StandInRequest> requests(const QByteArray& method, const QString& path) const;
    int requestCount(const QString& path) const;
    void clearRequests() { m_log.clear(); }

    // Requests of the path received and not yet answered, and the largest such number seen.
    int inFlight(const QString& path) const { return m_inFlight.value(path); }
    int maxInFlight(const QString& path) const { return m_maxInFlight.value(path); }

Q_SIGNALS:
    void requestReceived(const tarnwick::StandInRequest& request);

private:
    class Http;
    friend class Http;
    StandInReply replyFor(const StandInRequest& request);
    void received(const StandInRequest& request);
    void answered(const QString& path);

    std::unique_ptr<Http> m_http;
    quint16 m_port = 0;
    QMap<QPair<QByteArray, QString>, std::deque<StandInReply>> m_queued;
    QMap<QPair<QByteArray, QString>, StandInReply> m_scripted;
    QList<StandInHandler> m_handlers;
    StandInHandler m_fallback;
    QList<StandInRequest> m_log;
    QHash<QString, int> m_inFlight;
    QHash<QString, int> m_maxInFlight;
};

} // namespace tarnwick
