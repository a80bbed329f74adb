#include "platform/crypto/KeyStore.h"

#include "platform/LibCrypto.h"
#include "platform/Secret.h"
#include "platform/Settings.h"
#include "platform/crypto/CryptoErrorTexts.h"
#include "platform/crypto/ECryptoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>

namespace platform::crypto {
namespace {

const QString kProvidersFile = QStringLiteral("providers.json");
const QString kMyFolder = QStringLiteral("my");
const QString kKeyFile = QStringLiteral("key.pem");
const QString kCertificateFile = QStringLiteral("cert.der");
const QString kKeySpecFile = QStringLiteral("keyspec");

[[noreturn]] void raiseWithText(quint32 code, const QString& text)
{
    setLastCryptoError(code);
    throw ECryptoError(code, text, GetCryptoErrorName(code));
}

// Refuses a folder or key file that anybody but its owner, the user running the program, can
// reach: a key there could have been read or swapped by somebody else.
void requirePrivate(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return; // a missing path is the caller's case
    if ((status.st_mode & 077) != 0 || status.st_uid != ::geteuid())
        raiseWithText(kPermissionDenied, KeyStore::tooOpenText(path));
}

// Unbuffered: the file's bytes land in the result alone, with no copy in the file's own buffer.
std::optional<QByteArray> readBounded(const QString& path, QIODevice::OpenMode extra = QIODevice::NotOpen)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | extra) || file.size() > kKeyStoreFileBound)
        return std::nullopt;
    QByteArray bytes = file.read(kKeyStoreFileBound + 1);
    if (bytes.size() > kKeyStoreFileBound)
        return std::nullopt;
    return bytes;
}

// A single path element: no separator, not "." or "..", not empty.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

std::optional<quint32> typeOf(const QJsonValue& value)
{
    const double number = value.toDouble(-1);
    if (number < 1 || number > std::numeric_limits<quint32>::max() || number != static_cast<quint32>(number))
        return std::nullopt;
    return static_cast<quint32>(number);
}

const QByteArray kPlainKeyHeader = "-----BEGIN PRIVATE KEY-----";
const QByteArray kEncryptedKeyHeader = "-----BEGIN ENCRYPTED PRIVATE KEY-----";
// Lines before a PEM header (a tool's explanatory text) are read no further than this.
constexpr qint64 kKeyHeaderBound = 4096;

bool looksLikePrivateKey(const QByteArray& pem)
{
    return pem.contains(kPlainKeyHeader) || pem.contains(kEncryptedKeyHeader);
}

// What a key file holds, told by its PEM header line alone: the lines up to it are read and wiped,
// never the key material that follows.
KeyKind keyKindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return KeyKind::None;
    qint64 read = 0;
    while (read < kKeyHeaderBound) {
        QByteArray line = file.readLine(kKeyHeaderBound - read + 1);
        const WipedOnExit wiped(line);
        if (line.isEmpty())
            break;
        read += line.size();
        QByteArray trimmed = line.trimmed();
        const WipedOnExit wipedTrimmed(trimmed);
        if (trimmed == kPlainKeyHeader)
            return KeyKind::Plain;
        if (trimmed == kEncryptedKeyHeader)
            return KeyKind::Encrypted;
        if (trimmed.startsWith("-----BEGIN "))
            break; // another kind of object: no key here
    }
    return KeyKind::None;
}

struct PinSource {
    const QByteArray* pin = nullptr;
    bool asked = false;
};

int pinCallback(char* buffer, int size, int, void* user)
{
    auto* source = static_cast<PinSource*>(user);
    source->asked = true;
    const int length = static_cast<int>(source->pin->size());
    if (length > size)
        return -1;
    memcpy(buffer, source->pin->constData(), static_cast<size_t>(length));
    return length;
}

} // namespace

KeyStore::KeyStore(QString folder)
    : m_folder(std::move(folder))
{
}

KeyStore KeyStore::configured()
{
    return KeyStore(Settings::string(Setting::KeyStoreFolder));
}

QString KeyStore::tooOpenText(const QString& path)
{
    return QStringLiteral("Хранилище ключей отклонено: \"%1\" доступен не только его владельцу. "
                          "Папки хранилища должны иметь права 0700, файлы ключей — 0600.")
        .arg(QDir::toNativeSeparators(path));
}

QList<ProviderEntry> KeyStore::providers() const
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return {};
    requirePrivate(m_folder);
    const QString listPath = QDir(m_folder).filePath(kProvidersFile);
    if (!QFileInfo::exists(listPath))
        return {};
    const std::optional<QByteArray> bytes = readBounded(listPath);
    const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    if (!document.isArray())
        raiseCryptoError(kProviderTypeEntryBad);
    QList<ProviderEntry> result;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject entry = value.toObject();
        const std::optional<quint32> type = typeOf(entry.value(QLatin1String("type")));
        const QString folder = entry.value(QLatin1String("folder")).toString();
        const QString name = entry.value(QLatin1String("name")).toString();
        if (!type || name.isEmpty() || !isPlainName(folder) || folder == kMyFolder)
            raiseCryptoError(kProviderTypeEntryBad);
        result.append({ name, *type, folder });
    }
    return result;
}

std::optional<ProviderEntry> KeyStore::defaultProvider(quint32 providerType) const
{
    for (const ProviderEntry& provider : providers())
        if (provider.type == providerType)
            return provider;
    return std::nullopt;
}

QStringList KeyStore::containerNames(quint32 providerType) const
{
    const std::optional<ProviderEntry> provider = defaultProvider(providerType);
    if (!provider)
        raiseCryptoError(kProviderTypeNotDefined);
    const QString path = QDir(m_folder).filePath(provider->folder);
    requirePrivate(path);
    QStringList names;
    const QStringList folders = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders)
        names.append(provider->folder + QLatin1Char('/') + folder);
    return names;
}

KeyStore::Located KeyStore::locate(const QString& fullName, quint32 providerType) const
{
    const QStringList parts = fullName.split(QLatin1Char('/'));
    std::optional<ProviderEntry> provider;
    QString container;
    if (parts.size() == 1) {
        provider = defaultProvider(providerType);
        container = parts.at(0);
    } else if (parts.size() == 2) {
        for (const ProviderEntry& entry : providers())
            if (entry.type == providerType && entry.folder == parts.at(0)) {
                provider = entry;
                break;
            }
        container = parts.at(1);
    }
    if (!provider)
        raiseCryptoError(
            providerType != 0 && !defaultProvider(providerType) ? kProviderTypeNotDefined : kBadKeyset);
    const QString providerPath = QDir(m_folder).filePath(provider->folder);
    const QString path = QDir(providerPath).filePath(container);
    if (!isPlainName(container) || !QFileInfo(path).isDir())
        raiseCryptoError(kBadKeyset);
    requirePrivate(providerPath);
    requirePrivate(path);
    return { *provider, path, container };
}

ContainerContents KeyStore::openContainer(const QString& fullName, quint32 providerType) const
{
    const Located found = locate(fullName, providerType);
    ContainerContents contents;
    contents.containerName = found.name;
    contents.providerName = found.provider.name;
    const QDir folder(found.path);
    const KeyKind key = keyKindOf(folder.filePath(kKeyFile));
    if (key != KeyKind::None) {
        contents.keyEncrypted = key == KeyKind::Encrypted;
        const std::optional<QByteArray> keySpecText = readBounded(folder.filePath(kKeySpecFile));
        contents.keySpec = keySpecText && keySpecText->trimmed() == "1" ? kKeyExchange : kSignatureKey;
        if (const std::optional<QByteArray> certificate = readBounded(folder.filePath(kCertificateFile)))
            contents.certificate = *certificate;
    }
    return contents;
}

PrivateKey KeyStore::privateKey(const QString& fullName, quint32 providerType, QByteArray& pin) const
{
    const WipedOnExit wipedPin(pin);
    const Located found = locate(fullName, providerType);
    const QString keyPath = QDir(found.path).filePath(kKeyFile);
    if (!QFileInfo::exists(keyPath))
        raiseCryptoError(kNoKey);
    requirePrivate(keyPath);
    std::optional<QByteArray> pem = readBounded(keyPath, QIODevice::Unbuffered);
    if (!pem)
        raiseCryptoError(kBadKey);
    const WipedOnExit wipedKey(*pem);
    if (!looksLikePrivateKey(*pem))
        raiseCryptoError(kBadKey);
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        ossl::BIO_new_mem_buf(pem->constData(), static_cast<int>(pem->size())), ossl::BIO_free);
    PinSource source { &pin, false };
    EVP_PKEY* key = ossl::PEM_read_bio_PrivateKey(bio.get(), nullptr, &pinCallback, &source);
    ossl::ERR_clear_error();
    if (!key)
        raiseCryptoError(source.asked ? kWrongPin : kBadKey);
    return PrivateKey(key, ossl::EVP_PKEY_free);
}

QList<StoreCertificate> KeyStore::myCertificates() const
{
    const QString path = QDir(m_folder).filePath(kMyFolder);
    if (m_folder.isEmpty() || !QFileInfo(path).isDir())
        return {};
    requirePrivate(m_folder);
    QList<StoreCertificate> result;
    const QDir folder(path);
    const QStringList files = folder.entryList({ QStringLiteral("*.der") }, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const std::optional<QByteArray> encoded = readBounded(folder.filePath(file));
        if (!encoded || encoded->isEmpty())
            continue;
        StoreCertificate certificate { *encoded, std::nullopt };
        const QString linkPath
            = folder.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".json"));
        if (const std::optional<QByteArray> link = readBounded(linkPath)) {
            const QJsonObject object = QJsonDocument::fromJson(*link).object();
            const std::optional<quint32> type = typeOf(object.value(QLatin1String("providerType")));
            const QString container = object.value(QLatin1String("container")).toString();
            if (type && !container.isEmpty())
                certificate.link
                    = KeyProviderLink { container, object.value(QLatin1String("provider")).toString(), *type,
                          object.value(QLatin1String("keySpec")).toInt(kSignatureKey) == 1 ? kKeyExchange
                                                                                           : kSignatureKey };
        }
        result.append(certificate);
    }
    return result;
}

} // namespace platform::crypto
