#pragma once

#include "components/common/ComponentWorker.h"
#include "components/login/LoginWorkerInputs.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace components {
class Cancellation;
}

namespace login {

// The provider type of a certificate held by the local crypto service: its personal key is opened
// with a password typed in the dialog.
inline constexpr int cryptoServiceProviderType = 99999;

// One signing identity offered in the certificate list.
struct LoginCertificate {
    QString containerName;
    int providerType = 0;
    // The identity is opened with a password typed in the dialog: a certificate of the local crypto
    // service, or a key container whose key is encrypted with a PIN.
    bool needsPassword = false;
    QVariant record; // the signing core's own record of the identity, copied for the worker
};

// A sign-in worker: its result is what the server granted.
using LoginWorker = components::TypedWorker<LoginResult>;

// What the certificate and identity-card methods need from the signing core: the list of signing
// identities and the workers that sign the server's temporary key. The installed backend is the
// signing component's; tests put a stand-in in its place to drive the dialog.
class SignedLoginBackend {
public:
    virtual ~SignedLoginBackend() = default;

    // The key containers that carry a certificate and the crypto service's certificates. Runs on a
    // worker thread, so a stalled crypto service never freezes the dialog; the cancellation (the
    // worker's) ends a wait for the service at once. A failure is an exception.
    virtual QList<LoginCertificate> certificates(components::Cancellation& cancellation) = 0;

    // The worker of a certificate sign-in with its own copy of the identity and the key's password.
    virtual std::unique_ptr<LoginWorker> certificateWorker(
        const LoginCertificate& certificate, const QString& password, const LoginConnection& connection)
        = 0;

    // The worker of an identity-card sign-in.
    virtual std::unique_ptr<LoginWorker> idCardWorker(const LoginConnection& connection) = 0;
};

SignedLoginBackend& signedLoginBackend();
// Installs another backend; an empty pointer puts the signing component's back.
void setSignedLoginBackend(std::unique_ptr<SignedLoginBackend> backend);

} // namespace login
