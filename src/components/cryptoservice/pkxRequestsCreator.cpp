#include "components/cryptoservice/pkxRequestsCreator.h"

#include "components/cryptoservice/CryptoFrame.h"
#include "components/cryptoservice/StreamAccess.h"
#include "components/cryptoservice/pkxTimeManager.h"
#include "platform/Cp1251.h"
#include "platform/Secret.h"

namespace cryptoservice {
namespace {

// Text as it comes through the 8-bit code page: characters the page lacks become "?".
QString throughCodePage(const QString& text)
{
    QByteArray bytes = platform::toCp1251(text);
    const QString result = platform::fromCp1251(bytes);
    platform::wipe(bytes);
    return result;
}

} // namespace

TRequestsCreatorForCS::TRequestsCreatorForCS()
{
    m_xmlDocument.appendChild(m_xmlDocument.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    m_rootNode = m_xmlDocument.createElement(QStringLiteral("OperationRequest"));
    m_xmlDocument.appendChild(m_rootNode);
}

TRequestsCreatorForCS::~TRequestsCreatorForCS()
{
    platform::wipe(m_bufferForXml);
    platform::wipe(m_bufferForPackage);
    platform::wipe(m_password);
}

void TRequestsCreatorForCS::CreateBufForSignCertificateList()
{
    addKeysEnumeration("0x80");
}

void TRequestsCreatorForCS::CreateBufForAllCertificateList()
{
    addKeysEnumeration("0xFF");
}

void TRequestsCreatorForCS::CreateBufForCryptCertificateList()
{
    addKeysEnumeration("0x08");
}

bool TRequestsCreatorForCS::CreateBufForSignString(const QString& AIDCertificate, const QString& APassword,
    const QDateTime& ANow, const QString& strForSigned)
{
    setType("sign");
    addSigningCredentials(AIDCertificate, APassword, ANow);
    addChild("Content", strForSigned);
    addChild("ReturnCertType", QStringLiteral("xml"));
    pack(ptSign);
    return true;
}

bool TRequestsCreatorForCS::CreateBufForVerifySignature(
    const QString& strContentInBase64, QBuffer& ASignature)
{
    setType("verify");
    addChild("Content", strContentInBase64);
    addChild("Signature", platform::fromCp1251(usable(ASignature).data()));
    addChild("ReturnCertType", QStringLiteral("xml"));
    pack(ptVerify);
    return true;
}

bool TRequestsCreatorForCS::CreateBufForEnvelopSubscriberString(const QString& AIDCertificate,
    const QString& APassword, const QDateTime& ANow, const QString& strForSigned)
{
    setType("envelopSubscriber");
    addSigningCredentials(AIDCertificate, APassword, ANow);
    addBase64Child("Subscriber", strForSigned);
    pack(ptEnvelopSubscriber);
    return true;
}

bool TRequestsCreatorForCS::CreateBufForCreateIapString(const QString& strForSoap)
{
    setType("createIAP");
    addBase64Child("SOAP", strForSoap);
    pack(ptCreateIap);
    return true;
}

void TRequestsCreatorForCS::setType(const char* type)
{
    m_rootNode.setAttribute(QStringLiteral("Type"), QString::fromLatin1(type));
}

QDomElement TRequestsCreatorForCS::addChild(const char* name, const QString& text)
{
    QDomElement element = m_xmlDocument.createElement(QString::fromLatin1(name));
    element.appendChild(m_xmlDocument.createTextNode(text));
    m_rootNode.appendChild(element);
    return element;
}

void TRequestsCreatorForCS::addBase64Child(const char* name, const QString& text)
{
    addChild(name, text).setAttribute(QStringLiteral("Encoding"), QStringLiteral("Base64"));
}

void TRequestsCreatorForCS::addKeysEnumeration(const char* keyUsageMask)
{
    setType("privateKeysEnumeration");
    addChild("KeyUsageMask", QString::fromLatin1(keyUsageMask));
    addChild("Restrictions", QStringLiteral("valid"));
    addChild("ReturnCertType", QStringLiteral("xml"));
    pack(ptKeysEnumeration);
}

void TRequestsCreatorForCS::addSigningCredentials(
    const QString& id, const QString& password, const QDateTime& now)
{
    addChild("CertificateId", id);
    // The document's text node shares this buffer; it is wiped when the request goes.
    m_password = throughCodePage(password);
    addChild("Password", m_password);
    addChild("SigningTime", TTimeManager::FormattedTimeForCS(now));
}

void TRequestsCreatorForCS::pack(quint8 frameType)
{
    platform::wipe(m_bufferForXml);
    platform::wipe(m_bufferForPackage);
    m_bufferForXml = m_xmlDocument.toByteArray(-1);
    m_sizeXmlBuffer = m_bufferForXml.size();
    m_bufferForPackage = packFrame(frameType, m_bufferForXml);
    m_sizeBufferForPackage = m_bufferForPackage.size();
}

} // namespace cryptoservice
