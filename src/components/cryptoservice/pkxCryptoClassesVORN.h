#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace cryptoservice {

// A certificate as the local crypto service describes it. A new record has empty texts, zero
// (null) dates and false. Texts stay Unicode as the service sent them.
struct TCertificateInfo {
    QString IDCertificate;
    QDateTime ValidFrom;
    QDateTime ValidTo;
    QString SubjectCommonName;
    QString SubjectOrganizationName;
    QString SubjectCountryName;
    QString SubjectRegion;
    QString SubjectDistrict;
    QString SubjectCity;
    QString SubjectStreet;
    QString SubjectZip;
    QString SubjectTitle;
    QString SubjectOrganizationUnit;
    QString SubjectSurName;
    QString SubjectSubjectName;
    QString UNP;
    QString PassportSerial;
    QString PassportInfo;
    QString SubjectCredentialDocum;
    QString SubjectCredentialNum;
    QDateTime SubjectCredentialDate;
    QDateTime SubjectCredentialDateBegin;
    QDateTime SubjectCredentialDateEnd;
    QString IssuerCommonName;
    QString IssuerOrganizationName;
    QString IssuerCountryName;
    QString IssuerRegion;
    QString IssuerCity;
    QString IssuerStreet;
    QString IssuerMail;
    QString IssuerKeyldentifier;
    QString SubjectType;
    QString KeyUsage;
    QString Keyldentifier;
    QString ExtendedKeyUsage;
    QString PublicKey;
    QString IncorporationForm;
    bool IsCanBeVisitor = false;

    // "<common name>[ (<organisation>)] на период с <from> по <to> <issuer>", dates in the
    // program's short date format. Computed on every read.
    QString CertSubjectName() const;
};

// The service's verdict on a signature.
struct TVerifyInfo {
    bool CertificateValid = false;
    QString CertificateValidDescription;
    bool SignatureValid = false;
    QString SignatureValidDescription;
    QDateTime SigningDate;
};

// Whoever receives a filled list owns its records.
using TArrayCertificateInfo = QList<TCertificateInfo>;

} // namespace cryptoservice
