// Signing with a container of the key store, the outside crypto library, the local crypto service
// or the identity card.
#include "components/cryptoservice/pkxCryptoIMPL.h"
#include "components/idcard/IdCardOperation.h"
#include "components/signature/AvestHandles.h"
#include "components/signature/CertInfoFill.h"
#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/Cp1251.h"
#include "platform/Secret.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/DetachedSignature.h"
#include "platform/crypto/OutsideCryptoLibrary.h"

#include <QBuffer>

namespace signature {
namespace {

using platform::crypto::AvCmEntryPoints;

// Shared by single, batch and identity card signing, so empty content is refused with the same
// message.
const QString kEmptyContent = QStringLiteral("Нельзя подписывать пустые файлы");
// Parts the items of the incoming list as well as the signatures of the outgoing one. An item must
// not contain it, or it would be split in two.
const QString kBatchSeparator = QStringLiteral("@!@!@!");
// Used both to select the certificates and to attach them, so the two steps always agree.
constexpr uint32_t kAttributeCertificateType = 803;
constexpr uint32_t kSignedMessageBound = 64 * 1024 * 1024;

// The present moment for a null signing time. The time is written as UTC, so it is taken in UTC.
QDateTime signingMoment(const QDateTime& given)
{
    // A given time passes unchanged. The current one is cut to whole seconds, so 10:15:30.742
    // becomes 10:15:30.
    if (!given.isNull())
        return given;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), Qt::UTC);
}

qint64 milliseconds(int seconds)
{
    // A negative setting counts as zero, and the widening comes before the multiplication so that
    // large values do not overflow: 30 gives 30000, -5 gives 0.
    return static_cast<qint64>(std::max(seconds, 0)) * 1000;
}

bool isOutsideLibraryProvider(const QString& providerName)
{
    // The name is put in upper case before the search, so the family constant has to be in upper
    // case too.
    return providerName.toUpper().contains(QLatin1String(kAvestProviderFamily));
}

} // namespace

// Type 5 and the text "MIIB" give "5!!!MIIB".
void AddProviderTypePrefix(QString& S, int providerType)
{
    S = QString::number(providerType) + QStringLiteral("!!!") + S;
}

// Chooses the signer by the container: the service's provider type first, then the outside library
// if the provider's name matches and the library is loaded, otherwise the key store. The library
// route takes neither the password nor the signing time.
void TSimpleSignVerify::SignByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
    const QByteArray& ATextStream, QByteArray& ASignatureStream, TCertInfo* ACertificateInfo,
    const QDateTime& ASigningTime)
{
    Q_ASSERT(AContainerInfo);
    // Cleared before the checks, so a refused call does not leave an earlier signature behind.
    ASignatureStream.clear();
    if (ATextStream.isEmpty())
        throw ESignatureError(kEmptyContent);
    // The choice below depends on FAvest, so the providers are looked up first.
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    try {
        if (AContainerInfo->ProviderType == ServiceProviderType)
            signWithService(
                *AContainerInfo, APassword, ATextStream, ASignatureStream, ACertificateInfo, ASigningTime);
        else if (isOutsideLibraryProvider(AContainerInfo->ProviderName) && FAvest)
            signWithOutsideLibrary(*AContainerInfo, ATextStream, ASignatureStream, ACertificateInfo);
        else
            signWithKeyStore(
                *AContainerInfo, APassword, ATextStream, ASignatureStream, ACertificateInfo, ASigningTime);
    } catch (...) {
        ASignatureStream.clear(); // never a partial signature
        throw;
    }
}

void TSimpleSignVerify::signWithService(const TContainerInfo& container, const QString& password,
    const QByteArray& content, QByteArray& signature, TCertInfo* certificateInfo,
    const QDateTime& signingTime)
{
    // QBuffer needs an array it may change, so it works on a local copy of the constant content.
    QByteArray contentBytes = content;
    QBuffer contentStream(&contentBytes);
    contentStream.open(QIODevice::ReadOnly);
    QByteArray signatureBytes;
    QBuffer signatureStream(&signatureBytes);
    signatureStream.open(QIODevice::ReadWrite);
    cryptoservice::TCertificateInfo certificate;
    QString error;
    QString servicePassword = platform::keptByCp1251(password);
    // Declared before the call that can fail, so the guard ends its work on the throwing path as
    // well.
    const platform::WipedOnExit wipedPassword(servicePassword);
    if (!cryptoservice::CSSignStream(container.FQCN, servicePassword, signingMoment(signingTime),
            contentStream, signatureStream, certificate, error, CryptoServer, CryptoPort,
            milliseconds(CryptoSendTimeOut), milliseconds(CryptoReciveTimeOut), FCancellation))
        throw ESignatureError(error);
    // Assigned only after the service has succeeded; until then its output stays in the local
    // buffer.
    signature = signatureBytes;
    if (certificateInfo)
        FillCertInfoFromService(*certificateInfo, certificate);
}

// Signs with the private key of the container and the certificate stored in that same container.
void TSimpleSignVerify::signWithKeyStore(const TContainerInfo& container, const QString& password,
    const QByteArray& content, QByteArray& signature, TCertInfo* certificateInfo,
    const QDateTime& signingTime)
{
    if (certificateInfo)
        certificateInfo->setProviderType(container.ProviderType);
    QByteArray pin = platform::toCp1251(password);
    const platform::WipedOnExit wipedPin(pin); // the key store wipes it too
    const platform::crypto::PrivateKey key
        = FKeyStore.privateKey(container.FQCN, container.ProviderType, pin);
    const platform::crypto::Certificate certificate
        = platform::crypto::Certificate::decode(container.CertData().CertEncodedData);
    signature = platform::crypto::signDetached(certificate, key, content, signingMoment(signingTime));
    // Reached only after signing has succeeded, so a failure does not fill in the certificate's
    // details.
    if (certificateInfo)
        FillCertInfo(certificate, *certificateInfo);
}

void TSimpleSignVerify::signWithOutsideLibrary(const TContainerInfo& container, const QByteArray& content,
    QByteArray& signature, TCertInfo* certificateInfo)
{
    // The record is filled before signing, because attaching the attribute certificates merges
    // their attributes into its subject. Filling it afterwards would overwrite them.
    fillFromContainerCertificate(container, certificateInfo);
    const AvCmEntryPoints& e = FAvest->entries();
    // The guard exists before the login, which writes straight into it. If the login fails and
    // leaves zero there, nothing is logged out.
    SessionCloser session { e };
    CheckAvestResult(QStringLiteral("AvCmLogin"), e.AvCmLogin(0, 0, &session.session, 1), 0);
    signature = signMessageWithLibrary(session.session, content, true, certificateInfo);
}

void TSimpleSignVerify::fillFromContainerCertificate(
    const TContainerInfo& container, TCertInfo* certificateInfo)
{
    if (!certificateInfo)
        return;
    FillCertInfo(
        platform::crypto::Certificate::decode(container.CertData().CertEncodedData), *certificateInfo);
    certificateInfo->setProviderType(container.ProviderType);
}

// Follows a fixed order on one message handle: open it with the content, attach the attributes,
// sign, ask for the length, fetch the result. The attributes have to be on the message before it
// is signed. The caller owns the session and the returned bytes are a copy, so the message can be
// closed on return.
QByteArray TSimpleSignVerify::signMessageWithLibrary(
    quint32 session, const QByteArray& content, bool attachAttributes, TCertInfo* certificateInfo)
{
    const AvCmEntryPoints& e = FAvest->entries();
    HandleCloser message { e };
    CheckAvestResult(QStringLiteral("AvCmOpenMsg"),
        e.AvCmOpenMsg(
            session, content.constData(), static_cast<uint32_t>(content.size()), &message.handle, 0x100),
        session);
    if (attachAttributes)
        attachAttributeCertificates(session, message.handle, certificateInfo);
    CheckAvestResult(QStringLiteral("AvCmMsgSign"), e.AvCmMsgSign(message.handle, 0x2100000), session);
    uint32_t length = 0;
    CheckAvestResult(
        QStringLiteral("AvCmGetMsg1"), e.AvCmGetMsg(message.handle, nullptr, &length, 0x2000), session);
    // Checked before the buffer is allocated, so a wild length costs no memory.
    if (length == 0 || length > kSignedMessageBound)
        throw ESignatureError(
            QStringLiteral("Библиотека AvestCSP вернула недопустимую длину %1 (AvCmGetMsg1)").arg(length));
    QByteArray signedMessage(static_cast<qsizetype>(length), '\0');
    uint32_t filled = length;
    CheckAvestResult(QStringLiteral("AvCmGetMsg2"),
        e.AvCmGetMsg(message.handle, signedMessage.data(), &filled, 0x2000), session);
    if (filled > length)
        throw ESignatureError(
            QStringLiteral("Библиотека AvestCSP вернула недопустимую длину %1 (AvCmGetMsg2)").arg(filled));
    // The second call may write less than the first one announced. With 5000 announced and 4980
    // written, the last 20 filler bytes are cut off.
    signedMessage.truncate(static_cast<qsizetype>(filled));
    return signedMessage;
}

// Signs the items in the order of the list and joins the results with the same separator, so the
// third signature belongs to the third item. The result is assigned only at the end; if one item
// fails, it stays empty.
void TSimpleSignVerify::SignStringArrayByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
    const QString& AEncodedFilesList, QString& AEncodedSignaturesList, TCertInfo* ACertificateInfo,
    const QDateTime& ASigningTime, bool ISStringInBASE64)
{
    Q_ASSERT(AContainerInfo);
    AEncodedSignaturesList.clear();
    const QList<QByteArray> items = batchItems(AEncodedFilesList, ISStringInBASE64);
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    const TContainerInfo& container = *AContainerInfo;
    QStringList signatures;
    // Adds one finished entry: the encoded signature with the provider type in front, so each
    // entry tells by itself who made it.
    const auto append = [&](const QByteArray& signature) {
        QString encoded;
        EncodeMIME(signature, encoded);
        AddProviderTypePrefix(encoded, static_cast<int>(container.ProviderType));
        signatures.append(encoded);
    };
    if (container.ProviderType == ServiceProviderType) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            QByteArray signature;
            // All items are signed from the same container, so the first one is enough to fill the
            // record.
            signWithService(container, APassword, items.at(i), signature, i == 0 ? ACertificateInfo : nullptr,
                ASigningTime);
            append(signature);
        }
    } else {
        // Batches have no key store route: a container of another provider is refused, and so is
        // one whose library is not loaded.
        if (!isOutsideLibraryProvider(container.ProviderName) || !FAvest)
            throw ESignatureError(
                QStringLiteral("Пакетное подписание доступно только для криптографического ПО "
                               "ЗАО \"НТЦ Контакт\" и ЗАО \"Авест\""));
        fillFromContainerCertificate(container, ACertificateInfo);
        const AvCmEntryPoints& e = FAvest->entries();
        // One login serves the whole batch; the guard logs out after the last item or on the first
        // failure.
        SessionCloser session { e };
        CheckAvestResult(QStringLiteral("AvCmLogin"), e.AvCmLogin(0, 0, &session.session, 1), 0);
        // Only the first message gets the attribute certificates, so their attributes are merged
        // into the record once.
        for (qsizetype i = 0; i < items.size(); ++i)
            append(signMessageWithLibrary(session.session, items.at(i), i == 0, ACertificateInfo));
    }
    AEncodedSignaturesList = signatures.join(kBatchSeparator);
}

void TSimpleSignVerify::SignStringArrayByIDCRD(
    const QString& aEncodedFilesList, QString& aEncodedSignaturesList, bool ISStringInBASE64)
{
    aEncodedSignaturesList.clear();
    // Asks for no decoding even when the items are Base64, because the reader wants them in that
    // form.
    const QList<QByteArray> items = batchItems(aEncodedFilesList, false);
    QStringList signatures;
    for (const QByteArray& item : items) {
        // The reader takes Base64 text: an item that is not yet Base64 is encoded first.
        const QString data
            = ISStringInBASE64 ? QString::fromUtf8(item) : QString::fromLatin1(item.toBase64());
        QString signature;
        idcard::SignStringWithIDCard(data, signature, IdCardReaderURL, FCancellation);
        AddProviderTypePrefix(signature, IdCardProviderType);
        signatures.append(signature);
    }
    aEncodedSignaturesList = signatures.join(kBatchSeparator);
}

// Checks the whole list before anything is signed. A separator at either end, or two in a row,
// makes an empty item and refuses the batch: "a@!@!@!" splits into "a" and an empty text.
QList<QByteArray> TSimpleSignVerify::batchItems(const QString& list, bool base64)
{
    if (list.isEmpty())
        throw ESignatureError(QStringLiteral("Не передан объект для подписания"));
    QList<QByteArray> items;
    for (const QString& item : list.split(kBatchSeparator)) {
        if (item.isEmpty())
            throw ESignatureError(kEmptyContent);
        // Base64 items give the bytes they encode, and other items their Cp1251 bytes, so the flag
        // decides what is signed.
        items.append(base64 ? QByteArray::fromBase64(item.toLatin1()) : platform::toCp1251(item));
    }
    return items;
}

// Goes through the attribute certificates of the session, sets each on the message and, if a
// record is given, merges its attributes there.
void TSimpleSignVerify::attachAttributeCertificates(
    quint32 session, quint32 message, TCertInfo* certificateInfo)
{
    const AvCmEntryPoints& e = FAvest->entries();
    const platform::crypto::AvCmCertEnumFilter filter { kAttributeCertificateType, 0, 0 };
    HandleCloser enumeration { e };
    const uint32_t opened = e.AvCmOpenCertEnum(session, 1, &filter, &enumeration.handle, 0x8000);
    // Having no attribute certificates is normal, so this code is tested before the general check,
    // which would throw on it.
    if (opened == platform::crypto::kAvCmNothingToEnumerate)
        return;
    CheckAvestResult(QStringLiteral("AvCmOpenCertEnumAttr"), opened, session);
    // The first fetch uses one flag and the following ones the other. The loop has no condition:
    // it ends with the code for no more elements or with an exception.
    for (uint32_t flag = 0x80;; flag = 0x40) {
        // A new guard for each turn closes the certificate before the next one is fetched.
        HandleCloser certificate { e };
        const uint32_t fetched = e.AvCmEnumGet(enumeration.handle, &certificate.handle, flag);
        if (fetched == platform::crypto::kAvCmNoMoreElements)
            return;
        CheckAvestResult(QStringLiteral("AvCmEnumGetAttr"), fetched, session);
        CheckAvestResult(QStringLiteral("AvCmMsgSetAttribute"),
            e.AvCmMsgSetAttribute(message, kAttributeCertificateType, &certificate.handle, 0, 0, 0), session);
        if (certificateInfo)
            ReadAvestAttributes(session, certificate.handle, *certificateInfo);
    }
}

// Passes the subscriber data to the crypto service and returns the certificate request and the two
// public keys.
void TSimpleSignVerify::GenerateContactKeys(const QByteArray& ASubscriberInfo,
    QByteArray& ACertificateRequest, QString& ASignPublicKey, QString& ACrptPublicKey)
{
    QByteArray subscriber = ASubscriberInfo;
    QBuffer subscriberStream(&subscriber);
    subscriberStream.open(QIODevice::ReadOnly);
    QByteArray request;
    QBuffer requestStream(&request);
    requestStream.open(QIODevice::ReadWrite);
    QString error;
    if (!cryptoservice::CSCreateIAPFromStream(subscriberStream, requestStream, ASignPublicKey, ACrptPublicKey,
            error, CryptoServer, CryptoPort, milliseconds(CryptoSendTimeOut),
            milliseconds(CryptoReciveTimeOut), FCancellation))
        throw ESignatureError(error);
    // The request is handed over only on success, while the key texts went into the call directly
    // and may have changed even if it failed.
    ACertificateRequest = request;
}

void TSimpleSignVerify::SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature,
    int& AProviderType, const QDateTime& ASigningTime)
{
    Q_UNUSED(ASigningTime) // the card signs at its own time
    AEncodedSignature.clear();
    if (ATextStream.isEmpty())
        throw ESignatureError(kEmptyContent);
    // The type goes out through its own parameter; unlike in the batch variant, the signature gets
    // no prefix.
    AProviderType = IdCardProviderType;
    QString content;
    EncodeMIME(ATextStream, content);
    idcard::SignStringWithIDCard(content, AEncodedSignature, IdCardReaderURL, FCancellation);
}

} // namespace signature
