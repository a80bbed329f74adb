// The component's calls of the outside crypto library: result checking, the attribute merge of
// attribute certificates, and the import of an attribute certificate.
#include "components/signature/CertInfoFill.h"
#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/DelphiDateTime.h"
#include "platform/crypto/OutsideCryptoLibrary.h"

#include <QDate>

#include <cmath>

namespace signature {
namespace {

using platform::crypto::AvCmEntryPoints;

// Attribute identifiers of the library's certificate attributes.
constexpr uint32_t kAttrCount = 804;
constexpr uint32_t kAttrOid = 4162;
constexpr uint32_t kAttrAsString = 4163;

// Bounds on what the library reports, checked before anything is allocated or walked.
constexpr uint32_t kTextBound = 64 * 1024;
constexpr uint32_t kAttributeCountBound = 1024;

const QString kCrLf = QStringLiteral("\r\n");
// ReadAvestAttributes merges an attribute certificate only if one of its attributes has this
// identifier.
const QString kVisitorAttribute = QStringLiteral("1.3.6.1.4.1.40346.1");

QString badLengthText(const QString& step, uint32_t length)
{
    return QStringLiteral("Библиотека AvestCSP вернула недопустимую длину %1 (%2)").arg(length).arg(step);
}

// Removes the line of `oid` from the subject text: the whole line starting with "<oid>=".
void removeLine(QString& subject, const QString& oid)
{
    QStringList lines = subject.split(kCrLf);
    const bool endsWithBreak = subject.endsWith(kCrLf);
    // A text that ends in a break splits into a last empty item. It is dropped here and the break
    // is put back at the end.
    if (endsWithBreak)
        lines.removeLast();
    const QString prefix = oid + QLatin1Char('=');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(prefix)) {
            // Only the first match goes; a second line with the same identifier would stay.
            lines.removeAt(i);
            break;
        }
    subject = lines.join(kCrLf);
    // When the only line was removed the text becomes empty, without a stray break.
    if (endsWithBreak && !lines.isEmpty())
        subject += kCrLf;
}

// The same five identifiers are listed again in ReadAvestAttributes, where their lines are
// removed; the two lists must agree.
bool isAddressOid(const QString& oid)
{
    static const QStringList address { QStringLiteral("2.5.4.17"), QStringLiteral("2.5.4.6"),
        QStringLiteral("2.5.4.8"), QStringLiteral("2.5.4.7"), QStringLiteral("2.5.4.9") };
    return address.contains(oid);
}

// These are identifiers as MapOID returns them, so the test has to come after the mapping.
bool isCredentialDate(const QString& oid)
{
    return oid == QLatin1String("1.3.6.1.4.1.12156.2.2.2.3")
        || oid == QLatin1String("1.3.6.1.4.1.12156.2.2.2.4")
        || oid == QLatin1String("1.3.6.1.4.1.12156.2.2.2.5");
}

// "dd.mm.yyyy" as its whole day number.
QString dayNumber(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        throw ESignatureError(QStringLiteral("'%1' - недопустимая дата").arg(text));
    // Midnight in UTC keeps the local time offset out of the day number.
    return QString::number(
        static_cast<qint64>(std::floor(platform::toDelphiDateTime(QDateTime(date, QTime(0, 0), Qt::UTC)))));
}

} // namespace

// Asks twice, first without a buffer for the length and then for the text. A failure here gives an
// empty text instead of an exception, because the caller is already reporting another error.
QString TSimpleSignVerify::avestText(quint32 session, quint32 code) const
{
    const AvCmEntryPoints& e = FAvest->entries();
    uint32_t length = 0;
    if (e.AvCmGetErrorInfo(session, code, 1, nullptr, &length, 8) != 0 || length == 0 || length > kTextBound)
        return {};
    QByteArray text(static_cast<qsizetype>(length), '\0');
    uint32_t filled = length;
    if (e.AvCmGetErrorInfo(session, code, 1, text.data(), &filled, 8) != 0)
        return {};
    // The text ends at the first zero byte, or takes the whole buffer if there is none.
    return QString::fromLocal8Bit(text.left(text.indexOf('\0') >= 0 ? text.indexOf('\0') : text.size()));
}

// Zero passes; any other code is thrown with the library's text, the step's name and the code
// counted from the library's error base. Base + 5 at the login gives "<text> (AvCmLogin) 5". Calls
// made before a session exists pass 0 as the session.
void TSimpleSignVerify::CheckAvestResult(const QString& functionName, quint32 code, quint32 session) const
{
    if (code == 0)
        return;
    const QString text = FAvest ? avestText(session, code) : QString();
    throw ESignatureError(text + QStringLiteral(" (") + functionName + QStringLiteral(") ")
        + QString::number(static_cast<quint32>(code - platform::crypto::kAvCmErrorBase)));
}

// Reads one attribute by index in two calls, the length and then the bytes. The "1" or "2" added
// to `step` shows in the error text which of the two failed.
QString TSimpleSignVerify::certificateAttributeText(
    quint32 session, quint32 certificate, quint32 attribute, quint32 index, const QString& step) const
{
    const AvCmEntryPoints& e = FAvest->entries();
    uint32_t length = 0;
    CheckAvestResult(step + QLatin1Char('1'),
        e.AvCmGetCertAttr(certificate, attribute, &index, nullptr, &length, 0), session);
    if (length > kTextBound)
        throw ESignatureError(badLengthText(step + QLatin1Char('1'), length));
    if (length == 0)
        return {};
    // The length counts the terminating zero; the buffer holds it too, and the text ends there.
    QByteArray text(static_cast<qsizetype>(length), '\0');
    uint32_t filled = length;
    CheckAvestResult(step + QLatin1Char('2'),
        e.AvCmGetCertAttr(certificate, attribute, &index, text.data(), &filled, 0), session);
    const qsizetype end = text.indexOf('\0');
    return QString::fromLocal8Bit(end >= 0 ? text.left(end) : text);
}

// Merges the attributes into the record's subject lines. A new value does not change the old line
// in place: the old line is removed and the new one is added at the end.
void TSimpleSignVerify::ReadAvestAttributes(
    quint32 session, quint32 attributeCertificate, TCertInfo& record) const
{
    if (!FAvest)
        return;
    const AvCmEntryPoints& e = FAvest->entries();
    uint32_t count = 0;
    uint32_t length = sizeof count;
    CheckAvestResult(QStringLiteral("AvCmGetCertAttrAVCM_ATTR_COUNT1"),
        e.AvCmGetCertAttr(attributeCertificate, kAttrCount, nullptr, nullptr, &length, 0), session);
    // The count is written into a variable of exactly this size, so another length is refused
    // before the second call.
    if (length != sizeof count)
        throw ESignatureError(badLengthText(QStringLiteral("AvCmGetCertAttrAVCM_ATTR_COUNT1"), length));
    CheckAvestResult(QStringLiteral("AvCmGetCertAttrAVCM_ATTR_COUNT2"),
        e.AvCmGetCertAttr(attributeCertificate, kAttrCount, nullptr, &count, &length, 0), session);
    if (count > kAttributeCountBound)
        throw ESignatureError(badLengthText(QStringLiteral("AvCmGetCertAttrAVCM_ATTR_COUNT2"), count));

    const QString oidStep = QStringLiteral("AvCmGetCertAttrAVCM_ATTR_OID");
    const QString valueStep = QStringLiteral("AvCmGetCertAttrAVCM_ATTR_AS_STRING");
    // This first pass only searches, so the record stays untouched until the identifier has been
    // found.
    bool marked = false;
    for (uint32_t i = 0; i < count && !marked; ++i)
        marked = certificateAttributeText(session, attributeCertificate, kAttrOid, i, oidStep)
            == kVisitorAttribute;
    if (!marked)
        return;

    QString subject = record.SubjectString();
    bool addressReplaced = false;
    for (uint32_t i = 0; i < count; ++i) {
        QString oid = certificateAttributeText(session, attributeCertificate, kAttrOid, i, oidStep);
        QString value = certificateAttributeText(session, attributeCertificate, kAttrAsString, i, valueStep);
        // The address is replaced as a whole: the first address attribute removes all five old
        // lines, so a new city never stands beside an old street. The flag keeps the next address
        // attributes from removing the lines just added.
        if (!addressReplaced && isAddressOid(oid)) {
            for (const QString& address : { QStringLiteral("2.5.4.17"), QStringLiteral("2.5.4.6"),
                     QStringLiteral("2.5.4.8"), QStringLiteral("2.5.4.7"), QStringLiteral("2.5.4.9") })
                removeLine(subject, address);
            addressReplaced = true;
        }
        // The value tells the holder's legal form. The attribute is renamed to the form's
        // identifier, and MapOID below brings all three to the first one, so a value with
        // "1.2.643.6.3.1.2.2=" ends as the line "1.2.643.6.3.1.2.1=Физическое лицо".
        if (oid == QLatin1String("2.5.29.37")) {
            static const QList<std::pair<QString, QString>> forms {
                { QStringLiteral("1.2.643.6.3.1.2.1"), QStringLiteral("Юридическое лицо") },
                { QStringLiteral("1.2.643.6.3.1.2.2"), QStringLiteral("Физическое лицо") },
                { QStringLiteral("1.2.643.6.3.1.2.3"), QStringLiteral("Индивидуальный предприниматель") },
            };
            for (const auto& [formOid, formText] : forms)
                if (value.contains(formOid + QLatin1Char('='))) {
                    oid = formOid;
                    value = formText;
                    break;
                }
        }
        // Mapping comes first, because the date test and the search for an old line both need the
        // identifier the record uses.
        oid = MapOID(oid);
        if (isCredentialDate(oid) && !value.isEmpty())
            value = dayNumber(value);
        // The old line is removed only if the lookup finds a value in it.
        if (!TCertInfo::fieldOf(TCertInfo::textLines(subject), oid).isEmpty())
            removeLine(subject, oid);
        if (!oid.isEmpty() || !value.isEmpty()) {
            if (!subject.isEmpty() && !subject.endsWith(kCrLf))
                subject += kCrLf;
            subject += oid + QLatin1Char('=') + value + kCrLf;
        }
        // Stored after each attribute, so if a later one fails the earlier ones are already in the
        // record.
        record.setSubjectString(subject);
        record.setSubjectOIDString(subject);
    }
}

// Looks for the library if that has not been done yet, then imports within a session of its own.
void TSimpleSignVerify::ImportAvestAttrCertifite(const QByteArray& ACertificate)
{
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    if (!FIsAvestExists || !FAvest)
        throw ESignatureError(QStringLiteral("Для импорта атрибутного сертификата необходимо установить "
                                             "криптопровайдер Avest CSP соответствующей версии."));
    const AvCmEntryPoints& e = FAvest->entries();
    uint32_t session = 0;
    CheckAvestResult(QStringLiteral("AvCmLogin"), e.AvCmLogin(0, 0, &session, 4), 0);
    // Created only after the login has succeeded, so it logs out a real session, also when the
    // import throws.
    struct Logout {
        const AvCmEntryPoints& e;
        uint32_t session;
        ~Logout() { e.AvCmLogout(session, 0); }
    } logout { e, session };
    CheckAvestResult(QStringLiteral("AvCmImport"),
        e.AvCmImport(
            session, 9, ACertificate.constData(), static_cast<uint32_t>(ACertificate.size()), 0, 0, 0),
        session);
}

} // namespace signature
