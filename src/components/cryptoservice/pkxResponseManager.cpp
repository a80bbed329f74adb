/*
 * Turns the body of a crypto-service reply into certificates, signature text, verification results
 * or key texts. Each public operation hands readReply() a lambda; readReply() decodes and parses
 * the body, checks the root element and only then runs the lambda on it. Failures travel in two
 * ways: an expected one sets the message and returns false, while an exception is caught in
 * readReply() and replaced by the operation's general text. The lambdas write to the same message
 * string that readReply() cleared at the start, so the last text set is what the caller sees.
 */
#include "components/cryptoservice/pkxResponseManager.h"

#include "components/cryptoservice/CertificateElementReader.h"
#include "components/cryptoservice/ServiceClientError.h"
#include "components/cryptoservice/StreamAccess.h"
#include "components/cryptoservice/XmlLookups.h"
#include "components/cryptoservice/pkxTimeManager.h"
#include "platform/Cp1251.h"

#include <QDomDocument>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace cryptoservice {
namespace {

// The service's documents are a handful of levels deep. Building a DOM tree takes time that grows
// with the square of the nesting, so a deeper reply is refused before the tree is built.
constexpr int kMaxDepth = 64;

// Walks the tokens without building a tree. Malformed XML also ends the loop, as atEnd() turns
// true on a reader error, and the error itself is left for setContent() to report.
void checkDepth(const QString& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // depth grows only on a start tag, because && skips the increment for other tokens. With
        // the limit at 64, the 64th nested element passes and the 65th throws.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
            throw ServiceClientError("EDOMParseError", QStringLiteral("Слишком глубокая вложенность xml"));
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

QDomDocument loadDocument(const QByteArray& body, qint32 size)
{
    // The stated size is not relied on: a negative one becomes 0 and one beyond the body is cut to
    // its length. For a body of 100 bytes, 40 reads 40, 500 reads 100 and -1 reads none.
    const QByteArray bytes = body.left(std::clamp<qsizetype>(size, 0, body.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The error flag is meaningful only after this conversion has run. Malformed bytes do not stop
    // the decoder but become replacement characters, so without the check below they would slip
    // into the parsed texts.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw ServiceClientError("EEncodingError", QStringLiteral("Ответ не является текстом UTF-8"));
    // Must come before setContent(), which builds the tree whose cost the limit is there to bound.
    checkDepth(text);
    QDomDocument document;
    QString error;
    if (!document.setContent(text, false, &error))
        throw ServiceClientError("EDOMParseError", error);
    return document;
}

// The declaration must be the first node and the root the node right after it; an error report
// ends the reading with the service's own message.
bool CheckResponseRoot(const QDomDocument& document, QDomElement& root, QString& AErrorMessage)
{
    // Position matters, not just the name. A reply without a declaration has the root as first
    // child, so the sibling is null and the reading fails; a comment between the two fails the
    // name check below.
    const QDomNode node = document.firstChild().nextSibling();
    if (node.isNull()) {
        AErrorMessage = QStringLiteral("НЕ удалось получить корневой элемент из xml: ");
        return false;
    }
    if (node.nodeName() != QLatin1String("OperationResponse")) {
        AErrorMessage = QStringLiteral("НЕ удалось найти тэг: OperationResponse");
        return false;
    }
    root = node.toElement();
    if (!root.hasAttribute(QStringLiteral("Type"))) {
        AErrorMessage = QStringLiteral("НЕ удалось определить тип ответа от CryptoService");
        return false;
    }
    // The message is taken from the first child whatever its name. Returning false here keeps that
    // text, since only an exception makes readReply() overwrite it.
    if (root.attribute(QStringLiteral("Type")) == QLatin1String("errorReport")) {
        const QDomNode message = root.firstChild();
        AErrorMessage = message.isNull() ? QStringLiteral("НЕ удалось прочесть ошибку от CryptoService")
                                         : ElementText(message);
        return false;
    }
    return true;
}

// Loads the body, checks its root and runs the reading; any exception gives `exceptionText`.
template<typename Reading>
bool readReply(const QByteArray& body, qint32 size, QString& errorMessage, const QString& exceptionText,
    Reading&& reading)
{
    errorMessage.clear();
    try {
        const QDomDocument document = loadDocument(body, size);
        QDomElement root;
        if (!CheckResponseRoot(document, root, errorMessage))
            return false;
        return reading(root);
    } catch (...) {
        // The texts carried by exceptions, such as those of loadDocument() or writeText(), end
        // here; the caller gets only the operation's general message.
        errorMessage = exceptionText;
        return false;
    }
}

void writeText(QBuffer& stream, const QString& text)
{
    const QByteArray bytes = platform::toCp1251(text);
    QBuffer& target = usable(stream);
    // A failed write returns -1 and a partial one a smaller count, so this one comparison catches
    // both. The stream is rewound only after a complete write.
    if (target.write(bytes) != bytes.size())
        throw ServiceClientError("EWriteError", QStringLiteral("Не удалось записать в поток"));
    target.seek(0);
}

// The signer's "Certificate" of a sign or verify reply.
bool readSignerCertificate(const QDomElement& root, TCertificateInfo& info, QString& errorMessage)
{
    const QDomNode certificate = FindChildByName(root, QStringLiteral("Certificate"));
    if (certificate.isNull()) {
        errorMessage = QStringLiteral("НЕ удалось найти тэг: Certificate");
        return false;
    }
    ReadCertificate(certificate, info);
    return true;
}

// Reads "CertificateValid" or "SignatureValid" with its description; false when the text is empty.
bool readValidity(const QDomElement& root, const char* name, bool& valid, QString& description)
{
    // The description's element name is built from the verdict's, so "CertificateValid" leads to
    // "CertificateValidDescription". It is read only for the verdict "no"; otherwise description
    // keeps whatever the caller had in it.
    const QString verdict = ElementText(FindChildByName(root, QString::fromLatin1(name)));
    if (verdict.isEmpty())
        return false;
    valid = verdict != QLatin1String("no");
    if (!valid)
        description
            = ElementText(FindChildByName(root, QString::fromLatin1(name) + QStringLiteral("Description")));
    return true;
}

// The Base64 payload of "SOAP" or "IAP"; empty when the element or its text is missing.
bool readBase64Payload(const QDomElement& root, const QString& name, const QString& missingText,
    QString& payload, QString& errorMessage)
{
    // A missing element and an empty text share missingText, while a wrong or absent Encoding gets
    // its own message. The comparison with "Base64" is case-sensitive, and the payload is passed
    // on without being decoded or checked.
    const QDomNode element = FindChildByName(root, name);
    if (element.isNull()) {
        errorMessage = missingText;
        return false;
    }
    const QDomElement asElement = element.toElement();
    if (!asElement.hasAttribute(QStringLiteral("Encoding"))
        || asElement.attribute(QStringLiteral("Encoding")) != QLatin1String("Base64")) {
        errorMessage = QStringLiteral("НЕизвестная кодировка контента");
        return false;
    }
    payload = ElementText(element);
    if (payload.isEmpty()) {
        errorMessage = missingText;
        return false;
    }
    return true;
}

} // namespace

bool TResponseManager::XmlBufWithCertificatesToCertificateList(const QByteArray& xmlBufferWithCertificates,
    qint32 sizeXmlBuffer, TArrayCertificateInfo& ACetificateList, QString& AErrorMessage)
{
    // Emptied before the body is touched, so a reply that fails to parse cannot leave certificates
    // from an earlier call.
    ACetificateList.clear();
    return readReply(xmlBufferWithCertificates, sizeXmlBuffer, AErrorMessage,
        QStringLiteral("Ошибка при получении списка сертификатов из xml-буфера. "),
        [&](const QDomElement& root) {
            // The list is found by position: it is the root's first child, and its name is not
            // compared. If that child is not an element, toElement() gives a null element, which
            // ends in the missing-attribute message below.
            const QDomElement list = root.firstChild().toElement();
            if (root.firstChild().isNull()) {
                AErrorMessage = QStringLiteral("НЕ удалось найти тэг: Certificates");
                return false;
            }
            if (!list.hasAttribute(QStringLiteral("ValidAmount"))) {
                AErrorMessage = QStringLiteral("НЕ удалось найти aтрибут: ValidAmountв тэге: Certificates");
                return false;
            }
            bool converted = false;
            const int count = list.attribute(QStringLiteral("ValidAmount")).toInt(&converted, 10);
            // toInt() also reports failure on overflow. This throw lies outside the inner try, so
            // the caller gets readReply()'s general text, not the one about filling the list.
            if (!converted || count < 0)
                throw ServiceClientError("EConvertError", QStringLiteral("Неверное число сертификатов"));
            try {
                // ValidAmount is an upper limit, not a promise. With 2 and three certificates the
                // first two are read; with 5 and three all three are read and the result is still
                // true; with 0 the list stays empty. Children of other names are skipped without
                // counting.
                for (QDomNode child = list.firstChild(); !child.isNull() && ACetificateList.size() < count;
                     child = child.nextSibling()) {
                    if (child.nodeName() != QLatin1String("Certificate"))
                        continue;
                    // A fresh record for each certificate keeps fields of the previous one from
                    // carrying over.
                    TCertificateInfo info;
                    ReadCertificate(child, info);
                    ACetificateList.append(std::move(info));
                }
            } catch (...) {
                // Drops the certificates read before the failure, so the caller gets either the
                // complete result or an empty list.
                ACetificateList.clear();
                AErrorMessage = QStringLiteral("Ошибка при заполнении списка сертификатов");
                return false;
            }
            return true;
        });
}

bool TResponseManager::GetSignatureAndCertificateInfoFromXmlBuff(const QByteArray& xmlBufferWithSignature,
    qint32 sizeXmlBuffer, QBuffer& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage)
{
    return readReply(xmlBufferWithSignature, sizeXmlBuffer, AErrorMessage,
        QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера"),
        [&](const QDomElement& root) {
            // The certificate is read first, so ACertificateInfo may be filled even when the
            // signature then proves missing.
            if (!readSignerCertificate(root, ACertificateInfo, AErrorMessage))
                return false;
            const QString signature = ElementText(FindChildByName(root, QStringLiteral("Signature")));
            if (signature.isEmpty()) {
                AErrorMessage = QStringLiteral("НЕ удалось извлечь подпись из ответа CryptoService ");
                return false;
            }
            // Reached only with a non-empty text, so a reply without a signature leaves the stream
            // as it was.
            writeText(ASignature, signature);
            return true;
        });
}

bool TResponseManager::GetVerifyInfoAndCertificateInfoFromXmlBuff(const QByteArray& xmlBufferWithVerifyData,
    qint32 sizeXmlBuffer, TVerifyInfo& AVerifyInfo, TCertificateInfo& ACertificateInfo,
    QString& AErrorMessage)
{
    return readReply(xmlBufferWithVerifyData, sizeXmlBuffer, AErrorMessage,
        QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера"),
        [&](const QDomElement& root) {
            if (!readSignerCertificate(root, ACertificateInfo, AErrorMessage))
                return false;
            // A verdict of "no" is a successful reading: the method still returns true and the
            // caller must look at the flags in AVerifyInfo. False means only that the reply could
            // not be read.
            if (!readValidity(root, "CertificateValid", AVerifyInfo.CertificateValid,
                    AVerifyInfo.CertificateValidDescription)) {
                AErrorMessage
                    = QStringLiteral("НЕ удалось извлечь валидность сертификата из ответа CryptoService ");
                return false;
            }
            if (!readValidity(root, "SignatureValid", AVerifyInfo.SignatureValid,
                    AVerifyInfo.SignatureValidDescription)) {
                AErrorMessage
                    = QStringLiteral("НЕ удалось извлечь валидность подписи из ответа CryptoService ");
                return false;
            }
            // A date that cannot be parsed throws, so the method returns false although the
            // verdicts above are already stored. An empty text gives a null QDateTime and no
            // error.
            AVerifyInfo.SigningDate = TTimeManager::ConvertDateTimeStringToTDateTime(
                ElementText(FindChildByName(root, QStringLiteral("SigningTime"))),
                QStringLiteral("yyyy-mm-dd"));
            return true;
        });
}

bool TResponseManager::GetSoapFromXmlBuff(
    const QByteArray& xmlBufferWithSoap, qint32 sizeXmlBuffer, QBuffer& ASoap, QString& AErrorMessage)
{
    return readReply(xmlBufferWithSoap, sizeXmlBuffer, AErrorMessage,
        QStringLiteral("Ошибка при получении Soap из xml-буфера"), [&](const QDomElement& root) {
            QString soap;
            if (!readBase64Payload(root, QStringLiteral("SOAP"),
                    QStringLiteral("НЕ удалось извлечь soap из ответа CryptoService "), soap, AErrorMessage))
                return false;
            // The payload has passed its checks by now; a failure in them leaves ASoap unwritten.
            writeText(ASoap, soap);
            return true;
        });
}

bool TResponseManager::GetIapFromXmlBuff(const QByteArray& xmlBufferWithIap, qint32 sizeXmlBuffer,
    QBuffer& AIap, QString& ASignPublicKey, QString& ACrptPublicKey, QString& AErrorMessage)
{
    // Cleared outside readReply(), so both keys are empty as well when the body cannot be parsed.
    ASignPublicKey.clear();
    ACrptPublicKey.clear();
    return readReply(xmlBufferWithIap, sizeXmlBuffer, AErrorMessage,
        QStringLiteral("Ошибка при получении Iap из xml-буфера"), [&](const QDomElement& root) {
            QString iap;
            if (!readBase64Payload(root, QStringLiteral("IAP"),
                    QStringLiteral("НЕ удалось извлечь iap из ответа CryptoService "), iap, AErrorMessage))
                return false;
            // The stream is filled before the keys are looked up, so a reply without keys returns
            // false with AIap already written.
            writeText(AIap, iap);
            // A non-empty PublicKey wins and ends the search, leaving ACrptPublicKey empty. Only
            // without it are the two separate keys read, and of those just SignPublicKey is
            // required: an empty CrptPublicKey still gives true.
            ASignPublicKey = ElementText(FindChildByName(root, QStringLiteral("PublicKey")));
            if (!ASignPublicKey.isEmpty())
                return true;
            ASignPublicKey = ElementText(FindChildByName(root, QStringLiteral("SignPublicKey")));
            if (!ASignPublicKey.isEmpty()) {
                ACrptPublicKey = ElementText(FindChildByName(root, QStringLiteral("CrptPublicKey")));
                return true;
            }
            AErrorMessage = QStringLiteral("НЕ удалось извлечь SignPublicKey из ответа CryptoService ");
            return false;
        });
}

} // namespace cryptoservice
