/*
 * Sends one HTTP/1.1 request over a TCP or TLS socket made for it and parses the reply piece by
 * piece as it arrives. start() checks the address and headers, builds the request text and hooks
 * up the socket's signals. readSome() then moves bytes from the socket into m_pending, and parse()
 * consumes them, with m_stage remembering between calls which part of the reply comes next.
 * Success, refusal and a lost connection all end in finish(), where m_finished makes sure that
 * only the first outcome counts. The redirect check at the end needs no connection: it works on a
 * finished result.
 */
#include "core/http/http_exchange.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>

namespace tarnwick {

namespace {
// The socket's buffer in front of ours: what the socket takes from the system before it waits.
constexpr qint64 kSocketBufferBytes = 64 * 1024;
// A status line and headers larger than this are no reply of a web service.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// Refuses what would end a header name early: a colon, or either half of a line break.
bool isToken(const QByteArray& bytes) {
    return !bytes.isEmpty() && !bytes.contains('\r') && !bytes.contains('\n') && !bytes.contains(':');
}

// QUrl gives an IPv6 host without its brackets, so they are put back to keep its colons apart from
// the port's. The port is named only when it is not the scheme's own: port 8080 on http gives
// "example.com:8080", port 80 just "example.com".
QByteArray hostHeader(const QUrl& url, int port, int defaultPort) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (QHostAddress(QString::fromLatin1(host)).protocol() == QAbstractSocket::IPv6Protocol) host = '[' + host + ']';
    if (port != defaultPort) host += ':' + QByteArray::number(port);
    return host;
}
} // namespace

HttpExchange::HttpExchange(QObject* parent) : QObject(parent) {}

HttpExchange::~HttpExchange() {
    if (m_socket) m_socket->abort();
}

void HttpExchange::start(const QByteArray& method, const QUrl& url, const Headers& headers, const QByteArray& body,
                         qint64 maxBodyBytes) {
    m_method = method.toUpper();
    // A negative cap counts as 0, which still lets an empty body through.
    m_max = std::max<qint64>(0, maxBodyBytes);
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    // Queued on this object, so the caller can still connect to finished() after start() returns,
    // and nothing runs if the exchange is deleted first. An abort() in between wins, as finish()
    // takes only the first outcome.
    const auto failLater = [this](const QString& error) {
        QMetaObject::invokeMethod(this, [this, error] { finish(error); }, Qt::QueuedConnection);
    };
    if (!url.isValid() || url.host().isEmpty() || (!tls && scheme != QLatin1String("http"))) {
        failLater(QStringLiteral("Not an HTTP address: %1").arg(url.toString()));
        return;
    }
    if (tls && !QSslSocket::supportsSsl()) {
        failLater(QStringLiteral("TLS is not available on this system"));
        return;
    }

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const int defaultPort = tls ? 443 : 80;
    const int port = url.port(defaultPort);

    QByteArray request = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader(url, port, defaultPort) + "\r\n";
    for (const auto& [name, value] : headers) {
        // A line break in a header would start a header (or a request) of the sender's choosing.
        if (!isToken(name) || value.contains('\r') || value.contains('\n')) {
            failLater(QStringLiteral("Invalid request header: %1").arg(QString::fromLatin1(name.left(64))));
            return;
        }
        request += name + ": " + value + "\r\n";
    }
    // These methods state a length even for an empty body, so the server sees "Content-Length: 0"
    // and does not have to guess whether a body follows.
    if (!body.isEmpty() || m_method == "POST" || m_method == "PUT" || m_method == "PATCH")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n" + body;

    if (tls) {
        auto* socket = new QSslSocket(this);
        m_socket = socket;
        socket->setReadBufferSize(kSocketBufferBytes);
        // Certificate errors end the handshake: none is ignored.
        socket->connectToHostEncrypted(url.host(), quint16(port));
    } else {
        m_socket = new QTcpSocket(this);
        m_socket->setReadBufferSize(kSocketBufferBytes);
        m_socket->connectToHost(url.host(), quint16(port));
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::readSome);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::connectionClosed);
    // A close by the server may be the proper end of a reply without a length, so
    // connectionClosed() judges it by the stage reached. The disconnected signal may lead there as
    // well; the second call finds m_finished set or repeats nothing.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            connectionClosed();
        } else {
            finish(m_socket->errorString());
        }
    });
    // Held by the socket until it is connected (and encrypted).
    m_socket->write(request);
}

void HttpExchange::abort(const QString& error) { finish(error); }

// Parses after each read of at most 64 KiB, so the size checks can stop the reply before more is
// taken from the socket.
void HttpExchange::readSome() {
    while (!m_finished && m_socket->bytesAvailable() > 0) {
        m_pending += m_socket->read(kSocketBufferBytes);
        parse();
    }
}

// Cuts the next line off m_pending, without its LF or CRLF. False means either that the line is
// still incomplete or that finish() was called; in both cases the caller must return and leave
// m_stage as it is.
bool HttpExchange::takeLine(QByteArray& line) {
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0) {
        if (m_pending.size() > kMaxHeadBytes) finish(QStringLiteral("The reply has a line too long to read"));
        return false;
    }
    line = m_pending.left(end);
    if (line.endsWith('\r')) line.chop(1);
    m_pending.remove(0, end + 1);
    return true;
}

// True tells parse() to carry on: a body stage is set, or an interim head was dropped and the
// stage is still Head. False means that more bytes are needed or that the exchange has ended.
bool HttpExchange::parseHead() {
    const qsizetype end = m_pending.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_pending.size() > kMaxHeadBytes) finish(QStringLiteral("The reply's headers are too large"));
        return false;
    }
    const QList<QByteArray> lines = m_pending.left(end).split('\n');
    m_pending.remove(0, end + 4);
    // "HTTP/1.1 200 OK" gives 200 from the second part. value() yields an empty string for a
    // missing part, so a short line fails the check below instead of reading out of range.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool numeric = false;
    const int status = statusLine.value(1).toInt(&numeric);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !numeric || status < 100 || status > 999) {
        finish(QStringLiteral("The reply is not HTTP"));
        return false;
    }
    Headers headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // An interim reply (100 Continue and the like) is followed by the real one.
    if (status < 200 && status != 101) return true;

    m_result.status = status;
    m_result.headers = headers;
    const auto header = [&headers](const char* name) {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return QByteArray();
    };
    const QByteArray encoding = header("Content-Encoding").toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        finish(QStringLiteral("The reply is compressed (%1), which was not asked for").arg(QString::fromLatin1(encoding)));
        return false;
    }
    // These replies end with their headers, whatever length they declare, so this comes before the
    // framing is read. A HEAD reply declaring 5000 bytes would otherwise wait for a body that
    // never comes.
    if (m_method == "HEAD" || status == 204 || status == 304 || status == 101) {
        m_stage = Stage::Done;
        finish();
        return false;
    }
    // Looked at before Content-Length, because chunked framing overrides a declared length.
    const QByteArray transfer = header("Transfer-Encoding").toLower();
    if (!transfer.isEmpty()) {
        if (!transfer.endsWith("chunked")) {
            finish(QStringLiteral("The reply's transfer encoding is not supported: %1").arg(QString::fromLatin1(transfer)));
            return false;
        }
        m_stage = Stage::ChunkSize;
        return true;
    }
    const QByteArray length = header("Content-Length");
    if (length.isEmpty()) {
        m_stage = Stage::UntilClose;
        return true;
    }
    bool valid = false;
    m_left = length.toLongLong(&valid);
    if (!valid || m_left < 0) {
        finish(QStringLiteral("The reply's length is not a number"));
        return false;
    }
    if (m_left > m_max) {
        m_result.tooLarge = true;
        finish(QStringLiteral("The reply is too large"));
        return false;
    }
    m_stage = Stage::Length;
    // Ended here because the Length stage waits for at least one byte, which an empty body never
    // brings.
    if (m_left == 0) {
        m_stage = Stage::Done;
        finish();
        return false;
    }
    return true;
}

// Each stage either uses up input and moves on, or returns to wait for more. One call may pass
// through many stages, as a small reply can arrive whole.
void HttpExchange::parse() {
    QByteArray line;
    while (!m_finished) {
        switch (m_stage) {
        case Stage::Head:
            if (!parseHead()) return;
            break;
        case Stage::Length:
        case Stage::ChunkData: {
            if (m_pending.isEmpty()) return;
            // Takes no more than the body or chunk still lacks: with 10 bytes left and 15 pending,
            // 10 are taken and 5 stay for the next stage.
            const qsizetype take = qsizetype(std::min<qint64>(m_left, m_pending.size()));
            appendBody(m_pending.left(take));
            m_pending.remove(0, take);
            m_left -= take;
            // appendBody() may have ended the exchange over the cap, so the stage must not advance
            // after that.
            if (m_left > 0 || m_finished) return;
            if (m_stage == Stage::ChunkData) {
                m_stage = Stage::ChunkEnd;
            } else {
                m_stage = Stage::Done;
                finish();
            }
            break;
        }
        case Stage::ChunkSize: {
            if (!takeLine(line)) return;
            const qsizetype extension = line.indexOf(';');
            const QByteArray digits = (extension < 0 ? line : line.first(extension)).trimmed();
            bool valid = false;
            // Fifteen hex digits are 60 bits and fit a signed 64-bit number; a longer size leaves
            // valid false and is refused. "1a;x=y" gives 26. The size is not held against the cap
            // here: appendBody() does that as the data arrives.
            m_left = digits.size() <= 15 ? digits.toLongLong(&valid, 16) : 0;
            if (!valid || m_left < 0) {
                finish(QStringLiteral("The reply's chunk size is not a number"));
                return;
            }
            m_stage = m_left == 0 ? Stage::Trailer : Stage::ChunkData;
            break;
        }
        case Stage::ChunkEnd:
            if (!takeLine(line)) return;
            // The line break after a chunk's data reads as an empty line. Anything else means that
            // the size and the data disagree.
            if (!line.isEmpty()) {
                finish(QStringLiteral("The reply's chunks are malformed"));
                return;
            }
            m_stage = Stage::ChunkSize;
            break;
        // Trailer lines are read and dropped; the empty one ends the reply.
        case Stage::Trailer:
            if (!takeLine(line)) return;
            if (line.isEmpty()) {
                m_stage = Stage::Done;
                finish();
            }
            break;
        case Stage::UntilClose:
            if (m_pending.isEmpty()) return;
            appendBody(m_pending);
            m_pending.clear();
            break;
        case Stage::Done:
            return;
        }
    }
}

// Checked before the bytes are added, so the body never grows past m_max, while one of exactly
// m_max bytes is accepted.
void HttpExchange::appendBody(const QByteArray& bytes) {
    if (m_result.body.size() + bytes.size() > m_max) {
        m_result.tooLarge = true;
        m_result.body.clear();
        finish(QStringLiteral("The reply is too large"));
        return;
    }
    m_result.body += bytes;
}

void HttpExchange::connectionClosed() {
    if (m_finished) return;
    // The last bytes may still sit in the socket's buffer when the close is reported, and they may
    // complete the reply.
    readSome();
    if (m_finished) return;
    if (m_stage == Stage::UntilClose) {
        m_stage = Stage::Done;
        finish();
        return;
    }
    // The status stays 0 through interim replies, so a close after nothing but a "100 Continue"
    // also counts as no reply.
    finish(m_stage == Stage::Head && m_pending.isEmpty() && m_result.status == 0
               ? QStringLiteral("The connection closed without a reply")
               : QStringLiteral("The connection closed before the reply was complete"));
}

// An error empties the body but leaves the status and headers already read.
void HttpExchange::finish(const QString& error) {
    if (m_finished) return;
    m_finished = true;
    m_result.error = error;
    if (!error.isEmpty()) m_result.body.clear();
    if (m_socket) {
        // Cut off first, because abort() can emit disconnected, which would call back into
        // connectionClosed(). The signal to the listener goes out last, once the result is
        // settled.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    emit finished();
}

QUrl redirectTarget(const QUrl& from, const HttpExchange::Result& result, RedirectRule rule) {
    const int status = result.status;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
    QByteArray location;
    // The last Location header wins when there are several.
    for (const auto& [key, value] : result.headers)
        if (key.compare("Location", Qt::CaseInsensitive) == 0) location = value;
    if (location.isEmpty()) return {};
    const QUrl to = from.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (!to.isValid() || to.host().isEmpty() || (toScheme != QLatin1String("http") && toScheme != QLatin1String("https")))
        return {};
    if (rule == RedirectRule::NoLessSafe) return fromScheme == QLatin1String("https") && toScheme == QLatin1String("http") ? QUrl() : to;
    const auto defaultPort = [](const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; };
    const bool sameOrigin = toScheme == fromScheme && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
                            to.port(defaultPort(toScheme)) == from.port(defaultPort(fromScheme));
    return sameOrigin ? to : QUrl();
}

} // namespace tarnwick
