/*
 * Builds the list of identities a user can sign with and supplies the certificate, Base64 and file
 * helpers around it. The constructor takes the crypto service's address and time-outs from the
 * settings. The provider enumeration then sets the flags for the outside library and binds it, so
 * it has to run before anything that relies on them. The container listing starts with that
 * enumeration, opens the containers of each type, attaches matching store certificates, filters,
 * and adds the service's certificates last. A "MY" store that cannot be read or a silent service
 * only shortens that list, whereas a provider type that cannot be reached makes it fail.
 */
#include "components/signature/zkrSSVCore.h"

#include "components/cryptoservice/pkxCryptoIMPL.h"
#include "components/signature/CertInfoFill.h"
#include "components/signature/SignatureError.h"
#include "platform/Settings.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/ECryptoError.h"
#include "platform/crypto/OutsideCryptoLibrary.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

namespace signature {
namespace {

using platform::Setting;
using platform::Settings;
using platform::crypto::Certificate;
using platform::crypto::ECryptoError;
using platform::crypto::KeyStore;

Q_LOGGING_CATEGORY(lcSigning, "harvella.signing")

// At most this many providers are examined, as the enumeration counts them in one byte.
constexpr int kProviderLimit = 256;
// Types up to this one are the platform's standard providers, never listed.
constexpr quint32 kStandardTypeLimit = 24;
// Where 423 is registered, GetContainerList leaves out type 422.
constexpr quint32 kAvestBelProType = 423;
constexpr quint32 kAvestBelType = 422;

// The display name of an encoded certificate; a failure leaves it empty.
QString certificateName(const QByteArray& encoded)
{
    try {
        TCertInfo record;
        FillCertInfo(Certificate::decode(encoded), record);
        return record.CertName();
    } catch (const std::exception&) {
        // Without this, one unreadable certificate would throw out of GetContainerInfo and end the
        // listing of its type's remaining containers.
        return {};
    }
}

qint64 milliseconds(int seconds)
{
    // The 64-bit type is needed: wholeSeconds can return up to 2,147,483,647, and a thousand times
    // that does not fit an int.
    return static_cast<qint64>(std::max(seconds, 0)) * 1000;
}

// The component's time-outs are whole seconds: a setting in milliseconds is rounded up, so no
// time-out becomes shorter than configured, nor none at all.
int wholeSeconds(Setting setting)
{
    // Adding 999 before the division rounds up: 1500 ms give 2 seconds, 1 ms gives 1, and 0 stays
    // 0. A negative setting counts as 0, and the result is capped at the largest int.
    const qint64 ms = std::max<qint64>(Settings::int64(setting), 0);
    return static_cast<int>(std::min<qint64>((ms + 999) / 1000, std::numeric_limits<int>::max()));
}

} // namespace

// Time-outs are held in whole seconds and turned back into milliseconds for each service call, so
// a setting of 1500 ms takes effect as 2000 ms.
TSimpleSignVerify::TSimpleSignVerify(KeyStore keyStore)
    : CryptoServer(Settings::string(Setting::CryptoServiceHost))
    , CryptoPort(Settings::integer(Setting::CryptoServicePort))
    , CryptoSendTimeOut(wholeSeconds(Setting::CryptoSendTimeoutMs))
    , CryptoReciveTimeOut(wholeSeconds(Setting::CryptoReceiveTimeoutMs))
    , FKeyStore(std::move(keyStore))
{
}

TSimpleSignVerify::~TSimpleSignVerify() = default;

QString TSimpleSignVerify::About() const
{
    return QStringLiteral("Harvella: компонент электронной цифровой подписи");
}

// Each call reads the providers anew, while the flags only ever change from false to true. A type
// appears once for each provider that has it, so callers must expect duplicates.
ArrayofProvidersType TSimpleSignVerify::GetCryptoProvidersType()
{
    ArrayofProvidersType types;
    const QList<platform::crypto::ProviderEntry> providers = FKeyStore.providers();
    for (int i = 0; i < std::min<int>(static_cast<int>(providers.size()), kProviderLimit); ++i) {
        const platform::crypto::ProviderEntry& provider = providers.at(i);
        // Standard types are skipped before the name is looked at, so a provider of such a type
        // cannot set the outside library's flags.
        if (provider.type <= kStandardTypeLimit)
            continue;
        // The name is raised to upper case because the family constant is written that way; the
        // match therefore ignores case and accepts the family anywhere in the name.
        if (!FIsAvestExists && provider.name.toUpper().contains(QLatin1String(kAvestProviderFamily)))
            FIsAvestExists = true;
        if (provider.type == kAvestBelProType)
            FIsAvestBelProExists = true;
        types.append(provider.type);
    }
    // Set before the binding, which may throw. After a failed load Verify does not enumerate
    // again, but a direct call of this method retries as long as no library is bound.
    FIsAvestChecked = true;
    if (FIsAvestExists && !FAvest)
        bindOutsideLibrary();
    return types;
}

void TSimpleSignVerify::bindOutsideLibrary()
{
    using platform::crypto::OutsideCryptoLibrary;
    const OutsideCryptoLibrary::Binding binding
        = OutsideCryptoLibrary::bind(Settings::string(Setting::OutsideCryptoLibrary));
    switch (binding.outcome) {
    case OutsideCryptoLibrary::Outcome::Bound: FAvest = binding.library; break;
    case OutsideCryptoLibrary::Outcome::Absent:
    case OutsideCryptoLibrary::Outcome::Unusable: break; // signing takes the platform's path
    case OutsideCryptoLibrary::Outcome::LoadFailed:
        // The loader's own text goes to the log only; the exception carries just the numeric code.
        qCWarning(lcSigning) << "outside crypto library:" << binding.loadErrorText;
        throw ESignatureError(QStringLiteral("сбой при обращении к AvestCSP : код ошибки ")
            + QString::number(binding.loadError));
    }
}

void TSimpleSignVerify::GetContainerList(TContainerList& slContainerList, TSignContainerList signCont)
{
    // The caller's list is emptied first, so if the enumeration or a provider type fails below, no
    // entries of an earlier call remain.
    slContainerList.clear();
    const ArrayofProvidersType types = GetCryptoProvidersType();
    QList<quint32> listed;
    for (const quint32 type : types) {
        if (type == kAvestBelType && FIsAvestBelProExists)
            continue;
        // Providers sharing a type share its default provider's containers: list them once.
        if (listed.contains(type))
            continue;
        listed.append(type);
        // A type whose provider cannot be reached fails the whole list.
        const QStringList names = FKeyStore.containerNames(type);
        try {
            // The try block encloses the whole loop: if the second of three containers fails, the
            // first stays listed and the third is not tried.
            for (const QString& name : names)
                addContainer(slContainerList, name, type);
        } catch (const std::exception& error) {
            // The rest of this type's containers are not listed; the other types go on.
            qCInfo(lcSigning) << "container listing of type" << type << "ended:" << error.what();
        }
    }

    // With coListOnlyContainerCert the store is left out, so only a certificate held in the
    // container itself can make an entry pass the filter below.
    if (!slContainerList.isEmpty() && signCont != coListOnlyContainerCert)
        matchStoreCertificates(slContainerList);

    // Runs from the end because removeAt shifts the later entries down; going forward would skip
    // the entry after each removal.
    for (qsizetype i = slContainerList.size() - 1; i >= 0; --i) {
        const TContainerInfo& info = slContainerList.at(i).Info;
        const bool available = info.CertData().IsAvailable;
        bool remove = false;
        switch (signCont) {
        case coListWithCert:
        case coListOnlyContainerCert: remove = !available; break;
        // Both conditions must hold for removal, so an entry whose certificate is available but
        // not in the container stays in this list.
        case coListWithoutCert: remove = available && info.IsCertInCont(); break;
        case coListAll: break;
        }
        if (remove)
            slContainerList.removeAt(i);
    }
    // Added after the filter, so the service's certificates appear whichever filter was chosen.
    appendServiceCertificates(slContainerList);
}

void TSimpleSignVerify::addContainer(TContainerList& list, const QString& name, quint32 providerType)
{
    TContainerInfo info;
    // May throw, and comes before the append, so a container that cannot be opened leaves no
    // half-filled entry in the list.
    GetContainerInfo(name, info, providerType);
    list.append({ name, info });
}

// Attaches certificates of the "MY" store to containers already listed, by the container name in
// the certificate's key link. It adds no entries, and a store that cannot be read leaves the list
// as it was.
void TSimpleSignVerify::matchStoreCertificates(TContainerList& list)
{
    QList<platform::crypto::StoreCertificate> certificates;
    try {
        certificates = FKeyStore.myCertificates();
    } catch (const ECryptoError& error) {
        qCWarning(lcSigning) << "\"MY\" store:" << error.message();
        return;
    }
    for (const platform::crypto::StoreCertificate& certificate : std::as_const(certificates)) {
        if (!certificate.link)
            continue;
        try {
            // The contents are not used; the call only tests whether the linked container can
            // still be opened.
            FKeyStore.openContainer(certificate.link->container, certificate.link->providerType);
        } catch (const ECryptoError&) {
            continue; // its container is gone: the certificate names no key here
        }
        for (TContainerListItem& item : list) {
            if (item.Text.compare(certificate.link->container, Qt::CaseInsensitive) != 0)
                continue;
            if (certificate.link->providerType == item.Info.ProviderType) {
                item.Info.LoadCertAsCertStor(
                    certificate.encoded.constData(), static_cast<quint32>(certificate.encoded.size()));
                item.Info.CertStorName = certificateName(certificate.encoded);
            }
            break;
        }
    }
}

void TSimpleSignVerify::appendServiceCertificates(TContainerList& list)
{
    cryptoservice::TArrayCertificateInfo certificates;
    QString error;
    // A service that does not answer is no error for the listing: the reason is logged and the
    // local identities stand alone.
    if (!cryptoservice::CSGetCertificateList(certificates, error, CryptoServer, CryptoPort,
            milliseconds(CryptoSendTimeOut), milliseconds(CryptoReciveTimeOut), FCancellation)) {
        qCInfo(lcSigning) << "crypto service certificates not listed:" << error;
        return;
    }
    for (const cryptoservice::TCertificateInfo& certificate : std::as_const(certificates)) {
        TContainerInfo info;
        info.ContainerName = certificate.CertSubjectName();
        info.ProviderType = ServiceProviderType;
        info.ProviderName = QStringLiteral("Contact");
        info.IsPasswordSet = true;
        // For a service identity this field holds the service's certificate identifier, where a
        // local container has its unique name.
        info.FQCN = certificate.IDCertificate;
        list.append({ info.ContainerName, info });
    }
}

void TSimpleSignVerify::GetContainerInfo(
    const QString& sContainerNameUnique, TContainerInfo& ContainerInfo, quint32 iProviderType)
{
    // Name and type are stored before the container is opened, so they are set even if opening
    // throws.
    ContainerInfo.FQCN = sContainerNameUnique;
    ContainerInfo.ProviderType = iProviderType;
    const platform::crypto::ContainerContents contents
        = FKeyStore.openContainer(sContainerNameUnique, iProviderType);
    ContainerInfo.ContainerName = contents.containerName;
    ContainerInfo.ProviderName = contents.providerName;
    ContainerInfo.IsPasswordSet = true;
    ContainerInfo.IsKeyEncrypted = contents.keyEncrypted;
    // Whatever is not the signature key is recorded as key exchange, including 0, the case in
    // which the method returns early just below.
    ContainerInfo.KeySpecification = contents.keySpec == platform::crypto::kSignatureKey
        ? platform::crypto::kSignatureKey
        : platform::crypto::kKeyExchange;
    // A container without a key or certificate is still a valid result: its names are filled, but
    // no certificate is loaded.
    if (contents.keySpec == 0 || contents.certificate.isEmpty())
        return;
    ContainerInfo.LoadCertAsCertCont(
        contents.certificate.constData(), static_cast<quint32>(contents.certificate.size()));
    ContainerInfo.CertContName = certificateName(contents.certificate);
}

void TSimpleSignVerify::GetCertificateList(QStringList& slCertificateList)
{
    slCertificateList.clear();
    for (const platform::crypto::StoreCertificate& stored : FKeyStore.myCertificates()) {
        try {
            QStringList values;
            for (const QString& line :
                Certificate::decode(stored.encoded).subjectLines(platform::crypto::NameForm::Oid))
                values.append(line.section(QLatin1Char('='), 1));
            slCertificateList.append(values.join(QStringLiteral(", ")));
        } catch (const ECryptoError&) {
            // a file of the store that holds no certificate is not one of its certificates
        }
    }
}

void TSimpleSignVerify::CheckIsCryptoServiceLive(bool& AIsCryptoSErviceLive, QString& ACheckMessage)
{
    cryptoservice::TArrayCertificateInfo certificates;
    // The service counts as live when it answers a real certificate list request. The list itself
    // is dropped, and the call may take as long as the configured time-outs allow.
    AIsCryptoSErviceLive = cryptoservice::CSGetCertificateList(certificates, ACheckMessage, CryptoServer,
        CryptoPort, milliseconds(CryptoSendTimeOut), milliseconds(CryptoReciveTimeOut), FCancellation);
}

bool TSimpleSignVerify::EncodeMIME(const QByteArray& InStream, QString& Str64)
{
    Str64 = QString::fromLatin1(InStream.toBase64());
    return true;
}

bool TSimpleSignVerify::DecodeMIME(const QString& Str64, QByteArray& OutStream)
{
    // The decoder below stops at any character outside the Base64 alphabet, so line breaks, blanks
    // and tabs of wrapped text are removed first.
    QByteArray text = Str64.toLatin1();
    text.replace('\r', QByteArray())
        .replace('\n', QByteArray())
        .replace(' ', QByteArray())
        .replace('\t', QByteArray());
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // On failure OutStream keeps its previous content, so the caller has to look at the result
    // before using it.
    if (!decoded)
        return false;
    OutStream = *decoded;
    return true;
}

void TSimpleSignVerify::AnsiStringToMemoryStream(const QByteArray& InStr, QByteArray& OutStream)
{
    // Appends to what the stream already holds, whereas LoadMemoryStreamFromFile replaces it.
    OutStream.append(InStr);
}

void TSimpleSignVerify::LoadMemoryStreamFromFile(QByteArray& PMStream, const QString& FileName)
{
    QFile file(FileName);
    // Every failure to open gives the same text, a missing file included. The target keeps its
    // content then, as it is assigned only after a successful open.
    if (!file.open(QIODevice::ReadOnly))
        throw ESignatureError(
            QStringLiteral("Выполнение операции невозможно, т.к. файл %1 используется другим процессом.")
                .arg(FileName));
    PMStream = file.readAll();
}

void TSimpleSignVerify::GetCertificateInfoFromStream(
    const QByteArray& msCertificate, TCertInfo& CertificateInfo)
{
    // Decoding comes first, so data that is not a certificate throws before the record is touched.
    FillCertInfo(Certificate::decode(msCertificate), CertificateInfo);
}

void TSimpleSignVerify::GetCertificateInfoFromFile(const QString& sCertFileName, TCertInfo& CertificateInfo)
{
    QByteArray bytes;
    LoadMemoryStreamFromFile(bytes, sCertFileName);
    GetCertificateInfoFromStream(bytes, CertificateInfo);
}

} // namespace signature
