#include "FakeCryptoService.h"

#include "support/ServerConnection.h"

#include <QTcpSocket>
#include <QtEndian>

namespace fakes {
namespace {

constexpr qsizetype kHeaderSize = 5;

} // namespace

CryptoServiceReply CryptoServiceReply::frame(quint8 type, const QByteArray& document)
{
    QByteArray bytes(kHeaderSize, Qt::Uninitialized);
    bytes[0] = char(type);
    qToLittleEndian<quint32>(quint32(document.size()), bytes.data() + 1);
    return raw(bytes + document);
}

CryptoServiceReply CryptoServiceReply::document(
    quint8 type, const QString& responseType, const QString& children)
{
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
    return raw({}, End::StayOpen);
}

CryptoServiceReply CryptoServiceReply::dripped(int bytesPerStep, int intervalMs) const
{
    CryptoServiceReply reply = *this;
    reply.dripBytes = bytesPerStep;
    reply.dripIntervalMs = intervalMs;
    return reply;
}

FakeCryptoService::FakeCryptoService()
{
    m_last = CryptoServiceReply::errorReport(QStringLiteral("Нет ответа в сценарии"));
    setHandler([this](testsupport::ServerConnection& connection) { onInput(connection); });
    setGreeter([this](testsupport::ServerConnection& connection) {
        QMutexLocker lock(&m_mutex);
        if (!m_stopReading)
            return;
        // Leave the request in the kernel's buffers: no reading, so the client's sends block.
        QObject::disconnect(connection.socket(), &QTcpSocket::readyRead, &connection, nullptr);
        connection.socket()->setReadBufferSize(1);
    });
}

FakeCryptoService::~FakeCryptoService()
{
    stop();
}

void FakeCryptoService::script(const CryptoServiceReply& reply)
{
    script(QList<CryptoServiceReply> { reply });
}

void FakeCryptoService::script(const QList<CryptoServiceReply>& replies)
{
    QMutexLocker lock(&m_mutex);
    for (const CryptoServiceReply& reply : replies)
        m_script.enqueue(reply);
}

void FakeCryptoService::stopReading()
{
    QMutexLocker lock(&m_mutex);
    m_stopReading = true;
}

CryptoServiceReply FakeCryptoService::nextReply()
{
    QMutexLocker lock(&m_mutex);
    if (!m_script.isEmpty())
        m_last = m_script.dequeue();
    return m_last;
}

void FakeCryptoService::onInput(testsupport::ServerConnection& connection)
{
    QByteArray& input = connection.input();
    if (input.size() < kHeaderSize)
        return;
    const quint32 length = qFromLittleEndian<quint32>(input.constData() + 1);
    if (quint64(input.size()) < kHeaderSize + quint64(length))
        return;
    m_requests.append({ quint8(input[0]), input.mid(kHeaderSize, qsizetype(length)) });
    connection.consume(kHeaderSize + qsizetype(length));

    const CryptoServiceReply reply = nextReply();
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
