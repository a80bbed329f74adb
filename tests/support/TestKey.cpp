/*
 * Generates, reads and writes private keys through OpenSSL, using memory BIOs as buffers. A new
 * EVP_PKEY goes straight into a shared pointer with EVP_PKEY_free, so copies of a TestKey use one
 * key and the last copy frees it. A failed OpenSSL step ends in fail, which moves the error queue
 * into the exception text.
 */
#include "TestKey.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace testsupport {
namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("test key: ") + what + ": " + openSslErrors().toStdString());
}

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

Bio memoryBio()
{
    return Bio(BIO_new(BIO_s_mem()), &BIO_free);
}

// The pointer from BIO_get_mem_data refers to the BIO's own buffer, so the bytes are copied while
// the BIO still lives.
QByteArray contents(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

} // namespace

QByteArray openSslErrors()
{
    QByteArray text;
    // Reads the oldest error first and removes it, so a later failure does not report errors left
    // over from this one.
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += (text.isEmpty() ? "" : "; ") + QByteArray(buffer);
    }
    return text.isEmpty() ? QByteArray("no OpenSSL error queued") : text;
}

TestKey TestKey::generate(KeyType type)
{
    EVP_PKEY* key = type == KeyType::Rsa2048 ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    if (!key)
        fail("cannot generate a key");
    TestKey result;
    result.m_key.reset(key, &EVP_PKEY_free);
    return result;
}

TestKey TestKey::fromPrivate(const QByteArray& encoded, const QByteArray& passphrase)
{
    Bio bio(BIO_new_mem_buf(encoded.constData(), static_cast<int>(encoded.size())), &BIO_free);
    QByteArray pass = passphrase; // OpenSSL takes a non-const pointer
    // Leading dashes select PEM; other input is parsed as DER, where the passphrase is not used.
    // With no callback given, the PEM reader takes the last argument as a NUL-terminated
    // passphrase.
    EVP_PKEY* key = encoded.startsWith("-----")
        ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, pass.isEmpty() ? nullptr : pass.data())
        : d2i_PrivateKey_bio(bio.get(), nullptr);
    if (!key)
        fail("cannot read the private key");
    TestKey result;
    result.m_key.reset(key, &EVP_PKEY_free);
    return result;
}

KeyType TestKey::type() const
{
    // Only RSA is tested for, not the size or curve: a 4096-bit RSA key from fromPrivate also
    // gives Rsa2048.
    return EVP_PKEY_get_base_id(get()) == EVP_PKEY_RSA ? KeyType::Rsa2048 : KeyType::EcP256;
}

QByteArray TestKey::privatePem(const QByteArray& passphrase) const
{
    const Bio bio = memoryBio();
    // A null cipher makes OpenSSL write the PKCS#8 structure unencrypted.
    const EVP_CIPHER* cipher = passphrase.isEmpty() ? nullptr : EVP_aes_256_cbc();
    QByteArray pass = passphrase;
    if (!PEM_write_bio_PKCS8PrivateKey(bio.get(), get(), cipher, pass.isEmpty() ? nullptr : pass.data(),
            static_cast<int>(pass.size()), nullptr, nullptr))
        fail("cannot write the private key");
    return contents(bio.get());
}

QByteArray TestKey::privateDer() const
{
    const Bio bio = memoryBio();
    if (!i2d_PKCS8PrivateKey_bio(bio.get(), get(), nullptr, nullptr, 0, nullptr, nullptr))
        fail("cannot write the private key");
    return contents(bio.get());
}

QByteArray TestKey::publicPem() const
{
    const Bio bio = memoryBio();
    if (!PEM_write_bio_PUBKEY(bio.get(), get()))
        fail("cannot write the public key");
    return contents(bio.get());
}

QByteArray TestKey::publicDer() const
{
    const Bio bio = memoryBio();
    if (!i2d_PUBKEY_bio(bio.get(), get()))
        fail("cannot write the public key");
    return contents(bio.get());
}

QSslKey TestKey::toQSslKey() const
{
    return QSslKey(
        privatePem(), type() == KeyType::Rsa2048 ? QSsl::Rsa : QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
}

} // namespace testsupport
