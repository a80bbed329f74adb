#pragma once

#include <QString>

namespace soap {
class SoapChannel;
}

// The sign-in service "ILogin" as the client speaks it: the remotable types it sends and reads and
// the operations the sign-in workers call. The channel's URL is the sign-in base URL followed by
// loginServicePath.
namespace login {

inline constexpr char loginNamespace[] = "urn:LoginIntf-ILogin";
inline constexpr char loginClassesNamespace[] = "urn:LoginClasses";
inline constexpr char cryptoClassesNamespace[] = "urn:CryptoClasses";
// The path names the server's endpoint ILoginSRV; the operations spoken there are those of ILogin.
inline constexpr char loginServicePath[] = "/soap/ILoginSRV";

// The credentials of a password sign-in; Password is the digest of passwordDigest(), never the
// password itself.
struct TAuthorisationData {
    QString Login;
    QString Password;
    QString IDApplication;
    QString ApplicationVersion;
};

// The credentials of a signature sign-in: the server's temporary key and its encoded signature.
struct TAuthorisationDataEDS {
    QString TempKey;
    QString TempKeySignature;
    QString IDApplication;
    QString ApplicationVersion;
};

// What the server grants. ErrorCode, WarningMessage and IDLanguage are carried but not acted on: an
// answer without a fault is a successful sign-in.
struct TAuthorizedUserData {
    QString SessionKey;
    int IDTrader = 0;
    int IDFirm = 0;
    int IDRole = 0;
    int ErrorCode = 0;
    QString WarningMessage;
    QString IDLanguage;
};

// Failures of every operation are soap::SoapError. The temporary key and the two sign-ins make
// the exchange issue a key or open a session: each goes at most once (soap::CallEffect::Changes).
double GetServerDateTime(soap::SoapChannel& channel);
TAuthorizedUserData LoginByPassword(soap::SoapChannel& channel, const TAuthorisationData& authorisationData);
QString GetTempKey(soap::SoapChannel& channel);
// The signer certificate part travels empty and its answer is not read.
TAuthorizedUserData LoginByElectronicSignature(
    soap::SoapChannel& channel, const TAuthorisationDataEDS& authorisationData);

} // namespace login
