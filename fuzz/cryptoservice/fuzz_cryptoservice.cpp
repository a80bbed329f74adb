// Reply frames and reply documents of the local crypto service, as a hostile service could send
// them. The first input byte picks the request type and how the bytes arrive (all at once or in
// small pieces); the rest is the reply stream. Every body read is handed to every reply reading.
#include "components/cryptoservice/CryptoFrame.h"
#include "components/cryptoservice/pkxResponseManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

using namespace cryptoservice;

namespace {

void readAllWays(const QByteArray& body)
{
    const qint32 size = qint32(body.size());
    TResponseManager reader;
    QString error, signKey, cryptKey;
    TArrayCertificateInfo certificates;
    reader.XmlBufWithCertificatesToCertificateList(body, size, certificates, error);
    QBuffer stream;
    TCertificateInfo info;
    reader.GetSignatureAndCertificateInfoFromXmlBuff(body, size, stream, info, error);
    TVerifyInfo verify;
    reader.GetVerifyInfoAndCertificateInfoFromXmlBuff(body, size, verify, info, error);
    info.CertSubjectName();
    QBuffer soap;
    reader.GetSoapFromXmlBuff(body, size, soap, error);
    QBuffer iap;
    reader.GetIapFromXmlBuff(body, size, iap, signKey, cryptKey, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const quint8 expected = quint8(ptKeysEnumeration + control % 5);
    const qint64 piece = (control >> 3) == 0 ? qint64(size) : qint64(control >> 3);
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const qint64 streamSize = qint64(size - 1);

    qint64 offset = 0;
    const ReadSome read = [&](char* into, qint64 max) -> qint64 {
        const qint64 n = std::min({ max, piece, streamSize - offset });
        if (n <= 0)
            return 0;
        std::memcpy(into, stream + offset, size_t(n));
        offset += n;
        return n;
    };
    QByteArray body;
    if (readReplyFrame(read, expected, 1024 * 1024, body))
        readAllWays(body);
    readAllWays(QByteArray::fromRawData(stream, streamSize));
    return 0;
}
