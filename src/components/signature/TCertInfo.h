#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace signature {

// A certificate's particulars as the signing component hands them to its callers. The subject,
// issuer and extensions are lines "name=value"; the subject lines bring the holder's particulars
// carried in private extensions under one set of OIDs. Dates are the certificate's UTC fields; a
// null date stands for 0.
class TCertInfo {
public:
    TCertInfo();
    virtual ~TCertInfo();
    TCertInfo(const TCertInfo&) = default;
    TCertInfo& operator=(const TCertInfo&) = default;

    // Replaces the raw data by a copy of the bytes; does not parse them.
    virtual void LoadCertFromStream(const QByteArray& Stream);
    // Empties everything but SubjectString, IssuerString, SigningTime and ProviderType.
    virtual void Clear();
    // Replaces the raw data when there are bytes.
    void GetCertificateRawDataFromCertContext(const void* SourceBuffer, quint32 iSourceBufferSize);

    const QByteArray& CertRawData() const { return FCertRawData; }

    QString CertName() const { return FCertName; }
    void setCertName(const QString& value) { FCertName = value; }
    QString SerialNumber() const { return FSerialNumber; }
    void setSerialNumber(const QString& value) { FSerialNumber = value; }
    QDateTime ValidFrom() const { return FValidFrom; }
    void setValidFrom(const QDateTime& value) { FValidFrom = value; }
    QDateTime ValidTo() const { return FValidTo; }
    void setValidTo(const QDateTime& value) { FValidTo = value; }
    QDateTime SigningTime() const { return FSigningTime; }
    void setSigningTime(const QDateTime& value) { FSigningTime = value; }
    quint32 ProviderType() const { return FProviderType; }
    void setProviderType(quint32 value) { FProviderType = value; }
    int PublicKeyLength() const { return FPublicKeyLength; }
    void setPublicKeyLength(int value) { FPublicKeyLength = value; }
    QString PublicKey() const { return FPublicKey; }
    void setPublicKey(const QString& value) { FPublicKey = value; }
    QString PublicKeySHA1() const { return FPublicKeySHA1; }
    void setPublicKeySHA1(const QString& value) { FPublicKeySHA1 = value; }
    QString SubjectString() const { return FSubjectString; }
    void setSubjectString(const QString& value) { FSubjectString = value; }
    QString IssuerString() const { return FIssuerString; }
    void setIssuerString(const QString& value) { FIssuerString = value; }

    // The text of a list: every line followed by CRLF. Writing splits the text into lines.
    QString SubjectOIDString() const { return listText(FSubjectOID); }
    void setSubjectOIDString(const QString& text) { FSubjectOID = textLines(text); }
    QString SubjectX500String() const { return listText(FSubjectX500); }
    void setSubjectX500String(const QString& text) { FSubjectX500 = textLines(text); }
    QString IssuerOIDString() const { return listText(FIssuerOID); }
    void setIssuerOIDString(const QString& text) { FIssuerOID = textLines(text); }
    QString IssuerX500String() const { return listText(FIssuerX500); }
    void setIssuerX500String(const QString& text) { FIssuerX500 = textLines(text); }
    QString ExtensionsOIDString() const { return listText(FExtensionsOID); }
    void setExtensionsOIDString(const QString& text) { FExtensionsOID = textLines(text); }

    // The value of the first line of a list whose name (before "=") equals `name`, compared
    // without regard to case; empty when there is none.
    QString GetSubjectFieldByOIDName(const QString& name) const { return fieldOf(FSubjectOID, name); }
    QString GetSubjectFieldByX500Name(const QString& name) const { return fieldOf(FSubjectX500, name); }
    QString GetIssuerFieldByOIDName(const QString& name) const { return fieldOf(FIssuerOID, name); }
    QString GetIssuerFieldByX500Name(const QString& name) const { return fieldOf(FIssuerX500, name); }
    QString GetExtensionFieldByOIDName(const QString& name) const { return fieldOf(FExtensionsOID, name); }

    static QString listText(const QStringList& lines);
    static QStringList textLines(const QString& text);
    static QString fieldOf(const QStringList& lines, const QString& name);

private:
    QByteArray FCertRawData;
    QString FSubjectString;
    QStringList FSubjectOID;
    QStringList FSubjectX500;
    QString FIssuerString;
    QStringList FIssuerOID;
    QStringList FIssuerX500;
    QStringList FExtensionsOID;
    QString FCertName;
    QString FSerialNumber;
    QString FPublicKey;
    int FPublicKeyLength = 0;
    QString FPublicKeySHA1;
    QDateTime FSigningTime;
    QDateTime FValidFrom;
    QDateTime FValidTo;
    quint32 FProviderType = 0;
};

} // namespace signature
