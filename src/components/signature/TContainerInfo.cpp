/*
 * Stores deep copies of an identity's certificate bytes, so callers may free their buffers after
 * loading, and picks which copy to present.
 */
#include "components/signature/TContainerInfo.h"

namespace signature {
namespace {

void replaceWith(QByteArray& stream, const void* buffer, quint32 size)
{
    if (buffer && size != 0)
        stream = QByteArray(static_cast<const char*>(buffer), static_cast<qsizetype>(size));
}

} // namespace

void TContainerInfo::LoadCertAsCertCont(const void* Buffer, quint32 iSize)
{
    replaceWith(FCertContData, Buffer, iSize);
}

void TContainerInfo::LoadCertAsCertStor(const void* Buffer, quint32 iSize)
{
    replaceWith(FCertStorData, Buffer, iSize);
}

TCertEncodedData TContainerInfo::CertData() const
{
    if (IsCertInCont())
        return { true, CertContName, FCertContData, static_cast<quint32>(FCertContData.size()) };
    // Reached only when the container holds no bytes. With neither copy present, the default
    // result has IsAvailable false and size 0.
    if (IsCertInStor())
        return { true, CertStorName, FCertStorData, static_cast<quint32>(FCertStorData.size()) };
    return {};
}

} // namespace signature
