#pragma once

#include "components/common/ComponentWorker.h"
#include "components/login/LoginWorkerInputs.h"

namespace soap {
class SoapChannel;
}

namespace login {

// The inputs of a password sign-in: the user name and password as typed, trimmed by the dialog.
struct PasswordLoginInputs {
    QString login;
    QString password;
    LoginConnection connection;
};

// One attempt of a password sign-in: LoginByPassword with the password's digest; the granted
// session key, trader, firm and role are the result.
class TClienLoginThread : public components::TypedWorker<LoginResult> {
public:
    explicit TClienLoginThread(PasswordLoginInputs inputs);
    ~TClienLoginThread() override;

protected:
    LoginResult call() override;

private:
    PasswordLoginInputs m_inputs;
};

// Points a channel at the sign-in service of the connection: the trimmed base URL followed by the
// service path, with the connection's proxy.
void connectToLoginService(soap::SoapChannel& channel, const LoginConnection& connection);

} // namespace login
