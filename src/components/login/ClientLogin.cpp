/*
 * Carries the sign-in settings into one modal run of the sign-in dialog and the granted session
 * back out. Execute passes its own fields by reference, so ShowClientLoginDialog writes the
 * results straight into them. The outputs are reset before the checks, so a missing address, a
 * missing identifier or a cancelled dialog leaves an empty key and zero ids.
 */
#include "components/login/ClientLogin.h"

#include "components/login/ClientLoginFm.h"
#include "platform/ProgramVersion.h"
#include "platform/gui/MessageBox.h"

namespace login {

TClientLogin::TClientLogin(QObject* owner)
    : QObject(owner)
{
}

bool TClientLogin::Execute()
{
    FSessionKey.clear();
    return ShowClientLoginDialog(FCaption, FSoftwareID, FLoginURL, FProxy.proxy, FProxy.userName,
        FProxy.password, FSessionKey, FTraderID, FFirmID, FRole);
}

bool ShowClientLoginDialog(const QString& Caption, const QString& SoftwareID, const QString& LoginURL,
    const QString& Proxy, const QString& ProxyUserName, const QString& ProxyPassword, QString& SessionKey,
    int& TraderID, int& FirmID, int& Role)
{
    SessionKey.clear();
    TraderID = FirmID = Role = 0;
    if (LoginURL.isEmpty()) {
        platform::MessageBox::show(nullptr, QStringLiteral("Не задан путь подключения"), Caption);
        return false;
    }
    if (SoftwareID.isEmpty()) {
        platform::MessageBox::show(nullptr, QStringLiteral("Не задан идентификатор приложения"), Caption);
        return false;
    }
    TfmClientLogin dialog(Caption,
        { SoftwareID, platform::ProgramVersion::fileVersion(), LoginURL,
            { Proxy, ProxyUserName, ProxyPassword } });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // This result() gives the dialog's LoginResult, not QDialog's integer code; its fields are
    // copied before the dialog is destroyed.
    const LoginResult& result = dialog.result();
    SessionKey = result.sessionKey;
    TraderID = result.traderId;
    FirmID = result.firmId;
    Role = result.role;
    return true;
}

} // namespace login
