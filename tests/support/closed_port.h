#pragma once
// A loopback port where nothing listens, for as long as this object lives: the port is bound by a
// socket that never listens, so a connection to it is refused, and no other socket (another
// test's server, or a client's own source port) can take it meanwhile. A port found free by a
// server that then closed it can be taken by anyone a moment later.

#include <QHostAddress>
#include <QTcpSocket>

namespace tarnwick::testing {

class ClosedPort {
public:
    explicit ClosedPort(const QHostAddress& address = QHostAddress::LocalHost) {
        m_socket.bind(address, 0, QAbstractSocket::DontShareAddress);
    }
    bool isValid() const { return m_socket.state() == QAbstractSocket::BoundState && port() != 0; }
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

} // namespace tarnwick::testing
