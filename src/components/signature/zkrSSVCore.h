#pragma once

#include "components/signature/TCertInfo.h"
#include "components/signature/TContainerInfo.h"
#include "components/signature/TEDInfo.h"
#include "platform/crypto/KeyStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::crypto {
class OutsideCryptoLibrary;
class Certificate;
} // namespace platform::crypto

namespace components {
class Cancellation;
}

namespace signature {

using ArrayofProvidersType = QList<quint32>;
enum TChainEngine { ceCurrentUser, ceLocalMachine };
enum TSiteCRL { scStore, scFile };

// The signing component: what the user can sign with (providers, key containers, the "MY" store
// and the local crypto service's certificates) and the certificate records. Platform key material
// comes from the key store; the outside crypto library is bound on the first provider
// enumeration when a provider of its family is registered.
class TSimpleSignVerify {
public:
    // Defaults: the crypto service's address, port and time-outs (seconds) from the settings.
    explicit TSimpleSignVerify(
        platform::crypto::KeyStore keyStore = platform::crypto::KeyStore::configured());
    ~TSimpleSignVerify();
    TSimpleSignVerify(const TSimpleSignVerify&) = delete;
    TSimpleSignVerify& operator=(const TSimpleSignVerify&) = delete;

    QString About() const;
    void setAbout(const QString&) { } // the text is fixed
    TChainEngine ChainEngine = ceCurrentUser;
    TSiteCRL SiteCRL = scStore;
    QString DirectoryCRL;
    QString CryptoServer;
    int CryptoPort = 49018;
    int CryptoSendTimeOut = 300; // seconds
    int CryptoReciveTimeOut = 600; // seconds
    QString IdCardReaderURL;

    // The registered provider types above the standard ones, once per provider. The first call also
    // binds the outside crypto library when one of its providers is registered.
    ArrayofProvidersType GetCryptoProvidersType();
    // Replaces the list by the signing identities the filter lets through, then the crypto
    // service's certificates.
    void GetContainerList(TContainerList& slContainerList, TSignContainerList signCont);
    void GetContainerInfo(
        const QString& sContainerNameUnique, TContainerInfo& ContainerInfo, quint32 iProviderType);
    // Subject names of the "MY" store's certificates.
    void GetCertificateList(QStringList& slCertificateList);
    void CheckIsCryptoServiceLive(bool& AIsCryptoSErviceLive, QString& ACheckMessage);

    static bool EncodeMIME(const QByteArray& InStream, QString& Str64);
    static bool DecodeMIME(const QString& Str64, QByteArray& OutStream);
    static void AnsiStringToMemoryStream(const QByteArray& InStr, QByteArray& OutStream);
    // Raises ESignatureError when the file cannot be read.
    static void LoadMemoryStreamFromFile(QByteArray& PMStream, const QString& FileName);

    void GetCertificateInfoFromStream(const QByteArray& msCertificate, TCertInfo& CertificateInfo);
    // A file that cannot be opened raises the "used by another process" text.
    void GetCertificateInfoFromFile(const QString& sCertFileName, TCertInfo& CertificateInfo);

    // Signs the whole content with the identity; the detached signature replaces ASignatureStream
    // (emptied on any failure). The certificate record, when given, receives the signer's
    // certificate. A null signing time stands for the present moment.
    void SignByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
        const QByteArray& ATextStream, QByteArray& ASignatureStream, TCertInfo* ACertificateInfo,
        const QDateTime& ASigningTime);
    // Signs with the identity card through its reader service; AProviderType becomes 424.
    void SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature, int& AProviderType,
        const QDateTime& ASigningTime);

    // Checks a detached signature over the content: the signature, then the signer's certificate
    // (chain, revocation). The certificate record, when given, receives the signer's certificate.
    // Through the local crypto service at 127.0.0.1:49018 with provider type 421.
    void Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
        TCertInfo* CertificateInfo, const QDateTime& RevocationCheckingTime);
    // With the given provider type and the crypto service of the properties.
    void Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
        TCertInfo* CertificateInfo, int iProviderType, const QDateTime& RevocationCheckingTime);
    // With the given provider type and crypto service (time-outs in seconds).
    void Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
        TCertInfo* CertificateInfo, int iProviderType, const QString& ipAddressCS, int portCS,
        int sendTimeoutCS, int reciveTimeoutCS, const QDateTime& RevocationCheckingTime);
    // The component's name in its own messages.
    QString Name = QStringLiteral("SimpleSignVerify");

    // Signs every item of a "@!@!@!" list (Base64 items decoded first when ISStringInBASE64, else
    // their CP1251 bytes) with a crypto-service or outside-library identity; the output joins the
    // encoded signatures "type!!!Base64" the same way. The first item fills the record.
    void SignStringArrayByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
        const QString& AEncodedFilesList, QString& AEncodedSignaturesList, TCertInfo* ACertificateInfo,
        const QDateTime& ASigningTime, bool ISStringInBASE64);
    // The same with the identity card: each item goes to the reader as Base64.
    void SignStringArrayByIDCRD(
        const QString& aEncodedFilesList, QString& aEncodedSignaturesList, bool ISStringInBASE64);

    // Asks the crypto service to make keys and a certificate request for the subscriber; a refusal
    // raises ESignatureError with the service's text.
    void GenerateContactKeys(const QByteArray& ASubscriberInfo, QByteArray& ACertificateRequest,
        QString& ASignPublicKey, QString& ACrptPublicKey);

    // Imports an attribute certificate through the outside crypto library.
    void ImportAvestAttrCertifite(const QByteArray& ACertificate);

    // Whether the outside crypto library is bound for this instance.
    bool IsAvestBound() const { return FAvest != nullptr; }
    bool IsAvestExists() const { return FIsAvestExists; }
    bool IsAvestBelProExists() const { return FIsAvestBelProExists; }

    // Raises ESignatureError with the library's text for a non-zero result.
    void CheckAvestResult(const QString& functionName, quint32 code, quint32 session) const;
    // Merges the attributes of an attribute certificate into the record.
    void ReadAvestAttributes(quint32 session, quint32 attributeCertificate, TCertInfo& record) const;

    const platform::crypto::KeyStore& keyStore() const { return FKeyStore; }

    // The stop request of the worker this instance signs for: it ends a wait for the crypto
    // service or the identity-card reader at once. None: those calls run to their own end.
    void setCancellation(components::Cancellation* cancellation) { FCancellation = cancellation; }

private:
    void bindOutsideLibrary();
    void signWithService(const TContainerInfo& container, const QString& password, const QByteArray& content,
        QByteArray& signature, TCertInfo* certificateInfo, const QDateTime& signingTime);
    void signWithOutsideLibrary(const TContainerInfo& container, const QByteArray& content,
        QByteArray& signature, TCertInfo* certificateInfo);
    void signWithKeyStore(const TContainerInfo& container, const QString& password, const QByteArray& content,
        QByteArray& signature, TCertInfo* certificateInfo, const QDateTime& signingTime);
    void verifyWithService(const QByteArray& content, const QByteArray& signature, TEDInfo& info,
        TCertInfo* certificateInfo, const QString& host, int port, int sendTimeout, int receiveTimeout);
    void verifyWithOutsideLibrary(const QByteArray& content, const QByteArray& signature, TEDInfo& info,
        TCertInfo* certificateInfo, const QDateTime& revocationCheckingTime);
    void verifyWithKeyStore(const QByteArray& content, const QByteArray& signature, TEDInfo& info,
        TCertInfo* certificateInfo, quint32 providerType);
    void CheckCRLSettings() const;
    void CheckCRLDirectory(const platform::crypto::Certificate& certificate,
        const platform::crypto::Certificate& issuer, const QString& directory, TEDInfo& EDInfo) const;
    QByteArray avestBytes(
        quint32 session, const QString& step, const std::function<uint32_t(void*, uint32_t*)>& call) const;
    void attachAttributeCertificates(quint32 session, quint32 message, TCertInfo* certificateInfo);
    void fillFromContainerCertificate(const TContainerInfo& container, TCertInfo* certificateInfo);
    QByteArray signMessageWithLibrary(
        quint32 session, const QByteArray& content, bool attachAttributes, TCertInfo* certificateInfo);
    static QList<QByteArray> batchItems(const QString& list, bool base64);
    void addContainer(TContainerList& list, const QString& name, quint32 providerType);
    void matchStoreCertificates(TContainerList& list);
    void appendServiceCertificates(TContainerList& list);
    QString avestText(quint32 session, quint32 code) const;
    QString certificateAttributeText(
        quint32 session, quint32 certificate, quint32 attribute, quint32 index, const QString& step) const;

    platform::crypto::KeyStore FKeyStore;
    bool FIsAvestChecked = false;
    bool FIsAvestExists = false;
    bool FIsAvestBelProExists = false;
    std::shared_ptr<platform::crypto::OutsideCryptoLibrary> FAvest;
    components::Cancellation* FCancellation = nullptr;
};

// The provider type of identity-card signatures.
inline constexpr int IdCardProviderType = 424;

// S becomes the decimal provider type, "!!!" and S: the encoded signature the sign-in sends.
void AddProviderTypePrefix(QString& S, int providerType);

// The name of the outside crypto library's provider family, as it appears in provider names.
inline const char* const kAvestProviderFamily = "AVEST CSP";

} // namespace signature
