/*
 * Answers framed requests over TCP, each a small header followed by an XML document. Input gathers
 * in the connection until onInput finds a whole frame, logs it, asks nextReply for an answer, then
 * sends or drips the bytes and ends the connection as the reply says. nextReply tries stalled
 * signing first, then the script, then the held certificate, then the last reply. The script and
 * the other settings may change while the server runs, so they share m_mutex.
 */
#include "FakeCryptoService.h"

#include "support/ServerConnection.h"
#include "support/TestCms.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QtEndian>

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace fakes {
namespace {

// One type byte plus a four-byte little-endian length, which counts the document without this
// header.
constexpr qsizetype kHeaderSize = 5;
constexpr quint8 kKeysEnumeration = 0x61;
constexpr quint8 kSign = 0x62;

// The texts of the root's child elements, by name.
QHash<QString, QString> requestFields(const QByteArray& document)
{
    // A repeated element name keeps its last text, because insert replaces the earlier one.
    QHash<QString, QString> fields;
    QXmlStreamReader reader(document);
    // The first call enters the root, the later ones step through its children. readElementText
    // reads up to the child's end tag, which leaves the reader ready for the next sibling.
    if (reader.readNextStartElement())
        while (reader.readNextStartElement())
            fields.insert(
                reader.name().toString(), reader.readElementText(QXmlStreamReader::SkipChildElements));
    return fields;
}

// "2026-1-5T9:3:0Z", as the client writes a signing time.
QDateTime signingTimeOf(const QString& text)
{
    // The client does not pad its numbers with zeros, so the groups take digits of whatever count.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)Z$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const auto field = [&](int i) { return match.captured(i).toInt(); };
    // A month of 13 matches the pattern but makes an invalid date, which answerAsHolder refuses
    // just as it does text that did not match.
    return QDateTime(QDate(field(1), field(2), field(3)), QTime(field(4), field(5), field(6)), Qt::UTC);
}

QString timeText(const ASN1_TIME* time)
{
    struct tm fields { };
    ASN1_TIME_to_tm(time, &fields);
    // struct tm counts years from 1900 and months from 0, so tm_year 126 with tm_mon 0 is January
    // 2026.
    return QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// <Subject> or <Issuer> with one <A Oid="..."> per name entry.
QString nameElement(const QString& tag, const X509_NAME* name)
{
    QString xml = QLatin1Char('<') + tag + QLatin1Char('>');
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        char oid[80];
        OBJ_obj2txt(oid, sizeof oid, X509_NAME_ENTRY_get_object(entry), 1);
        unsigned char* utf8 = nullptr;
        // OpenSSL allocates the buffer, which is freed below. On failure the length is negative;
        // it is raised to 0 because fromUtf8 takes a negative size to mean text that ends at a
        // null byte.
        const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
        xml += QStringLiteral("<A Oid=\"%1\">").arg(QLatin1String(oid))
            + QString::fromUtf8(reinterpret_cast<const char*>(utf8), qMax(length, 0)).toHtmlEscaped()
            + QStringLiteral("</A>");
        OPENSSL_free(utf8);
    }
    return xml + QStringLiteral("</") + tag + QLatin1Char('>');
}

// The certificate as the service describes it.
QString certificateElement(const testsupport::TestCertificate& certificate)
{
    X509* x509 = certificate.get();
    return QStringLiteral("<Certificate><CertificateValidity><NotBefore>")
        + timeText(X509_get0_notBefore(x509)) + QStringLiteral("</NotBefore><NotAfter>")
        + timeText(X509_get0_notAfter(x509)) + QStringLiteral("</NotAfter></CertificateValidity>")
        + nameElement(QStringLiteral("Subject"), X509_get_subject_name(x509))
        + nameElement(QStringLiteral("Issuer"), X509_get_issuer_name(x509))
        + QStringLiteral("<Extensions><A Oid=\"2.5.29.14\">") + FakeCryptoService::certificateId(certificate)
        + QStringLiteral("</A></Extensions></Certificate>");
}

} // namespace

CryptoServiceReply CryptoServiceReply::frame(quint8 type, const QByteArray& document)
{
    QByteArray bytes(kHeaderSize, Qt::Uninitialized);
    bytes[0] = char(type);
    // A document of 300 bytes with type 0x62 gets the header 62 2C 01 00 00.
    qToLittleEndian<quint32>(quint32(document.size()), bytes.data() + 1);
    return raw(bytes + document);
}

CryptoServiceReply CryptoServiceReply::document(
    quint8 type, const QString& responseType, const QString& children)
{
    // The children go in as markup, so a caller must escape plain text first, as errorReport does.
    const QString xml
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<OperationResponse Type=\"")
        + responseType + QStringLiteral("\">") + children + QStringLiteral("</OperationResponse>");
    return frame(type, xml.toUtf8());
}

CryptoServiceReply CryptoServiceReply::errorReport(const QString& message)
{
    return document(0x60, QStringLiteral("errorReport"),
        QStringLiteral("<Error>") + message.toHtmlEscaped() + QStringLiteral("</Error>"));
}

CryptoServiceReply CryptoServiceReply::raw(const QByteArray& bytes, End end)
{
    CryptoServiceReply reply;
    reply.bytes = bytes;
    reply.end = end;
    return reply;
}

CryptoServiceReply CryptoServiceReply::silence()
{
    // With no bytes and StayOpen, onInput neither sends nor closes.
    return raw({}, End::StayOpen);
}

CryptoServiceReply CryptoServiceReply::dripped(int bytesPerStep, int intervalMs) const
{
    // Changes a copy, so the original reply can still be scripted undripped; the way the
    // connection ends carries over.
    CryptoServiceReply reply = *this;
    reply.dripBytes = bytesPerStep;
    reply.dripIntervalMs = intervalMs;
    return reply;
}

FakeCryptoService::FakeCryptoService()
{
    // Serves requests that arrive before anything is scripted or held. A default reply would close
    // the connection without a byte.
    m_last = CryptoServiceReply::errorReport(QStringLiteral("Нет ответа в сценарии"));
    setHandler([this](testsupport::ServerConnection& connection) { onInput(connection); });
    setGreeter([this](testsupport::ServerConnection& connection) {
        QMutexLocker lock(&m_mutex);
        if (!m_stopReading)
            return;
        // Leave the request in the kernel's buffers: no reading, so the client's sends block.
        QObject::disconnect(connection.socket(), &QTcpSocket::readyRead, &connection, nullptr);
        // By default QTcpSocket buffers without limit even when nobody reads, so the cap is needed
        // for the kernel's buffers to fill.
        connection.socket()->setReadBufferSize(1);
    });
}

FakeCryptoService::~FakeCryptoService()
{
    // The handlers capture this and use the mutex, script and log, which are gone by the time the
    // base destructor runs, so the server is stopped here.
    stop();
}

void FakeCryptoService::script(const CryptoServiceReply& reply)
{
    script(QList<CryptoServiceReply> { reply });
}

void FakeCryptoService::script(const QList<CryptoServiceReply>& replies)
{
    // One lock covers the whole list, so a request cannot draw from a half-added script. New
    // replies queue behind those still waiting.
    QMutexLocker lock(&m_mutex);
    for (const CryptoServiceReply& reply : replies)
        m_script.enqueue(reply);
}

void FakeCryptoService::stopReading()
{
    QMutexLocker lock(&m_mutex);
    m_stopReading = true;
}

void FakeCryptoService::hold(const testsupport::TestCertificate& certificate, const QString& password,
    const std::optional<testsupport::TestCertificate>& signingKeyOf)
{
    QMutexLocker lock(&m_mutex);
    m_held = Held { certificate, password, signingKeyOf };
}

QString FakeCryptoService::certificateId(const testsupport::TestCertificate& certificate)
{
    // The pointer belongs to the certificate and is not freed. It is null when the certificate
    // lacks the extension.
    const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(certificate.get());
    if (!id)
        return {};
    // The bytes 0A FF become "0AFF". The case matters, since answerAsHolder compares the strings
    // exactly.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(id)), ASN1_STRING_length(id))
            .toHex()
            .toUpper());
}

QString FakeCryptoService::wrongPasswordText()
{
    return QStringLiteral("Неверный пароль к личному ключу");
}

void FakeCryptoService::stallSigning()
{
    QMutexLocker lock(&m_mutex);
    m_stallSigning = true;
}

CryptoServiceReply FakeCryptoService::nextReply(const CryptoServiceRequest& request)
{
    // Held until the answer is built, signing included. The mutex is not recursive, so nothing
    // called from here may lock it again.
    QMutexLocker lock(&m_mutex);
    // Checked ahead of the script, so a stalled sign request does not use up a scripted reply.
    if (m_stallSigning && request.type == kSign)
        return CryptoServiceReply::silence();
    if (!m_script.isEmpty()) {
        // Remembered for when the script runs out: with A and B scripted and no certificate held,
        // three requests get A, B, B.
        m_last = m_script.dequeue();
        return m_last;
    }
    // Other request types still get the last reply, even with a certificate held.
    if (m_held && (request.type == kKeysEnumeration || request.type == kSign))
        return answerAsHolder(*m_held, request);
    return m_last;
}

CryptoServiceReply FakeCryptoService::answerAsHolder(
    const Held& held, const CryptoServiceRequest& request) const
{
    const QString certificate = certificateElement(held.certificate);
    if (request.type == kKeysEnumeration)
        return CryptoServiceReply::document(kKeysEnumeration, QStringLiteral("privateKeysEnumeration"),
            QStringLiteral("<Certificates ValidAmount=\"1\">") + certificate
                + QStringLiteral("</Certificates>"));

    // The checks run in the order identifier, password, time, and the first failure decides the
    // error: a wrong identifier hides a wrong password.
    const QHash<QString, QString> fields = requestFields(request.document);
    if (fields.value(QStringLiteral("CertificateId")) != certificateId(held.certificate))
        return CryptoServiceReply::errorReport(QStringLiteral("Сертификат не найден"));
    if (fields.value(QStringLiteral("Password")) != held.password)
        return CryptoServiceReply::errorReport(wrongPasswordText());
    const QDateTime signingTime = signingTimeOf(fields.value(QStringLiteral("SigningTime")));
    if (!signingTime.isValid())
        return CryptoServiceReply::errorReport(QStringLiteral("Неверное время подписи"));
    const QByteArray content = QByteArray::fromBase64(fields.value(QStringLiteral("Content")).toLatin1());
    const QByteArray signature = held.signingKeyOf
        ? testsupport::signDetachedCms(*held.signingKeyOf, content, signingTime, &held.certificate)
        : testsupport::signDetachedCms(held.certificate, content, signingTime);
    // Base64 has no characters that XML reserves, so the signature needs no escaping.
    return CryptoServiceReply::document(kSign, QStringLiteral("sign"),
        certificate + QStringLiteral("<Signature>") + QString::fromLatin1(signature.toBase64())
            + QStringLiteral("</Signature>"));
}

void FakeCryptoService::onInput(testsupport::ServerConnection& connection)
{
    QByteArray& input = connection.input();
    // A frame may arrive in pieces. Until it is whole nothing is consumed, and the next input
    // starts again from the header.
    if (input.size() < kHeaderSize)
        return;
    const quint32 length = qFromLittleEndian<quint32>(input.constData() + 1);
    // Summed in 64 bits because the length may be near 4 GiB: in 32 bits, 5 + 4294967295 would
    // wrap to 4 and pass as complete.
    if (quint64(input.size()) < kHeaderSize + quint64(length))
        return;
    const CryptoServiceRequest request { quint8(input[0]), input.mid(kHeaderSize, qsizetype(length)) };
    // Logged before the reply is chosen, so requests that are never answered show up too.
    m_requests.append(request);
    // The request holds its own copy of the document by now, so the buffer can drop the frame;
    // bytes beyond it stay.
    connection.consume(kHeaderSize + qsizetype(length));

    const CryptoServiceReply reply = nextReply(request);
    if (reply.dripBytes > 0)
        connection.drip(reply.bytes, reply.dripBytes, reply.dripIntervalMs);
    else if (!reply.bytes.isEmpty())
        connection.send(reply.bytes);
    if (reply.end == CryptoServiceReply::End::Close)
        connection.close();
    else if (reply.end == CryptoServiceReply::End::Reset)
        connection.reset();
}

} // namespace fakes
