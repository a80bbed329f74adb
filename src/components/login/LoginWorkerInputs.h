#pragma once

#include "soap/ProxySettings.h"

#include <QString>

namespace login {

// What every sign-in worker is handed by the dialog when its attempt starts.
struct LoginConnection {
    QString softwareId;
    QString version;
    QString loginURL; // the sign-in base URL as configured; the worker trims it
    soap::TProxySettings proxy;
};

// What a successful sign-in hands the dialog.
struct LoginResult {
    QString sessionKey;
    int traderId = 0;
    int firmId = 0;
    int role = 0;
};

} // namespace login
