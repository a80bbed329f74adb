#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDomDocument>
#include <QString>

namespace cryptoservice {

// Writes the XML request for one crypto-service operation and packs it into a request frame.
// A creator serves exactly one request: each request adds its attribute and elements to the one
// root. The written document and frame may hold a key password, so both are wiped on destruction.
class TRequestsCreatorForCS {
public:
    TRequestsCreatorForCS();
    ~TRequestsCreatorForCS();
    TRequestsCreatorForCS(const TRequestsCreatorForCS&) = delete;
    TRequestsCreatorForCS& operator=(const TRequestsCreatorForCS&) = delete;

    // Certificate lists by key usage: for signing "0x80", all "0xFF", for encryption "0x08".
    void CreateBufForSignCertificateList();
    void CreateBufForAllCertificateList();
    void CreateBufForCryptCertificateList();

    // The password goes through the 8-bit code page ("?" for what it lacks), then as UTF-8.
    bool CreateBufForSignString(const QString& AIDCertificate, const QString& APassword,
        const QDateTime& ANow, const QString& strForSigned);
    // The signature is the whole stream from its start, read as 8-bit text.
    bool CreateBufForVerifySignature(const QString& strContentInBase64, QBuffer& ASignature);
    bool CreateBufForEnvelopSubscriberString(const QString& AIDCertificate, const QString& APassword,
        const QDateTime& ANow, const QString& strForSigned);
    bool CreateBufForCreateIapString(const QString& strForSoap);

    const QByteArray& BufferForPackage() const { return m_bufferForPackage; }
    qint64 SizeBufferForPackage() const { return m_sizeBufferForPackage; }

private:
    void setType(const char* type);
    QDomElement addChild(const char* name, const QString& text);
    void addBase64Child(const char* name, const QString& text);
    void addKeysEnumeration(const char* keyUsageMask);
    void addSigningCredentials(const QString& id, const QString& password, const QDateTime& now);
    void pack(quint8 frameType);

    QDomDocument m_xmlDocument;
    QDomElement m_rootNode;
    QByteArray m_bufferForXml;
    qint64 m_sizeXmlBuffer = 0;
    QByteArray m_bufferForPackage;
    qint64 m_sizeBufferForPackage = 0;
    QString m_password; // the password as the request bytes hold it
    bool m_withPassword = false;
};

} // namespace cryptoservice
