/*
 * Answers DNS-over-HTTPS queries from a table held in memory. The route takes the binary query
 * from the request body or, when that is empty, from the base64url `dns` parameter, and hands it
 * to answer(), which reads the one question, records it and builds the reply bytes. An empty reply
 * means the query could not be read and becomes a 400. The system picks the port in listen(), so
 * url() is only of use after that has succeeded.
 */
#include "support/loopback_names.h"

#include "support/test_tls.h"

#include <QHttpServerResponse>

namespace tarnwick::testing {

namespace {
constexpr quint16 kTypeA = 1;
constexpr quint16 kTypeAAAA = 28;

// DNS numbers are big-endian: bytes 0x01 0x1C read as 284. The caller must have checked that at +
// 1 lies inside the array.
quint16 read16(const QByteArray& bytes, qsizetype at) {
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}
void write16(QByteArray& bytes, quint16 value) {
    bytes += char(value >> 8);
    bytes += char(value & 0xFF);
}
} // namespace

LoopbackNames::LoopbackNames() {
    m_server.sslSetup(serverTls(QStringLiteral("good.pem")));
    m_server.route("/dns-query", [this](const QHttpServerRequest& request) {
        QByteArray query = request.body();
        if (query.isEmpty()) query = QByteArray::fromBase64(request.query().queryItemValue(QStringLiteral("dns")).toLatin1(),
                                                            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const QByteArray reply = answer(query);
        if (reply.isEmpty()) return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        return QHttpServerResponse("application/dns-message", reply);
    });
}

void LoopbackNames::add(const QString& name, const QList<QHostAddress>& addresses) { m_names.insert(name.toLower(), addresses); }

bool LoopbackNames::listen() {
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl LoopbackNames::url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/dns-query").arg(m_port)); }

QByteArray LoopbackNames::answer(const QByteArray& query) {
    // The fixed header takes 12 bytes, with the number of questions at offset 4; exactly one is
    // accepted.
    if (query.size() < 12 || read16(query, 4) != 1) return {};
    // The one question: its name as labels, then its type and class.
    qsizetype at = 12;
    QStringList labels;
    while (at < query.size() && query.at(at) != 0) {
        const int length = quint8(query.at(at));
        // A plain label has at most 63 bytes; larger values mark compression pointers or reserved
        // forms, which are not followed here.
        if (length > 63 || at + 1 + length > query.size()) return {};
        labels.append(QString::fromLatin1(query.mid(at + 1, length)));
        at += 1 + length;
    }
    // The closing zero byte, type and class take five bytes. This also turns away a name that ran
    // to the end without its zero.
    if (at + 5 > query.size()) return {};
    const qsizetype questionEnd = at + 5;
    const quint16 type = read16(query, at + 1);
    const QString name = labels.join(QLatin1Char('.')).toLower();
    m_questions.append(name + (type == kTypeA ? QStringLiteral(" A") : type == kTypeAAAA ? QStringLiteral(" AAAA") : QStringLiteral(" other")));

    const auto known = m_names.constFind(name);
    QList<QHostAddress> found;
    // A known name asked for another type gets a successful reply with no answers, not NXDOMAIN,
    // because the name does exist.
    if (known != m_names.constEnd() && type == kTypeA) found = *known;
    QByteArray reply = query.left(2);
    const quint16 notFound = known == m_names.constEnd() ? 3 : 0;
    write16(reply, quint16(0x8180 | notFound)); // a reply, recursion asked and available
    write16(reply, 1);
    write16(reply, quint16(found.size()));
    write16(reply, 0);
    write16(reply, 0);
    reply += query.mid(12, questionEnd - 12);
    for (const QHostAddress& address : found) {
        // The top two bits mark a pointer and the rest is offset 12, where the question starts.
        write16(reply, 0xC00C); // the question's name
        write16(reply, kTypeA);
        write16(reply, 1);
        // The time to live is 32 bits, written as two halves: 60 seconds.
        write16(reply, 0);
        write16(reply, 60);
        write16(reply, 4);
        const quint32 v4 = address.toIPv4Address();
        for (int shift = 24; shift >= 0; shift -= 8) reply += char((v4 >> shift) & 0xFF);
    }
    return reply;
}

} // namespace tarnwick::testing
