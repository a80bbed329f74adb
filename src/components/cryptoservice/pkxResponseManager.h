#pragma once

#include "components/cryptoservice/pkxCryptoClassesVORN.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace cryptoservice {

// Reads the body of one crypto-service reply. Every operation takes the body and its length,
// empties AErrorMessage at entry and returns true with its results filled, or false with the
// text set (the service's own message for an error report). Nothing raises. What was filled
// before a failure stays, except the certificate list, which is emptied.
class TResponseManager {
public:
    bool XmlBufWithCertificatesToCertificateList(const QByteArray& xmlBufferWithCertificates,
        qint32 sizeXmlBuffer, TArrayCertificateInfo& ACetificateList, QString& AErrorMessage);
    // The signature text is written into ASignature at its position, which is then set to 0.
    bool GetSignatureAndCertificateInfoFromXmlBuff(const QByteArray& xmlBufferWithSignature,
        qint32 sizeXmlBuffer, QBuffer& ASignature, TCertificateInfo& ACertificateInfo,
        QString& AErrorMessage);
    bool GetVerifyInfoAndCertificateInfoFromXmlBuff(const QByteArray& xmlBufferWithVerifyData,
        qint32 sizeXmlBuffer, TVerifyInfo& AVerifyInfo, TCertificateInfo& ACertificateInfo,
        QString& AErrorMessage);
    // ASoap receives the Base64 text of the SOAP document, undecoded; its position is set to 0.
    bool GetSoapFromXmlBuff(
        const QByteArray& xmlBufferWithSoap, qint32 sizeXmlBuffer, QBuffer& ASoap, QString& AErrorMessage);
    // AIap receives the Base64 text of the IAP, undecoded; its position is set to 0.
    bool GetIapFromXmlBuff(const QByteArray& xmlBufferWithIap, qint32 sizeXmlBuffer, QBuffer& AIap,
        QString& ASignPublicKey, QString& ACrptPublicKey, QString& AErrorMessage);
};

} // namespace cryptoservice
