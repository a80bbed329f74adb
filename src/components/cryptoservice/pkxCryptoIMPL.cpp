/*
 * Runs whole operations against the crypto service. Each CS function creates a TCryptoOperation
 * for a single call; its methods encode the input to Base64 where needed, build a request with
 * newRequest, send it through exchange and let TResponseManager read the reply. newRequest has to
 * come before exchange, as the two meet only in m_requestCreator. One AErrorMessage is handed down
 * through all levels: a step that returns false leaves its text as it is, while an exception gets
 * a prefix in withPrefix or a fixed text in routine.
 */
#include "components/cryptoservice/pkxCryptoIMPL.h"

#include "components/cryptoservice/CryptoFrame.h"
#include "components/cryptoservice/pkxBase64Converter.h"
#include "components/cryptoservice/pkxRequestsCreator.h"
#include "components/cryptoservice/pkxResponseManager.h"
#include "components/cryptoservice/pkxWinsockNetworkManager.h"

namespace cryptoservice {
namespace {

// Runs a step; an unexpected exception ends it with the prefix before the text already set.
template<typename Step> bool withPrefix(const char* prefix, QString& errorMessage, Step&& step)
{
    // The prefix is added only for an exception, and the exception's own message is not kept: with
    // no text set yet, the user sees the prefix alone. In nested calls the innermost handler turns
    // the exception into false, so the outer ones add nothing.
    try {
        return step();
    } catch (...) {
        errorMessage = QString::fromUtf8(prefix) + errorMessage;
        return false;
    }
}

// Runs a routine; any exception replaces the text with the routine's own.
template<typename Routine> bool routine(const char* failureText, QString& errorMessage, Routine&& run)
{
    try {
        // This also covers the TCryptoOperation constructor, which runs outside any withPrefix. A
        // plain false passes through with the more exact text set further down.
        return run();
    } catch (...) {
        errorMessage = QString::fromUtf8(failureText);
        return false;
    }
}

} // namespace

// The cancellation is kept as a bare pointer, so it must outlive this object. The request creator
// made here keeps m_requestCreator non-null from the start; each operation replaces it before
// sending.
TCryptoOperation::TCryptoOperation(const QString& hostCriptoservise, int portCryptoservise,
    qint64 sendTimeout, qint64 reciveTimeout, components::Cancellation* cancellation)
    : m_portCS(portCryptoservise)
    , m_hostCS(hostCriptoservise)
    , m_reciveTimeout(reciveTimeout)
    , m_sendTimeout(sendTimeout)
    , m_cancellation(cancellation)
    , m_requestCreator(std::make_unique<TRequestsCreatorForCS>())
{
}

// Defined here because the header only declares TRequestsCreatorForCS, and unique_ptr needs the
// complete type to delete it.
TCryptoOperation::~TCryptoOperation() = default;

TRequestsCreatorForCS& TCryptoOperation::newRequest()
{
    // The previous request is destroyed by this assignment, so a reference returned earlier must
    // not be used after the next call.
    m_requestCreator = std::make_unique<TRequestsCreatorForCS>();
    return *m_requestCreator;
}

bool TCryptoOperation::exchange(quint8 packageType, QString& AErrorMessage,
    const std::function<bool(const QByteArray& body, qint32 size)>& read)
{
    // A new network manager serves each exchange and ends with it, so `read` has to take what it
    // needs from the body before it returns.
    TWinsockNetworkManager network(m_hostCS, m_portCS, m_sendTimeout, m_reciveTimeout, m_cancellation);
    const QByteArray& frame = m_requestCreator->BufferForPackage();
    // If sending or receiving fails, `read` is not called and the outputs it would fill stay as
    // they were.
    if (!network.SendRequstAndReciveResponse(
            packageType, frame, qint32(m_requestCreator->SizeBufferForPackage()), AErrorMessage))
        return false;
    return read(network.XmlBufferFromCS(), network.SizeXmlBufferFromCS());
}

bool TCryptoOperation::GetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage)
{
    AErrorMessage.clear();
    return withPrefix("Ошибка при выполнении криптооперации", AErrorMessage, [&] {
        newRequest().CreateBufForSignCertificateList();
        // The reader captures by reference, which holds because exchange calls it before returning
        // and does not store it.
        return exchange(ptKeysEnumeration, AErrorMessage, [&](const QByteArray& body, qint32 size) {
            return TResponseManager().XmlBufWithCertificatesToCertificateList(
                body, size, ACetificateList, AErrorMessage);
        });
    });
}

bool TCryptoOperation::SignStream(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, QBuffer& AContent, QBuffer& ASignature, TCertificateInfo& ACertificateInfo,
    QString& AErrorMessage)
{
    AErrorMessage.clear();
    QString content;
    // An empty stream stops here, before any connection is made. The converter's text reaches the
    // caller without the signing prefix, which belongs to the later steps.
    if (!TBase64Converter::EncodeMemoryStreamToBase64(AContent, content, AErrorMessage))
        return false;
    return SignBase64Content(
        AIDCertificate, APassword, ANow, content, ASignature, ACertificateInfo, AErrorMessage);
}

bool TCryptoOperation::SignFile(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, const QString& AFileName, QBuffer& ASignature, TCertificateInfo& ACertificateInfo,
    QString& AErrorMessage)
{
    AErrorMessage.clear();
    QString content;
    // Unlike an empty stream, an empty file is no error for the converter: it gives an empty
    // string, and the request is still sent.
    if (!TBase64Converter::EncodeFileToBase64(AFileName, content, AErrorMessage))
        return false;
    return SignBase64Content(
        AIDCertificate, APassword, ANow, content, ASignature, ACertificateInfo, AErrorMessage);
}

bool TCryptoOperation::SignBase64Content(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, const QString& content, QBuffer& ASignature, TCertificateInfo& ACertificateInfo,
    QString& AErrorMessage)
{
    // AErrorMessage is not cleared here; SignStream and SignFile have done that, and another
    // caller would have to do the same to avoid a stale text after the prefix.
    return withPrefix("Ошибка подписи. ", AErrorMessage, [&] {
        newRequest().CreateBufForSignString(AIDCertificate, APassword, ANow, content);
        return exchange(ptSign, AErrorMessage, [&](const QByteArray& body, qint32 size) {
            return TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(
                body, size, ASignature, ACertificateInfo, AErrorMessage);
        });
    });
}

// The verdict on the signature arrives in AVerifyInfo; the returned bool is the outcome of the
// exchange and of reading the reply, so callers need to look at both.
bool TCryptoOperation::VerifySignature(QBuffer& AContent, QBuffer& ASignature, TVerifyInfo& AVerifyInfo,
    TCertificateInfo& ACertificateInfo, QString& AErrorMessage)
{
    AErrorMessage.clear();
    return withPrefix("Ошибка при проверке подписи. ", AErrorMessage, [&] {
        QString content;
        if (!TBase64Converter::EncodeMemoryStreamToBase64(AContent, content, AErrorMessage))
            return false;
        // Only the content is converted to Base64 here; the signature buffer goes to the request
        // creator as the caller supplied it.
        newRequest().CreateBufForVerifySignature(content, ASignature);
        return exchange(ptVerify, AErrorMessage, [&](const QByteArray& body, qint32 size) {
            return TResponseManager().GetVerifyInfoAndCertificateInfoFromXmlBuff(
                body, size, AVerifyInfo, ACertificateInfo, AErrorMessage);
        });
    });
}

bool TCryptoOperation::EnvelopSubscriberStream(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, QBuffer& ASubscriber, QBuffer& ASoap, QString& AErrorMessage)
{
    AErrorMessage.clear();
    // EnvelopSubscriberBase64 catches its own exceptions under its own prefix, so this prefix
    // appears only for those thrown around it, such as while the temporary buffer is set up.
    return withPrefix("Ошибка EnvelopSubscriberStream. ", AErrorMessage, [&] {
        QString subscriber;
        if (!TBase64Converter::EncodeMemoryStreamToBase64(ASubscriber, subscriber, AErrorMessage))
            return false;
        return envelopToSoap(AIDCertificate, APassword, ANow, subscriber, ASoap, AErrorMessage);
    });
}

bool TCryptoOperation::EnvelopSubscriberFile(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, const QString& ASubscriberFileName, QBuffer& ASoap, QString& AErrorMessage)
{
    AErrorMessage.clear();
    return withPrefix("Ошибка EnvelopSubscriberFile. ", AErrorMessage, [&] {
        QString subscriber;
        if (!TBase64Converter::EncodeFileToBase64(ASubscriberFileName, subscriber, AErrorMessage))
            return false;
        return envelopToSoap(AIDCertificate, APassword, ANow, subscriber, ASoap, AErrorMessage);
    });
}

bool TCryptoOperation::envelopToSoap(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, const QString& subscriber, QBuffer& ASoap, QString& AErrorMessage)
{
    // The service's Base64 text is collected in a temporary buffer, so ASoap is written only once
    // the reply has been read and its text fully decoded.
    QBuffer soapBase64;
    soapBase64.open(QIODevice::ReadWrite);
    if (!EnvelopSubscriberBase64(AIDCertificate, APassword, ANow, subscriber, soapBase64, AErrorMessage))
        return false;
    // Decoding starts at the buffer's current position, so GetSoapFromXmlBuff has to leave it at
    // the start of the text; the IAP path does its own rewind.
    return TBase64Converter::DecodeMemoryStreamFromBase64(soapBase64, ASoap, AErrorMessage);
}

bool TCryptoOperation::EnvelopSubscriberBase64(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, const QString& subscriber, QBuffer& soapBase64, QString& AErrorMessage)
{
    return withPrefix("Ошибка envelop subscriber. ", AErrorMessage, [&] {
        newRequest().CreateBufForEnvelopSubscriberString(AIDCertificate, APassword, ANow, subscriber);
        return exchange(ptEnvelopSubscriber, AErrorMessage, [&](const QByteArray& body, qint32 size) {
            return TResponseManager().GetSoapFromXmlBuff(body, size, soapBase64, AErrorMessage);
        });
    });
}

bool TCryptoOperation::CreateIAPFromStream(
    QBuffer& ASoap, QBuffer& AIap, QString& ASignPublicKey, QString& ACrptPublicKey, QString& AErrorMessage)
{
    AErrorMessage.clear();
    // The SOAP document is encoded from its position 0, wherever the caller left it, so a buffer
    // just filled by the envelope step can be passed in directly.
    return withPrefix("Ошибка CreateIAPFromStream. ", AErrorMessage, [&] {
        QString soap;
        if (!TBase64Converter::EncodeMemoryStreamToBase64(ASoap, soap, AErrorMessage))
            return false;
        return createIapTo(soap, AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
    });
}

bool TCryptoOperation::CreateIAPFromFile(const QString& ASoapFileName, QBuffer& AIap, QString& ASignPublicKey,
    QString& ACrptPublicKey, QString& AErrorMessage)
{
    AErrorMessage.clear();
    return withPrefix("Ошибка CreateIAPFromFile. ", AErrorMessage, [&] {
        QString soap;
        if (!TBase64Converter::EncodeFileToBase64(ASoapFileName, soap, AErrorMessage))
            return false;
        return createIapTo(soap, AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
    });
}

bool TCryptoOperation::createIapTo(const QString& soap, QBuffer& AIap, QString& ASignPublicKey,
    QString& ACrptPublicKey, QString& AErrorMessage)
{
    // Same detour as in envelopToSoap: AIap stays untouched until the whole Base64 text has been
    // decoded.
    QBuffer iapBase64;
    iapBase64.open(QIODevice::ReadWrite);
    if (!CreateIAPFromBase64(soap, iapBase64, ASignPublicKey, ACrptPublicKey, AErrorMessage))
        return false;
    // The public keys are filled before this step, so a decoding failure can return false with
    // keys already set; use them only after true.
    return TBase64Converter::DecodeMemoryStreamFromBase64(iapBase64, AIap, AErrorMessage);
}

bool TCryptoOperation::CreateIAPFromBase64(const QString& soap, QBuffer& iapBase64, QString& ASignPublicKey,
    QString& ACrptPublicKey, QString& AErrorMessage)
{
    return withPrefix("Ошибка iap. ", AErrorMessage, [&] {
        newRequest().CreateBufForCreateIapString(soap);
        return exchange(ptCreateIap, AErrorMessage, [&](const QByteArray& body, qint32 size) {
            const bool read = TResponseManager().GetIapFromXmlBuff(
                body, size, iapBase64, ASignPublicKey, ACrptPublicKey, AErrorMessage);
            // Writing leaves the position behind the text, and createIapTo decodes from the
            // current position: after 8 characters it would start at 8 and find nothing. The
            // reader's result is kept aside so that the rewind comes before the return.
            iapBase64.seek(0);
            return read;
        });
    });
}

bool CSGetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage,
    const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout, qint64 reciveTimeout,
    components::Cancellation* cancellation)
{
    AErrorMessage.clear();
    // Emptied before anything can fail, so a failed connection leaves no certificates from an
    // earlier call in the list.
    ACetificateList.clear();
    return routine("Ошибка при получении списка сертификатов", AErrorMessage, [&] {
        TCryptoOperation operation(
            hostCriptoservise, portCryptoservise, sendTimeout, reciveTimeout, cancellation);
        return operation.GetCertificateList(ACetificateList, AErrorMessage);
    });
}

bool CSSignStream(const QString& AIDCertificate, const QString& APassword, const QDateTime& ANow,
    QBuffer& AContent, QBuffer& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage,
    const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout, qint64 reciveTimeout,
    components::Cancellation* cancellation)
{
    AErrorMessage.clear();
    return routine("Ошибка при подписи потока", AErrorMessage, [&] {
        // The operation lives for this call only, so no request or connection setting carries over
        // to the next one.
        TCryptoOperation operation(
            hostCriptoservise, portCryptoservise, sendTimeout, reciveTimeout, cancellation);
        return operation.SignStream(
            AIDCertificate, APassword, ANow, AContent, ASignature, ACertificateInfo, AErrorMessage);
    });
}

bool CSVerifySignature(QBuffer& AContent, QBuffer& ASignature, TVerifyInfo& AVerifyInfo,
    TCertificateInfo& ACertificateInfo, QString& AErrorMessage, const QString& hostCriptoservise,
    int portCryptoservise, qint64 sendTimeout, qint64 reciveTimeout, components::Cancellation* cancellation)
{
    AErrorMessage.clear();
    // AVerifyInfo and ACertificateInfo are not reset here: if the exchange fails, a reused record
    // still holds its earlier values, so read them only after true.
    return routine("Ошибка при проверки подписи", AErrorMessage, [&] {
        TCryptoOperation operation(
            hostCriptoservise, portCryptoservise, sendTimeout, reciveTimeout, cancellation);
        return operation.VerifySignature(AContent, ASignature, AVerifyInfo, ACertificateInfo, AErrorMessage);
    });
}

bool CSCreateIAPFromStream(QBuffer& ASoap, QBuffer& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
    QString& AErrorMessage, const QString& hostCriptoservise, int portCryptoservise, qint64 sendTimeout,
    qint64 reciveTimeout, components::Cancellation* cancellation)
{
    AErrorMessage.clear();
    // CreateIAPFromStream does not clear the keys itself; doing it here means that a failure
    // before the reply is read leaves both empty.
    ASignPublicKey.clear();
    ACrptPublicKey.clear();
    return routine("Ошибка CreateIAP потока", AErrorMessage, [&] {
        TCryptoOperation operation(
            hostCriptoservise, portCryptoservise, sendTimeout, reciveTimeout, cancellation);
        return operation.CreateIAPFromStream(ASoap, AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
    });
}

} // namespace cryptoservice
