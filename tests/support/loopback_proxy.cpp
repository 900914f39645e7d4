/*
 * Carries bytes between each accepted client and an upstream socket to the fixed target port,
 * driven by socket signals. accept() makes a Pipe per connection; Relay connects upstream at once,
 * while Forward first lets readHead() gather the request head and check credentials. Client bytes
 * read before the upstream is up wait in toUpstream, and from then on `piping` sends them straight
 * through. close() only disconnects the sockets; the Pipes stay in m_pipes until the proxy is
 * destroyed.
 */
#include "support/loopback_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace tarnwick::testing {

// Its sockets have no parent, so the proxy's destructor deletes them. In Forward mode the fields
// also tell the stage: no upstream means the head is still being read, an upstream without piping
// means it is connecting.
struct LoopbackProxy::Pipe {
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    QByteArray head;        // Forward: what came before the head was complete
    QByteArray toUpstream;  // held until the upstream connection is up
    bool piping = false;
};

LoopbackProxy::LoopbackProxy(Mode mode, quint16 targetPort, QObject* parent)
    : QObject(parent), m_mode(mode), m_target(targetPort) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackProxy::accept);
}

LoopbackProxy::~LoopbackProxy() {
    m_server.close();
    for (Pipe* pipe : m_pipes) {
        // Deleting a connected socket emits disconnected, which would run close() on a pipe that
        // is being torn down, so the signals are cut first.
        if (pipe->client) pipe->client->disconnect(this);
        if (pipe->upstream) pipe->upstream->disconnect(this);
        delete pipe->client;
        delete pipe->upstream;
        delete pipe;
    }
}

void LoopbackProxy::requireCredentials(const QByteArray& user, const QByteArray& password) {
    // Kept in the form the header carries, so the check is a plain comparison: user "a" with
    // password "b" gives "YTpi". Even two empty values encode the colon, so any call turns the
    // check on.
    m_credentials = (user + ':' + password).toBase64();
}

bool LoopbackProxy::listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString LoopbackProxy::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LoopbackProxy::accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // Qt makes the socket a child of m_server; without that parent the Pipe alone decides how
        // long it lives.
        client->setParent(nullptr);
        ++m_connections;
        auto* pipe = new Pipe;
        pipe->client = client;
        m_pipes.append(pipe);
        connect(client, &QTcpSocket::disconnected, this, [this, pipe] { close(pipe); });
        if (m_mode == Mode::Relay) {
            connect(client, &QTcpSocket::readyRead, this, [pipe] {
                if (pipe->piping) {
                    pipe->upstream->write(pipe->client->readAll());
                } else {
                    pipe->toUpstream += pipe->client->readAll();
                }
            });
            // The empty first line means no tunnel, so the client gets no "200" that the target
            // did not send.
            openUpstream(pipe, {});
        } else {
            connect(client, &QTcpSocket::readyRead, this, [this, pipe] { readHead(pipe); });
        }
    }
}

void LoopbackProxy::readHead(Pipe* pipe) {
    // Once piping, later requests on the same connection go through unread: they are neither added
    // to m_requestLines nor checked for credentials.
    if (pipe->piping) {
        pipe->upstream->write(pipe->client->readAll());
        return;
    }
    if (pipe->upstream) { // waiting for the upstream connection
        pipe->toUpstream += pipe->client->readAll();
        return;
    }
    pipe->head += pipe->client->readAll();
    const qsizetype end = pipe->head.indexOf("\r\n\r\n");
    // The head may arrive in several pieces; what has come stays in `head` until the blank line is
    // there.
    if (end < 0) return;
    const QList<QByteArray> lines = pipe->head.left(end).split('\n');
    const QByteArray first = lines.value(0).trimmed();
    m_requestLines.append(first);
    if (!m_credentials.isEmpty()) {
        bool authorised = false;
        for (const QByteArray& line : lines) {
            const QByteArray l = line.trimmed();
            // The header name is matched in any letter case, but the value is taken from the
            // untouched line because base64 is case-sensitive. The name with its colon is 20
            // characters long.
            if (l.toLower().startsWith("proxy-authorization:"))
                authorised = l.mid(20).trimmed() == "Basic " + m_credentials;
        }
        if (!authorised) {
            ++m_refused;
            pipe->client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n" +
                                m_signInHeaders + "Connection: close\r\n\r\n" + m_signInBody);
            pipe->client->disconnectFromHost();
            return;
        }
    }
    if (first.startsWith("CONNECT ")) {
        // A CONNECT head is meant for the proxy alone, so only what follows the blank line goes
        // upstream, such as a TLS greeting sent early. Other requests are passed on with their
        // head unchanged.
        pipe->toUpstream = pipe->head.mid(end + 4);
    } else {
        pipe->toUpstream = pipe->head;
    }
    pipe->head.clear();
    openUpstream(pipe, first);
}

void LoopbackProxy::openUpstream(Pipe* pipe, const QByteArray& first) {
    pipe->upstream = new QTcpSocket;
    const bool tunnel = first.startsWith("CONNECT ");
    connect(pipe->upstream, &QTcpSocket::connected, this, [this, pipe, tunnel] {
        // The client hears of the tunnel only once the upstream is connected, and before any
        // upstream bytes are passed to it.
        if (tunnel) pipe->client->write("HTTP/1.1 200 Connection established\r\n" + m_tunnelHeaders + "\r\n");
        pipe->piping = true;
        // Held bytes go first and those still in the client socket after them, which keeps the
        // client's order.
        if (!pipe->toUpstream.isEmpty()) pipe->upstream->write(pipe->toUpstream);
        pipe->toUpstream.clear();
        if (pipe->client->bytesAvailable() > 0) pipe->upstream->write(pipe->client->readAll());
    });
    connect(pipe->upstream, &QTcpSocket::readyRead, this, [pipe] { pipe->client->write(pipe->upstream->readAll()); });
    connect(pipe->upstream, &QTcpSocket::disconnected, this, [this, pipe] { close(pipe); });
    connect(pipe->upstream, &QTcpSocket::errorOccurred, this, [this, pipe](QAbstractSocket::SocketError error) {
        // A remote close is followed by disconnected, which closes the pipe anyway. A refused
        // connection never gets that far, so the error itself has to close the client.
        if (error != QAbstractSocket::RemoteHostClosedError) close(pipe);
    });
    pipe->upstream->connectToHost(QHostAddress::LocalHost, m_target);
}

// Runs when either side goes down, and disconnecting the other side brings it here again; the
// state checks make that second pass leave a closed socket alone. The pipe is not deleted, so
// signals still to come find it intact.
void LoopbackProxy::close(Pipe* pipe) {
    // Whatever one side still had is handed on before the other side is closed.
    if (pipe->upstream && pipe->upstream->bytesAvailable() > 0 && pipe->client->state() == QAbstractSocket::ConnectedState)
        pipe->client->write(pipe->upstream->readAll());
    // Without piping the upstream is not connected yet, so there is nothing to hand the client's
    // last bytes to.
    if (pipe->client->bytesAvailable() > 0 && pipe->upstream && pipe->piping) pipe->upstream->write(pipe->client->readAll());
    if (pipe->client->state() != QAbstractSocket::UnconnectedState) pipe->client->disconnectFromHost();
    if (pipe->upstream && pipe->upstream->state() != QAbstractSocket::UnconnectedState) pipe->upstream->disconnectFromHost();
}

} // namespace tarnwick::testing
