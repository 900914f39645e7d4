#include "support/http2_server.h"

#include "support/test_tls.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace tarnwick::testing {

Http2Server::Http2Server() = default;

Http2Server::~Http2Server() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void Http2Server::addFile(const QString& path, const QByteArray& content) {
    const QString file = m_root.filePath(path.mid(1));
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(content);
}

bool Http2Server::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("nghttpd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty()) {
        m_error = QStringLiteral("nghttpd is not installed (scripts/install-deps installs nghttp2-server)");
        return false;
    }
    // A port free a moment ago; taken again by someone else only by a rare race, then retried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
        m_port = probe.serverPort();
        probe.close();
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--address=127.0.0.1"), QStringLiteral("--htdocs=") + m_root.path(),
                                QString::number(m_port), tlsFile(QStringLiteral("server.key")), tlsFile(QStringLiteral("good.pem"))});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200)) return true;
            QThread::msleep(20);
        }
        m_error = QString::fromLocal8Bit(m_process.readAll());
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    return false;
}

QString Http2Server::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

} // namespace tarnwick::testing
