#pragma once
// A small proxy on 127.0.0.1, run on the test's own event loop:
// - Relay: every connection is passed through to 127.0.0.1:<target> byte for byte, so a test can
//   count the connections a client opens (TLS and HTTP/2 pass through untouched);
// - Forward: an HTTP proxy as http_proxy / https_proxy name one: a request in absolute form is
//   passed on, a CONNECT is answered and tunnelled; whatever host is asked for, the connection
//   goes to 127.0.0.1:<target>. It may demand Basic credentials (407 otherwise).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace tarnwick::testing {

class LoopbackProxy : public QObject {
    Q_OBJECT
public:
    enum class Mode { Relay, Forward };

    LoopbackProxy(Mode mode, quint16 targetPort, QObject* parent = nullptr);
    ~LoopbackProxy() override;

    // Forward only: requests without "Proxy-Authorization: Basic <user:password>" get a 407.
    void requireCredentials(const QByteArray& user, const QByteArray& password);
    // Forward only: header lines ("Name: value\r\n" each) its "200 Connection established" carries,
    // as a proxy may send headers of its own, a length among them; and the headers and body of
    // its 407 page (instead of an empty one).
    void setTunnelHeaders(const QByteArray& lines) { m_tunnelHeaders = lines; }
    void setSignInPage(const QByteArray& headerLines, const QByteArray& body) {
        m_signInHeaders = headerLines;
        m_signInBody = body;
    }

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString origin() const;

    // Connections accepted from clients.
    int connections() const { return m_connections; }
    // Forward only: the first line of every request head (or CONNECT) it read, and how many it
    // turned away for want of credentials.
    QList<QByteArray> requestLines() const { return m_requestLines; }
    int refused() const { return m_refused; }

private:
    struct Pipe;
    void accept();
    void readHead(Pipe* pipe);
    void openUpstream(Pipe* pipe, const QByteArray& first);
    void close(Pipe* pipe);

    Mode m_mode;
    quint16 m_target;
    QByteArray m_credentials; // base64 of user:password; empty: none asked
    QByteArray m_tunnelHeaders;
    QByteArray m_signInHeaders = "Content-Length: 0\r\n";
    QByteArray m_signInBody;
    QTcpServer m_server;
    QList<Pipe*> m_pipes;
    int m_connections = 0;
    int m_refused = 0;
    QList<QByteArray> m_requestLines;
};

} // namespace tarnwick::testing
