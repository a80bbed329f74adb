/*
 * Translates the sign-in structs to and from SOAP values and makes one channel call per operation.
 * The functions keep no state; the caller supplies a channel whose URL and proxy are already set.
 * Both sign-ins follow one path: the credentials become a typed object, a blank result object goes
 * along with them, and the server's filled-in version is read back from the reply part of the same
 * name. A signature sign-in takes two calls, since the key from GetTempKey has to be signed before
 * LoginByElectronicSignature can send it.
 */
#include "components/login/LoginIntf.h"

#include "soap/SoapChannel.h"

namespace login {
namespace {

using soap::SoapMember;
using soap::SoapType;
using soap::SoapValue;

// The effect defaults to Reads, so an operation that changes something on the server has to pass
// Changes itself. Here only GetServerDateTime relies on the default.
soap::SoapOperation operation(const char* name, soap::CallEffect effect = soap::CallEffect::Reads)
{
    return { QString::fromLatin1(loginNamespace), QString::fromLatin1(name), effect };
}

SoapType loginClass(const char* name)
{
    return { QString::fromLatin1(loginClassesNamespace), QString::fromLatin1(name) };
}

// The blank that both sign-ins send as their AuthorizedUserData part. Its values come from a
// default-constructed struct, so the four numbers go out as 0 and the strings empty. Members are
// matched by their text names, which the compiler can't check: a field added to the struct needs
// an entry here and a line in readAuthorizedUserData.
SoapValue emptyAuthorizedUserData()
{
    const TAuthorizedUserData empty;
    return SoapValue::object(loginClass("TAuthorizedUserData"),
        { { QStringLiteral("SessionKey"), SoapValue::fromString(empty.SessionKey) },
            { QStringLiteral("IDTrader"), SoapValue::fromInt(empty.IDTrader) },
            { QStringLiteral("IDFirm"), SoapValue::fromInt(empty.IDFirm) },
            { QStringLiteral("IDRole"), SoapValue::fromInt(empty.IDRole) },
            { QStringLiteral("ErrorCode"), SoapValue::fromInt(empty.ErrorCode) },
            { QStringLiteral("WarningMessage"), SoapValue::fromString(empty.WarningMessage) },
            { QStringLiteral("IDLanguage"), SoapValue::fromString(empty.IDLanguage) } });
}

// Copies ErrorCode like the other members without testing it, so a reply with a nonzero code is
// still returned normally to the caller.
TAuthorizedUserData readAuthorizedUserData(const SoapValue& value)
{
    TAuthorizedUserData data;
    data.SessionKey = value.member(u"SessionKey").toString();
    data.IDTrader = value.member(u"IDTrader").toInt();
    data.IDFirm = value.member(u"IDFirm").toInt();
    data.IDRole = value.member(u"IDRole").toInt();
    data.ErrorCode = value.member(u"ErrorCode").toInt();
    data.WarningMessage = value.member(u"WarningMessage").toString();
    data.IDLanguage = value.member(u"IDLanguage").toString();
    return data;
}

SoapValue emptySignerCertificateData()
{
    // The element type is named explicitly because both arrays below are empty and have no element
    // to show it. It belongs to the crypto namespace, so loginClass(), which fills in the login
    // one, can't build it.
    const SoapType oidRecord { QString::fromLatin1(cryptoClassesNamespace),
        QStringLiteral("TCertificateOIDRec") };
    return SoapValue::object(
        { QString::fromLatin1(cryptoClassesNamespace), QStringLiteral("TSignerCertificateData") },
        { { QStringLiteral("SerialNumber"), SoapValue::fromString({}) },
            { QStringLiteral("PublicKey"), SoapValue::fromString({}) },
            { QStringLiteral("ValidFrom"), SoapValue::fromDouble(0) },
            { QStringLiteral("ValidTo"), SoapValue::fromDouble(0) },
            { QStringLiteral("ProviderType"), SoapValue::fromInt(0) },
            { QStringLiteral("SubjectInfo"), SoapValue::array({}, oidRecord) },
            { QStringLiteral("IssuerInfo"), SoapValue::array({}, oidRecord) } });
}

} // namespace

// The one operation here whose answer is the call's return value; the others read a named part of
// the reply.
double GetServerDateTime(soap::SoapChannel& channel)
{
    return channel.call(operation("GetServerDateTime"), {}).returnValue().toDouble();
}

TAuthorizedUserData LoginByPassword(soap::SoapChannel& channel, const TAuthorisationData& authorisationData)
{
    const SoapValue credentials = SoapValue::object(loginClass("TAuthorisationData"),
        { { QStringLiteral("Login"), SoapValue::fromString(authorisationData.Login) },
            { QStringLiteral("Password"), SoapValue::fromString(authorisationData.Password) },
            { QStringLiteral("IDApplication"), SoapValue::fromString(authorisationData.IDApplication) },
            { QStringLiteral("ApplicationVersion"),
                SoapValue::fromString(authorisationData.ApplicationVersion) } });
    const soap::SoapMessage reply = channel.call(operation("LoginByPassword", soap::CallEffect::Changes),
        { { QStringLiteral("AuthorisationData"), credentials },
            { QStringLiteral("AuthorizedUserData"), emptyAuthorizedUserData() } });
    return readAuthorizedUserData(reply.part(u"AuthorizedUserData"));
}

// TempKey travels both ways: it is sent as an empty string and the issued key comes back under the
// same name.
QString GetTempKey(soap::SoapChannel& channel)
{
    const soap::SoapMessage reply = channel.call(operation("GetTempKey", soap::CallEffect::Changes),
        { { QStringLiteral("TempKey"), SoapValue::fromString({}) } });
    return reply.part(u"TempKey").toString();
}

// Does no signing itself: TempKey and TempKeySignature must already belong together when they
// arrive here.
TAuthorizedUserData LoginByElectronicSignature(
    soap::SoapChannel& channel, const TAuthorisationDataEDS& authorisationData)
{
    const SoapValue credentials = SoapValue::object(loginClass("TAuthorisationDataEDS"),
        { { QStringLiteral("TempKey"), SoapValue::fromString(authorisationData.TempKey) },
            { QStringLiteral("TempKeySignature"), SoapValue::fromString(authorisationData.TempKeySignature) },
            { QStringLiteral("IDApplication"), SoapValue::fromString(authorisationData.IDApplication) },
            { QStringLiteral("ApplicationVersion"),
                SoapValue::fromString(authorisationData.ApplicationVersion) } });
    const soap::SoapMessage reply
        = channel.call(operation("LoginByElectronicSignature", soap::CallEffect::Changes),
            { { QStringLiteral("AuthorisationData"), credentials },
                { QStringLiteral("AuthorizedUserData"), emptyAuthorizedUserData() },
                { QStringLiteral("SignerCertificateData"), emptySignerCertificateData() } });
    return readAuthorizedUserData(reply.part(u"AuthorizedUserData"));
}

} // namespace login
