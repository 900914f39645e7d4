#pragma once
// A real HTTPS front for tests: nghttpx (Debian nghttp2-proxy) over TLS on 127.0.0.1 with the
// test certificate for 127.0.0.1, in front of a plain HTTP/1.1 server on 127.0.0.1, as a real
// service fronts its application servers. It offers HTTP/2 and HTTP/1.1 by ALPN and names the one
// that carried a request in the Via header of the request it passes on ("2 nghttpx", "1.1 nghttpx").

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tarnwick::testing {

class Http2Proxy {
public:
    // In front of the HTTP/1.1 server listening on 127.0.0.1:<backendPort>.
    explicit Http2Proxy(quint16 backendPort);
    ~Http2Proxy();
    Http2Proxy(const Http2Proxy&) = delete;
    Http2Proxy& operator=(const Http2Proxy&) = delete;

    // Before start(): it asks every client for a certificate of the test authority's and refuses
    // the handshake without one (as OpenSSL does: an alert), speaking at most that TLS version
    // ("TLSv1.2"; empty: any).
    void requireClientCertificate(const QString& maxTlsVersion = {}) {
        m_clientCertificate = true;
        m_maxTls = maxTlsVersion;
    }
    // Starts nghttpx and waits until it takes connections; false with the reason in error().
    bool start();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>"
    QString origin() const;
    QUrl url(const QString& path) const { return QUrl(origin() + path); }

private:
    quint16 m_backend;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    bool m_clientCertificate = false;
    QString m_maxTls;
};

} // namespace tarnwick::testing
