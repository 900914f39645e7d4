#pragma once
// The test certificates (tests/support/tls): the transport is handed the test certificate
// authority, and test servers present one of its certificates (or a bad one) on 127.0.0.1.

#include <QSslConfiguration>
#include <QString>

namespace tarnwick::testing {

// The path of a file under tests/support/tls ("ca.pem", "good.pem", "server.key", ...).
QString tlsFile(const QString& name);
// Has the HTTP transport trust the test certificate authority (and nothing else) from now on.
void trustTestCa();
// A server configuration presenting that certificate ("good.pem", "expired.pem", ...) with the
// shared server key; HTTP/1.1 only.
QSslConfiguration serverTls(const QString& certificate);

} // namespace tarnwick::testing
