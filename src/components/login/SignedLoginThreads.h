#pragma once

#include "components/login/SignedLoginBackend.h"
#include "components/signature/TContainerInfo.h"

namespace login {

// One attempt of a certificate sign-in: the server's temporary key, signed at the server's time
// with the worker's own copy of the identity and the key's password, sent as "type!!!Base64".
class TClienLoginThreadDS : public LoginWorker {
public:
    TClienLoginThreadDS(
        signature::TContainerInfo containerInfo, const QString& password, LoginConnection connection);
    ~TClienLoginThreadDS() override;

protected:
    LoginResult call() override;

private:
    signature::TContainerInfo FContainerInfo;
    QString FPassword;
    LoginConnection FConnection;
};

// One attempt of an identity-card sign-in: the temporary key signed by the card through its reader
// service, sent with the card's provider type.
class TClienLoginThreadIDCard : public LoginWorker {
public:
    explicit TClienLoginThreadIDCard(LoginConnection connection);

protected:
    LoginResult call() override;

private:
    LoginConnection FConnection;
};

} // namespace login
