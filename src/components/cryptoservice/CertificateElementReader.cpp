/*
 * Fills a TCertificateInfo from the XML element of a certificate. ReadCertificate() looks up each
 * section and skips one that is absent, leaving its fields as the caller passed them. Names and
 * most extension values are found by OID, validity and the public key by element name. Several
 * values have more than one possible source, and these are tried in a fixed order until one yields
 * something.
 */
#include "components/cryptoservice/CertificateElementReader.h"

#include "components/cryptoservice/XmlLookups.h"
#include "components/cryptoservice/pkxTimeManager.h"

#include <initializer_list>

namespace cryptoservice {
namespace {

// These patterns go to TTimeManager, not to Qt, whose own date formats write the month as MM and
// read mm as minutes.
const QString kYearFirst = QStringLiteral("yyyy-mm-dd");
const QString kDayFirst = QStringLiteral("dd-mm-yyyy");

QString textOf(const QDomNode& parent, const char* childName)
{
    return ElementText(FindChildByName(parent, QString::fromLatin1(childName)));
}

QString oidText(const QDomNode& parent, const char* oid)
{
    return ElementText(FindChildByOid(parent, QString::fromLatin1(oid)));
}

QDateTime date(const QString& text, const QString& format)
{
    return TTimeManager::ConvertDateTimeStringToTDateTime(text, format);
}

// The order of the list is the priority: an OID that is present but has empty text is passed over
// like a missing one. The result is empty when none has text.
QString firstNonEmptyOid(const QDomNode& parent, std::initializer_list<const char*> oids)
{
    for (const char* oid : oids) {
        const QString text = oidText(parent, oid);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Pairs an OID with the member that receives its text, so subject and issuer differ only in their
// lists and share one loop.
struct OidField {
    const char* oid;
    QString TCertificateInfo::*field;
};

// Assigns every listed field unconditionally, so a value left from an earlier reading is replaced
// even when this certificate has no text for it.
void readNames(const QDomNode& parent, TCertificateInfo& info, std::initializer_list<OidField> fields)
{
    for (const OidField& f : fields)
        info.*(f.field) = oidText(parent, f.oid);
}

void readSubject(const QDomNode& subject, TCertificateInfo& info)
{
    using I = TCertificateInfo;
    readNames(subject, info,
        { { "2.5.4.3", &I::SubjectCommonName }, { "2.5.4.10", &I::SubjectOrganizationName },
            { "2.5.4.6", &I::SubjectCountryName }, { "2.5.4.8", &I::SubjectRegion },
            { "1.3.6.1.4.1.12156.2.2.5", &I::SubjectDistrict }, { "2.5.4.7", &I::SubjectCity },
            { "2.5.4.9", &I::SubjectStreet }, { "2.5.4.17", &I::SubjectZip },
            { "2.5.4.12", &I::SubjectTitle }, { "2.5.4.11", &I::SubjectOrganizationUnit },
            { "2.5.4.4", &I::SubjectSurName }, { "2.5.4.41", &I::SubjectSubjectName },
            { "1.3.6.1.4.1.12156.2.2.17", &I::PassportInfo } });
}

void readIssuer(const QDomNode& issuer, TCertificateInfo& info)
{
    using I = TCertificateInfo;
    // Apart from the last entry, the PKCS #9 e-mail address, these are the X.520 name attributes
    // that the subject uses too.
    readNames(issuer, info,
        { { "2.5.4.3", &I::IssuerCommonName }, { "2.5.4.10", &I::IssuerOrganizationName },
            { "2.5.4.6", &I::IssuerCountryName }, { "2.5.4.8", &I::IssuerRegion },
            { "2.5.4.7", &I::IssuerCity }, { "2.5.4.9", &I::IssuerStreet },
            { "1.2.840.113549.1.9.1", &I::IssuerMail } });
}

// The legal form from the person-kind element of "LegalStatus" (or "ExtKeyUsage").
QString legalFormDescription(const QDomNode& extensions)
{
    QDomNode status = FindChildByName(extensions, QStringLiteral("LegalStatus"));
    // Consulted only when "LegalStatus" is absent altogether. A "LegalStatus" without one of the
    // person kinds below gives an empty result and does not lead here.
    if (status.isNull())
        status = FindChildByName(extensions, QStringLiteral("ExtKeyUsage"));
    for (const char* kind : { "ArtificalPerson", "PrivatePerson", "SmallUndertaker" }) {
        const QDomNode person = FindChildByName(status, QString::fromLatin1(kind));
        // The first kind present decides, even if its "Description" is missing or empty; later
        // kinds are then not looked at.
        if (!person.isNull())
            return person.toElement().attribute(QStringLiteral("Description"));
    }
    return {};
}

// A credential value: the OID under the extensions, the same OID under "contact-Procuration", or
// the named child of "Procuration", whichever comes first with a value.
struct CredentialSources {
    QDomNode extensions;
    QDomNode contactProcuration;
    QDomNode procuration;

    QString text(const char* oid, const char* procurationChild) const
    {
        QString value = oidText(extensions, oid);
        if (value.isEmpty())
            value = oidText(contactProcuration, oid);
        if (value.isEmpty())
            value = textOf(procuration, procurationChild);
        return value;
    }

    QDateTime date(const char* oid, const char* procurationChild) const
    {
        // The test is on the converted date, not on the text, so a value that converts to a null
        // date also gives way to the next source. Both OID sources are read day first
        // (31-12-2020), the named child year first (2020-12-31). The namespace is spelled out
        // because this method hides the free function of the same name.
        QDateTime value = cryptoservice::date(oidText(extensions, oid), kDayFirst);
        if (value.isNull())
            value = cryptoservice::date(oidText(contactProcuration, oid), kDayFirst);
        if (value.isNull())
            value = cryptoservice::date(textOf(procuration, procurationChild), kYearFirst);
        return value;
    }
};

void readExtensions(const QDomNode& e, TCertificateInfo& info)
{
    // Both fields take the X.509 subject key identifier, so they are equal after this.
    info.IDCertificate = oidText(e, "2.5.29.14");
    info.Keyldentifier = oidText(e, "2.5.29.14");
    info.IssuerKeyldentifier = oidText(e, "2.5.29.35");
    info.KeyUsage = oidText(e, "2.5.29.15");

    info.PassportSerial = firstNonEmptyOid(e, { "1.3.6.1.4.1.12656.5.3", "1.2.112.1.2.1.1.1.1.1" });

    // The OID's own text takes precedence; the description of the person kind only fills in when
    // it is empty.
    info.IncorporationForm = oidText(e, "1.2.643.6.3.1.2.1");
    if (info.IncorporationForm.isEmpty())
        info.IncorporationForm = legalFormDescription(e);

    // If the first OID has no text and both the second and third do, the second one's text is
    // kept.
    info.UNP = firstNonEmptyOid(e,
        { "1.3.6.1.4.1.12156.2.2.18", "1.3.6.1.4.1.12656.104.3", "1.2.112.1.3.1.1.1.4.1",
            "1.2.112.1.2.1.1.1.1.2" });
    info.SubjectType = oidText(e, "2.5.29.19");
    info.ExtendedKeyUsage = oidText(e, "2.5.29.37");

    const QDomNode permissions = FindChildByName(e, QStringLiteral("ZOKR-TradePermissions"));
    // The presence of the element alone sets the flag; its content is not read.
    info.IsCanBeVisitor = !FindChildByName(permissions, QStringLiteral("ZOKR-VisitorPermission")).isNull();

    // Looked up once and shared by the five credential values below. Each value picks its source
    // separately, so the number may come from an OID and the date from "Procuration".
    const CredentialSources sources { e, FindChildByName(e, QStringLiteral("contact-Procuration")),
        FindChildByName(e, QStringLiteral("Procuration")) };
    info.SubjectCredentialDocum = sources.text("1.3.6.1.4.1.12156.2.2.2.1", "ProcurationType");
    info.SubjectCredentialNum = sources.text("1.3.6.1.4.1.12156.2.2.2.2", "ProcurationNumber");
    info.SubjectCredentialDate = sources.date("1.3.6.1.4.1.12156.2.2.2.3", "ProcurationIssueDate");
    info.SubjectCredentialDateBegin = sources.date("1.3.6.1.4.1.12156.2.2.2.4", "PrivilegesStartTime");
    info.SubjectCredentialDateEnd = sources.date("1.3.6.1.4.1.12156.2.2.2.5", "PrivilegesEndTime");
}

} // namespace

// The sections fill separate fields, so their order here does not matter. Fields of a section that
// is present are overwritten, so pass a fresh `info` if values of another certificate must not
// remain where a section is absent.
void ReadCertificate(const QDomNode& certificate, TCertificateInfo& info)
{
    const QDomNode validity = FindChildByName(certificate, QStringLiteral("CertificateValidity"));
    if (!validity.isNull()) {
        info.ValidFrom = date(textOf(validity, "NotBefore"), kYearFirst);
        info.ValidTo = date(textOf(validity, "NotAfter"), kYearFirst);
    }
    const QDomNode subject = FindChildByName(certificate, QStringLiteral("Subject"));
    if (!subject.isNull())
        readSubject(subject, info);
    const QDomNode issuer = FindChildByName(certificate, QStringLiteral("Issuer"));
    if (!issuer.isNull())
        readIssuer(issuer, info);
    const QDomNode extensions = FindChildByName(certificate, QStringLiteral("Extensions"));
    if (!extensions.isNull())
        readExtensions(extensions, info);
    const QDomNode keyInfo = FindChildByName(certificate, QStringLiteral("SubjectPublicKeyInfo"));
    if (!keyInfo.isNull()) {
        info.PublicKey = textOf(keyInfo, "PublicKey");
        // "SignPublicKey" is read only when "PublicKey" gave no text.
        if (info.PublicKey.isEmpty())
            info.PublicKey = textOf(keyInfo, "SignPublicKey");
    }
}

} // namespace cryptoservice
