/*
 * Builds the XML text of one crypto-service request in a DOM tree and turns it into a packed
 * frame. The constructor lays down the declaration and root, an operation sets the Type attribute
 * and appends child elements, and pack() runs last, since it serialises the tree as it stands at
 * that moment. A password takes a side road: the tree holds only an empty element, while the text
 * waits in m_password until pack() splices it into the serialised bytes. The frame and its size
 * are then read through the accessors.
 */
#include "components/cryptoservice/pkxRequestsCreator.h"

#include "components/cryptoservice/CryptoFrame.h"
#include "components/cryptoservice/StreamAccess.h"
#include "components/cryptoservice/pkxTimeManager.h"
#include "platform/Cp1251.h"
#include "platform/Secret.h"

#include <stdexcept>

namespace cryptoservice {
namespace {

// Text as it comes through the 8-bit code page: characters the page lacks become "?".
QString throughCodePage(const QString& text)
{
    // The 8-bit copy of the password is wiped here; the returned QString is the caller's to wipe,
    // which the destructor does through m_password.
    QByteArray bytes = platform::toCp1251(text);
    const QString result = platform::fromCp1251(bytes);
    platform::wipe(bytes);
    return result;
}

const QByteArray kEmptyPassword("<Password></Password>");
// sizeof counts the terminating zero, so this is 11 - 1 = 10, the offset from the start of the
// element to the spot between its two tags.
constexpr qsizetype kPasswordAt = sizeof "<Password>" - 1;

// Calls put(bytes, size) for each piece of `text` as UTF-8 character data, escaped as the document
// writer escapes a text node: "<", "&", the ">" of "]]>" and a carriage return.
template<typename Put> void forEachEscapedPiece(const QString& text, Put put)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // UTF-16 units are encoded one by one, so the text must hold no surrogate pairs. A
        // password meets this because it has been through the code page, whose characters each fit
        // one unit.
        const char16_t c = text[i].unicode();
        if (c == u'<')
            put("&lt;", 4);
        else if (c == u'&')
            put("&amp;", 5);
        else if (c == u'>' && i >= 2 && text[i - 1] == u']' && text[i - 2] == u']')
            put("&gt;", 4);
        else if (c == u'\r')
            put("&#xd;", 5);
        else if (c < 0x80) {
            const char one[1] = { char(c) };
            put(one, 1);
        } else if (c < 0x800) {
            // For example U+041F gives 0xD0 0x9F: 0x41F >> 6 is 0x10, and the low six bits are
            // 0x1F.
            const char two[2] = { char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)) };
            put(two, 2);
        } else {
            // For example U+2116 gives 0xE2 0x84 0x96.
            const char three[3]
                = { char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)) };
            put(three, 3);
        }
    }
}

// The request bytes: the document, which holds an empty password element, with the password
// written into that element. The bytes are reserved at their size first, so the password is
// written once, into the buffer that is wiped, and no other copy of it is made on the way.
QByteArray withPassword(const QByteArray& document, const QString& password)
{
    // The first match is the real element: a "<" inside an earlier text such as CertificateId is
    // serialised as "&lt;" and cannot form this tag.
    const qsizetype at = document.indexOf(kEmptyPassword);
    if (at < 0)
        throw std::logic_error("crypto-service request without its password element");
    // The first pass only counts, the second writes, and both must use the same escaping or the
    // reserve would be too small and a regrowth could leave password bytes in freed memory. For
    // "a<b" the count is 1 + 4 + 1 = 6.
    qsizetype size = 0;
    forEachEscapedPiece(password, [&](const char*, qsizetype count) { size += count; });
    QByteArray bytes;
    bytes.reserve(document.size() + size);
    bytes.append(document.constData(), at + kPasswordAt);
    forEachEscapedPiece(password, [&](const char* piece, qsizetype count) { bytes.append(piece, count); });
    bytes.append(document.constData() + at + kPasswordAt, document.size() - at - kPasswordAt);
    return bytes;
}

} // namespace

TRequestsCreatorForCS::TRequestsCreatorForCS()
{
    // The declared encoding must stay utf-8, because QDomDocument::toByteArray() writes UTF-8 and
    // withPassword() adds its pieces in the same encoding.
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
    // Elements are written in the order of these calls: CertificateId, Password, SigningTime,
    // Content, ReturnCertType.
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
    // data() gives the buffer's whole content whatever its current position, so the caller need
    // not rewind it.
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
    // Only the attribute is added here. The text is not encoded, so callers must pass text that is
    // Base64 already.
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
    // The document leaves the password out; pack() writes it into the request bytes alone, and it
    // is wiped when the request goes.
    m_password = throughCodePage(password);
    // A separate flag, not a test for an empty m_password, tells pack() that the request has a
    // password element. An empty password therefore takes the same path and simply leaves the
    // element empty.
    m_withPassword = true;
    // The empty text node matters: an element with a child is written as a pair of tags, while a
    // childless one becomes "<Password/>", which withPassword() would not find and would answer
    // with an exception.
    addChild("Password", QString());
    addChild("SigningTime", TTimeManager::FormattedTimeForCS(now));
}

void TRequestsCreatorForCS::pack(quint8 frameType)
{
    platform::wipe(m_bufferForXml);
    platform::wipe(m_bufferForPackage);
    // Indent -1 makes Qt add no whitespace, which keeps the empty password element in the exact
    // form withPassword() searches for.
    m_bufferForXml = m_withPassword ? withPassword(m_xmlDocument.toByteArray(-1), m_password)
                                    : m_xmlDocument.toByteArray(-1);
    m_sizeXmlBuffer = m_bufferForXml.size();
    m_bufferForPackage = packFrame(frameType, m_bufferForXml);
    m_sizeBufferForPackage = m_bufferForPackage.size();
}

} // namespace cryptoservice
