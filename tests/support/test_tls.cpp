/*
 * Finds the test certificates through an environment variable and turns them into TLS settings for
 * both ends: the client transport gets the authority file, a server gets a certificate and key.
 * One key file serves whichever certificate is named, so each must have been issued for that key.
 */
#include "support/test_tls.h"

#include "core/http/http_transport.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace tarnwick::testing {

QString tlsFile(const QString& name) {
    // CTest sets the source folder (run by hand: TARNWICK_SOURCE_DIR=<checkout>).
    const QString root = qEnvironmentVariable("TARNWICK_SOURCE_DIR");
    // Stops at once, as an empty root would make the path relative to the working directory.
    if (root.isEmpty()) qFatal("TARNWICK_SOURCE_DIR is not set");
    return QDir(root).filePath(QStringLiteral("tests/support/tls/") + name);
}

void trustTestCa() { HttpTransport::setTrustedCaFile(tlsFile(QStringLiteral("ca.pem"))); }

QSslConfiguration serverTls(const QString& certificate) {
    QFile certFile(tlsFile(certificate));
    QFile keyFile(tlsFile(QStringLiteral("server.key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        qFatal("test certificate %s missing", qPrintable(certFile.fileName()));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    // The key is read as elliptic curve PEM; a key of another algorithm would load as a null key.
    config.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    config.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    return config;
}

} // namespace tarnwick::testing
