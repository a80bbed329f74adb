// Verification of detached signatures through the local crypto service, the outside crypto library
// or the platform's signature and chain checks with revocation lists.
#include "components/cryptoservice/pkxCryptoIMPL.h"
#include "components/signature/AvestHandles.h"
#include "components/signature/CertInfoFill.h"
#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "platform/crypto/ECryptoError.h"
#include "platform/crypto/SignatureVerification.h"
#include "platform/crypto/TrustStatusTexts.h"

#include <QBuffer>
#include <QDir>

namespace signature {
namespace {

using platform::crypto::AvCmEntryPoints;

const QString kCrLf = QStringLiteral("\r\n");
constexpr quint32 kSignatureValueAttribute = 18;
constexpr quint32 kEncodedCertificateAttribute = 45;
constexpr uint32_t kAttributeCertificateType = 803;
// An upper limit of 1,048,576 bytes for one binary attribute: avestBytes compares the reported
// length with it before allocating, so an absurd length ends in an error and not in a huge buffer.
// Exactly this length still passes.
constexpr uint32_t kAvestBinaryBound = 1024 * 1024;

bool isOutsideLibraryType(int providerType)
{
    // Both ends belong to the range: 420 and 424 pass, 419 and 425 do not. Verify also asks for a
    // bound library, so the type alone does not pick that path.
    return providerType >= 420 && providerType <= 424;
}

qint64 milliseconds(int seconds)
{
    // Widening comes before the multiplication, because 3,000,000 seconds make 3,000,000,000 ms,
    // more than a 32-bit int holds. A negative time-out counts as 0.
    return static_cast<qint64>(std::max(seconds, 0)) * 1000;
}

} // namespace

void TSimpleSignVerify::Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
    TCertInfo* CertificateInfo, const QDateTime& RevocationCheckingTime)
{
    // The address, port and time-outs are fixed here, so the CryptoServer, CryptoPort and time-out
    // properties have no effect on this overload.
    Verify(msText, msSignature, EDInfo, CertificateInfo, 421, QStringLiteral("127.0.0.1"), 49018, 300, 600,
        RevocationCheckingTime);
}

void TSimpleSignVerify::Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
    TCertInfo* CertificateInfo, int iProviderType, const QDateTime& RevocationCheckingTime)
{
    Verify(msText, msSignature, EDInfo, CertificateInfo, iProviderType, CryptoServer, CryptoPort,
        CryptoSendTimeOut, CryptoReciveTimeOut, RevocationCheckingTime);
}

// The other two overloads end here. The provider type picks one of three paths; each fills
// SignValid and CertValid or throws, and the overall verdict is drawn from the two at the end.
void TSimpleSignVerify::Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
    TCertInfo* CertificateInfo, int iProviderType, const QString& ipAddressCS, int portCS, int sendTimeoutCS,
    int reciveTimeoutCS, const QDateTime& RevocationCheckingTime)
{
    // The result is reset first, so nothing from an earlier verification survives in a reused
    // record, even when a path below throws.
    EDInfo = TEDInfo();
    if (CertificateInfo)
        CertificateInfo->setProviderType(static_cast<quint32>(iProviderType));
    // The choice below reads FAvest, which stays null until the providers have been enumerated.
    // One enumeration per instance is enough here, but it can throw when loading the outside
    // library fails.
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    // The order of the tests matters: the service type is compared first and so wins even if it
    // lies within 420 to 424. A type in that range without a bound library falls through to the
    // key store path, which needs a registered provider of that type.
    if (iProviderType == static_cast<int>(ServiceProviderType))
        verifyWithService(msText, msSignature, EDInfo, CertificateInfo, ipAddressCS, portCS, sendTimeoutCS,
            reciveTimeoutCS);
    else if (isOutsideLibraryType(iProviderType) && FAvest)
        verifyWithOutsideLibrary(msText, msSignature, EDInfo, CertificateInfo, RevocationCheckingTime);
    else
        verifyWithKeyStore(msText, msSignature, EDInfo, CertificateInfo, static_cast<quint32>(iProviderType));
    // Reached only when the chosen path returns. A valid signature with an untrusted certificate
    // gives SignValid true, CertValid false and therefore Valid false.
    EDInfo.Valid = EDInfo.SignValid && EDInfo.CertValid;
}

void TSimpleSignVerify::verifyWithService(const QByteArray& content, const QByteArray& signature,
    TEDInfo& info, TCertInfo* certificateInfo, const QString& host, int port, int sendTimeout,
    int receiveTimeout)
{
    // QBuffer takes a pointer to a non-const array, hence the local copies. They are declared
    // before their streams and so outlive them.
    QByteArray contentBytes = content;
    QBuffer contentStream(&contentBytes);
    contentStream.open(QIODevice::ReadOnly);
    QByteArray signatureBytes = signature;
    QBuffer signatureStream(&signatureBytes);
    signatureStream.open(QIODevice::ReadOnly);
    cryptoservice::TVerifyInfo verdict;
    cryptoservice::TCertificateInfo certificate;
    QString error;
    const bool answered
        = cryptoservice::CSVerifySignature(contentStream, signatureStream, verdict, certificate, error, host,
            port, milliseconds(sendTimeout), milliseconds(receiveTimeout), FCancellation);
    // The record is filled before the error text is examined, so the caller still gets the
    // signer's data when the service answers and reports an error as well.
    if (answered && certificateInfo)
        FillCertInfoFromService(*certificateInfo, certificate, &verdict);
    // An error text counts as failure whatever the call returned. The next check covers the
    // remaining case, a failed call without any text.
    if (!error.isEmpty())
        throw ESignatureError(error);
    if (!answered)
        throw ESignatureError(QStringLiteral("Служба криптографии не ответила на запрос проверки подписи."));
    info.SignValid = verdict.SignatureValid;
    info.CertValid = verdict.CertificateValid;
    // Both refusals write to the same field, the certificate's last. If signature and certificate
    // are both invalid, only the certificate's description remains.
    if (!verdict.SignatureValid)
        info.CertTrustStatusErrorDescription = verdict.SignatureValidDescription;
    if (!verdict.CertificateValid)
        info.CertTrustStatusErrorDescription = verdict.CertificateValidDescription;
}

// Fetches a value of unknown size in two calls: the first, with a null buffer, yields the length,
// the second fills a buffer of that size. The digit added to the step name tells in an error text
// which call failed, for example AvCmGetCertAttr1 or AvCmGetCertAttr2.
QByteArray TSimpleSignVerify::avestBytes(
    quint32 session, const QString& step, const std::function<uint32_t(void*, uint32_t*)>& call) const
{
    uint32_t length = 0;
    CheckAvestResult(step + QLatin1Char('1'), call(nullptr, &length), session);
    if (length > kAvestBinaryBound)
        throw ESignatureError(QStringLiteral("Библиотека AvestCSP вернула недопустимую длину %1 (%2)")
                                  .arg(length)
                                  .arg(step + '1'));
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    // The second call gets its own length variable, since it may write a new value there. With 100
    // bytes announced and 80 filled the result has 80 bytes; a larger value is held to the 100
    // allocated.
    uint32_t filled = length;
    CheckAvestResult(step + QLatin1Char('2'), call(bytes.data(), &filled), session);
    bytes.truncate(static_cast<qsizetype>(std::min(filled, length)));
    return bytes;
}

void TSimpleSignVerify::verifyWithOutsideLibrary(const QByteArray& content, const QByteArray& signature,
    TEDInfo& info, TCertInfo* certificateInfo, const QDateTime& revocationCheckingTime)
{
    const AvCmEntryPoints& e = FAvest->entries();
    // The session is declared before the handles, so it is destroyed after them, also when a check
    // below throws. Keep this order: the handles were obtained within the session.
    SessionCloser session { e };
    // There is no session yet while logging in, so the result check gets 0 in its place.
    CheckAvestResult(QStringLiteral("AvCmLogin"), e.AvCmLogin(0, 0, &session.session, 4), 0);
    const quint32 s = session.session;
    HandleCloser message { e };
    CheckAvestResult(QStringLiteral("AvCmOpenMsg"),
        e.AvCmOpenMsg(
            s, signature.constData(), static_cast<uint32_t>(signature.size()), &message.handle, 0x200),
        s);
    // The signature is detached: the message opened from it does not carry the signed content,
    // which has to be supplied before the verification below.
    CheckAvestResult(QStringLiteral("AvCmSetMsgContent"),
        e.AvCmSetMsgContent(message.handle, content.constData(), static_cast<uint32_t>(content.size()), 0),
        s);
    // Index 0 takes the first signature of the message, and the certificate is looked up from that
    // one. Further signatures are not examined on this path.
    HandleCloser signerSignature { e };
    CheckAvestResult(
        QStringLiteral("AvCmGetMsgSign"), e.AvCmGetMsgSign(message.handle, 0, &signerSignature.handle, 0), s);
    HandleCloser certificate { e };
    CheckAvestResult(QStringLiteral("AvCmFindCertBySign"),
        e.AvCmFindCertBySign(signerSignature.handle, &certificate.handle, 0), s);
    info.CertValid = true;

    // A null or invalid time leaves the verification flags at 0; a valid one adds 0x8000000 and is
    // also stored in the certificate record further down.
    const bool withRevocation = revocationCheckingTime.isValid();
    CheckAvestResult(QStringLiteral("AvCmMsgVerifySign"),
        e.AvCmMsgVerifySign(message.handle, certificate.handle, withRevocation ? 0x8000000 : 0), s);
    info.SignValid = true;
    info.CertValid = true;

    // The raw signature value is kept as Base64 text, which is plain ASCII, so the Latin-1
    // conversion loses nothing.
    info.SignatureValue = QString::fromLatin1(
        avestBytes(s, QStringLiteral("AvCmGetSignAttr"), [&](void* buffer, uint32_t* length) {
            return e.AvCmGetSignAttr(signerSignature.handle, kSignatureValueAttribute, 0, buffer, length, 0);
        }).toBase64());
    const QByteArray encoded
        = avestBytes(s, QStringLiteral("AvCmGetCertAttr"), [&](void* buffer, uint32_t* length) {
              const uint32_t index = 0;
              return e.AvCmGetCertAttr(
                  certificate.handle, kEncodedCertificateAttribute, &index, buffer, length, 0);
          });
    const platform::crypto::Certificate signer = platform::crypto::Certificate::decode(encoded);
    if (certificateInfo) {
        FillCertInfo(signer, *certificateInfo);
        if (withRevocation)
            certificateInfo->setSigningTime(revocationCheckingTime);
    }

    // The flag comes from the provider enumeration, which sets it when type 423 is registered.
    // Without it the attribute certificates are not looked at.
    if (FIsAvestBelProExists) {
        const platform::crypto::AvCmCertEnumFilter filter { kAttributeCertificateType, 0, message.handle };
        HandleCloser enumeration { e };
        const uint32_t opened = e.AvCmOpenCertEnum(s, 1, &filter, &enumeration.handle, 0);
        // Having nothing to enumerate is a normal outcome, so this code is taken out before the
        // general check, which would raise an error for it.
        if (opened != platform::crypto::kAvCmNothingToEnumerate) {
            CheckAvestResult(QStringLiteral("AvCmOpenCertEnumAttr"), opened, s);
            // The first pass asks with 0x80 and each later pass with 0x40. The loop has no count:
            // it ends at the library's code for no more elements, or by an exception on another
            // failure.
            for (uint32_t flag = 0x80;; flag = 0x40) {
                // Declared inside the loop, so each attribute certificate's closer is destroyed
                // before the next one is fetched.
                HandleCloser attributeCertificate { e };
                const uint32_t fetched
                    = e.AvCmEnumGet(enumeration.handle, &attributeCertificate.handle, flag);
                if (fetched == platform::crypto::kAvCmNoMoreElements)
                    break;
                CheckAvestResult(QStringLiteral("AvCmEnumGetAttr"), fetched, s);
                const uint32_t second = 0x402;
                const platform::crypto::AvCmCertStatusParameters parameters { 0x401, &second };
                uint32_t status = 0;
                uint32_t secondOut = 0;
                const uint32_t checked = e.AvCmVerifyCertStatus(
                    attributeCertificate.handle, 1, &parameters, &status, &secondOut, 0);
                if (checked != 0 && certificateInfo)
                    ReadAvestAttributes(s, attributeCertificate.handle, *certificateInfo);
            }
        }
    }
    if (info.SignValid && info.CertValid)
        info.CertTrustStatusInfoDescription
            = QStringLiteral("Сертификат или цепочка сертификатов имеет предпочитаемого издателя");
}

void TSimpleSignVerify::CheckCRLSettings() const
{
    // Checked before any cryptographic work, so a missing folder setting is reported as such and
    // not as a verdict on the signature.
    if (SiteCRL == scFile && DirectoryCRL.isEmpty())
        throw ESignatureError(Name + QStringLiteral(": Не задано свойство DirectoryCRL "));
}

void TSimpleSignVerify::verifyWithKeyStore(const QByteArray& content, const QByteArray& signature,
    TEDInfo& info, TCertInfo* certificateInfo, quint32 providerType)
{
    using namespace platform::crypto;
    CheckCRLSettings();
    // A negative count means the signature could not be parsed, zero that it parsed but names no
    // signer. The two raise different errors.
    const int signers = signerCount(signature);
    if (signers < 0)
        raiseMalformed(MalformedObject::Signature);
    if (signers == 0)
        throw ESignatureError(QStringLiteral("Нет ни одного подписчика"));
    // The verification context of the type: a registered provider is needed.
    bool registered = false;
    for (const ProviderEntry& provider : FKeyStore.providers())
        registered = registered || provider.type == providerType;
    if (!registered)
        raiseCryptoError(kProviderTypeNotDefined);

    // A normal return counts as success, so SignValid is set without a further test. The
    // certificate record is filled next, before the chain is judged, and thus also describes a
    // signer whose chain fails.
    const VerifiedSignature verified = verifyDetachedSignature(signature, content);
    info.SignValid = true;
    if (certificateInfo) {
        FillCertInfo(verified.signer, *certificateInfo);
        certificateInfo->setSigningTime(verified.signingTime);
    }

    ChainPolicy policy;
    policy.rootsFolder
        = platform::Settings::string(ChainEngine == ceLocalMachine ? platform::Setting::MachineRootsFolder
                                                                   : platform::Setting::UserRootsFolder);
    // The two revocation sources exclude each other: with scStore the chain check itself consults
    // the cache folder, with scFile it skips revocation and CheckCRLDirectory does that work
    // afterwards.
    policy.checkRevocation = SiteCRL == scStore;
    if (policy.checkRevocation)
        policy.revocationFolder = platform::Settings::string(platform::Setting::RevocationCacheFolder);
    // The chain is judged at the signing time taken from the signature, not at the present moment.
    policy.at = verified.signingTime;
    const ChainStatus chain = checkCertificateChain(verified.signer, verified.carried, policy);
    // A chain error ends the work here, so the folder of revocation lists is read only for a
    // certificate whose chain holds.
    if (chain.errorStatus != 0) {
        info.CertValid = false;
        info.CertTrustStatusErrorDescription = GetTrustErrorStatusText(chain.errorStatus);
        return;
    }
    info.CertValid = true;
    info.CertTrustStatusInfoDescription += kCrLf + GetTrustInfoStatusText(chain.infoStatus);
    if (SiteCRL == scFile)
        CheckCRLDirectory(verified.signer, chain.issuer, DirectoryCRL, info);
}

// Refines a positive chain verdict: CertValid arrives as true and is only ever lowered here. The
// issuer is the one the chain check found.
void TSimpleSignVerify::CheckCRLDirectory(const platform::crypto::Certificate& certificate,
    const platform::crypto::Certificate& issuer, const QString& directory, TEDInfo& EDInfo) const
{
    using namespace platform::crypto;
    // The texts are started afresh, so with scFile the chain's information text set by the caller
    // is replaced by what the folder shows.
    EDInfo.CertTrustStatusErrorDescription.clear();
    EDInfo.CertTrustStatusInfoDescription.clear();
    EDInfo.SignatureValue.clear();
    // Revocation lists speak UTC; the present moment is taken in UTC as well.
    const FolderRevocationResult result
        = checkRevocationFolder(certificate, issuer, directory, QDateTime::currentDateTimeUtc());
    const platform::FormatSettings& format = platform::FormatSettings::global();
    // Every revocation found adds its reason and time to the information text; one is enough to
    // make the certificate invalid.
    for (const RevocationFinding& finding : result.revocations) {
        EDInfo.CertValid = false;
        EDInfo.CertTrustStatusInfoDescription += kCrLf + GetRevocationReasonText(finding.reason) + kCrLf
            + QStringLiteral("Время : ") + format.dateTimeToText(finding.revokedAt)
            + QStringLiteral(" (UTC)");
    }
    for (const QString& file : result.ignoredFiles)
        EDInfo.CertTrustStatusInfoDescription += kCrLf
            + QStringLiteral("Файл %1 не является списком отзыва издателя сертификата и не учитывается.")
                  .arg(QDir::toNativeSeparators(file));
    // No current list signed by the issuer (none at all, only another authority's, forged, broken or
    // out of date): the revocation status cannot be told, which is never reported as valid.
    if (!result.currentListFound && result.revocations.isEmpty()) {
        EDInfo.CertValid = false;
        EDInfo.CertTrustStatusErrorDescription
            = GetTrustErrorStatusText(kTrustRevocationStatusUnknown | kTrustIsOfflineRevocation);
    }
}

} // namespace signature
