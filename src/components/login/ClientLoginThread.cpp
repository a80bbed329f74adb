/*
 * Runs one password sign-in attempt: the worker keeps its own inputs, points its channel at the
 * service, swaps the password for its digest and returns four fields of what the server grants.
 * The password copy lives until the destructor wipes it, the digest only until call() ends.
 */
#include "components/login/ClientLoginThread.h"

#include "components/login/LoginIntf.h"
#include "components/login/PasswordDigest.h"
#include "platform/Secret.h"
#include "soap/SoapChannel.h"

namespace login {

void connectToLoginService(soap::SoapChannel& channel, const LoginConnection& connection)
{
    channel.setUrl(QUrl(connection.loginURL.trimmed() + QLatin1String(loginServicePath)));
    channel.setProxy(connection.proxy);
}

TClienLoginThread::TClienLoginThread(PasswordLoginInputs inputs)
    : TypedWorker(components::StatusWording::NoticesAndSignIn)
    , m_inputs(std::move(inputs))
{
    // A copy of its own, which the worker wipes, while the dialog wipes what it shares with its edit.
    m_inputs.password = QString(m_inputs.password.constData(), m_inputs.password.size());
}

TClienLoginThread::~TClienLoginThread()
{
    platform::wipe(m_inputs.password);
}

// ErrorCode, WarningMessage and IDLanguage of the grant are dropped here.
LoginResult TClienLoginThread::call()
{
    soap::SoapChannel& channel = this->channel();
    connectToLoginService(channel, m_inputs.connection);
    TAuthorisationData credentials { m_inputs.login, passwordDigest(m_inputs.password),
        m_inputs.connection.softwareId, m_inputs.connection.version };
    // Declared after credentials, so it is destroyed first, while the digest string still exists;
    // this also holds when LoginByPassword throws.
    const platform::WipedOnExit wipedDigest(credentials.Password);
    const TAuthorizedUserData granted = LoginByPassword(channel, credentials);
    return { granted.SessionKey, granted.IDTrader, granted.IDFirm, granted.IDRole };
}

} // namespace login
