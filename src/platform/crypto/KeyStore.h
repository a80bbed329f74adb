#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <openssl/types.h>

#include <memory>
#include <optional>

namespace platform::crypto {

// Error codes the key store raises, as the platform's cryptography interface would.
inline constexpr quint32 kErrorNoMoreItems = 259; // ERROR_NO_MORE_ITEMS
inline constexpr quint32 kPermissionDenied = 0x80090010; // NTE_PERM
inline constexpr quint32 kBadKey = 0x80090003; // NTE_BAD_KEY
inline constexpr quint32 kNoKey = 0x8009000D; // NTE_NO_KEY
inline constexpr quint32 kBadKeyset = 0x80090016; // NTE_BAD_KEYSET
inline constexpr quint32 kProviderTypeNotDefined = 0x80090017; // NTE_PROV_TYPE_NOT_DEF
inline constexpr quint32 kProviderTypeEntryBad = 0x80090018; // NTE_PROV_TYPE_ENTRY_BAD
inline constexpr quint32 kWrongPin = 0x8010006B; // SCARD_W_WRONG_CHV

// Key specifications of a container's key.
inline constexpr quint32 kKeyExchange = 1; // AT_KEYEXCHANGE
inline constexpr quint32 kSignatureKey = 2; // AT_SIGNATURE

// One registered cryptographic provider: a subfolder of the key store.
struct ProviderEntry {
    QString name;
    quint32 type = 0;
    QString folder;
};

// What a container's key file holds, as far as its header tells.
enum class KeyKind { None, Plain, Encrypted };

// What opening a container gives: its names, the kind of key it holds (0: none), whether the key
// is encrypted with a PIN, and the certificate stored with the key (empty: none). Opening reads
// the key file's header alone, never the key.
struct ContainerContents {
    QString containerName;
    QString providerName;
    quint32 keySpec = 0;
    bool keyEncrypted = false;
    QByteArray certificate;
};

// The key-provider link of a certificate of the "MY" store: the container holding its key.
struct KeyProviderLink {
    QString container;
    QString providerName;
    quint32 providerType = 0;
    quint32 keySpec = kSignatureKey;
};

// One certificate of the current user's "MY" store.
struct StoreCertificate {
    QByteArray encoded;
    std::optional<KeyProviderLink> link;
};

using PrivateKey = std::shared_ptr<EVP_PKEY>;

// The providers, key containers and "MY" store of this installation, kept in a folder:
//
//   providers.json                 [{"name": "...", "type": 75, "folder": "p75"}, ...]
//   <folder>/<container>/key.pem   the private key, PKCS#8, optionally encrypted with the PIN
//   <folder>/<container>/cert.der  the container's certificate (optional)
//   <folder>/<container>/keyspec   "1" for a key-exchange key; a signature key otherwise
//   my/<name>.der                  a certificate of the "MY" store
//   my/<name>.json                 its key-provider link (optional):
//                                  {"container": "...", "provider": "...", "providerType": 75, "keySpec": 2}
//
// A container is named "<provider folder>/<container folder>" in full. The folders must be
// accessible to their owner only (0700) and key files readable by their owner only (0600); the
// store refuses anything wider. A missing store folder holds no provider. Failures raise
// ECryptoError with the code the platform would have given.
class KeyStore {
public:
    explicit KeyStore(QString folder);
    // The store named by the setting KeyStoreFolder.
    static KeyStore configured();

    QString folder() const { return m_folder; }

    // In registration order; several providers may share a type.
    QList<ProviderEntry> providers() const;
    // The full names of the containers of the type's default provider (its first one); raises
    // the "type not defined" error when no provider has the type.
    QStringList containerNames(quint32 providerType) const;
    // Raises the "keyset does not exist" error for an unknown container.
    ContainerContents openContainer(const QString& fullName, quint32 providerType) const;
    // The container's private key; the PIN opens an encrypted key (a wrong one raises the
    // wrong-PIN error) and is wiped before return in every case.
    PrivateKey privateKey(const QString& fullName, quint32 providerType, QByteArray& pin) const;
    // Certificates that cannot be read are left out.
    QList<StoreCertificate> myCertificates() const;

    // The message that refuses a folder or key file other users can reach.
    static QString tooOpenText(const QString& path);

private:
    struct Located {
        ProviderEntry provider;
        QString path;
        QString name;
    };
    Located locate(const QString& fullName, quint32 providerType) const;
    std::optional<ProviderEntry> defaultProvider(quint32 providerType) const;

    QString m_folder;
};

// Largest file the store reads (certificate, key, provider list).
inline constexpr qint64 kKeyStoreFileBound = 1024 * 1024;

} // namespace platform::crypto
