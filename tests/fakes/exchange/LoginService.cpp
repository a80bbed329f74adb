/*
 * Declares the sign-in contract and decides password logins. The struct shapes describe the nested
 * parts, and makeLoginService ties them to the operations. LoginByPassword has checkPassword as
 * its precheck, which tries a scripted reply, then the scenario's accounts, and ends in either a
 * granted session or a fault. The other three operations have no precheck, so FakeExchange takes
 * their replies straight from the scenario.
 */
#include "LoginService.h"

#include "Scenario.h"

#include <QJsonObject>

namespace fakeexchange {

QString wrongPasswordText()
{
    return QStringLiteral("Неверное имя пользователя или пароль");
}

namespace {

// This is the name used in the path and in scenario lookups; the namespace below says ILogin
// instead. The contract and checkPassword share both constants, so scripted replies are looked up
// under the names that the contract declares.
const QString serviceName = QStringLiteral("ILoginSRV");
const QString loginByPassword = QStringLiteral("LoginByPassword");

const StructSpec& authorisationData()
{
    using W = WireType;
    // Static because the contract keeps a pointer to the shape for as long as the program runs;
    // the same holds for the shapes below.
    static const StructSpec shape { QStringLiteral("urn:LoginClasses"), QStringLiteral("TAuthorisationData"),
        { { QStringLiteral("Login"), W::String }, { QStringLiteral("Password"), W::String },
            { QStringLiteral("IDApplication"), W::String },
            { QStringLiteral("ApplicationVersion"), W::String } } };
    return shape;
}

const StructSpec& authorizedUserData()
{
    using W = WireType;
    static const StructSpec shape { QStringLiteral("urn:LoginClasses"), QStringLiteral("TAuthorizedUserData"),
        { { QStringLiteral("SessionKey"), W::String }, { QStringLiteral("IDTrader"), W::Int },
            { QStringLiteral("IDFirm"), W::Int }, { QStringLiteral("IDRole"), W::Int },
            { QStringLiteral("ErrorCode"), W::Int }, { QStringLiteral("WarningMessage"), W::String },
            { QStringLiteral("IDLanguage"), W::String } } };
    return shape;
}

const StructSpec& authorisationDataEDS()
{
    using W = WireType;
    // FakeExchange::sentLoginSignature reads TempKeySignature by this name from the recorded
    // parameters.
    static const StructSpec shape { QStringLiteral("urn:LoginClasses"),
        QStringLiteral("TAuthorisationDataEDS"),
        { { QStringLiteral("TempKey"), W::String }, { QStringLiteral("TempKeySignature"), W::String },
            { QStringLiteral("IDApplication"), W::String },
            { QStringLiteral("ApplicationVersion"), W::String } } };
    return shape;
}

const StructSpec& certificateOidRecord()
{
    using W = WireType;
    static const StructSpec shape { QStringLiteral("urn:CryptoClasses"), QStringLiteral("TCertificateOIDRec"),
        { { QStringLiteral("OIDName"), W::String }, { QStringLiteral("OIDValue"), W::String } } };
    return shape;
}

// The signer's particulars; the fake sends its subject and issuer lists back as they came.
const StructSpec& signerCertificateData()
{
    using W = WireType;
    // SubjectInfo and IssuerInfo are lists whose elements share one record shape, a name with its
    // value.
    static const StructSpec shape { QStringLiteral("urn:CryptoClasses"),
        QStringLiteral("TSignerCertificateData"),
        { { QStringLiteral("SerialNumber"), W::String }, { QStringLiteral("PublicKey"), W::String },
            { QStringLiteral("ValidFrom"), W::Double }, { QStringLiteral("ValidTo"), W::Double },
            { QStringLiteral("ProviderType"), W::Int },
            { QStringLiteral("SubjectInfo"), W::StructArray, &certificateOidRecord() },
            { QStringLiteral("IssuerInfo"), W::StructArray, &certificateOidRecord() } } };
    return shape;
}

// An unknown login and a wrong password get this same fault, so a client cannot tell them apart.
// The detail class is written into the fault's detail as the name of the remote exception.
Reply refusal()
{
    Reply reply;
    reply.fault.kind = Fault::Kind::SoapFault;
    reply.fault.faultString = wrongPasswordText();
    reply.fault.detailClass = QStringLiteral("ELoginException");
    return reply;
}

std::optional<Reply> checkPassword(const QVariantMap& params, Scenario& scenario)
{
    // The lookup has to happen here: checkPassword always returns a reply, so FakeExchange never
    // gets to its own scenario lookup for this operation, and scripted faults would go unused.
    if (std::optional<Reply> scripted = scenario.reply(serviceName, loginByPassword, params))
        return scripted;
    // A struct part arrives as a nested map; if it is missing, the login and password read as
    // empty strings.
    const QVariantMap credentials = params.value(QStringLiteral("AuthorisationData")).toMap();
    const std::optional<QJsonObject> account
        = scenario.account(credentials.value(QStringLiteral("Login")).toString());
    // The account is tested first, so its fields are read only when it exists. The password is
    // compared as sent with the stored digest; nothing is hashed here, so the client has to send
    // the digest itself.
    if (!account
        || account->value(QStringLiteral("passwordDigest")).toString()
            != credentials.value(QStringLiteral("Password")).toString())
        return refusal();
    // The key comes from the account and is not generated, so repeated logins of one user get the
    // same key.
    const QString sessionKey = account->value(QStringLiteral("sessionKey")).toString();
    // If the scenario has no session for that key, the login is still granted, with 0 as trader,
    // firm and role.
    const QJsonObject session = scenario.session(sessionKey).value_or(QJsonObject());
    // The result stays unset because the operation declares none; everything granted travels in
    // the AuthorizedUserData var part.
    Reply granted;
    granted.out.insert(QStringLiteral("AuthorizedUserData"),
        QVariantMap { { QStringLiteral("SessionKey"), sessionKey },
            { QStringLiteral("IDTrader"), session.value(QStringLiteral("trader")).toInt() },
            { QStringLiteral("IDFirm"), session.value(QStringLiteral("firm")).toInt() },
            { QStringLiteral("IDRole"), session.value(QStringLiteral("role")).toInt() },
            { QStringLiteral("ErrorCode"), 0 }, { QStringLiteral("WarningMessage"), QString() },
            { QStringLiteral("IDLanguage"), QStringLiteral("ru") } });
    return granted;
}

ServiceSpec makeLoginService()
{
    using W = WireType;
    using D = Direction;
    ServiceSpec s;
    s.name = serviceName;
    s.nameSpace = QStringLiteral("urn:LoginIntf-ILogin");
    // Only GetServerDateTime has a result; the others answer through var parts. A var part that
    // the reply does not mention goes back as the client sent it, which is how
    // SignerCertificateData returns unchanged.
    s.operations = {
        { QStringLiteral("GetServerDateTime"), {}, W::Double, {} },
        { loginByPassword,
            { { QStringLiteral("AuthorisationData"), W::Struct, D::In, &authorisationData() },
                { QStringLiteral("AuthorizedUserData"), W::Struct, D::Var, &authorizedUserData() } },
            std::nullopt, checkPassword },
        { QStringLiteral("GetTempKey"), { { QStringLiteral("TempKey"), W::String, D::Var } }, std::nullopt,
            {} },
        { QStringLiteral("LoginByElectronicSignature"),
            { { QStringLiteral("AuthorisationData"), W::Struct, D::In, &authorisationDataEDS() },
                { QStringLiteral("AuthorizedUserData"), W::Struct, D::Var, &authorizedUserData() },
                { QStringLiteral("SignerCertificateData"), W::Struct, D::Var, &signerCertificateData() } },
            std::nullopt, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& loginService()
{
    static const ServiceSpec service = makeLoginService();
    return service;
}

} // namespace fakeexchange
