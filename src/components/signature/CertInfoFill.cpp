/*
 * Turns a certificate into the texts of a certificate record, either from the decoded certificate
 * itself or from the description the local crypto service gives. Both routes write subject, issuer
 * and extensions as "<oid>=<value>" lines parted by CRLF. From a decoded certificate, the private
 * extensions move into the subject under mapped identifiers, and the display name comes last
 * because it is read back from the stored lines. The service route copies ready fields and takes
 * the display name from the service's description.
 */
#include "components/signature/CertInfoFill.h"

#include "platform/DelphiDateTime.h"
#include "platform/FormatSettings.h"

#include <QHash>

#include <utility>

namespace signature {
namespace {

using platform::crypto::Certificate;
using platform::crypto::NameForm;

// The merge of attribute certificates splits the subject on the same break, so the two must stay
// equal.
const QString kCrLf = QStringLiteral("\r\n");

// Private extensions whose value is a character string of the holder's particulars.
bool isUnicodeExtension(const QString& oid)
{
    // Compared as a whole and before MapOID, so the list holds the identifiers as they stand in
    // the certificate.
    static const QStringList oids {
        QStringLiteral("1.3.6.1.4.1.12656.104.3"),
        QStringLiteral("1.2.112.1.2.1.1.1.1.2"),
        QStringLiteral("1.3.6.1.4.1.12656.106.101"),
        QStringLiteral("1.3.6.1.4.1.12656.5.3"),
        QStringLiteral("1.2.112.1.2.1.1.1.1.1"),
        QStringLiteral("1.3.6.1.4.1.12656.5.1"),
        QStringLiteral("1.2.112.1.2.1.1.5.1"),
    };
    return oids.contains(oid);
}

QString dateText(const QDateTime& value)
{
    // An invalid date gives an empty text, which leaves a gap in the display name.
    return value.isValid() ? platform::FormatSettings::global().dateToText(value.date()) : QString();
}

QString trimmed(const QString& text)
{
    return platform::trimBlanks(text).toString();
}

// "<organisation or common name>" or "<surname> <name> (<organisation or common name>)", then the
// validity and the issuer.
QString displayName(const TCertInfo& record, const QString& from, const QString& to)
{
    // The organisation is preferred, and the common name is used when there is none; the issuer
    // below follows the same rule.
    QString name = record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.10"));
    if (name.isEmpty())
        name = record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.3"));
    const QString surname = trimmed(record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.4")));
    const QString given = trimmed(record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.41")));
    // The holder is put in front only when the name is not already "<surname> <name>", ignoring
    // case. Surname "S", name "N" and organisation "Org" give "S N (Org)", while a common name "s
    // n" without an organisation stays as it is.
    if (trimmed(name).toUpper() != (surname + QLatin1Char(' ') + given).toUpper()) {
        const QString first = surname.isEmpty()
            ? trimmed(record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.3")))
            : surname;
        // One call with three arguments fills the places in a single pass, so a "%1" inside a name
        // is not replaced in turn.
        name = QStringLiteral("%1 %2 (%3)").arg(first, given, name);
    }
    QString issuer = record.GetIssuerFieldByOIDName(QStringLiteral("2.5.4.10"));
    if (issuer.isEmpty())
        issuer = record.GetIssuerFieldByOIDName(QStringLiteral("2.5.4.3"));
    return QStringLiteral("%1 на период с %2 по %3 выдан %4").arg(name, from, to, issuer);
}

QString joinedLines(const QList<std::pair<QString, QString>>& lines)
{
    QStringList joined;
    for (const auto& [name, value] : lines)
        joined.append(name + value);
    return joined.join(kCrLf);
}

} // namespace

// Compares whole identifiers. No result is itself a source in the table, so mapping twice changes
// nothing. The last two rows bring different legal forms to one identifier, and from then on only
// the value tells them apart.
QString MapOID(const QString& oid)
{
    static const QList<std::pair<QString, QString>> table {
        { QStringLiteral("1.3.6.1.4.1.12656.113.1"), QStringLiteral("1.3.6.1.4.1.12156.2.2.2.1") },
        { QStringLiteral("1.3.6.1.4.1.12656.113.2"), QStringLiteral("1.3.6.1.4.1.12156.2.2.2.2") },
        { QStringLiteral("1.3.6.1.4.1.12656.113.3"), QStringLiteral("1.3.6.1.4.1.12156.2.2.2.3") },
        { QStringLiteral("1.3.6.1.4.1.12656.113.4.1"), QStringLiteral("1.3.6.1.4.1.12156.2.2.2.4") },
        { QStringLiteral("1.3.6.1.4.1.12656.113.4.2"), QStringLiteral("1.3.6.1.4.1.12156.2.2.2.5") },
        { QStringLiteral("1.3.6.1.4.1.12656.113.6"), QStringLiteral("1.3.6.1.4.1.12156.2.2.17") },
        { QStringLiteral("1.3.6.1.4.1.12656.113.5"), QStringLiteral("1.3.6.1.4.1.12156.2.2.5") },
        { QStringLiteral("1.2.643.6.3.1.2.2"), QStringLiteral("1.2.643.6.3.1.2.1") },
        { QStringLiteral("1.2.643.6.3.1.2.3"), QStringLiteral("1.2.643.6.3.1.2.1") },
    };
    for (const auto& [from, to] : table)
        if (oid == from)
            return to;
    return oid;
}

// The steps depend on each other: names first, then the extensions that add to the subject, then
// the subject itself, then the display name.
void FillCertInfo(const Certificate& certificate, TCertInfo& record)
{
    record.Clear();
    const QByteArray encoded = certificate.encoded();
    record.GetCertificateRawDataFromCertContext(encoded.constData(), static_cast<quint32>(encoded.size()));
    record.setSerialNumber(certificate.serialHex());
    const QByteArray key = certificate.publicKeyBits();
    // The length counts bytes, while the key text has two hex digits for each: a key of 64 bytes
    // has length 64 and a text of 128 characters.
    record.setPublicKeyLength(static_cast<int>(key.size()));
    record.setPublicKey(QString::fromLatin1(key.toHex().toUpper()));
    record.setPublicKeySHA1(certificate.publicKeyInfoSha1Hex());

    const QDateTime from = certificate.notBefore();
    const QDateTime to = certificate.notAfter();
    record.setValidFrom(from);
    record.setValidTo(to);

    record.setSubjectX500String(certificate.subjectLines(NameForm::X500).join(kCrLf));
    // Not stored yet, because the extension loop below still adds lines to it.
    QStringList subject = certificate.subjectLines(NameForm::Oid);
    record.setIssuerX500String(certificate.issuerLines(NameForm::X500).join(kCrLf));
    const QStringList issuer = certificate.issuerLines(NameForm::Oid);
    record.setIssuerOIDString(issuer.join(kCrLf));
    record.setIssuerString(issuer.join(kCrLf));

    QStringList extensions;
    for (const platform::crypto::CertificateExtension& extension : certificate.extensions()) {
        // These values are decoded as strings. Most of these identifiers would also pass the test
        // for the private branch below, so without the `continue` they would enter the subject a
        // second time as formatted text.
        if (isUnicodeExtension(extension.oid)) {
            subject.append(MapOID(extension.oid) + QLatin1Char('=')
                + platform::crypto::decodeStringValue(extension.value));
            continue;
        }
        const QString text = platform::crypto::formatExtensionValue(extension.oid, extension.value);
        // Matches each enterprise number that begins with 12, so 12656 and 12156 alike. The
        // extension 1.3.6.1.4.1.12656.113.5 thus becomes the subject line
        // "1.3.6.1.4.1.12156.2.2.5=...", and the others stay extensions under their own
        // identifier.
        if (extension.oid.contains(QLatin1String("1.3.6.1.4.1.12")))
            subject.append(MapOID(extension.oid) + QLatin1Char('=') + text);
        else
            extensions.append(extension.oid + QLatin1Char('=') + text);
    }
    record.setExtensionsOIDString(extensions.join(kCrLf));
    record.setSubjectOIDString(subject.join(kCrLf));
    // Both subject fields start with the same text, and the merge of attribute certificates also
    // sets them together.
    record.setSubjectString(record.SubjectOIDString());
    // displayName reads the names through the record, so the subject and issuer lines must be
    // stored before this.
    record.setCertName(displayName(record, dateText(from), dateText(to)));
}

// Unlike FillCertInfo this does not clear the record first, so a field that is not set here keeps
// its former value.
void FillCertInfoFromService(TCertInfo& record, const cryptoservice::TCertificateInfo& certificate,
    const cryptoservice::TVerifyInfo* verifyInfo)
{
    const cryptoservice::TCertificateInfo& c = certificate;
    record.setValidFrom(c.ValidFrom);
    record.setValidTo(c.ValidTo);
    record.setProviderType(ServiceProviderType);
    record.setPublicKey(c.PublicKey);
    record.setPublicKeyLength(static_cast<int>(c.PublicKey.size()));
    record.setSerialNumber(c.IDCertificate);

    // The identifiers are written as MapOID would return them, so the lines agree with those taken
    // from a decoded certificate.
    QString subject = joinedLines({
        { QStringLiteral("2.5.4.3="), c.SubjectCommonName },
        { QStringLiteral("2.5.4.10="), c.SubjectOrganizationName },
        { QStringLiteral("2.5.4.6="), c.SubjectCountryName },
        { QStringLiteral("2.5.4.8="), c.SubjectRegion },
        { QStringLiteral("2.5.4.7="), c.SubjectCity },
        { QStringLiteral("2.5.4.9="), c.SubjectStreet },
        { QStringLiteral("2.5.4.4="), c.SubjectSurName },
        { QStringLiteral("2.5.4.11="), c.SubjectOrganizationUnit },
        { QStringLiteral("2.5.4.12="), c.SubjectTitle },
        { QStringLiteral("2.5.4.41="), c.SubjectSubjectName },
        { QStringLiteral("2.5.4.17="), c.SubjectZip },
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.5="), c.SubjectDistrict },
        { QStringLiteral("1.2.840.113549.1.9.1="), c.IssuerMail },
        { QStringLiteral("1.3.6.1.4.1.12656.104.3="), c.UNP },
        { QStringLiteral("1.3.6.1.4.1.12656.5.3="), c.PassportSerial },
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.17="), c.PassportInfo },
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.2.1="), c.SubjectCredentialDocum },
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.2.2="), c.SubjectCredentialNum },
        { QStringLiteral("1.2.643.6.3.1.2.1="), c.IncorporationForm },
    });
    const QList<std::pair<QString, QDateTime>> credentialDates {
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.2.3="), c.SubjectCredentialDate },
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.2.4="), c.SubjectCredentialDateBegin },
        { QStringLiteral("1.3.6.1.4.1.12156.2.2.2.5="), c.SubjectCredentialDateEnd },
    };
    // Each date line brings its own break in front, because the joined text above ends without
    // one.
    for (const auto& [name, value] : credentialDates) {
        if (!value.isValid())
            continue;
        const double days = platform::toDelphiDateTime(value);
        // An invalid date or a day number below 1 means no date and gets no line, whereas an empty
        // text field above keeps its line.
        if (days >= 1)
            subject += kCrLf + name + platform::FormatSettings::global().floatToText(days);
    }
    // Written in both cases, so the presence of the line says nothing by itself; only "99" or "11"
    // does.
    subject += kCrLf + QStringLiteral("1.3.6.1.4.1.40346.1=")
        + (c.IsCanBeVisitor ? QStringLiteral("99") : QStringLiteral("11"));
    record.setSubjectString(subject);
    record.setSubjectOIDString(subject);

    // The same fields under short X.500 names. Surname and name share one line, so with both empty
    // it reads "SN= " with the space.
    record.setSubjectX500String(joinedLines({
        { QStringLiteral("CN="), c.SubjectCommonName },
        { QStringLiteral("O="), c.SubjectOrganizationName },
        { QStringLiteral("C="), c.SubjectCountryName },
        { QStringLiteral("S="), c.SubjectRegion },
        { QStringLiteral("L="), c.SubjectCity },
        { QStringLiteral("STREET="), c.SubjectStreet },
        { QStringLiteral("OU="), c.SubjectOrganizationUnit },
        { QStringLiteral("T="), c.SubjectTitle },
        { QStringLiteral("SN="), c.SubjectSurName + QLatin1Char(' ') + c.SubjectSubjectName },
        { QStringLiteral("E="), c.IssuerMail },
    }));
    const QString issuer = joinedLines({
        { QStringLiteral("2.5.4.3="), c.IssuerCommonName },
        { QStringLiteral("2.5.4.10="), c.IssuerOrganizationName },
        { QStringLiteral("2.5.4.6="), c.IssuerCountryName },
        { QStringLiteral("2.5.4.8="), c.IssuerRegion },
        { QStringLiteral("2.5.4.7="), c.IssuerCity },
        { QStringLiteral("2.5.4.9="), c.IssuerStreet },
        { QStringLiteral("1.2.840.113549.1.9.1="), c.IssuerMail },
    });
    // One text serves both issuer fields, as in FillCertInfo.
    record.setIssuerString(issuer);
    record.setIssuerOIDString(issuer);
    record.setIssuerX500String(joinedLines({
        { QStringLiteral("CN="), c.IssuerCommonName },
        { QStringLiteral("O="), c.IssuerOrganizationName },
        { QStringLiteral("C="), c.IssuerCountryName },
        { QStringLiteral("S="), c.IssuerRegion },
        { QStringLiteral("L="), c.IssuerCity },
        { QStringLiteral("STREET="), c.IssuerStreet },
        { QStringLiteral("E="), c.IssuerMail },
    }));
    // The service gives these values as finished text, so they are not formatted here.
    record.setExtensionsOIDString(joinedLines({
        { QStringLiteral("2.5.29.35="), c.IssuerKeyldentifier },
        { QStringLiteral("2.5.29.19="), c.SubjectType },
        { QStringLiteral("2.5.29.15="), c.KeyUsage },
        { QStringLiteral("2.5.29.14="), c.Keyldentifier },
        { QStringLiteral("2.5.29.37="), c.ExtendedKeyUsage },
    }));
    record.setCertName(c.CertSubjectName());
    // Without a verification result the record's signing time is left alone.
    if (verifyInfo)
        record.setSigningTime(verifyInfo->SigningDate);
}

} // namespace signature
