#include "components/login/SignedLoginThreads.h"

#include "components/login/ClientLoginThread.h"
#include "components/login/LoginIntf.h"
#include "components/signature/TSignED.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/Cp1251.h"
#include "platform/DelphiDateTime.h"
#include "platform/Secret.h"
#include "platform/Settings.h"
#include "soap/SoapChannel.h"

namespace login {
namespace {

// The server's clock as the signing time: its fields, written as they are.
QDateTime serverSigningTime(soap::SoapChannel& channel)
{
    const QDateTime fields = platform::fromDelphiDateTime(GetServerDateTime(channel));
    if (!fields.isValid())
        return {};
    return QDateTime(fields.date(), fields.time(), Qt::UTC);
}

LoginResult signIn(soap::SoapChannel& channel, const LoginConnection& connection, const QString& tempKey,
    const QString& encodedSignature)
{
    const TAuthorizedUserData granted = LoginByElectronicSignature(
        channel, { tempKey, encodedSignature, connection.softwareId, connection.version });
    return { granted.SessionKey, granted.IDTrader, granted.IDFirm, granted.IDRole };
}

} // namespace

TClienLoginThreadDS::TClienLoginThreadDS(
    signature::TContainerInfo containerInfo, const QString& password, LoginConnection connection)
    : LoginWorker(components::StatusWording::NoticesAndSignIn)
    , FContainerInfo(std::move(containerInfo))
    // A copy of its own, which the worker wipes, while the dialog wipes what it shares with its edit.
    , FPassword(password.constData(), password.size())
    , FConnection(std::move(connection))
{
}

TClienLoginThreadDS::~TClienLoginThreadDS()
{
    // The key's password leaves no copy behind in this worker.
    platform::wipe(FPassword);
}

LoginResult TClienLoginThreadDS::call()
{
    soap::SoapChannel& channel = this->channel();
    connectToLoginService(channel, FConnection);
    const QString tempKey = GetTempKey(channel);
    const QDateTime signingTime = serverSigningTime(channel);

    signature::TSimpleSignVerify SimpleSignVerify;
    SimpleSignVerify.setCancellation(&cancellation());
    // The signer-choice component lives with the worker's signing core; the worker signs with the
    // identity it was given and never asks the user.
    signature::TSignED SignED;
    SignED.setObjectName(QStringLiteral("SignED"));
    SignED.SimpleSignVerify = &SimpleSignVerify;
    QByteArray signature;
    signature::TCertInfo scratch;
    SimpleSignVerify.SignByCont(
        &FContainerInfo, FPassword, platform::toCp1251(tempKey), signature, &scratch, signingTime);
    QString encoded;
    signature::TSimpleSignVerify::EncodeMIME(signature, encoded);
    signature::AddProviderTypePrefix(encoded, static_cast<int>(FContainerInfo.ProviderType));
    return signIn(this->channel(), FConnection, tempKey, encoded);
}

TClienLoginThreadIDCard::TClienLoginThreadIDCard(LoginConnection connection)
    : LoginWorker(components::StatusWording::NoticesAndSignIn)
    , FConnection(std::move(connection))
{
}

LoginResult TClienLoginThreadIDCard::call()
{
    soap::SoapChannel& channel = this->channel();
    connectToLoginService(channel, FConnection);
    const QString tempKey = GetTempKey(channel);
    const QDateTime signingTime = serverSigningTime(channel);

    signature::TSimpleSignVerify SimpleSignVerify;
    SimpleSignVerify.setCancellation(&cancellation());
    SimpleSignVerify.IdCardReaderURL = platform::Settings::string(platform::Setting::IdCardReaderUrl);
    QString encoded;
    int providerType = 0;
    SimpleSignVerify.SignByIDCard(platform::toCp1251(tempKey), encoded, providerType, signingTime);
    signature::AddProviderTypePrefix(encoded, providerType);
    return signIn(this->channel(), FConnection, tempKey, encoded);
}

} // namespace login
