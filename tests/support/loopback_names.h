#pragma once
// A name server on 127.0.0.1 for the HTTP transport (DNS over HTTPS, with a test certificate), so
// that a test's look-ups never reach the system's resolver: a name it was given answers with its
// IPv4 addresses, in order; any other name is not found (NXDOMAIN).

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <QUrl>

namespace tarnwick::testing {

class LoopbackNames {
public:
    LoopbackNames();
    void add(const QString& name, const QList<QHostAddress>& addresses);
    bool listen();
    // The address to hand the transport (HttpTransport::setNameServer).
    QUrl url() const;
    // Questions asked, as "<name> <type>" ("nowhere.invalid A").
    QStringList questions() const { return m_questions; }

private:
    QByteArray answer(const QByteArray& query);

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, QList<QHostAddress>> m_names;
    QStringList m_questions;
};

} // namespace tarnwick::testing
