#pragma once
// A real HTTP/2 server for tests: nghttpd (Debian nghttp2-server) serving the files of a folder
// of its own over TLS on 127.0.0.1, with the test certificate for 127.0.0.1. It speaks nothing
// but HTTP/2 (chosen by ALPN), so a reply from it shows that HTTP/2 was used.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace tarnwick::testing {

class Http2Server {
public:
    Http2Server();
    ~Http2Server();
    Http2Server(const Http2Server&) = delete;
    Http2Server& operator=(const Http2Server&) = delete;

    // Puts a file to serve at that path ("/api/tiles/7/62/41.png").
    void addFile(const QString& path, const QByteArray& content);
    // Starts the server and waits until it takes connections; false with the reason in error().
    bool start();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>"
    QString origin() const;

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace tarnwick::testing
