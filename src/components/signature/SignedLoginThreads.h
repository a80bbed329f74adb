#pragma once

#include "components/login/SignedLoginBackend.h"
#include "components/signature/TContainerInfo.h"

namespace signature {

// One attempt of a certificate sign-in: the server's temporary key, signed at the server's time
// with the worker's own copy of the identity and the key's password, sent as "type!!!Base64".
class TClienLoginThreadDS : public login::LoginWorker {
public:
    TClienLoginThreadDS(TContainerInfo containerInfo, QString password, login::LoginConnection connection);
    ~TClienLoginThreadDS() override;

protected:
    login::LoginResult call() override;

private:
    TContainerInfo FContainerInfo;
    QString FPassword;
    login::LoginConnection m_connection;
};

// One attempt of an identity-card sign-in: the temporary key signed by the card through its reader
// service, sent with the card's provider type.
class TClienLoginThreadIDCard : public login::LoginWorker {
public:
    explicit TClienLoginThreadIDCard(login::LoginConnection connection);

protected:
    login::LoginResult call() override;

private:
    login::LoginConnection m_connection;
};

} // namespace signature
