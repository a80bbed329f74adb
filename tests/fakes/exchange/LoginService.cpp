#include "LoginService.h"

#include "Scenario.h"
#include "SignatureCheck.h"

#include "platform/DelphiDateTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace fakeexchange {

QString wrongPasswordText()
{
    return QStringLiteral("Неверное имя пользователя или пароль");
}

namespace {

const QString serviceName = QStringLiteral("ILoginSRV");
const QString loginByPassword = QStringLiteral("LoginByPassword");

const StructSpec& authorisationData()
{
    using W = WireType;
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
    static const StructSpec shape { QStringLiteral("urn:CryptoClasses"),
        QStringLiteral("TSignerCertificateData"),
        { { QStringLiteral("SerialNumber"), W::String }, { QStringLiteral("PublicKey"), W::String },
            { QStringLiteral("ValidFrom"), W::Double }, { QStringLiteral("ValidTo"), W::Double },
            { QStringLiteral("ProviderType"), W::Int },
            { QStringLiteral("SubjectInfo"), W::StructArray, &certificateOidRecord() },
            { QStringLiteral("IssuerInfo"), W::StructArray, &certificateOidRecord() } } };
    return shape;
}

Reply refusal()
{
    Reply reply;
    reply.fault.kind = Fault::Kind::SoapFault;
    reply.fault.faultString = wrongPasswordText();
    reply.fault.detailClass = QStringLiteral("ELoginException");
    return reply;
}

// The server's clock: the scripted GetServerDateTime when there is one, else the present moment.
QDateTime serverTime(Scenario& scenario)
{
    if (const std::optional<Reply> scripted
        = scenario.reply(serviceName, QStringLiteral("GetServerDateTime"), {});
        scripted && scripted->result.isValid()) {
        const QDateTime fields = platform::fromDelphiDateTime(scripted->result.toDouble());
        return QDateTime(fields.date(), fields.time(), Qt::UTC);
    }
    return QDateTime::currentDateTimeUtc();
}

std::optional<Reply> answerServerTime(const QVariantMap& params, Scenario& scenario)
{
    if (std::optional<Reply> scripted
        = scenario.reply(serviceName, QStringLiteral("GetServerDateTime"), params))
        return scripted;
    if (!scenario.signatureSignIn())
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Reply reply;
    reply.result = platform::toDelphiDateTime(QDateTime(now.date(), now.time(), Qt::LocalTime));
    return reply;
}

std::optional<Reply> issueTempKey(const QVariantMap& params, Scenario& scenario)
{
    if (std::optional<Reply> scripted = scenario.reply(serviceName, QStringLiteral("GetTempKey"), params))
        return scripted;
    if (!scenario.signatureSignIn())
        return std::nullopt;
    Reply reply;
    reply.out.insert(QStringLiteral("TempKey"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return reply;
}

Reply loginRefusal(const QString& text)
{
    Reply reply;
    reply.fault.kind = Fault::Kind::SoapFault;
    reply.fault.faultString = text;
    reply.fault.detailClass = QStringLiteral("ELoginException");
    return reply;
}

QVariantMap grantOf(const QString& sessionKey, Scenario& scenario)
{
    const QJsonObject session = scenario.session(sessionKey).value_or(QJsonObject());
    return QVariantMap { { QStringLiteral("SessionKey"), sessionKey },
        { QStringLiteral("IDTrader"), session.value(QStringLiteral("trader")).toInt() },
        { QStringLiteral("IDFirm"), session.value(QStringLiteral("firm")).toInt() },
        { QStringLiteral("IDRole"), session.value(QStringLiteral("role")).toInt() },
        { QStringLiteral("ErrorCode"), 0 }, { QStringLiteral("WarningMessage"), QString() },
        { QStringLiteral("IDLanguage"), QStringLiteral("ru") } };
}

// A certificate sign-in: scripted replies first; otherwise, when the scenario trusts signers, the
// signature over the temporary key is checked and the scenario's session key granted.
std::optional<Reply> checkSignature(const QVariantMap& params, Scenario& scenario)
{
    const QString operation = QStringLiteral("LoginByElectronicSignature");
    if (std::optional<Reply> scripted = scenario.reply(serviceName, operation, params))
        return scripted;
    const std::optional<QJsonObject> rules = scenario.signatureSignIn();
    if (!rules)
        return std::nullopt;
    QList<QByteArray> trusted;
    for (const QJsonValue& pem : rules->value(QStringLiteral("trustedCertificates")).toArray())
        trusted.append(pem.toString().toLatin1());
    const QVariantMap data = params.value(QStringLiteral("AuthorisationData")).toMap();
    const QString refusal = refusalOfSignature(data.value(QStringLiteral("TempKey")).toString(),
        data.value(QStringLiteral("TempKeySignature")).toString(), trusted, serverTime(scenario),
        rules->value(QStringLiteral("maxSkewSeconds")).toInt(600));
    if (!refusal.isEmpty())
        return loginRefusal(refusal);
    Reply granted;
    granted.out.insert(QStringLiteral("AuthorizedUserData"),
        grantOf(rules->value(QStringLiteral("sessionKey")).toString(), scenario));
    return granted;
}

std::optional<Reply> checkPassword(const QVariantMap& params, Scenario& scenario)
{
    if (std::optional<Reply> scripted = scenario.reply(serviceName, loginByPassword, params))
        return scripted;
    const QVariantMap credentials = params.value(QStringLiteral("AuthorisationData")).toMap();
    const std::optional<QJsonObject> account
        = scenario.account(credentials.value(QStringLiteral("Login")).toString());
    if (!account
        || account->value(QStringLiteral("passwordDigest")).toString()
            != credentials.value(QStringLiteral("Password")).toString())
        return refusal();
    const QString sessionKey = account->value(QStringLiteral("sessionKey")).toString();
    const QJsonObject session = scenario.session(sessionKey).value_or(QJsonObject());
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
    s.operations = {
        { QStringLiteral("GetServerDateTime"), {}, W::Double, answerServerTime },
        { loginByPassword,
            { { QStringLiteral("AuthorisationData"), W::Struct, D::In, &authorisationData() },
                { QStringLiteral("AuthorizedUserData"), W::Struct, D::Var, &authorizedUserData() } },
            std::nullopt, checkPassword },
        { QStringLiteral("GetTempKey"), { { QStringLiteral("TempKey"), W::String, D::Var } }, std::nullopt,
            issueTempKey },
        { QStringLiteral("LoginByElectronicSignature"),
            { { QStringLiteral("AuthorisationData"), W::Struct, D::In, &authorisationDataEDS() },
                { QStringLiteral("AuthorizedUserData"), W::Struct, D::Var, &authorizedUserData() },
                { QStringLiteral("SignerCertificateData"), W::Struct, D::Var, &signerCertificateData() } },
            std::nullopt, checkSignature },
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
