// Certificates as a key store, a signature or a hostile file could hold them: every input is
// decoded and, when it is a certificate, turned into the certificate record.
#include "components/signature/CertInfoFill.h"
#include "platform/crypto/Certificate.h"

#include <QCoreApplication>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const platform::crypto::Certificate certificate = platform::crypto::Certificate::decode(bytes);
        signature::TCertInfo record;
        signature::FillCertInfo(certificate, record);
        record.SubjectOIDString();
        record.ExtensionsOIDString();
    } catch (const std::exception&) {
        // refusals are the expected outcome of most inputs
    }
    for (const QString& oid : { QStringLiteral("1.3.6.1.4.1.12656.5.1"), QStringLiteral("2.5.29.15") }) {
        try {
            platform::crypto::formatExtensionValue(oid, bytes);
            platform::crypto::decodeStringValue(bytes);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
