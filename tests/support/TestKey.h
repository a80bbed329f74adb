#pragma once

#include <QByteArray>
#include <QSslKey>

#include <openssl/types.h>

#include <memory>

namespace testsupport {

enum class KeyType { Rsa2048, EcP256 };

// A private key made at test time (OpenSSL), shared by copies. Throws std::runtime_error with
// OpenSSL's reason when a step fails.
class TestKey {
public:
    static TestKey generate(KeyType type = KeyType::EcP256);
    // Reads a PEM or DER private key (PKCS#8 or traditional), optionally passphrase-protected.
    static TestKey fromPrivate(const QByteArray& encoded, const QByteArray& passphrase = {});

    KeyType type() const;
    // PKCS#8; with a passphrase, encrypted with AES-256-CBC.
    QByteArray privatePem(const QByteArray& passphrase = {}) const;
    QByteArray privateDer() const;
    QByteArray publicPem() const;
    QByteArray publicDer() const;
    QSslKey toQSslKey() const;

    // The OpenSSL key, owned by this object, for tests that sign or verify themselves.
    EVP_PKEY* get() const { return m_key.get(); }
    bool isNull() const { return !m_key; }

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

// The queued OpenSSL errors as one line (empties the queue), for exception texts.
QByteArray openSslErrors();

} // namespace testsupport
