/*
 * Runs nghttpx as a child process that ends TLS on a loopback port and passes requests on to the
 * backend port. start() finds the program and describes its command line as a function of the
 * port; a helper does the launching, waiting and retrying, and writes the port and the error text
 * straight into the object's members. Client certificate options are read while that command line
 * is built, so they count only when set before start(). The port and origin are usable once
 * start() has returned true.
 */
#include "support/http2_server.h"

#include "support/test_tls.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace tarnwick::testing {

namespace {

// Asks the process to end, gives it three seconds, then kills it. One that is not running returns
// at once, so this also suits a proxy that was never started.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Starts `program` with the arguments `argumentsFor(port)` on a port free a moment ago, and waits
// until it takes connections. A port taken again by someone else (a rare race) is retried.
bool startOnFreePort(QProcess& process, const QString& program, const std::function<QStringList(quint16)>& argumentsFor,
                     quint16& port, QString& error) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        QTcpServer probe;
        // Port 0 lets the system pick a free port; a failed listen uses up one of the five
        // attempts.
        if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
        port = probe.serverPort();
        // The probe must let go of the port before the program can bind it.
        probe.close();
        process.setProgram(program);
        process.setArguments(argumentsFor(port));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
        // A program that cannot be launched at all would fail on any port, so this is not retried.
        if (!process.waitForStarted(5000)) {
            error = process.errorString();
            return false;
        }
        const QDeadlineTimer deadline(10000);
        // Leaves early when the process exits, for instance because its port was taken, rather
        // than waiting out the ten seconds.
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200)) return true;
            QThread::msleep(20);
        }
        error = QString::fromLocal8Bit(process.readAll());
        stop(process);
    }
    return false;
}

} // namespace

Http2Proxy::Http2Proxy(quint16 backendPort) : m_backend(backendPort) {}

Http2Proxy::~Http2Proxy() { stop(m_process); }

bool Http2Proxy::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("nghttpx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty()) {
        m_error = QStringLiteral("nghttpx is not installed (scripts/install-deps installs nghttp2-proxy)");
        return false;
    }
    const auto arguments = [this](quint16 port) {
        // One process to end; no configuration file of the system's, no OCSP fetch (which would
        // go out to the network), errors only, to the merged output.
        QStringList options;
        if (m_clientCertificate) {
            options << QStringLiteral("--verify-client") << QStringLiteral("--verify-client-cacert=") + tlsFile(QStringLiteral("ca.pem"));
            if (!m_maxTls.isEmpty()) options << QStringLiteral("--tls-max-proto-version=") + m_maxTls;
        }
        return options + QStringList{QStringLiteral("--frontend=127.0.0.1,%1").arg(port),
                           QStringLiteral("--backend=127.0.0.1,%1").arg(m_backend),
                           QStringLiteral("--single-process"),
                           QStringLiteral("--workers=1"),
                           QStringLiteral("--conf=/dev/null"),
                           QStringLiteral("--no-ocsp"),
                           QStringLiteral("--errorlog-file=/dev/stderr"),
                           QStringLiteral("--log-level=ERROR"),
                           tlsFile(QStringLiteral("server.key")),
                           tlsFile(QStringLiteral("good.pem"))};
    };
    return startOnFreePort(m_process, program, arguments, m_port, m_error);
}

QString Http2Proxy::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

} // namespace tarnwick::testing
