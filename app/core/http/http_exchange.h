#pragma once
// One HTTP/1.1 request and its reply on a connection of its own, read through a socket whose read
// buffer is bounded: while the reply is not read on, the socket takes nothing more from the system
// and TCP holds the sender back, so a cap on the body holds however fast the sender is. (Qt's
// network access thread reads ahead of its reply's read buffer when the sender is fast enough.)
// The connection closes with the reply; no compressed reply is asked for, and one sent anyway is
// refused, as its decoded size could not be held to the cap here.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpSocket;

namespace tarnwick {

class HttpExchange : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Result {
        int status = 0; // 0: no reply (see error)
        Headers headers;
        QByteArray body;
        bool tooLarge = false; // the body passed the cap; the connection was dropped
        QString error;         // empty on success
    };

    explicit HttpExchange(QObject* parent = nullptr);
    ~HttpExchange() override;

    // Sends at once; `finished` follows, never from within this call.
    void start(const QByteArray& method, const QUrl& url, const Headers& headers, const QByteArray& body,
               qint64 maxBodyBytes);
    // Drops the connection; `finished` is emitted with this error unless the exchange had ended.
    void abort(const QString& error);

    bool isFinished() const { return m_finished; }
    const Result& result() const { return m_result; }

signals:
    void finished();

private:
    enum class Stage { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };

    void readSome();
    void parse();
    bool parseHead();
    bool takeLine(QByteArray& line);
    void appendBody(const QByteArray& bytes);
    void connectionClosed();
    void finish(const QString& error = {});

    QTcpSocket* m_socket = nullptr;
    QByteArray m_method;
    qint64 m_max = 0;
    QByteArray m_pending; // received, not yet parsed
    Stage m_stage = Stage::Head;
    qint64 m_left = 0; // of the body (Length) or of the chunk (ChunkData)
    Result m_result;
    bool m_finished = false;
};

// Which redirects a client follows.
enum class RedirectRule {
    SameOrigin, // scheme, host and port unchanged: credentials never reach another host
    NoLessSafe, // anywhere but from https to http
};

// Where a redirect reply to a request for `from` sends it on, when the rule allows it; empty when
// the reply is no redirect or the rule refuses it.
QUrl redirectTarget(const QUrl& from, const HttpExchange::Result& result, RedirectRule rule);

} // namespace tarnwick
